#pragma once
// TLinkCollection: the binding items of one analysis chart. The chart's
// input-update handler is given to every item.

#include "analysis/ConnectorsCollection.h"

class TAnalysisChart;

class TLinkCollection : public TConnectorsCollection {
public:
    explicit TLinkCollection(TAnalysisChart* chart);
    TAnalysisChart* Chart() const { return FChart; }

private:
    TAnalysisChart* FChart;
};

#pragma once
// TTeeCollection: the binding items of one analysis chart. The chart's
// input-update handler is given to every item.

#include "analysis/ConnectorsCollection.h"

class TAnalysisChart;

class TTeeCollection : public TConnectorsCollection {
public:
    explicit TTeeCollection(TAnalysisChart* chart);
    TAnalysisChart* Chart() const { return FChart; }

private:
    TAnalysisChart* FChart;
};

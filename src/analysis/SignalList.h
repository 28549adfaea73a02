/*
 * A list of analyses whose CreateItem makes TSignal objects; Items casts each stored item to
 * TSignal without a check.
 */
#pragma once
// TSignalList: a TAnalysisList whose items are signals.

#include "analysis/AnalysisList.h"
#include "analysis/Signal.h"

class TSignalList : public TAnalysisList {
public:
    HK_COMPONENT_CLASS(TSignalList, TAnalysisList)

    TSignal* Items(int index) const { return static_cast<TSignal*>(Item(index)); }

protected:
    std::unique_ptr<TBaseComponent> CreateItem() override { return std::make_unique<TSignal>(); }
};

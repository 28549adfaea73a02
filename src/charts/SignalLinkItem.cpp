/*
 * Signal-typed accessors over TChartLinkItem. The getters dynamic_cast the base input, so an input
 * of another type reads as null. The setters pass the value straight through.
 */
#include <stdexcept>

#include "analysis/Signal.h"
#include "analysis/SignalList.h"
#include "charts/SignalLinkCollection.h"

TSignalLinkItem::TSignalLinkItem(TBaseCollection* collection) : TChartLinkItem(collection) {
    // Throws unless the collection is a TSignalLinkCollection, so a null collection is rejected
    // too.
    if (!dynamic_cast<TSignalLinkCollection*>(collection))
        throw std::runtime_error("not (Collection is TSignalLinkCollection)!");
}

TSignal* TSignalLinkItem::Input() const {
    return dynamic_cast<TSignal*>(TChartLinkItem::Input());
}

void TSignalLinkItem::SetInput(TSignal* value) {
    TChartLinkItem::SetInput(value);
}

TSignalList* TSignalLinkItem::Inputs() const {
    return dynamic_cast<TSignalList*>(TChartLinkItem::Inputs());
}

void TSignalLinkItem::SetInputs(TSignalList* value) {
    TChartLinkItem::SetInputs(value);
}

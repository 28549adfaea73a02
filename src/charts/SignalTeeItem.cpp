/*
 * Signal-typed accessors over TDSPTeeItem. The getters dynamic_cast the base input, so an input of
 * another type reads as null. The setters pass the value straight through.
 */
#include <stdexcept>

#include "analysis/Signal.h"
#include "analysis/SignalList.h"
#include "charts/SignalTeeCollection.h"

TSignalTeeItem::TSignalTeeItem(TMtxCollection* collection) : TDSPTeeItem(collection) {
    // Throws unless the collection is a TSignalTeeCollection, so a null collection is rejected
    // too.
    if (!dynamic_cast<TSignalTeeCollection*>(collection))
        throw std::runtime_error("not (Collection is TSignalTeeCollection)!");
}

TSignal* TSignalTeeItem::Input() const {
    return dynamic_cast<TSignal*>(TDSPTeeItem::Input());
}

void TSignalTeeItem::SetInput(TSignal* value) {
    TDSPTeeItem::SetInput(value);
}

TSignalList* TSignalTeeItem::Inputs() const {
    return dynamic_cast<TSignalList*>(TDSPTeeItem::Inputs());
}

void TSignalTeeItem::SetInputs(TSignalList* value) {
    TDSPTeeItem::SetInputs(value);
}

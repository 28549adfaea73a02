/*
 * A collection item that owns a reference list tied to itself and forwards input updates to
 * OnInputUpdate.
 */
#include "analysis/MtxConnectItem.h"

TMtxConnectItem::TMtxConnectItem(TMtxCollection* collection)
    : TMtxCollectionItem(collection), FReferenceList(std::make_unique<TReferenceList>(this)) {}

TMtxConnectItem::~TMtxConnectItem() = default;

void TMtxConnectItem::DoInputUpdate(TObject*) {
    if (OnInputUpdate) OnInputUpdate(this);
}

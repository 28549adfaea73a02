/*
 * A collection item that owns a reference list tied to itself and forwards input updates to
 * OnInputUpdate.
 */
#include "analysis/ConnectItem.h"

TConnectItem::TConnectItem(TBaseCollection* collection)
    : TBaseCollectionItem(collection), FReferenceList(std::make_unique<TReferenceList>(this)) {}

TConnectItem::~TConnectItem() = default;

void TConnectItem::DoInputUpdate(TObject*) {
    if (OnInputUpdate) OnInputUpdate(this);
}

#pragma once
// TMtxConnectItem: a collection item that can be referenced by components
// (it owns a reference list) and reports input updates through OnInputUpdate.

#include "analysis/MtxCollectionItem.h"
#include "analysis/ReferenceList.h"

#include <memory>

class TMtxConnectItem : public TMtxCollectionItem {
public:
    explicit TMtxConnectItem(TMtxCollection* collection);
    ~TMtxConnectItem() override;

    TReferenceList* ReferenceList() const { return FReferenceList.get(); }

    // Raised with this item as sender when an input has new data.
    TNotifyEvent OnInputUpdate;

    void DoInputUpdate(TObject* Sender) override;

protected:
    void DestroyReferenceList() { FReferenceList.reset(); }

private:
    std::unique_ptr<TReferenceList> FReferenceList;
};

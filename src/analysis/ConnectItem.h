#pragma once
// TConnectItem: a collection item that can be referenced by components
// (it owns a reference list) and reports input updates through OnInputUpdate.

#include "analysis/BaseCollectionItem.h"
#include "analysis/ReferenceList.h"

#include <memory>

class TConnectItem : public TBaseCollectionItem {
public:
    explicit TConnectItem(TBaseCollection* collection);
    ~TConnectItem() override;

    TReferenceList* ReferenceList() const { return FReferenceList.get(); }

    // Raised with this item as sender when an input has new data.
    TNotifyEvent OnInputUpdate;

    void DoInputUpdate(TObject* Sender) override;

protected:
    void DestroyReferenceList() { FReferenceList.reset(); }

private:
    std::unique_ptr<TReferenceList> FReferenceList;
};

#pragma once
// TConnectorsCollection: connector items with an owner and one OnInputUpdate
// handler shared by all of them (charts redraw through it).

#include "analysis/MtxCollection.h"
#include "analysis/MtxConnectItem.h"

class TConnectorsCollection : public TMtxCollection {
public:
    explicit TConnectorsCollection(TObject* owner) : FOwner(owner) {}

    TObject* Owner() const override { return FOwner; }

    const TNotifyEvent& OnInputUpdate() const { return FOnInputUpdate; }
    // Given to every existing item and to every item created later.
    void SetOnInputUpdate(TNotifyEvent handler);

    TMtxConnectItem* Connector(int index) const {
        return static_cast<TMtxConnectItem*>(Item(index));
    }

protected:
    std::unique_ptr<TMtxCollectionItem> CreateItem() override;
    void ItemCreated(TMtxCollectionItem* item) override;

private:
    TObject* FOwner;
    TNotifyEvent FOnInputUpdate;
};

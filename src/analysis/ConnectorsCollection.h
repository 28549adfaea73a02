#pragma once
// TConnectorsCollection: connector items with an owner and one OnInputUpdate
// handler shared by all of them (charts redraw through it).

#include "analysis/BaseCollection.h"
#include "analysis/ConnectItem.h"

class TConnectorsCollection : public TBaseCollection {
public:
    explicit TConnectorsCollection(TObject* owner) : FOwner(owner) {}

    TObject* Owner() const override { return FOwner; }

    const TNotifyEvent& OnInputUpdate() const { return FOnInputUpdate; }
    // Given to every existing item and to every item created later.
    void SetOnInputUpdate(TNotifyEvent handler);

    TConnectItem* Connector(int index) const {
        return static_cast<TConnectItem*>(Item(index));
    }

protected:
    std::unique_ptr<TBaseCollectionItem> CreateItem() override;
    void ItemCreated(TBaseCollectionItem* item) override;

private:
    TObject* FOwner;
    TNotifyEvent FOnInputUpdate;
};

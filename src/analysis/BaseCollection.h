#pragma once
// TBaseCollection: an owning, ordered collection of items whose class is chosen
// by CreateItem. Count can be set directly.

#include "analysis/BaseCollectionItem.h"

#include <memory>
#include <vector>

class TBaseCollection : public TObject {
public:
    TBaseCollection() = default;
    ~TBaseCollection() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Adds items at the end or destroys them from the end.
    void SetCount(int value);
    TBaseCollectionItem* Item(int index) const { return FItems[index].get(); }
    TBaseCollectionItem* Add();
    // Errors: "Index >= Count" / "Index < 0".
    void Delete(int index);
    void Clear() { SetCount(0); }
    int IndexOf(const TBaseCollectionItem* item) const;
    // Same item count as source, each item assigned from its counterpart.
    virtual void Assign(const TBaseCollection& source);

    // The object that owns this collection (for naming), if any.
    virtual TObject* Owner() const { return nullptr; }

protected:
    virtual std::unique_ptr<TBaseCollectionItem> CreateItem();
    // Hook for a freshly created item, before it is appended.
    virtual void ItemCreated(TBaseCollectionItem*) {}

private:
    std::vector<std::unique_ptr<TBaseCollectionItem>> FItems;
};

#pragma once
// TComponentList: a component that owns a list of components. Its stream
// ("ComponentDataValues") holds every item's own stream, so a list saves and loads
// as one.

#include "analysis/BaseComponent.h"

#include <memory>
#include <vector>

class TComponentList : public TBaseComponent {
public:
    HK_COMPONENT_CLASS(TComponentList, TBaseComponent)

    ~TComponentList() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Creates items at the end or destroys them from the end.
    virtual void SetCount(int value);
    TBaseComponent* Item(int index) const { return FItems[index].get(); }
    TBaseComponent* Add();
    // Errors: "Index >= AList.Count", "Index < 0".
    void Delete(int index);
    void Clear() { SetCount(0); }

protected:
    virtual std::unique_ptr<TBaseComponent> CreateItem();
    // After an item was appended / before it is destroyed.
    virtual void ItemAdded(TBaseComponent*) {}
    virtual void ItemDeleting(TBaseComponent*) {}
    virtual void ItemRemoved() {}
    // Destroys every item without the hooks (for destructors).
    void DestroyItems() { FItems.clear(); }

    void WriteComponentData(TByteWriter& writer) override;
    void ReadComponentData(TByteReader& reader) override;

private:
    std::vector<std::unique_ptr<TBaseComponent>> FItems;
};

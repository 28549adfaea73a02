#pragma once
// TMtxComponentList: a component that owns a list of components. Its stream
// ("MtxDataValues") holds every item's own stream, so a list saves and loads
// as one.

#include "analysis/MtxComponent.h"

#include <memory>
#include <vector>

class TMtxComponentList : public TMtxComponent {
public:
    HK_COMPONENT_CLASS(TMtxComponentList, TMtxComponent)

    ~TMtxComponentList() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Creates items at the end or destroys them from the end.
    virtual void SetCount(int value);
    TMtxComponent* Item(int index) const { return FItems[index].get(); }
    TMtxComponent* Add();
    // Errors: "Index >= AList.Count", "Index < 0".
    void Delete(int index);
    void Clear() { SetCount(0); }

protected:
    virtual std::unique_ptr<TMtxComponent> CreateItem();
    // After an item was appended / before it is destroyed.
    virtual void ItemAdded(TMtxComponent*) {}
    virtual void ItemDeleting(TMtxComponent*) {}
    virtual void ItemRemoved() {}
    // Destroys every item without the hooks (for destructors).
    void DestroyItems() { FItems.clear(); }

    void WriteMtxData(TByteWriter& writer) override;
    void ReadMtxData(TByteReader& reader) override;

private:
    std::vector<std::unique_ptr<TMtxComponent>> FItems;
};

#pragma once
// TAnalysisList: a list of analyses that mirrors an input (one analysis feeding
// every item) or an input list (item i fed by input item i). Items get the
// list's Active/Continuous/SuspendNotifyUpdate and relay their update events
// through the list's events, with the item as sender.

#include "analysis/Analysis.h"
#include "analysis/ComponentList.h"

class TAnalysisList : public TComponentList {
public:
    HK_COMPONENT_CLASS(TAnalysisList, TComponentList)

    TAnalysisList() = default;
    ~TAnalysisList() override;

    TNotifyEvent OnAfterUpdate;
    TNotifyEvent OnBeforeUpdate;
    TNotifyEvent OnParameterUpdate;
    TNotifyEvent OnNotifyUpdate;
    TNotifyEvent OnDisplayUpdate;
    TNotifyEvent OnItemAdd;    // sender: the new item
    TNotifyEvent OnItemDelete; // sender: the item, before it is destroyed

    TAnalysis* Items(int index) const { return static_cast<TAnalysis*>(Item(index)); }

    // Input and Inputs exclude each other: setting one clears the other.
    TAnalysis* Input() const { return FInput; }
    void SetInput(TAnalysis* value);
    TAnalysisList* Inputs() const { return FInputList; }
    void SetInputs(TAnalysisList* value);

    bool Active() const { return FActive; }
    void SetActive(bool value);
    bool Continuous() const { return FContinuous; }
    void SetContinuous(bool value);
    bool SuspendNotifyUpdate() const { return FSuspendNotifyUpdate; }
    void SetSuspendNotifyUpdate(bool value);

    // Items follow the inputs: count (from an input list), links and Continuous.
    void MatchInputs();
    // Returns the first item's PipeState (pipeOK when empty).
    virtual TPipeState Update();
    virtual TPipeState Execute();
    // Updates until some item reports pipeEnd (returns at once when empty).
    virtual void ProcessAll();

    void ReferenceRemoved(TObject* component) override;

protected:
    std::unique_ptr<TBaseComponent> CreateItem() override;
    void ItemAdded(TBaseComponent* item) override;
    void ItemDeleting(TBaseComponent* item) override;
    void ItemRemoved() override;
    void DefineProperties(TPropertyList& props) override;

private:
    void Link(TBaseComponent* input);
    void Unlink(TBaseComponent* input);
    void Renumber();
    // Matches the chain of input lists from its top down to this list.
    void MatchChain();

    TAnalysis* FInput = nullptr;
    TAnalysisList* FInputList = nullptr;
    bool FActive = true;
    bool FContinuous = true;
    bool FSuspendNotifyUpdate = false;
    bool FMatching = false;
};

/*
 * Keeps a list of analyses in step with either one input analysis or an input list. SetInput and
 * SetInputs link the list into the input's reference list, so ReferenceRemoved clears the pointer
 * when the input dies. MatchInputs and MatchChain then size the items and link them to the inputs.
 * Update and Execute run every item and report the first item's state. ItemAdded copies the list's
 * flags into each new item and routes the item's events through the list.
 */
#include "analysis/AnalysisList.h"

#include <string>

TAnalysisList::~TAnalysisList() {
    // Clearing both inputs unlinks the list from their reference lists before the items and this
    // list's own reference list are destroyed.
    SetInput(nullptr);
    SetInputs(nullptr);
    DestroyItems();
    DestroyReferenceList();
}

std::unique_ptr<TBaseComponent> TAnalysisList::CreateItem() {
    return std::make_unique<TAnalysis>();
}

void TAnalysisList::ItemAdded(TBaseComponent* c) {
    auto* item = static_cast<TAnalysis*>(c);
    int index = Count() - 1;
    // The new item sits at Count()-1. A list named "Filt" names its items "Filt0", "Filt1", and so
    // on; an unnamed list leaves the item's name as it is.
    if (!Name().empty()) item->SetName(Name() + std::to_string(index));
    item->SetActive(FActive);
    item->SetContinuous(FContinuous);
    item->SetSuspendNotifyUpdate(FSuspendNotifyUpdate);
    item->SetListIndex(index);
    // Each handler reads the list's event at call time, so later changes to the list's events
    // reach existing items. Any handler the item already had is replaced.
    item->OnAfterUpdate = [this](TObject* s) {
        if (OnAfterUpdate) OnAfterUpdate(s);
    };
    item->OnBeforeUpdate = [this](TObject* s) {
        if (OnBeforeUpdate) OnBeforeUpdate(s);
    };
    item->OnParameterUpdate = [this](TObject* s) {
        if (OnParameterUpdate) OnParameterUpdate(s);
    };
    item->OnNotifyUpdate = [this](TObject* s) {
        if (OnNotifyUpdate) OnNotifyUpdate(s);
    };
    item->OnDisplayUpdate = [this](TObject* s) {
        if (OnDisplayUpdate) OnDisplayUpdate(s);
    };
    if (OnItemAdd) OnItemAdd(item);
}

void TAnalysisList::ItemDeleting(TBaseComponent* item) {
    if (OnItemDelete) OnItemDelete(item);
}

void TAnalysisList::ItemRemoved() {
    // Keeps every ListIndex equal to its position after a removal.
    Renumber();
}

void TAnalysisList::Renumber() {
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetListIndex(i);
}

void TAnalysisList::Link(TBaseComponent* input) {
    // The list is called back through ReferenceRemoved when the input is destroyed.
    input->ReferenceList()->AddReference(ReferenceList(),
                                         [this](TObject* dying) { ReferenceRemoved(dying); });
}

void TAnalysisList::Unlink(TBaseComponent* input) {
    input->ReferenceList()->RemoveReference(ReferenceList());
}

void TAnalysisList::ReferenceRemoved(TObject* component) {
    // Only the pointer is cleared; the dying input takes its reference list with it.
    if (FInput && static_cast<TObject*>(FInput) == component) FInput = nullptr;
    if (FInputList && static_cast<TObject*>(FInputList) == component) FInputList = nullptr;
}

void TAnalysisList::SetInput(TAnalysis* value) {
    if (value == FInput) return;
    // Input and Inputs exclude each other, so the input list is dropped first.
    if (FInputList) {
        Unlink(FInputList);
        FInputList = nullptr;
    }
    if (FInput) Unlink(FInput);
    FInput = value;
    // Setting null keeps the items' current inputs.
    if (value) {
        Link(value);
        MatchInputs();
    }
}

void TAnalysisList::SetInputs(TAnalysisList* value) {
    // A list cannot feed itself.
    if (value == FInputList || value == this) return;
    if (FInput) {
        Unlink(FInput);
        FInput = nullptr;
    }
    if (FInputList) Unlink(FInputList);
    FInputList = value;
    if (value) {
        Link(value);
        MatchInputs();
    }
}

void TAnalysisList::MatchInputs() {
    if (FInputList) {
        // With an input list, the count follows it (creating or destroying items) and item i is
        // fed by input item i. A single input keeps the count. Continuous is pushed to the items
        // in both cases.
        SetCount(FInputList->Count());
        for (int i = 0; i < Count(); ++i)
            Items(i)->SetInput(FInputList->Items(i));
    } else if (FInput) {
        for (int i = 0; i < Count(); ++i)
            Items(i)->SetInput(FInput);
    }
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetContinuous(FContinuous);
}

void TAnalysisList::MatchChain() {
    // The flag is reset even on error, so a later call can match again. For C fed by B fed by A,
    // C's call reaches A first, and the matching then runs A, B, C from the top down.
    if (FMatching) return; // lists fed in a circle
    FMatching = true;
    try {
        if (FContinuous && FInputList) FInputList->MatchChain();
        MatchInputs();
    } catch (...) {
        FMatching = false;
        throw;
    }
    FMatching = false;
}

TPipeState TAnalysisList::Update() {
    MatchChain();
    for (int i = 0; i < Count(); ++i)
        Items(i)->Update();
    return Count() > 0 ? Items(0)->PipeState() : pipeOK;
}

TPipeState TAnalysisList::Execute() {
    // Unlike Update, this rematches only when the counts differ and does not walk the chain.
    if (FInputList && FInputList->Count() != Count()) MatchInputs();
    for (int i = 0; i < Count(); ++i)
        Items(i)->Execute();
    return Count() > 0 ? Items(0)->PipeState() : pipeOK;
}

void TAnalysisList::ProcessAll() {
    for (;;) {
        Update();
        if (Count() == 0) return;
        // Stops when any item reports pipeEnd. Notifications are not suspended here.
        for (int i = 0; i < Count(); ++i)
            if (Items(i)->PipeState() == pipeEnd) return;
    }
}

void TAnalysisList::SetActive(bool value) {
    // Always pushed to every item, even when unchanged.
    FActive = value;
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetActive(value);
}

void TAnalysisList::SetContinuous(bool value) {
    if (value == FContinuous) return;
    FContinuous = value;
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetContinuous(value);
}

void TAnalysisList::SetSuspendNotifyUpdate(bool value) {
    FSuspendNotifyUpdate = value;
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetSuspendNotifyUpdate(value);
}

void TAnalysisList::DefineProperties(TPropertyList& props) {
    TComponentList::DefineProperties(props);
    props.Boolean(
        "Active", [this] { return Active(); }, [this](bool v) { SetActive(v); }, true);
    props.Boolean(
        "Continuous", [this] { return Continuous(); }, [this](bool v) { SetContinuous(v); }, true);
}

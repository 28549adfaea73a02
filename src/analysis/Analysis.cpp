/*
 * Implements the pull-driven update chain of an analysis component. Update calls Pull, which has
 * PullInputs pull every stale linked input through the connectors' Updated flags and combine their
 * pipe states. Execute then runs DoExecute, which checks the inputs and runs the hooks,
 * UpdateSetup and InternalUpdate. After producing pipeOK or pipeBuffer, DoExecute marks the
 * consumers' connectors Updated and clears its own. The Updated flags shared between producer and
 * consumer connectors decide what the next Pull recomputes.
 */
#include "analysis/Analysis.h"

#include "analysis/SignalCollection.h"

#include <stdexcept>
#include <string>

TAnalysis::TAnalysis() {
    // Virtual dispatch does not reach a subclass here, so this always creates the base signal
    // collection with exactly one connector.
    RecreateInputs();
}

TAnalysis::~TAnalysis() {
    // Unlinks the first connector before the connectors are destroyed.
    SetInput(nullptr);
    FInputs.reset();
    // Consumers lose this component while it is still a TAnalysis.
    DestroyReferenceList();
}

std::unique_ptr<TAnalysisConnectorsCollection> TAnalysis::CreateInputs() {
    return std::make_unique<TSignalCollection>(this);
}

void TAnalysis::RecreateInputs() {
    // The old connectors are released before the replacement collection is created.
    FInputs.reset();
    FInputs = CreateInputs();
    FInputs->SetCount(1);
}

TAnalysis* TAnalysis::Input() const {
    if (!FInputs || FInputs->Count() == 0) return nullptr;
    return FInputs->Items(0)->Input();
}

void TAnalysis::SetInput(TAnalysis* value) {
    // The virtual SetInput is called by SetInputs, and in TAnalysis itself it returns here because
    // Input() already equals the copied input.
    if (value == Input()) return;
    if (FInputs->Count() == 0) FInputs->Add();
    FInputs->Items(0)->SetInput(value);
}

void TAnalysis::SetInputs(const TAnalysisConnectorsCollection& source) {
    FInputs->Assign(source);
    if (FInputs->Count() > 0) SetInput(FInputs->Items(0)->Input());
}

TPipeState TAnalysis::InternalUpdate() {
    return pipeOK;
}
void TAnalysis::UpdateSetup() {}

void TAnalysis::NotifyDependents() {
    // By index: a handler may change the links.
    TReferenceList* refs = ReferenceList();
    // Only reference owners that are collection items are notified; other referrers are skipped.
    for (int i = 0; i < refs->Count(); ++i)
        if (auto* item = dynamic_cast<TBaseCollectionItem*>((*refs)[i].OtherOwner))
            item->DoInputUpdate(this);
}

TPipeState TAnalysis::Update() {
    return Pull();
}

TPipeState TAnalysis::PullInputs(bool& ready) {
    bool anyEnd = false, anyStream = false, allBuffer = true;
    ready = true;
    // Unlinked connectors count as pipeOK, so one of them stops the result from being pipeBuffer.
    // Precedence is End, then Stream, then all-Buffer, then OK: [Buffer, Stream] gives pipeStream
    // and [Buffer, OK] gives pipeOK.
    for (int i = 0; i < FInputs->Count(); ++i) {
        TSignalConnectItem* item = FInputs->Items(i);
        TPipeState s = pipeOK;
        if (TAnalysis* p = item->Input()) {
            if (!item->Updated()) p->Pull();
            // The pull may have destroyed or relinked the input.
            p = item->Input();
            if (p) {
                s = p->PipeState();
                // A linked input that is still not Updated after its pull leaves this component
                // not ready, for example an inactive input whose Pull returns without executing.
                if (!item->Updated()) ready = false;
            }
        }
        anyEnd |= s == pipeEnd;
        anyStream |= s == pipeStream;
        allBuffer &= s == pipeBuffer;
    }
    if (anyEnd) return pipeEnd;
    if (anyStream) return pipeStream;
    if (allBuffer && FInputs->Count() > 0) return pipeBuffer;
    return pipeOK;
}

TPipeState TAnalysis::Pull() {
    // An inactive component neither executes nor changes its stored state.
    if (!FActive) return pipeOK;
    if (!FContinuous || FInputs->Count() == 0) {
        Execute();
        return FPipeState;
    }
    bool ready;
    TPipeState b = PullInputs(ready);
    // Not ready: the combined input state is reported and nothing is recomputed this round.
    if (!ready) {
        FPipeState = b;
        return FPipeState;
    }
    switch (b) {
    case pipeOK:
        Execute();
        break;
    case pipeEnd:
    case pipeStream:
        FPipeState = b;
        break;
    case pipeBuffer:
        Execute();
        while (FPipeState == pipeStream && b == pipeBuffer) {
            b = PullInputs(ready);
            Execute();
        }
        if (FPipeState == pipeOK && b != pipeOK) FPipeState = b;
        break;
    }
    return FPipeState;
}

TPipeState TAnalysis::DoExecute() {
    if (FUsesInputs) {
        // Single-channel needs the first input or an OnGetInput handler; multi-channel without a
        // handler needs every connector linked.
        if (!FMultiChannel) {
            if (!Input() && !OnGetInput) throw std::runtime_error("Input = nil!");
        } else if (!OnGetInput) {
            for (int i = 0; i < FInputs->Count(); ++i)
                if (!FInputs->Items(i)->Input())
                    throw std::runtime_error("Inputs[" + std::to_string(i) + "] = nil!");
        }
    }
    if (OnGetInput) OnGetInput(this);
    if (OnBeforeUpdate) OnBeforeUpdate(this);
    UpdateSetup();
    TPipeState r = InternalUpdate();
    FPipeState = r;
    if (OnAfterUpdate) OnAfterUpdate(this);
    // Only pipeOK and pipeBuffer count as new data for consumers.
    bool produced = FPipeState == pipeOK || FPipeState == pipeBuffer;
    if (produced) {
        TReferenceList* refs = ReferenceList();
        for (int i = 0; i < refs->Count(); ++i) {
            auto* item = dynamic_cast<TSignalConnectItem*>((*refs)[i].OtherOwner);
            if (item && item->Input() == this) item->SetUpdated(true);
        }
    }
    // Clearing its own flags makes the next Pull pull the inputs again.
    for (int i = 0; i < FInputs->Count(); ++i)
        FInputs->Items(i)->SetUpdated(false);
    if (!FSuspendNotifyUpdate && produced) {
        if (OnNotifyUpdate) OnNotifyUpdate(this);
        NotifyDependents();
    }
    return r;
}

TPipeState TAnalysis::Execute() {
    try {
        return DoExecute();
    } catch (const std::exception& e) {
        throw std::runtime_error(Name() + ": " + e.what());
    }
}

void TAnalysis::ProcessAll() {
    struct TRestore {
        TAnalysis& A;
        bool Old;
        ~TRestore() { A.SetSuspendNotifyUpdate(Old); }
    } restore{*this, FSuspendNotifyUpdate};
    SetSuspendNotifyUpdate(true);
    // Runs until Update returns pipeEnd; the restore object puts back the previous suspend flag
    // even on error.
    while (Update() != pipeEnd) {
    }
}

void TAnalysis::Assign(const TBaseComponent& source) {
    // MultiChannel is not streamed, so it must already match before the properties are copied.
    if (auto* a = dynamic_cast<const TAnalysis*>(&source))
        if (a->FMultiChannel != FMultiChannel)
            throw std::runtime_error("MultiChannel <> TAnalysis(Source).MultiChannel!");
    TBaseComponent::Assign(source);
}

void TAnalysis::DefineProperties(TPropertyList& props) {
    TBaseComponent::DefineProperties(props);
    props.Boolean(
        "Active", [this] { return Active(); }, [this](bool v) { SetActive(v); }, true);
    props.Boolean(
        "Continuous", [this] { return Continuous(); }, [this](bool v) { SetContinuous(v); }, true);
}

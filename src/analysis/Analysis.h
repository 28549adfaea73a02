#pragma once
// TAnalysis: a processing component with input connectors and the pull-driven
// update chain.
//
// A subclass computes in InternalUpdate (returning a TPipeState) and takes its
// parameters from its input in UpdateSetup, which runs just before:
//
//   class TMyFilter : public TAnalysis {
//   public:
//       HK_COMPONENT_CLASS(TMyFilter, TAnalysis)
//       TMyFilter() { SetUsesInputs(true); }
//   protected:
//       void UpdateSetup() override { ... read Input() ... }
//       TPipeState InternalUpdate() override { ...; return pipeOK; }
//   };
//
// Update() pulls every stale input (recursively), recomputes when all linked
// inputs are fresh, then marks the connectors of its consumers Updated and
// notifies them (their OnInputUpdate). Errors from this component's own work
// are re-raised as "<Name>: <message>".
//
// A subclass with another connector class overrides CreateInputs and calls
// RecreateInputs() in its constructor (virtual calls do not reach it from here).

#include "analysis/AnalysisConnectorsCollection.h"
#include "analysis/BaseComponent.h"
#include "analysis/PipeState.h"

class TAnalysis : public TBaseComponent {
public:
    HK_COMPONENT_CLASS(TAnalysis, TBaseComponent)

    TAnalysis();
    ~TAnalysis() override;

    TNotifyEvent OnAfterUpdate;     // after InternalUpdate
    TNotifyEvent OnBeforeUpdate;    // before UpdateSetup
    TNotifyEvent OnParameterUpdate; // stored, relayed by lists
    TNotifyEvent OnNotifyUpdate;    // before NotifyDependents
    TNotifyEvent OnDisplayUpdate;   // stored, relayed by lists
    TNotifyEvent OnGetInput;        // first in Execute: supply inputs late

    // The input of the first connector (none when there are no connectors).
    virtual TAnalysis* Input() const;
    virtual void SetInput(TAnalysis* value);
    TAnalysisConnectorsCollection* Inputs() const { return FInputs.get(); }
    // Copies the items (their inputs) of source.
    void SetInputs(const TAnalysisConnectorsCollection& source);

    bool MultiChannel() const { return FMultiChannel; }
    void SetMultiChannel(bool value) { FMultiChannel = value; }
    bool UsesInputs() const { return FUsesInputs; }
    void SetUsesInputs(bool value) { FUsesInputs = value; }
    bool Continuous() const { return FContinuous; }
    virtual void SetContinuous(bool value) { FContinuous = value; }
    bool SuspendNotifyUpdate() const { return FSuspendNotifyUpdate; }
    virtual void SetSuspendNotifyUpdate(bool value) { FSuspendNotifyUpdate = value; }
    bool Active() const { return FActive; }
    virtual void SetActive(bool value) { FActive = value; }
    TPipeState PipeState() const { return FPipeState; }
    int ListIndex() const { return FListIndex; }
    void SetListIndex(int value) { FListIndex = value; }

    // Inputs are never stored: there is no designer in this system.
    virtual bool StoresInput() const { return false; }

    virtual TPipeState Update();
    virtual TPipeState Pull();
    virtual TPipeState Execute();
    // Updates (with notifications suspended) until a call reports pipeEnd.
    virtual void ProcessAll();

    // Error: "MultiChannel <> TAnalysis(Source).MultiChannel!".
    void Assign(const TBaseComponent& source) override;

protected:
    virtual std::unique_ptr<TAnalysisConnectorsCollection> CreateInputs();
    void RecreateInputs();
    virtual TPipeState InternalUpdate();
    virtual void UpdateSetup();
    // Raises OnInputUpdate of every connector item that has this as input.
    virtual void NotifyDependents();
    void DefineProperties(TPropertyList& props) override;
    void SetPipeState(TPipeState value) { FPipeState = value; }

private:
    // Pulls stale inputs; returns the combined state and whether all linked
    // inputs are fresh.
    TPipeState PullInputs(bool& ready);
    TPipeState DoExecute();

    bool FMultiChannel = false;
    std::unique_ptr<TAnalysisConnectorsCollection> FInputs;
    bool FUsesInputs = false;
    bool FContinuous = true;
    bool FSuspendNotifyUpdate = false;
    TPipeState FPipeState = pipeOK;
    int FListIndex = 0;
    bool FActive = true;
};

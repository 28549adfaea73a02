#pragma once
// TModalSession: a fit worked on by hand, the state behind the modal view.
// It holds the FRFs, the fit's settings, the stabilisation diagram they make
// and the poles picked from it, and the fit of those poles.
//
// Settings that change the diagram (band, highest order, stability
// criteria) make it again, which costs the pole fit of every order. Poles
// picked automatically are picked automatically again; poles picked by hand
// stay picked: each mode's frequency takes the new diagram's nearest pole
// within the frequency tolerance (stable in frequency and damping before
// stable in frequency only), and a mode the new diagram has no such pole for,
// or that lies outside the new band, is dropped and counted (LostPicks). A
// pick (Auto, a click, a list) only fits the residues again with the diagram
// in hand, which is quick enough to follow every click.
//
// Every change is checked before anything moves: a band outside the data
// or too short for the order raises, and the session is as it was.

#include "modal/ModalFit.h"
#include "modal/PolePicker.h"

#include <memory>
#include <vector>

class TModalSession {
public:
    // The FRFs, fitted over the band the hammer excited (every line when the
    // files do not say) with the default settings, poles picked by the
    // diagram's rule. Raises on an empty set.
    void SetFrfSet(TFrfSet set);
    bool HasFrfs() const { return !FSet.Frfs().empty(); }
    const TFrfSet& FrfSet() const { return FSet; }
    const TFitSettings& Settings() const { return FSettings; }

    void SetBand(double lo, double hi);
    void SetMaxOrder(int order);
    void SetCriteria(const TStabilityCriteria& criteria);

    // A fit kept before, made again: the diagram for settings' band, order
    // and criteria, and its modes (settings.Modes, each taking the diagram's
    // nearest pole as a hand pick does; none there: counted in LostPicks),
    // or the automatic picks when it names none.
    void Restore(const TFitSettings& settings);
    void AutoPick();
    void SetPicks(const std::vector<int>& poles);
    // See TPolePicker::Click. The fit is redone when the picks changed.
    TPolePicker::TClick Click(double frequency, double order, double unitsPerHz,
                              double unitsPerOrder, double reach);
    const std::vector<int>& Picks() const { return FPicker.Selected(); }
    // The picks were made by hand (a click or a list) since the last Auto.
    bool PickedByHand() const { return FByHand; }
    // Hand picks the last new diagram had no pole for.
    int LostPicks() const { return FLost; }

    // Null before there are FRFs.
    const std::shared_ptr<const TStabilisation>& Diagram() const { return FPicker.Diagram(); }
    const TModalFit* Fit() const { return FFit.get(); }

private:
    // A new diagram for these settings, then the automatic picks.
    void Remake(const TFitSettings& settings);
    void Refit();

    TFrfSet FSet;
    TFitSettings FSettings;
    TPolePicker FPicker;
    std::unique_ptr<TModalFit> FFit;
    bool FByHand = false;
    int FLost = 0;
};

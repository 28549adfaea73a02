#pragma once
// TModalSession: a fit worked on by hand, the state behind the modal view.
// It holds the FRFs, the fit's settings, the stabilisation diagram they make
// and the poles picked from it, and the fit of those poles.
//
// Settings that change the diagram (band, highest order, stability
// criteria) make it again, which costs the pole fit of every order, and
// pick its poles automatically. A pick (Auto, a click, a list) only fits the
// residues again with the diagram in hand, which is quick enough to follow
// every click.
//
// Every change is checked before anything moves: a band outside the data
// or too short for the order raises, and the session is as it was.

#include "modal/FitCommand.h"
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

    void AutoPick();
    void SetPicks(const std::vector<int>& poles);
    // See TPolePicker::Click. The fit is redone when the picks changed.
    TPolePicker::TClick Click(double frequency, double order, double unitsPerHz,
                              double unitsPerOrder, double reach);
    const std::vector<int>& Picks() const { return FPicker.Selected(); }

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
};

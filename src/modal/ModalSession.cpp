/*
 * Holds a modal fit worked on by hand. Setting the FRFs, or changing band, order or criteria, goes
 * through a full TModalFit that builds a new diagram. Picks (automatic, by list or by click) only
 * call Refit, which fits the residues again with the picker's diagram. Remake carries hand picks
 * to the new diagram by frequency through NearestPole, and counts in FLost those left without a
 * pole. Each full fit is built before any member changes, so one that raises leaves the session as
 * it was.
 */
#include "modal/ModalSession.h"

#include <cmath>
#include <stdexcept>

namespace {

// The pole of d that stands for the mode at frequency f: the nearest within
// the frequency tolerance among those stable in frequency and damping, else
// among those stable in frequency; -1 when there is none.
int NearestPole(const TStabilisation& d, double f) {
    const TStabilityCriteria& c = d.Criteria();
    // The first pass takes only poles stable in damping. The second, reached only when the first
    // finds none, also admits poles stable in frequency alone.
    for (TStabilityClass cls : {scDamping, scFrequency}) {
        int best = -1;
        for (int i = 0; i < int(d.Poles().size()); ++i) {
            const TStabilityPole& p = d.Poles()[i];
            if (p.Stable < cls || p.DampingRatio >= c.MaxDamping) continue;
            const double df = std::abs(p.Frequency - f);
            // The tolerance is relative to f: with c.Frequency 0.01 and f 50 Hz, a pole at 50.4 Hz
            // qualifies and one at 50.6 Hz does not.
            if (df >= c.Frequency * f) continue;
            const double bf = best < 0 ? 0 : std::abs(d.Poles()[best].Frequency - f);
            // Equal distances go to the pole of higher model order. The 0 given to bf when best is
            // -1 is never compared, because best < 0 decides first.
            if (best < 0 || df < bf || (df == bf && p.Order > d.Poles()[best].Order)) best = i;
        }
        if (best >= 0) return best;
    }
    return -1;
}

} // namespace

void TModalSession::SetFrfSet(TFrfSet set) {
    if (set.Frfs().empty()) throw std::runtime_error("No FRF to fit");
    const TFitSettings settings = FitSettingsFor(TFitSettings{}, set);
    // Fitted before anything is kept: a set that cannot be fitted changes nothing.
    auto fit = std::make_unique<TModalFit>(set, settings);
    FSet = std::move(set);
    FSettings = settings;
    FPicker.SetDiagram(fit->SharedStability());
    FPicker.Auto();
    FFit = std::move(fit);
    FByHand = false;
    FLost = 0;
}

void TModalSession::Remake(const TFitSettings& settings) {
    if (!HasFrfs()) throw std::runtime_error("No FRF to fit");
    // FitSettingsFor raises on a bad band before the new fit is built.
    const TFitSettings checked = FitSettingsFor(settings, FSet);
    auto fit = std::make_unique<TModalFit>(FSet, checked);
    std::vector<double> handPicked;
    // The frequencies are read from the old fit before FFit is replaced below.
    if (FByHand && FFit)
        for (const TFittedMode& m : FFit->Modes())
            handPicked.push_back(m.Frequency);
    FSettings = checked;
    FPicker.SetDiagram(fit->SharedStability());
    FFit = std::move(fit);
    FLost = 0;
    if (!FByHand) {
        FPicker.Auto();
        Refit();
        return;
    }
    const TStabilisation& d = *FPicker.Diagram();
    for (double f : handPicked) {
        const int pole = NearestPole(d, f);
        // A pole that an earlier hand mode already took counts as lost, so two modes that fall
        // onto one pole leave one pick.
        if (pole < 0 || FPicker.Contains(pole))
            ++FLost;
        else
            FPicker.Add(pole);
    }
    Refit();
}

void TModalSession::SetBand(double lo, double hi) {
    // Written as a negation so that NaN bounds are rejected too.
    if (!(lo >= 0 && hi > lo))
        throw std::runtime_error("A band runs from 0 Hz or more up to a higher frequency");
    TFitSettings s = FSettings;
    s.BandLow = lo;
    s.BandHigh = hi;
    Remake(s);
}

void TModalSession::SetMaxOrder(int order) {
    // Only the lower bound and evenness are checked here; TModalFit rejects orders out of range.
    if (order < 2 || order % 2 != 0)
        throw std::runtime_error("The highest model order must be even and 2 or more, not " +
                                 std::to_string(order));
    TFitSettings s = FSettings;
    s.MaxOrder = order;
    Remake(s);
}

void TModalSession::SetCriteria(const TStabilityCriteria& criteria) {
    TFitSettings s = FSettings;
    s.Criteria = criteria;
    Remake(s);
}

void TModalSession::Refit() {
    TFitSettings s = FSettings;
    s.Poles = FPicker.Selected();
    // PolesOnly makes an empty selection yield no modes rather than the automatic choice.
    s.PolesOnly = true;
    FFit = std::make_unique<TModalFit>(FSet, s, FPicker.Diagram());
}

void TModalSession::Restore(const TFitSettings& settings) {
    TFitSettings s = settings;
    // Cleared so that Remake picks automatically; the saved modes are mapped onto the new
    // diagram's poles below.
    s.Modes.clear();
    s.Poles.clear();
    s.PolesOnly = false;
    FByHand = false;
    Remake(s);
    if (settings.Modes.empty()) return;
    std::vector<int> poles;
    int lost = 0;
    for (double f : settings.Modes) {
        const int pole = NearestPole(*FPicker.Diagram(), f);
        bool twice = false;
        // Two saved modes that map to one pole keep it once and count the second as lost.
        for (int p : poles) twice = twice || p == pole;
        if (pole < 0 || twice)
            ++lost;
        else
            poles.push_back(pole);
    }
    SetPicks(poles);
    // Set after SetPicks, which resets FLost to 0.
    FLost = lost;
}

void TModalSession::AutoPick() {
    // Returns quietly without FRFs, whereas SetPicks raises.
    if (!HasFrfs()) return;
    FPicker.Auto();
    FByHand = false;
    FLost = 0;
    Refit();
}

void TModalSession::SetPicks(const std::vector<int>& poles) {
    if (!HasFrfs()) throw std::runtime_error("No FRF to fit");
    FPicker.SetSelected(poles);
    FByHand = true;
    FLost = 0;
    Refit();
}

TPolePicker::TClick TModalSession::Click(double frequency, double order, double unitsPerHz,
                                         double unitsPerOrder, double reach) {
    if (!HasFrfs()) return TPolePicker::pcNothing;
    const TPolePicker::TClick c = FPicker.Click(frequency, order, unitsPerHz, unitsPerOrder, reach);
    if (c != TPolePicker::pcNothing) {
        FByHand = true;
        FLost = 0;
        Refit();
    }
    return c;
}

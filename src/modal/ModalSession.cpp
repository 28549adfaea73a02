#include "modal/ModalSession.h"

#include <stdexcept>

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
}

void TModalSession::Remake(const TFitSettings& settings) {
    if (!HasFrfs()) throw std::runtime_error("No FRF to fit");
    const TFitSettings checked = FitSettingsFor(settings, FSet);
    auto fit = std::make_unique<TModalFit>(FSet, checked);
    FSettings = checked;
    FPicker.SetDiagram(fit->SharedStability());
    FPicker.Auto();
    FFit = std::move(fit);
}

void TModalSession::SetBand(double lo, double hi) {
    if (!(lo >= 0 && hi > lo))
        throw std::runtime_error("A band runs from 0 Hz or more up to a higher frequency");
    TFitSettings s = FSettings;
    s.BandLow = lo;
    s.BandHigh = hi;
    Remake(s);
}

void TModalSession::SetMaxOrder(int order) {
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
    FFit = std::make_unique<TModalFit>(FSet, s, FPicker.Diagram());
}

void TModalSession::AutoPick() {
    if (!HasFrfs()) return;
    FPicker.Auto();
    Refit();
}

void TModalSession::SetPicks(const std::vector<int>& poles) {
    if (!HasFrfs()) throw std::runtime_error("No FRF to fit");
    FPicker.SetSelected(poles);
    Refit();
}

TPolePicker::TClick TModalSession::Click(double frequency, double order, double unitsPerHz,
                                         double unitsPerOrder, double reach) {
    if (!HasFrfs()) return TPolePicker::pcNothing;
    const TPolePicker::TClick c = FPicker.Click(frequency, order, unitsPerHz, unitsPerOrder, reach);
    if (c != TPolePicker::pcNothing) Refit();
    return c;
}

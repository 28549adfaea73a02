#include "modal/Stabilisation.h"

#include "modal/ForEachShared.h"
#include "modal/Lsfd.h"
#include "modal/ModalShapes.h"
#include "modal/ModeSignificance.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

TStabilisation::TStabilisation(const TFrfBand& band, int typePower, int maxOrder,
                               const TStabilityCriteria& criteria)
    : FCriteria(criteria), FMaxOrder(maxOrder), FPower(typePower), FLines(band.Lines) {
    CheckOrder(maxOrder);
    TLscf lscf(band, maxOrder);
    FLow = band.Frequency[0];
    FHigh = band.Frequency[band.Lines - 1];
    // First pass: every order's poles, classed in frequency and damping.
    std::vector<int> first; // index of each order's first pole, then the end
    for (int order = 2; order <= maxOrder; order += 2)
        AddOrder(order, lscf.Poles(order), nullptr, first);
    first.push_back(static_cast<int>(FPoles.size()));

    // Second pass, with more than one FRF: the shape check of every pole
    // stable in damping. Each order's residues are fitted for the poles that
    // need them (those stable in damping and those they are compared with),
    // which are few; the wandering poles of high orders need none.
    if (band.H.size() > 1) {
        std::vector<char> need(FPoles.size(), 0);
        for (std::size_t i = 0; i < FPoles.size(); ++i)
            if (FPoles[i].Stable == scDamping) need[i] = need[FPoles[i].Previous] = 1;
        std::vector<TComplexShape> shapes(FPoles.size());
        // The orders are independent and their fits are most of the
        // diagram's work, so they are shared out over the processor's cores;
        // each writes only its own poles' shapes.
        const auto fitOrder = [&](std::size_t k) {
            std::vector<int> which;
            std::vector<std::complex<double>> poles;
            for (int i = first[k]; i < first[k + 1]; ++i)
                if (need[i]) {
                    which.push_back(i);
                    poles.push_back(FPoles[i].Pole);
                }
            if (which.empty()) return;
            const TLsfd lsfd(band, poles, typePower, false);
            for (std::size_t r = 0; r < which.size(); ++r) {
                const auto row = lsfd.Residues().row(static_cast<int>(r));
                shapes[which[r]].assign(row.begin(), row.end());
            }
        };
        ForEachShared(first.size() - 1, fitOrder);
        for (std::size_t i = 0; i < FPoles.size(); ++i)
            if (FPoles[i].Stable == scDamping &&
                Mac(shapes[FPoles[i].Previous], shapes[i]) >= FCriteria.Mac)
                FPoles[i].Stable = scShape;
    }
    CountRuns(band.H.size() > 1 ? scShape : scDamping);
    Judge([&](int top) { return ModesOfData(band, typePower, FPoles, Candidates(top)); });
}

TStabilisation::TStabilisation(const TPolyBand& band, int typePower, int maxOrder,
                               const TStabilityCriteria& criteria)
    : FCriteria(criteria), FMaxOrder(maxOrder), FPower(typePower), FLines(band.Lines),
      FReferences(band.References) {
    CheckOrder(maxOrder);
    TPolyLscf lscf(band, maxOrder);
    FLow = band.Frequency[0];
    FHigh = band.Frequency[band.Lines - 1];
    std::vector<int> first;
    for (int order = 2; order <= maxOrder; order += 2) {
        std::vector<std::complex<double>> poles;
        std::vector<Eigen::VectorXcd> participation;
        for (TPolyPole& p : lscf.Poles(order)) {
            poles.push_back(p.Pole);
            participation.push_back(std::move(p.Participation));
        }
        AddOrder(order, poles, &participation, first);
    }
    // The shape check compares participation vectors: a mode's settles with
    // its pole, and it costs no residue fit.
    if (FReferences > 1)
        for (TStabilityPole& p : FPoles)
            if (p.Stable == scDamping &&
                SameParticipation(static_cast<int>(&p - FPoles.data()), p.Previous))
                p.Stable = scShape;
    CountRuns(FReferences > 1 ? scShape : scDamping);
    Judge([&](int top) {
        return ModesOfData(band, typePower, FPoles, FParticipation, Candidates(top));
    });
}

bool TStabilisation::SameParticipation(int i, int j) const {
    const Eigen::VectorXcd& a = FParticipation[i];
    const Eigen::VectorXcd& b = FParticipation[j];
    return std::norm(a.dot(b)) >= FCriteria.Mac * a.squaredNorm() * b.squaredNorm();
}

void TStabilisation::CheckOrder(int maxOrder) {
    if (maxOrder < 2 || maxOrder % 2 != 0)
        throw std::runtime_error("The highest model order must be even and 2 or more, not " +
                                 std::to_string(maxOrder));
}

void TStabilisation::AddOrder(int order, const std::vector<std::complex<double>>& poles,
                              std::vector<Eigen::VectorXcd>* participation,
                              std::vector<int>& first) {
    const int previousFirst = first.empty() ? 0 : first.back();
    const int previousEnd = static_cast<int>(FPoles.size());
    first.push_back(previousEnd);
    for (std::size_t i = 0; i < poles.size(); ++i) {
        TStabilityPole s;
        s.Order = order;
        s.SetPole(poles[i]);
        if (!(s.Frequency >= FLow && s.Frequency <= FHigh && s.DampingRatio > 0)) continue;
        double best = FCriteria.Frequency;
        // With participations, the nearest is also the most alike in
        // participation: the members of a pair lie closer in frequency than
        // the noise moves them.
        double bestScore = 2;
        for (int j = order > 2 ? previousFirst : previousEnd; j < previousEnd; ++j) {
            const double df = std::abs(FPoles[j].Frequency - s.Frequency) / s.Frequency;
            if (participation) {
                if (df >= FCriteria.Frequency) continue;
                const Eigen::VectorXcd& a = (*participation)[i];
                const Eigen::VectorXcd& b = FParticipation[j];
                const double score = df / FCriteria.Frequency + 1 -
                                     std::norm(a.dot(b)) / (a.squaredNorm() * b.squaredNorm());
                if (score < bestScore) {
                    bestScore = score;
                    s.Previous = j;
                }
            } else if (df < best) {
                best = df;
                s.Previous = j;
            }
        }
        if (s.Previous >= 0) {
            s.Stable = scFrequency;
            const double dz = std::abs(FPoles[s.Previous].DampingRatio - s.DampingRatio);
            if (dz / s.DampingRatio < FCriteria.Damping) s.Stable = scDamping;
        }
        FPoles.push_back(s);
        if (participation) FParticipation.push_back(std::move((*participation)[i]));
    }
}

void TStabilisation::CountRuns(TStabilityClass runClass) {
    // With shapes to compare, a run needs them stable too. A run bridges one
    // order whose pole kept its frequency but not its damping: a mode whose
    // half-power band is about a line wide has a damping that jitters by
    // more than the tolerance now and then, while a wandering pole keeps
    // neither.
    for (TStabilityPole& s : FPoles) {
        if (s.Stable < runClass) continue;
        const TStabilityPole& p = FPoles[s.Previous];
        if (p.Stable >= runClass)
            s.Run = p.Run + 1;
        else if (p.Stable >= scFrequency && FPoles[p.Previous].Stable >= runClass)
            s.Run = FPoles[p.Previous].Run + 1;
        else
            s.Run = 1;
    }
}

void TStabilisation::Judge(const std::function<std::vector<int>(int top)>& modesOf) {
    FModes = modesOf(FMaxOrder);
    FJudged = true;
    const int lower = FMaxOrder - 2 * FCriteria.MinRun;
    FTopOrdersAdd = lower >= 2 && Adds(FModes, modesOf(lower));
}

bool TStabilisation::Adds(const std::vector<int>& modes, const std::vector<int>& earlier) const {
    // Each mode of the lower order's choice stands for one mode at most: two
    // modes 1 % apart where the lower order saw one is a mode added.
    std::vector<char> used(earlier.size(), 0);
    for (int i : modes) {
        const double f = FPoles[i].Frequency;
        int best = -1;
        for (std::size_t j = 0; j < earlier.size(); ++j) {
            const double d = std::abs(FPoles[earlier[j]].Frequency - f);
            if (!used[j] && d < FCriteria.Frequency * f &&
                (best < 0 || d < std::abs(FPoles[earlier[best]].Frequency - f)))
                best = static_cast<int>(j);
        }
        if (best < 0) return true;
        used[best] = 1;
    }
    return false;
}

TStabilisation::TStabilisation(std::vector<TStabilityPole> poles, int maxOrder, double bandLow,
                               double bandHigh, const TStabilityCriteria& criteria)
    : FCriteria(criteria), FMaxOrder(maxOrder), FLow(bandLow), FHigh(bandHigh),
      FPoles(std::move(poles)) {}

bool TStabilisation::InsideBand(const TStabilityPole& p) const {
    const double margin = FCriteria.EdgeMargin * p.DampingRatio * p.Frequency;
    return p.Frequency - margin >= FLow && p.Frequency + margin <= FHigh;
}

bool TStabilisation::Settled(int i, const std::vector<int>& next) const {
    const double f = FPoles[i].Frequency;
    auto near = [&](int j) { return std::abs(FPoles[j].Frequency - f) / f < FCriteria.Frequency; };
    int counted = 0;
    for (int j = i; j >= 0 && counted < FCriteria.MinRun; j = FPoles[j].Previous) {
        if (!near(j)) return false;
        if (FPoles[j].Run > 0) ++counted;
    }
    // The orders above: a mode's pole stays where it settled; a pole that
    // only paused on its way somewhere else moves on.
    for (int j = next[i]; j >= 0; j = next[j])
        if (!near(j)) return false;
    return true;
}

std::vector<int> TStabilisation::Physical() const {
    return FJudged ? FModes : Candidates(FMaxOrder);
}

std::vector<int> TStabilisation::Candidates(int top) const {
    // The diagram up to order top is the one a fit to that order makes: the
    // poles of an order do not depend on the orders above it.
    const int count = static_cast<int>(
        std::find_if(FPoles.begin(), FPoles.end(), [&](const auto& p) { return p.Order > top; }) -
        FPoles.begin());
    // Each pole's successor: the pole of the next order nearest to it among
    // those matched to it.
    std::vector<int> next(count, -1);
    for (int j = 0; j < count; ++j) {
        const int p = FPoles[j].Previous;
        if (p < 0) continue;
        if (next[p] < 0 || std::abs(FPoles[j].Frequency - FPoles[p].Frequency) <
                               std::abs(FPoles[next[p]].Frequency - FPoles[p].Frequency))
            next[p] = j;
    }
    std::vector<int> candidates;
    for (int i = 0; i < count; ++i)
        if (FPoles[i].Run >= FCriteria.MinRun && FPoles[i].DampingRatio < FCriteria.MaxDamping &&
            InsideBand(FPoles[i]) && Settled(i, next))
            candidates.push_back(i);
    // Highest orders first: a mode is reported by its latest qualifying pole.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](int a, int b) { return FPoles[a].Order > FPoles[b].Order; });
    std::vector<char> taken(count, 0);
    std::vector<int> chosen;
    for (int i : candidates) {
        if (taken[i]) continue;
        // A chain that broke off and started again is the same pole: within
        // the tolerances of one already chosen it is not a second mode. With
        // several references its participation must agree too: the members
        // of a repeated pair share frequency and damping, not that.
        bool same = false;
        for (int c : chosen)
            same =
                same || (std::abs(FPoles[c].Frequency - FPoles[i].Frequency) / FPoles[c].Frequency <
                             FCriteria.Frequency &&
                         std::abs(FPoles[c].DampingRatio - FPoles[i].DampingRatio) /
                                 FPoles[c].DampingRatio <
                             FCriteria.Damping &&
                         (FParticipation.empty() || SameParticipation(c, i)));
        if (same) continue;
        chosen.push_back(i);
        for (int j = i; j >= 0; j = FPoles[j].Previous)
            taken[j] = 1;
    }
    std::sort(chosen.begin(), chosen.end(),
              [&](int a, int b) { return FPoles[a].Frequency < FPoles[b].Frequency; });
    return chosen;
}

std::vector<int> TStabilisation::Nearest(const std::vector<double>& frequencies) const {
    if (FPoles.empty()) throw std::runtime_error("The fit found no poles in the band");
    // Stable in frequency and damping is enough: the shape check is not asked.
    auto upToDamping = [](TStabilityClass c) { return std::min(c, scDamping); };
    TStabilityClass bestClass = scNew;
    for (const TStabilityPole& p : FPoles)
        bestClass = std::max(bestClass, upToDamping(p.Stable));
    std::vector<int> out;
    for (double f : frequencies) {
        int best = -1;
        for (int i = 0; i < static_cast<int>(FPoles.size()); ++i) {
            const TStabilityPole& p = FPoles[i];
            if (upToDamping(p.Stable) < bestClass || p.DampingRatio >= FCriteria.MaxDamping)
                continue;
            if (best < 0) {
                best = i;
                continue;
            }
            const double d = std::abs(p.Frequency - f), db = std::abs(FPoles[best].Frequency - f);
            if (d < db || (d == db && p.Order > FPoles[best].Order)) best = i;
        }
        if (best < 0)
            throw std::runtime_error("The fit found no pole to match the frequencies asked for");
        out.push_back(best);
    }
    return out;
}

bool TStabilisation::Fits(const TFrfBand& band, int typePower, int maxOrder) const {
    return band.Lines == FLines && band.Lines > 0 && band.Frequency[0] == FLow &&
           band.Frequency[band.Lines - 1] == FHigh && typePower == FPower &&
           (maxOrder == 0 || maxOrder == FMaxOrder);
}

int TStabilisation::Snap(double frequency, double order, double unitsPerHz, double unitsPerOrder,
                         double reach, int minStable) const {
    int best = -1;
    double bestDistance = reach;
    for (int i = 0; i < static_cast<int>(FPoles.size()); ++i) {
        const TStabilityPole& p = FPoles[i];
        if (p.Stable < minStable) continue;
        const double d =
            std::hypot((p.Frequency - frequency) * unitsPerHz, (p.Order - order) * unitsPerOrder);
        if (d <= bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

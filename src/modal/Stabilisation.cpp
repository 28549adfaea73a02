#include "modal/Stabilisation.h"

#include "modal/Lsfd.h"
#include "modal/ModalShapes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

double PoleFrequency(std::complex<double> pole) {
    return std::abs(pole) / (2 * M_PI);
}
double PoleDampingRatio(std::complex<double> pole) {
    return -pole.real() / std::abs(pole);
}

TStabilisation::TStabilisation(const TFrfBand& band, int typePower, int maxOrder,
                               const TStabilityCriteria& criteria)
    : FCriteria(criteria) {
    if (maxOrder < 2 || maxOrder % 2 != 0)
        throw std::runtime_error("The highest model order must be even and 2 or more, not " +
                                 std::to_string(maxOrder));
    TLscf lscf(band, maxOrder);
    const double lo = band.Frequency[0], hi = band.Frequency[band.Lines - 1];
    const bool shapes = band.H.size() > 1;
    int previousFirst = -1, previousCount = 0;
    std::vector<TComplexShape> previousShapes, shapesNow;
    for (int order = 2; order <= maxOrder; order += 2) {
        std::vector<std::complex<double>> poles;
        for (const auto& p : lscf.Poles(order)) {
            const double f = PoleFrequency(p);
            if (f >= lo && f <= hi && PoleDampingRatio(p) > 0) poles.push_back(p);
        }
        shapesNow.assign(poles.size(), {});
        if (shapes && !poles.empty()) {
            TLsfd lsfd(band, poles, typePower, false);
            for (std::size_t r = 0; r < poles.size(); ++r) {
                const auto row = lsfd.Residues().row(static_cast<int>(r));
                shapesNow[r].resize(row.size());
                for (int o = 0; o < row.size(); ++o)
                    shapesNow[r][o] = row(o);
            }
        }
        const int first = static_cast<int>(FPoles.size());
        for (std::size_t i = 0; i < poles.size(); ++i) {
            TStabilityPole s;
            s.Order = order;
            s.Pole = poles[i];
            s.Frequency = PoleFrequency(poles[i]);
            s.DampingRatio = PoleDampingRatio(poles[i]);
            double best = FCriteria.Frequency;
            for (int j = 0; j < previousCount; ++j) {
                const double df =
                    std::abs(FPoles[previousFirst + j].Frequency - s.Frequency) / s.Frequency;
                if (df < best) {
                    best = df;
                    s.Previous = previousFirst + j;
                }
            }
            if (s.Previous >= 0) {
                const TStabilityPole& p = FPoles[s.Previous];
                s.Stable = 1;
                if (std::abs(p.DampingRatio - s.DampingRatio) / s.DampingRatio <
                    FCriteria.Damping) {
                    s.Stable = 2;
                    if (shapes && Mac(previousShapes[s.Previous - previousFirst], shapesNow[i]) >=
                                      FCriteria.Mac)
                        s.Stable = 3;
                }
                if (s.Stable >= 2) s.Run = p.Run + 1;
            }
            FPoles.push_back(s);
        }
        previousFirst = first;
        previousCount = static_cast<int>(poles.size());
        previousShapes.swap(shapesNow);
    }
}

std::vector<int> TStabilisation::Physical() const {
    std::vector<int> candidates;
    for (int i = 0; i < static_cast<int>(FPoles.size()); ++i)
        if (FPoles[i].Run >= FCriteria.MinRun && FPoles[i].DampingRatio < FCriteria.MaxDamping)
            candidates.push_back(i);
    // Highest orders first: a mode is reported by its latest qualifying pole.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](int a, int b) { return FPoles[a].Order > FPoles[b].Order; });
    std::vector<char> taken(FPoles.size(), 0);
    std::vector<int> chosen;
    for (int i : candidates) {
        if (taken[i]) continue;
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
    int bestClass = 0;
    for (const TStabilityPole& p : FPoles)
        bestClass = std::max(bestClass, std::min(p.Stable, 2));
    std::vector<int> out;
    for (double f : frequencies) {
        int best = -1;
        for (int i = 0; i < static_cast<int>(FPoles.size()); ++i) {
            const TStabilityPole& p = FPoles[i];
            if (std::min(p.Stable, 2) < bestClass || p.DampingRatio >= FCriteria.MaxDamping)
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

#include "modal/ModeSignificance.h"

#include "modal/ComplexQuotient.h"
#include "modal/Lsfd.h"
#include "modal/Stabilisation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How many times the scatter of the data there pole r's term is, for each
// pole of the fit.
std::vector<double> Significance(const TFrfBand& band, int typePower,
                                 const std::vector<std::complex<double>>& poles) {
    // Normal equations: the residues only weigh each pole here, and every
    // round of the choice fits them again.
    const TLsfd lsfd(band, poles, typePower, false);
    const int lines = band.Lines, frfs = static_cast<int>(band.H.size());
    const double step = lines > 1 ? band.Frequency[1] - band.Frequency[0] : 0;
    // The synthesis at every line: each pole's terms are shared by all FRFs,
    // so they are made once per line, not once per FRF.
    std::vector<double> residual(lines, 0.0);
    TLsfd::TLineTerms terms;
    for (int k = 0; k < lines; ++k) {
        lsfd.LineTerms(band.Frequency[k], terms);
        // |.| as the root of the norm: the library's guarded hypot cost more
        // than the rest of the sum, and no FRF comes near its range's ends.
        for (int o = 0; o < frfs; ++o)
            residual[k] += std::sqrt(std::norm(band.H[o][k] - lsfd.Synthesis(o, terms)));
    }
    std::vector<double> out;
    std::vector<double> near;
    for (std::size_t r = 0; r < poles.size(); ++r) {
        const double f = PoleFrequency(poles[r]);
        const double half = PoleDampingRatio(poles[r]) * f;
        const double peakReach = std::max(half, step), scatterReach = std::max(3 * half, 10 * step);
        double term = 0;
        near.clear();
        for (int k = 0; k < lines; ++k) {
            const double d = std::abs(band.Frequency[k] - f);
            if (d <= scatterReach) near.push_back(residual[k]);
            if (d > peakReach) continue;
            const std::complex<double> jw(0, 2 * M_PI * band.Frequency[k]);
            const std::complex<double> g = typePower == 0 ? 1.0 : typePower == 1 ? jw : jw * jw;
            const std::complex<double> a = Quotient(g, jw - poles[r]),
                                       b = Quotient(g, jw - std::conj(poles[r]));
            double sum = 0;
            for (int o = 0; o < frfs; ++o) {
                const std::complex<double> R = lsfd.Residue(static_cast<int>(r), o);
                sum += std::abs(R * a + std::conj(R) * b);
            }
            term = std::max(term, sum);
        }
        double scatter = 0;
        if (!near.empty()) {
            std::nth_element(near.begin(), near.begin() + near.size() / 2, near.end());
            scatter = near[near.size() / 2];
        }
        out.push_back(scatter > 0 ? term / scatter
                                  : term > 0 ? std::numeric_limits<double>::infinity() : 0.0);
    }
    return out;
}

} // namespace

std::vector<int> ModesOfData(const TFrfBand& band, int typePower,
                             const std::vector<TStabilityPole>& poles, std::vector<int> chosen,
                             const TSignificance& rule) {
    std::vector<int> kept;
    for (int r : chosen) {
        const TStabilityPole& p = poles[r];
        const bool skirt = std::any_of(chosen.begin(), chosen.end(), [&](int s) {
            const TStabilityPole& q = poles[s];
            return q.DampingRatio * rule.SkirtDamping < p.DampingRatio &&
                   std::abs(q.Frequency - p.Frequency) < 3 * p.DampingRatio * p.Frequency;
        });
        if (!skirt) kept.push_back(r);
    }
    while (!kept.empty() && band.Lines * 2 >= 2 * static_cast<int>(kept.size()) + 2) {
        std::vector<std::complex<double>> at;
        for (int r : kept)
            at.push_back(poles[r].Pole);
        const std::vector<double> s = Significance(band, typePower, at);
        const auto worst = std::min_element(s.begin(), s.end());
        if (*worst >= rule.MinSignificance) break;
        kept.erase(kept.begin() + (worst - s.begin()));
    }
    return kept;
}

#include "modal/ModeSignificance.h"

#include "modal/ComplexQuotient.h"
#include "modal/Lsfd.h"
#include "modal/PolyLsfd.h"
#include "modal/Stabilisation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How many times the scatter of the data there each pole's term is, from
// the summed |H - synthesis| of every line (residual) and termSum(r, a, b):
// the sum over the FRFs of |pole r's term| at a line where the pole's two
// fractions (with the FRF type's power) are a and b.
template <class TTermSum>
std::vector<double> Ratios(const double* frequency, int lines, int typePower,
                           const std::vector<std::complex<double>>& poles,
                           const std::vector<double>& residual, const TTermSum& termSum) {
    const double step = lines > 1 ? frequency[1] - frequency[0] : 0;
    std::vector<double> out;
    std::vector<double> near;
    for (std::size_t r = 0; r < poles.size(); ++r) {
        const double f = PoleFrequency(poles[r]);
        const double half = PoleDampingRatio(poles[r]) * f;
        const double peakReach = std::max(half, step), scatterReach = std::max(3 * half, 10 * step);
        double term = 0;
        near.clear();
        for (int k = 0; k < lines; ++k) {
            const double d = std::abs(frequency[k] - f);
            if (d <= scatterReach) near.push_back(residual[k]);
            if (d > peakReach) continue;
            const std::complex<double> jw(0, 2 * M_PI * frequency[k]);
            const std::complex<double> g = typePower == 0 ? 1.0 : typePower == 1 ? jw : jw * jw;
            const std::complex<double> a = Quotient(g, jw - poles[r]),
                                       b = Quotient(g, jw - std::conj(poles[r]));
            term = std::max(term, termSum(static_cast<int>(r), a, b));
        }
        double scatter = 0;
        if (!near.empty()) {
            std::nth_element(near.begin(), near.begin() + near.size() / 2, near.end());
            scatter = near[near.size() / 2];
        }
        out.push_back(scatter > 0 ? term / scatter
                      : term > 0  ? std::numeric_limits<double>::infinity()
                                  : 0.0);
    }
    return out;
}

std::vector<double> Significance(const TFrfBand& band, int typePower,
                                 const std::vector<std::complex<double>>& poles) {
    // Normal equations: the residues only weigh each pole here, and every
    // round of the choice fits them again.
    const TLsfd lsfd(band, poles, typePower, false);
    const int lines = band.Lines, frfs = static_cast<int>(band.H.size());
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
    return Ratios(band.Frequency, lines, typePower, poles, residual,
                  [&](int r, std::complex<double> a, std::complex<double> b) {
                      double sum = 0;
                      for (int o = 0; o < frfs; ++o) {
                          const std::complex<double> R = lsfd.Residue(r, o);
                          sum += std::abs(R * a + std::conj(R) * b);
                      }
                      return sum;
                  });
}

std::vector<double> Significance(const TPolyBand& band, int typePower,
                                 const std::vector<TPolyPole>& poles) {
    const TPolyLsfd lsfd(band, poles, typePower);
    const int lines = band.Lines, responses = static_cast<int>(band.H.size());
    const int refs = band.References;
    std::vector<double> residual(lines, 0.0);
    for (int k = 0; k < lines; ++k)
        for (int o = 0; o < responses; ++o)
            for (int a = 0; a < refs; ++a)
                residual[k] +=
                    std::sqrt(std::norm(band.H[o][a][k] - lsfd.Synthesis(o, a, band.Frequency[k])));
    std::vector<std::complex<double>> at;
    for (const TPolyPole& p : poles)
        at.push_back(p.Pole);
    return Ratios(band.Frequency, lines, typePower, at, residual,
                  [&](int r, std::complex<double> a, std::complex<double> b) {
                      double sum = 0;
                      for (int o = 0; o < responses; ++o)
                          for (int c = 0; c < refs; ++c) {
                              const std::complex<double> R = lsfd.Residue(r, o, c);
                              sum += std::abs(R * a + std::conj(R) * b);
                          }
                      return sum;
                  });
}

// Skirt poles out, then the least significant pole while one falls short;
// significance(kept) weighs the poles kept, at most most of them (what the
// lines can fit).
template <class TWeigh>
std::vector<int> Choose(const std::vector<TStabilityPole>& poles, const std::vector<int>& chosen,
                        int most, const TSignificance& rule, const TWeigh& significance) {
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
    while (!kept.empty() && static_cast<int>(kept.size()) <= most) {
        const std::vector<double> s = significance(kept);
        const auto worst = std::min_element(s.begin(), s.end());
        if (*worst >= rule.MinSignificance) break;
        kept.erase(kept.begin() + (worst - s.begin()));
    }
    return kept;
}

} // namespace

std::vector<int> ModesOfData(const TFrfBand& band, int typePower,
                             const std::vector<TStabilityPole>& poles, std::vector<int> chosen,
                             const TSignificance& rule) {
    return Choose(poles, chosen, band.Lines - 1, rule, [&](const std::vector<int>& kept) {
        std::vector<std::complex<double>> at;
        for (int r : kept)
            at.push_back(poles[r].Pole);
        return Significance(band, typePower, at);
    });
}

std::vector<int> ModesOfData(const TPolyBand& band, int typePower,
                             const std::vector<TStabilityPole>& poles,
                             const std::vector<Eigen::VectorXcd>& participation,
                             std::vector<int> chosen, const TSignificance& rule) {
    // The shapes' system holds two rows per line and reference and two
    // columns per pole and reference's residuals.
    return Choose(poles, chosen, (band.Lines - 1) * band.References, rule,
                  [&](const std::vector<int>& kept) {
                      std::vector<TPolyPole> at;
                      for (int r : kept)
                          at.push_back({poles[r].Pole, participation[r]});
                      std::vector<double> s = Significance(band, typePower, at);
                      // Shadows: no significance of their own.
                      const std::vector<double> weighed = s;
                      for (std::size_t i = 0; i < kept.size(); ++i) {
                          const TStabilityPole& p = poles[kept[i]];
                          for (std::size_t j = 0; j < kept.size(); ++j)
                              if (weighed[j] > rule.ShadowRatio * weighed[i] &&
                                  std::abs(poles[kept[j]].Frequency - p.Frequency) <
                                      p.DampingRatio * p.Frequency)
                                  s[i] = 0;
                      }
                      return s;
                  });
}

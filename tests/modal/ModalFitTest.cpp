// The modal fit against FRFs computed here from known modes: a single
// accelerance with close and very lightly damped modes under noise, and a
// free-free beam measured with a roving hammer, whose shapes and modal
// masses are known in closed form.
#include "modal/ModalFit.h"

#include "modal/Beam.h"
#include "modal/ComplexQuotient.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>

namespace {

using cd = std::complex<double>;

struct TTrueMode {
    double F, Zeta, A; // Hz, ratio, modal constant (m/N/s^2... receptance form)
};

// Receptance of proportionally damped modes: sum A / (wn^2 - w^2 + 2j zeta wn w).
cd Receptance(const std::vector<TTrueMode>& modes, double f) {
    const double w = 2 * M_PI * f;
    cd h = 0;
    for (const TTrueMode& m : modes) {
        const double wn = 2 * M_PI * m.F;
        h += m.A / cd(wn * wn - w * w, 2 * m.Zeta * wn * w);
    }
    return h;
}

// Complex Gaussian noise of the given fraction of |h|.
cd Noisy(cd h, double fraction, std::mt19937& rng) {
    std::normal_distribution<double> n(0, fraction / std::sqrt(2.0));
    return h + std::abs(h) * cd(n(rng), n(rng));
}

TEST(ModalFitTest, SixModesWithACloseAndTwoVeryLightOnesUnderNoise) {
    // Lines 0.5 Hz apart. The 750.2 and 1100.35 Hz modes have half-power
    // bands of 0.30 and 1.10 Hz, under two lines; 400 and 404.8 Hz are 1.2 %
    // apart.
    const std::vector<TTrueMode> modes = {
        {180, 0.01, 1.0},      {400, 0.005, 0.8},      {404.8, 0.005, 0.6},
        {750.2, 0.0002, 0.05}, {1100.35, 0.0005, 0.3}, {1500, 0.008, 1.5},
    };
    std::mt19937 rng(25);
    TFrf frf;
    frf.Source = "synthetic";
    frf.ResponseNode = frf.ReferenceNode = 1;
    frf.ResponseDirection = frf.ReferenceDirection = 3;
    std::vector<double> axis;
    for (int k = 0; k <= 4000; ++k) {
        const double f = 0.5 * k;
        const double w = 2 * M_PI * f;
        axis.push_back(f);
        frf.H.push_back(Noisy(-w * w * Receptance(modes, f), 0.005, rng));
    }
    TFrfSet set;
    set.Add(frf, axis);
    TFitSettings s;
    s.BandLow = 100;
    s.BandHigh = 1900;
    const TModalFit fit(set, s);
    const auto& found = fit.Modes();
    ASSERT_GE(found.size(), modes.size());
    EXPECT_LE(found.size(), modes.size() + 1) << "more than one extra pole";
    for (const TTrueMode& m : modes) {
        const TFittedMode* best = nullptr;
        for (const TFittedMode& f : found)
            if (!best || std::abs(f.Frequency - m.F) < std::abs(best->Frequency - m.F)) best = &f;
        EXPECT_NEAR(best->Frequency, m.F, 2e-4 * m.F) << "mode at " << m.F;
        EXPECT_NEAR(best->DampingRatio, m.Zeta, 0.05 * m.Zeta) << "mode at " << m.F;
    }
}

// A band away from 0 Hz covers little of the unit circle, and at the default
// order the powers of z over it are nearly dependent: such zoom bands were
// refused as "too few lines" although they hold hundreds. Each band here
// must find the modes inside it at their frequencies and damping.
TEST(ModalFitTest, ZoomBandsFarFromZeroFindTheirModes) {
    const std::vector<TTrueMode> modes = {{180, 0.01, 1.0}, {650, 0.01, 1.2}, {1450, 0.008, 1.5}};
    TFrf frf;
    frf.Source = "synthetic";
    std::vector<double> axis;
    for (int k = 0; k <= 8000; ++k) {
        const double f = 0.25 * k;
        const double w = 2 * M_PI * f;
        axis.push_back(f);
        frf.H.push_back(-w * w * Receptance(modes, f));
    }
    TFrfSet set;
    set.Add(frf, axis);
    struct TCase {
        double Low, High;
        std::vector<double> Inside;
    } cases[] = {{100, 300, {180}}, {500, 800, {650}}, {1300, 1600, {1450}}, {100, 800, {180, 650}}};
    for (const TCase& c : cases) {
        TFitSettings s;
        s.BandLow = c.Low;
        s.BandHigh = c.High;
        const TModalFit fit(set, s);
        ASSERT_EQ(fit.Modes().size(), c.Inside.size()) << c.Low << " to " << c.High << " Hz";
        for (size_t i = 0; i < c.Inside.size(); ++i) {
            EXPECT_NEAR(fit.Modes()[i].Frequency, c.Inside[i], 1e-4 * c.Inside[i]) << c.Low;
            const double zeta = c.Inside[i] == 1450 ? 0.008 : 0.01;
            EXPECT_NEAR(fit.Modes()[i].DampingRatio, zeta, 0.02 * zeta) << c.Low;
        }
    }
}

// The band and order a fit runs with: without a band, up to where the force
// has fallen 10 dB; a band beside the data, or with too few lines for the
// order, refused by kind with its lines and order, and in words that name
// no option (the command line and the view each add their own).
TEST(ModalFitTest, SettingsForASetTakeTheExcitedBandOrSayWhyNot) {
    // 1 Hz lines from 0 to 199 Hz; the force falls 20 dB at forceTop Hz.
    auto set = [](int forceTop) {
        TFrf frf;
        frf.Source = "synthetic";
        std::vector<double> axis, force;
        for (int k = 0; k < 200; ++k) {
            axis.push_back(k);
            frf.H.push_back(Receptance({{60, 0.02, 1.0}}, k));
            force.push_back(k < forceTop ? 1.0 : 0.01);
        }
        TFrfSet s;
        s.Add(frf, axis);
        if (forceTop > 0) s.SetForcePower(force);
        return s;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const struct TCase {
        int ForceTop; // 0: no force autospectrum
        double Low, High;
        int Order;
        std::optional<TFitBandError::TKind> Refused;
        double FittedHigh;
        int Lines; // of a refusal for the order
    } cases[] = {
        {0, 0, inf, 0, {}, inf, 0},
        {100, 0, inf, 0, {}, 100, 0},
        {100, 10, 50, 20, {}, 50, 0},
        {40, 0, inf, 0, TFitBandError::fbExcitedNarrow, 0, 40},
        {40, 10, 50, 0, TFitBandError::fbBelowOrder, 0, 41},
        {0, 10, 50, 44, TFitBandError::fbBelowOrder, 0, 41},
        {0, 300, 400, 0, TFitBandError::fbOutside, 0, 0},
        {0, 10, 14, 2, TFitBandError::fbTooFewLines, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "force to " << c.ForceTop << ", band " << c.Low
                                          << " to " << c.High << ", order " << c.Order);
        TFitSettings asked;
        asked.BandLow = c.Low;
        asked.BandHigh = c.High;
        asked.MaxOrder = c.Order;
        try {
            const TFitSettings s = FitSettingsFor(asked, set(c.ForceTop));
            EXPECT_FALSE(c.Refused);
            EXPECT_EQ(s.BandLow, c.Low);
            EXPECT_EQ(s.BandHigh, c.FittedHigh);
            EXPECT_EQ(s.MaxOrder, c.Order) << "an order to choose stays to choose";
        } catch (const TFitBandError& e) {
            ASSERT_TRUE(c.Refused) << e.what();
            EXPECT_EQ(e.Kind(), *c.Refused) << e.what();
            if (e.Kind() == TFitBandError::fbBelowOrder ||
                e.Kind() == TFitBandError::fbExcitedNarrow) {
                EXPECT_EQ(e.Lines(), c.Lines) << e.what();
                EXPECT_EQ(e.Order(), c.Order > 0 ? c.Order : LowestAutomaticOrder) << e.what();
            }
            EXPECT_EQ(std::string(e.what()).find("--"), std::string::npos) << e.what();
        }
    }
}

TEST(ModalFitTest, FreeFreeBeamShapesAndUnitModalMass) {
    const TBeam beam;
    const int points = TBeam::Points;
    const TFrfSet set = beam.Frfs();
    TFitSettings s;
    s.BandLow = 20;
    s.BandHigh = 550;
    const TModalFit fit(set, s);
    ASSERT_EQ(fit.Modes().size(), 4u);
    EXPECT_TRUE(fit.UnitModalMass());
    std::vector<std::vector<double>> exact(4);
    for (int n = 0; n < 4; ++n)
        for (int i = 0; i < points; ++i)
            exact[n].push_back(beam.Shape(n, beam.L * i / (points - 1)));
    for (int n = 0; n < 4; ++n) {
        const TFittedMode& m = fit.Modes()[n];
        EXPECT_NEAR(m.Frequency, beam.Omega(n) / (2 * M_PI), 1e-4 * m.Frequency);
        EXPECT_NEAR(m.DampingRatio, beam.Zeta[n], 0.05 * beam.Zeta[n]);
        EXPECT_GE(Mac(m.Shape, exact[n]), 0.99) << "mode " << n + 1;
        EXPECT_GT(m.Mpc, 0.99);
        // Unit modal mass: every component is the mass-normalised shape
        // itself, the driving point's (phi(0), from the modal constant
        // phi(0)^2) most closely.
        EXPECT_NEAR(m.Shape[0], exact[n][0], 0.01 * std::abs(exact[n][0])) << "mode " << n + 1;
        for (int i = 0; i < points; ++i)
            EXPECT_NEAR(m.Shape[i], exact[n][i], 0.03 * std::abs(exact[n][0]))
                << "mode " << n + 1 << " point " << i + 1;
    }
    for (double q : fit.FitQuality())
        EXPECT_GT(q, 0.99);
    // Nine points do not make the shapes orthogonal: the fitted MAC matrix
    // is the exact shapes' one.
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            EXPECT_NEAR(fit.MacMatrix()[a][b], Mac(exact[a], exact[b]), 0.01) << a << "," << b;
}

} // namespace

// The residue fits' quotient must be the library's division bit for bit, or
// the fit's results would move: over operands of every size (the fit's own,
// near the ends of the range, signed zeros, infinities, NaNs), real and
// imaginary parts compared as bit patterns.
TEST(ModalFitTest, TheShapesAreDrawnAtTheEndTheSetSaysRoves) {
    // One FRF of the beam: the accelerometer at node 1, the hammer at node 5.
    // Its node pattern cannot tell which end roved; the set can.
    const TFrfSet beam = TBeam().Frfs();
    const TFrf& one = beam.Frfs()[4];
    const struct {
        TRovingKind Roving;
        int Node;
    } cases[] = {{rkHammer, 5}, {rkResponse, 1}, {rkNone, 1}};
    TFitSettings s;
    s.BandLow = 20;
    s.BandHigh = 550;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Roving);
        TFrfSet set;
        set.Add(one, beam.Frequency());
        set.SetRoving(c.Roving);
        const TModalFit fit(set, s);
        ASSERT_EQ(fit.Points().size(), 1u);
        EXPECT_EQ(fit.Points()[0].Node, c.Node);
        EXPECT_EQ(fit.Points()[0].Direction, 3);
    }
}

TEST(ModalFitTest, QuotientIsTheLibrarysDivisionBitForBit) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> mantissa(-1, 1);
    std::uniform_int_distribution<int> exponent(-300, 300), pick(0, 9);
    const double special[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::denorm_min(), 0x1p-250, 0x1p250,
                              std::numeric_limits<double>::max(), 1.0, -4e7};
    auto value = [&](int wide) {
        const int k = pick(rng);
        if (k == 0) return special[pick(rng)];
        // Mostly the fit's own sizes: frequencies, poles, (jw)^2.
        return std::ldexp(mantissa(rng), wide ? exponent(rng) : exponent(rng) / 10);
    };
    auto bits = [](cd z) {
        return std::pair(std::bit_cast<std::uint64_t>(z.real()), std::bit_cast<std::uint64_t>(z.imag()));
    };
    int differ = 0;
    for (int i = 0; i < 400000; ++i) {
        const int wide = i % 2;
        const cd n(value(wide), value(wide)), d(value(wide), value(wide));
        const cd ours = Quotient(n, d), library = n / d;
        if (bits(ours) != bits(library) && !(std::isnan(ours.real()) && std::isnan(library.real()) &&
                                             std::isnan(ours.imag()) && std::isnan(library.imag())))
            if (++differ <= 5)
                ADD_FAILURE() << std::hexfloat << n << " / " << d << ": " << ours << " against "
                              << library;
    }
    EXPECT_EQ(differ, 0);
}

// The poly-reference fit: with one reference the single-reference fit's
// poles; with two or three references the close pair of a nearly square
// plate separated, poles and shapes, where one reference gives one pole or
// blends.
#include "modal/PolyLscf.h"
#include "modal/Lscf.h"
#include "modal/PolyLsfd.h"
#include "modal/ReferenceGroups.h"

#include "modal/Beam.h"
#include "modal/Plate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <random>

namespace {

using cd = std::complex<double>;

// The plate's FRFs of every grid point to each reference point, on lines
// 0.1 Hz apart from 0.1 to 300 Hz, with complex noise of 0.05 % of |H|.
struct TPlateSet {
    std::vector<double> Frequency;
    std::vector<std::vector<std::vector<cd>>> H; // [response][reference][line]

    TPlateSet(const TPlate& plate, const std::vector<int>& references) {
        std::mt19937 rng(7);
        std::normal_distribution<double> noise(0, 0.0005 / std::sqrt(2.0));
        for (int k = 1; k <= 3000; ++k)
            Frequency.push_back(0.1 * k);
        for (int o = 0; o < TPlate::Grid * TPlate::Grid; ++o) {
            H.emplace_back();
            for (int a : references) {
                std::vector<cd> h;
                for (double f : Frequency) {
                    const cd v = plate.Receptance(o, a, f);
                    h.push_back(v + std::abs(v) * cd(noise(rng), noise(rng)));
                }
                H.back().push_back(std::move(h));
            }
        }
    }
    TPolyBand Band() const {
        TPolyBand band;
        band.Frequency = Frequency.data();
        band.Lines = static_cast<int>(Frequency.size());
        band.References = static_cast<int>(H[0].size());
        for (const auto& row : H) {
            band.H.emplace_back();
            for (const auto& h : row)
                band.H.back().push_back(h.data());
        }
        return band;
    }
};

// The pole nearest to f Hz.
const TPolyPole* Nearest(const std::vector<TPolyPole>& poles, double hz) {
    const TPolyPole* best = nullptr;
    for (const TPolyPole& p : poles)
        if (!best || std::abs(std::abs(p.Pole) / (2 * M_PI) - hz) <
                         std::abs(std::abs(best->Pole) / (2 * M_PI) - hz))
            best = &p;
    return best;
}

double Hz(const TPolyPole& p) {
    return std::abs(p.Pole) / (2 * M_PI);
}
double Zeta(const TPolyPole& p) {
    return -p.Pole.real() / std::abs(p.Pole);
}

} // namespace

TEST(PolyLscfTest, OneReferenceGivesTheSingleReferencePoles) {
    // The beam's four modes at orders 16 and 40 as the single-reference
    // estimator gave them before it became the one-reference case of this
    // one (bit for bit then; the golden records hold the rest).
    struct TWant {
        int Order;
        cd Pole;
    };
    const TWant want[] = {
        {16, {-1.6707449131060246, 334.04850647059203}},
        {16, {-3.6821037604283191, 920.82035872152005}},
        {16, {-5.4156552953128001, 1805.1824622553556}},
        {16, {-8.9489745355349513, 2984.0573453971028}},
        {40, {-1.6707902715997081, 334.04834668423769}},
        {40, {-3.6817797899815363, 920.82104361301197}},
        {40, {-5.41597909180184, 1805.1826667130199}},
        {40, {-8.9524384850830714, 2984.0551670441196}},
    };
    const TBeam beam;
    std::mt19937 rng(3);
    std::vector<std::vector<cd>> frfs;
    for (int i = 0; i < TBeam::Points; ++i)
        frfs.push_back(beam.Frf(i, rng));
    const std::vector<double> axis = beam.Axis();
    // Lines 40..2400 (10..600 Hz).
    TFrfBand band;
    band.Frequency = axis.data() + 40;
    band.Lines = static_cast<int>(axis.size()) - 40;
    for (const auto& h : frfs)
        band.H.push_back(h.data() + 40);
    TLscf lscf(band, 40);
    for (const TWant& w : want) {
        const std::vector<cd> poles = lscf.Poles(w.Order);
        double nearest = INFINITY;
        for (const cd& p : poles)
            nearest = std::min(nearest, std::abs(p - w.Pole));
        EXPECT_LE(nearest, 1e-10 * std::abs(w.Pole)) << "order " << w.Order << " " << w.Pole;
    }
}

namespace {

// What a fit of the plate's FRFs makes of its modes: for each, the nearest
// pole and, when every mode has a pole of its own, its shape over the grid.
struct TPlateFit {
    std::vector<TPolyPole> Poles;         // nearest to each of the plate's modes
    std::vector<Eigen::VectorXcd> Shapes; // empty when two modes share a pole
};

TPlateFit FitPlate(const TPlate& plate, const std::vector<int>& references) {
    const TPlateSet set(plate, references);
    const TPolyBand band = set.Band();
    TPolyLscf lscf(band, 16);
    const std::vector<TPolyPole> poles = lscf.Poles(16);
    TPlateFit fit;
    for (const TPlate::TMode& mode : plate.Modes)
        fit.Poles.push_back(*Nearest(poles, plate.Hz(mode)));
    for (size_t i = 0; i < fit.Poles.size(); ++i)
        for (size_t k = 0; k < i; ++k)
            if (fit.Poles[i].Pole == fit.Poles[k].Pole) return fit;
    const TPolyLsfd lsfd(band, fit.Poles, 0);
    for (size_t r = 0; r < fit.Poles.size(); ++r)
        fit.Shapes.push_back(lsfd.Shapes().row(static_cast<Eigen::Index>(r)).transpose());
    return fit;
}

double Mac(const Eigen::VectorXcd& a, const Eigen::VectorXcd& b) {
    return std::norm(a.dot(b)) / (a.squaredNorm() * b.squaredNorm());
}

} // namespace

TEST(PolyLscfTest, SeveralReferencesSeparateAClosePair) {
    const TPlate plate;
    const int pair[2] = {1, 2}; // (1,2) and (2,1)
    Eigen::VectorXcd truth[2];
    for (int i = 0; i < 2; ++i) {
        truth[i].resize(TPlate::Grid * TPlate::Grid);
        for (int o = 0; o < truth[i].size(); ++o)
            truth[i](o) = plate.Shape(plate.Modes[pair[i]], o);
    }
    // Reference points off the plate's lines of symmetry, so that each sees
    // the members of the pair in different proportions.
    const std::vector<std::vector<int>> referenceSets = {{1, 7}, {1, 7, 13}};
    for (const auto& references : referenceSets) {
        SCOPED_TRACE(std::to_string(references.size()) + " references");
        const TPlateFit fit = FitPlate(plate, references);
        ASSERT_EQ(fit.Shapes.size(), plate.Modes.size()) << "two modes share a pole";
        for (int i = 0; i < 2; ++i) {
            const TPlate::TMode& mode = plate.Modes[pair[i]];
            const TPolyPole& p = fit.Poles[pair[i]];
            EXPECT_NEAR(Hz(p), plate.Hz(mode), 1e-4 * plate.Hz(mode));
            EXPECT_NEAR(Zeta(p), plate.Zeta, 0.01 * plate.Zeta);
            // Participation: the mode's shape at the references.
            Eigen::VectorXcd atReferences(references.size());
            for (size_t a = 0; a < references.size(); ++a)
                atReferences(a) = plate.Shape(mode, references[a]);
            EXPECT_GE(Mac(atReferences, p.Participation), 0.99);
            EXPECT_GE(Mac(truth[i], fit.Shapes[pair[i]]), 0.99);
        }
        EXPECT_LE(Mac(fit.Shapes[pair[0]], fit.Shapes[pair[1]]), 0.05);
    }

    // One reference: the pair is one pole, or two poles off the modes whose
    // shapes are blends of both.
    const TPlateFit single = FitPlate(plate, {1});
    bool separated = !single.Shapes.empty();
    for (int i = 0; i < 2 && separated; ++i) {
        const TPlate::TMode& mode = plate.Modes[pair[i]];
        const TPolyPole& p = single.Poles[pair[i]];
        separated = std::abs(Hz(p) - plate.Hz(mode)) < 1e-4 * plate.Hz(mode) &&
                    std::abs(Zeta(p) - plate.Zeta) < 0.01 * plate.Zeta &&
                    Mac(truth[i], single.Shapes[pair[i]]) >= 0.99;
    }
    EXPECT_FALSE(separated);
}

TEST(PolyLscfTest, ReferencesComeFromTheFixedEndOfTheSet) {
    const TPlate plate;
    std::vector<double> axis;
    for (int k = 1; k <= 3000; ++k)
        axis.push_back(0.1 * k);
    TFrfSet set = RovingHammerSet(plate, {1, 7}, axis);
    for (TRovingKind kind : {rkNone, rkHammer}) {
        set.SetRoving(kind);
        const TReferenceGroups groups(set);
        EXPECT_TRUE(groups.RovingHammer());
        ASSERT_EQ(groups.Points().size(), 25u);
        ASSERT_EQ(groups.References().size(), 2u);
        EXPECT_EQ(groups.Points()[4], (TDof{5, 3}));
        EXPECT_EQ(groups.References()[1], (TDof{102, 3}));
        EXPECT_EQ(set.Frfs()[groups.Frf(4, 1)].Source, "p5-a2");
    }
    // Told that the response roves, the two accelerometers are the points.
    set.SetRoving(rkResponse);
    const TReferenceGroups told(set);
    EXPECT_EQ(told.Points().size(), 2u);
    EXPECT_EQ(told.References().size(), 25u);
}

TEST(PolyLscfTest, BadReferenceSetsAreRefusedWithTheReason) {
    const TPlate plate;
    std::vector<double> axis, other;
    for (int k = 1; k <= 3000; ++k) {
        axis.push_back(0.1 * k);
        other.push_back(0.125 * k);
    }
    auto frf = [&](int point, int sensor, double scale, const std::vector<double>& on) {
        TFrf f;
        f.Source = "extra";
        f.ReferenceNode = point;
        f.ReferenceDirection = 3;
        f.ResponseNode = sensor;
        f.ResponseDirection = 3;
        for (double hz : on)
            f.H.push_back(scale * plate.Receptance(1, point - 1, hz));
        return f;
    };
    struct TCase {
        const char* Name;
        std::function<void(TFrfSet&)> Spoil;
        const char* Message;
    };
    const std::vector<TCase> cases = {
        {"a reference on another frequency axis",
         [&](TFrfSet& s) { s.Add(frf(1, 103, 1, other), other); }, "differs from p1-a1's"},
        {"a reference measured at one point",
         [&](TFrfSet& s) { s.Add(frf(1, 103, 1, axis), axis); },
         "Reference node 103 +Z was measured at 1 of the 25 points"},
        {"a point measured twice to one reference",
         [&](TFrfSet& s) { s.Add(frf(3, 101, 1, axis), axis); },
         "Two FRFs of node 3 +Z to reference node 101 +Z"},
        {"a reference that sees nothing in the band",
         [&](TFrfSet& s) {
             for (int p = 1; p <= 25; ++p)
                 s.Add(frf(p, 103, 1e-5, axis), axis);
         },
         "Reference node 103 +Z sees nothing in the band"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFrfSet set = RovingHammerSet(plate, {1, 7}, axis);
        try {
            c.Spoil(set);
            const TReferenceGroups groups(set);
            groups.Band(set.Band(50, 250));
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

TEST(PolyLscfTest, RefusesAResponseWithoutEveryReference) {
    const std::vector<double> f(100, 1.0);
    const std::vector<cd> h(100);
    TPolyBand band;
    band.Frequency = f.data();
    band.Lines = 100;
    band.References = 2;
    band.H = {{h.data(), h.data()}, {h.data(), nullptr}};
    EXPECT_THROW(TPolyLscf(band, 8), std::runtime_error);
}

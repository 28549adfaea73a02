// The modal fit of a set with several references: the repeated pairs of a
// nearly square plate come out as two modes each, with their own shapes over
// the struck points, where the one-reference fit of the same FRFs cannot
// tell them apart; bad reference sets are refused with their reason.
#include "modal/Lscf.h"
#include "modal/ModalFiles.h"
#include "modal/ModalFit.h"

#include "modal/Beam.h"
#include "modal/Plate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

std::vector<double> PlateAxis() {
    std::vector<double> axis;
    for (int k = 1; k <= 3000; ++k)
        axis.push_back(0.1 * k);
    return axis;
}

std::vector<double> ModelShape(const TPlate& plate, const TPlate::TMode& mode) {
    std::vector<double> shape;
    for (int p = 0; p < TPlate::Grid * TPlate::Grid; ++p)
        shape.push_back(plate.Shape(mode, p));
    return shape;
}

// The two fitted modes nearest f Hz, by frequency; fewer when the fit has
// fewer.
std::vector<const TFittedMode*> TwoNearest(const TModalFit& fit, double f) {
    std::vector<const TFittedMode*> all;
    for (const TFittedMode& m : fit.Modes())
        all.push_back(&m);
    std::sort(all.begin(), all.end(), [&](auto* a, auto* b) {
        return std::abs(a->Frequency - f) < std::abs(b->Frequency - f);
    });
    all.resize(std::min<std::size_t>(all.size(), 2));
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->Frequency < b->Frequency; });
    return all;
}

// How much of shape lies in the plane of a and b: |P shape|^2 / |shape|^2.
double InPlane(const std::vector<double>& shape, const std::vector<double>& a,
               const std::vector<double>& b) {
    Eigen::MatrixXd basis(shape.size(), 2);
    for (std::size_t i = 0; i < shape.size(); ++i)
        basis.row(static_cast<Eigen::Index>(i)) << a[i], b[i];
    const Eigen::Map<const Eigen::VectorXd> s(shape.data(),
                                              static_cast<Eigen::Index>(shape.size()));
    const Eigen::VectorXd x = basis.colPivHouseholderQr().solve(s);
    return (basis * x).squaredNorm() / s.squaredNorm();
}

} // namespace

TEST(PolyFitTest, SeveralReferencesSeparateTheClosePairs) {
    const TPlate plate;
    const std::vector<double> axis = PlateAxis();
    // The pairs (1,2)/(2,1) and (1,3)/(3,1): 0.12 % apart, a tenth of their
    // half-power width.
    const int pairs[2][2] = {{1, 2}, {4, 5}};
    for (const std::vector<int>& references :
         {std::vector<int>{1, 7}, std::vector<int>{1, 7, 13}}) {
        SCOPED_TRACE(std::to_string(references.size()) + " references");
        const TFrfSet set = RovingHammerSet(plate, references, axis, 0.0005);
        const TModalFit fit(set, {});
        ASSERT_EQ(fit.References().size(), references.size());
        // Every mode once: none lost in a pair, no pole laid on the noise of
        // a peak.
        EXPECT_EQ(fit.Modes().size(), plate.Modes.size());
        EXPECT_EQ(FitKindLine(fit).rfind("poly-reference fit, " +
                                             std::to_string(references.size()) +
                                             " references: node 101 +Z, node 102 +Z",
                                         0),
                  0u)
            << FitKindLine(fit);
        // The shapes are on the 25 struck points, not on the references.
        ASSERT_EQ(fit.Points().size(), 25u);
        EXPECT_EQ(fit.Points()[6], (TShapePoint{7, 3}));
        EXPECT_EQ(fit.FitQuality().size(), set.Frfs().size());
        for (double q : fit.FitQuality())
            EXPECT_GT(q, 0.999);
        for (const auto& pair : pairs) {
            const auto fitted = TwoNearest(fit, plate.Hz(plate.Modes[pair[0]]));
            ASSERT_EQ(fitted.size(), 2u);
            for (int i = 0; i < 2; ++i) {
                const TPlate::TMode& mode = plate.Modes[pair[i]];
                const TFittedMode& m = *fitted[i];
                EXPECT_NEAR(m.Frequency, plate.Hz(mode), 1e-4 * plate.Hz(mode));
                EXPECT_NEAR(m.DampingRatio, plate.Zeta, 0.01 * plate.Zeta);
                EXPECT_GE(Mac(m.Shape, ModelShape(plate, mode)), 0.99) << m.Frequency;
                EXPECT_EQ(m.Participation.size(), references.size());
            }
            EXPECT_LE(Mac(fitted[0]->Shape, fitted[1]->Shape), 0.05);
        }
    }
}

TEST(PolyFitTest, RepeatedRootsAreTwoModes) {
    // A square plate: (1,2) and (2,1) at one frequency and damping, any
    // combination of their shapes a mode, and so for (1,3)/(3,1) and
    // (2,3)/(3,2). The fit gives two modes at each, real shapes of that
    // plane, orthogonal to each other.
    TPlate plate;
    plate.Side = 1;
    const std::vector<double> axis = PlateAxis();
    for (const std::vector<int>& references :
         {std::vector<int>{1, 7}, std::vector<int>{1, 7, 13}}) {
        SCOPED_TRACE(std::to_string(references.size()) + " references");
        const TModalFit fit(RovingHammerSet(plate, references, axis, 0.0005), {});
        EXPECT_EQ(fit.Modes().size(), plate.Modes.size());
        for (const auto& pair : {std::pair{1, 2}, std::pair{4, 5}, std::pair{6, 7}}) {
            const TPlate::TMode& a = plate.Modes[pair.first];
            const TPlate::TMode& b = plate.Modes[pair.second];
            const auto fitted = TwoNearest(fit, plate.Hz(a));
            ASSERT_EQ(fitted.size(), 2u);
            for (const TFittedMode* m : fitted) {
                EXPECT_NEAR(m->Frequency, plate.Hz(a), 1e-4 * plate.Hz(a));
                EXPECT_NEAR(m->DampingRatio, plate.Zeta, 0.01 * plate.Zeta);
                EXPECT_GE(InPlane(m->Shape, ModelShape(plate, a), ModelShape(plate, b)), 0.99)
                    << m->Frequency;
                EXPECT_GE(*m->Mpc, 0.99) << m->Frequency;
            }
            EXPECT_LE(Mac(fitted[0]->Shape, fitted[1]->Shape), 0.05);
        }
    }
}

TEST(PolyFitTest, OneReferenceFitOfTheSameDataBlendsThePair) {
    // The same FRFs with the fit told to use one reference: the pair is one
    // mode, or two whose shapes mix both members.
    const TPlate plate;
    const TFrfSet set = RovingHammerSet(plate, {1, 7}, PlateAxis(), 0.0005);
    TFitSettings s;
    s.SingleReference = true;
    const TModalFit fit(set, s);
    EXPECT_TRUE(fit.References().empty());
    EXPECT_TRUE(FitKindLine(fit).empty());
    // The one-reference shapes are per FRF: the struck points twice over.
    ASSERT_EQ(fit.Points().size(), set.Frfs().size());
    const auto fitted = TwoNearest(fit, (plate.Hz(plate.Modes[1]) + plate.Hz(plate.Modes[2])) / 2);
    bool separated = fitted.size() == 2;
    for (int i = 0; i < 2 && separated; ++i) {
        const TPlate::TMode& mode = plate.Modes[1 + i];
        std::vector<double> model = ModelShape(plate, mode);
        model.insert(model.end(), model.begin(), model.end());
        separated = std::abs(fitted[i]->Frequency - plate.Hz(mode)) < 1e-4 * plate.Hz(mode) &&
                    Mac(fitted[i]->Shape, model) >= 0.99;
    }
    EXPECT_FALSE(separated);
}

TEST(PolyFitTest, BadReferenceSetsAreRefusedByTheFit) {
    const TPlate plate;
    const std::vector<double> axis = PlateAxis();
    auto frf = [&](int point, int sensor, double scale) {
        TFrf f;
        f.Source = "extra";
        f.ReferenceNode = point;
        f.ReferenceDirection = 3;
        f.ResponseNode = sensor;
        f.ResponseDirection = 3;
        for (double hz : axis)
            f.H.push_back(scale * plate.Receptance(1, point - 1, hz));
        return f;
    };
    struct TCase {
        const char* Name;
        std::function<void(TFrfSet&)> Spoil;
        const char* Message;
    };
    const std::vector<TCase> cases = {
        {"a reference measured at one point", [&](TFrfSet& s) { s.Add(frf(1, 103, 1), axis); },
         "Reference node 103 +Z was measured at 1 of the 25 points"},
        {"a reference that sees nothing in the band",
         [&](TFrfSet& s) {
             for (int p = 1; p <= 25; ++p)
                 s.Add(frf(p, 103, 1e-5), axis);
         },
         "Reference node 103 +Z sees nothing in the band"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFrfSet set = RovingHammerSet(plate, {1, 7}, axis);
        c.Spoil(set);
        TFitSettings s;
        s.MaxOrder = 16;
        try {
            const TModalFit fit(set, s);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
        // The one-reference fit takes the same set as it always did.
        s.SingleReference = true;
        EXPECT_NO_THROW(TModalFit(set, s));
    }
}

TEST(PolyFitTest, OneReferenceDiagramHasTheSingleReferencePoles) {
    // The beam's FRFs (one reference) as a poly-reference band: every order
    // the same poles as the single-reference diagram, to 1e-10.
    const TFrfSet set = TBeam().Frfs();
    const TFrfBand band = set.Band(10, 600);
    const TPolyBand poly = OneReferenceBand(band);
    const TStabilisation one(band, 2, 40), matrix(poly, 2, 40);
    EXPECT_EQ(matrix.References(), 1);
    ASSERT_EQ(matrix.Poles().size(), one.Poles().size());
    for (std::size_t i = 0; i < one.Poles().size(); ++i) {
        EXPECT_EQ(matrix.Poles()[i].Order, one.Poles()[i].Order);
        EXPECT_LE(std::abs(matrix.Poles()[i].Pole - one.Poles()[i].Pole),
                  1e-10 * std::abs(one.Poles()[i].Pole))
            << i;
    }
}

// The modes of a fit as files keep them: the universal file's datasets 55
// read back by our reader, the modes and shapes CSVs read back to the last
// bit, and each malformed file refused naming the file and the line.
#include "files/UffModeShapes.h"
#include "modal/KeptModes.h"
#include "modal/ModalFiles.h"
#include "modal/ModalFit.h"

#include "common/ErrorOf.h"
#include "modal/Beam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

std::vector<TUffModeShape> Read(const std::string& text) {
    std::istringstream in(text);
    return ReadUffModeShapes(in);
}

TEST(ModeShapesFile, AFitsModesReadBackFromBothFiles) {
    TFitSettings s;
    s.BandLow = 20;
    s.BandHigh = 550;
    const TModalFit fit(TBeam().Frfs(), s);
    ASSERT_EQ(fit.Modes().size(), 4u);

    // The CSVs: every number as it was.
    EXPECT_EQ(ParseKeptModes(ModesCsvText(fit), "m.csv", ShapesCsvText(fit), "s.csv"),
              KeptModes(fit));

    // The universal file: E13.5, so to six digits.
    const std::vector<TUffModeShape> shapes = Read(ModesUffText(fit));
    ASSERT_EQ(shapes.size(), 4u);
    for (size_t m = 0; m < shapes.size(); ++m) {
        const TUffModeShape& u = shapes[m];
        const TFittedMode& f = fit.Modes()[m];
        EXPECT_EQ(u.AnalysisType, 2);
        EXPECT_EQ(u.ModeNumber, int(m) + 1);
        EXPECT_NEAR(u.Frequency, f.Frequency, 1e-5 * f.Frequency);
        EXPECT_NEAR(u.DampingRatio, f.DampingRatio, 1e-5 * f.DampingRatio);
        EXPECT_EQ(u.ModalMass, 1.0) << "a driving point scales to unit modal mass";
        ASSERT_EQ(u.ValuesPerNode, 3);
        ASSERT_EQ(u.Nodes.size(), size_t(TBeam::Points));
        double largest = 0;
        for (double v : f.Shape)
            largest = std::max(largest, std::abs(v));
        for (int k = 0; k < TBeam::Points; ++k) {
            EXPECT_EQ(u.Nodes[size_t(k)], k + 1);
            // The hammer's direction, +Z: the third translation.
            EXPECT_EQ(u.Values[size_t(3 * k)], 0.0);
            EXPECT_NEAR(u.Values[size_t(3 * k + 2)].real(), f.Shape[size_t(k)], 1e-5 * largest)
                << "mode " << m + 1 << " node " << k + 1;
        }
    }
}

TEST(ModeShapesFile, AMalformedModesOrShapesFileIsNamedWithItsLine) {
    const std::string modes = "mode,frequency_Hz,damping_ratio,mpc\n1,42.5,0.02,0.99\n";
    const std::string shapes = "mode,node,direction,real,imag\n1,3,3,0.5,-0.01\n";
    const struct {
        std::string modes, shapes, message;
    } cases[] = {
        {"mode,frequency,damping,mpc\n", shapes,
         "m.csv line 1: the header mode,frequency_Hz,damping_ratio,mpc is missing"},
        {modes + "2,117,0.01\n", shapes, "m.csv line 3: 3 fields where 4 belong"},
        {modes + "2,abc,0.01,1\n", shapes, "m.csv line 3: \"abc\" is not a finite number"},
        {modes + "3,117,0.01,1\n", shapes, "m.csv line 3: mode 3 out of order"},
        {modes, shapes + "2,3,3,0.5,0\n", "s.csv line 3: mode 2 is not in m.csv"},
        {modes, shapes + "1,x,3,0.5,0\n", "s.csv line 3: \"x\" is not a whole number"},
        {modes, "", "s.csv is empty: the header mode,node,direction,real,imag is missing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { ParseKeptModes(c.modes, "m.csv", c.shapes, "s.csv"); }), c.message)
            << c.modes << c.shapes;
    const std::vector<TKeptMode> good = ParseKeptModes(modes, "m.csv", shapes, "s.csv");
    ASSERT_EQ(good.size(), 1u);
    EXPECT_EQ(good[0].Shape, (std::vector<TShapeValue>{{3, 3, {0.5, -0.01}}}));
}

} // namespace

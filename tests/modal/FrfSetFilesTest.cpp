// FRF sets from universal files: a binary file gives the same modes as its
// ASCII twin, and files that do not fit together are refused.
#include "modal/FrfSet.h"
#include "modal/ModalFit.h"

#include "common/ErrorOf.h"
#include "common/TempFolder.h"
#include "files/UffText.h"
#include "modal/Beam.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using cd = std::complex<double>;
using namespace ufftext;

// Writing in binary mode keeps the text byte for byte, and the temporary stream is closed at the
// end of this statement, so the file is complete before its path is returned.
std::string Write(const TTempFolder& dir, const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
}

// The beam's four flexural modes sit at about 53 Hz (4.73² × √(EI/ρAL⁴) ≈ 334 rad/s) up to about
// 475 Hz, so the 20 to 550 Hz band below holds all four and leaves out the rigid-body modes at 0
// Hz.
TEST(FrfSetFiles, BinaryFilesGiveTheModesOfTheirAsciiTwin) {
    const TBeam beam;
    const TFrfSet exact = beam.Frfs();
    std::string ascii, little, big;
    for (int i = 0; i < TBeam::Points; ++i) {
        const TPoint p{1, 3, i + 1, 3};
        // Every FRF is written three times at the beam's 0.25 Hz spacing: as ASCII, as
        // little-endian binary and as big-endian binary.
        ascii += Ascii58(exact.Frfs()[i].H, 0.25, p);
        little += Binary58(exact.Frfs()[i].H, 0.25, true, p);
        big += Binary58(exact.Frfs()[i].H, 0.25, false, p);
    }
    TTempFolder dir;
    TFitSettings s;
    s.BandLow = 20;
    s.BandHigh = 550;
    const TModalFit reference(TFrfSet::Load({Write(dir, "ascii.uff", ascii)}), s);
    ASSERT_EQ(reference.Modes().size(), 4u);
    EXPECT_TRUE(reference.UnitModalMass());
    // Both byte orders must give back the exact values and fit to within 1e-9 of the ASCII fit's
    // frequencies.
    for (const char* name : {"little.uff", "big.uff"}) {
        SCOPED_TRACE(name);
        // The first letter of the name picks the little-endian or the big-endian text.
        const TFrfSet set = TFrfSet::Load({Write(dir, name, name[0] == 'l' ? little : big)});
        // Binary keeps every bit; ASCII keeps 13 digits.
        for (int i = 0; i < TBeam::Points; ++i)
            EXPECT_EQ(set.Frfs()[i].H, exact.Frfs()[i].H);
        const TModalFit fit(set, s);
        ASSERT_EQ(fit.Modes().size(), 4u);
        for (int n = 0; n < 4; ++n) {
            EXPECT_NEAR(fit.Modes()[n].Frequency, reference.Modes()[n].Frequency,
                        1e-9 * reference.Modes()[n].Frequency);
            EXPECT_NEAR(fit.Modes()[n].DampingRatio, reference.Modes()[n].DampingRatio, 1e-7);
            EXPECT_GT(Mac(fit.Modes()[n].Shape, reference.Modes()[n].Shape), 0.999999);
        }
    }
}

TEST(FrfSetFiles, SetsRefuseFilesThatDoNotFit) {
    TTempFolder dir;
    // The two files differ only in their spacing, 1 Hz against 2 Hz, so loading them together must
    // fail.
    const std::vector<cd> h(20, cd(1, 1));
    const std::string a = Write(dir, "a.uff", Ascii58(h, 1.0));
    const std::string b = Write(dir, "b.uff", Ascii58(h, 2.0));
    const std::string csv =
        Write(dir, "frf.csv", "frequency_Hz,real,imag,coherence\n0,1,2,1\n1,3,4,0.5\n");
    // This file holds a dataset 151 and no FRF dataset.
    const std::string none = Write(dir, "none.uff", "    -1\n   151\nx\n    -1\n");
    EXPECT_NE(ErrorOf([&] { TFrfSet::Load({a, b}); }).find("differs from"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { TFrfSet::Load({none}); }).find("holds no FRF"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { TFrfSet::Load({dir / "missing.uff"}); }).find("cannot open"),
              std::string::npos);
    // The CSV has two rows, at 0 and 1 Hz, so the second line's value is 3 + 4j.
    const TFrfSet set = TFrfSet::Load({csv});
    ASSERT_EQ(set.Lines(), 2);
    EXPECT_EQ(set.Frfs()[0].H[1], cd(3, 4));
    // The data types give the FRF type; files that disagree need a choice.
    EXPECT_EQ(TFrfSet::Load({a}).Type(std::nullopt), ftAccelerance);
}

} // namespace

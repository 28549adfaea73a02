// The modal fit of a test on disk, on the simulated beam: the FRFs of its
// measured points as one set, each with its point; a fit of them that finds
// the beam's modes and shapes; the fit kept in the folder, read back when
// the test opens again and exported as mode shapes our reader reads; and a
// fit that fails to save, or a crash that left half a fit, costs nothing
// that was kept.
#include "files/UffModeShapes.h"
#include "measure/ModalTest.h"
#include "measure/PointRun.h"
#include "measure/SimulatedRecording.h"
#include "modal/ModalFit.h"
#include "platform/SimulatedBeam.h"

#include "common/ErrorOf.h"
#include "common/FileSizeLimit.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int Points = 9;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every point of the beam measured once, from the recordings of
// hk_make_beam_test, the accelerometer calibrated so that H is the beam's
// accelerance: made once, copied for each test.
class ModalTestFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Files = new TTempFolder;
        WriteBeamTestFiles(*Files / "rec", Points, 3);
        const TSimulatedBeam beam;
        TTestSetup s;
        s.Frf.Calibration.ForceSensitivity = 1000 / beam.ForceFullScale;
        s.Frf.Calibration.ResponseSensitivity = 1000 / beam.ResponseFullScale;
        s.Frf.Calibration.ResponseUnit = ruMetrePerSecond2;
        TModalTest t = TModalTest::Create(
            *Files / "measured",
            TTestPlan::ReadCsv(*Files / "rec/points.csv", *Files / "rec/lines.csv"), s);
        for (int n = 1; n <= Points; ++n)
            TPointRun(t).Run(n, *Files / ("rec/point" + std::to_string(n) + ".wav"), {});
    }
    static void TearDownTestSuite() { delete Files; }

    std::string Folder() const { return Tmp / "test"; }
    TModalTest Measured() const {
        fs::copy(*Files / "measured", Folder(), fs::copy_options::recursive);
        return TModalTest::Open(Folder());
    }
    // The manifest and the names of every file: what "as it was" compares.
    std::string Snapshot() const {
        std::string s = Read(Folder() + "/test.json");
        for (const auto& e : fs::recursive_directory_iterator(Folder()))
            s += '\n' + e.path().string();
        return s;
    }

    static TTempFolder* Files;
    TTempFolder Tmp;
};
TTempFolder* ModalTestFit::Files = nullptr;

TEST_F(ModalTestFit, TheFitOfEveryPointIsTheBeamsAndIsKeptInTheTest) {
    TModalTest t = Measured();
    const TFrfSet set = t.FrfSet();
    ASSERT_EQ(set.Frfs().size(), size_t(Points));
    for (int n = 1; n <= Points; ++n) {
        // The hammer roves: the point is the reference, node 1 the response.
        const TFrf& f = set.Frfs()[size_t(n - 1)];
        EXPECT_EQ(f.ReferenceNode, n);
        EXPECT_EQ(f.ReferenceDirection, 3);
        EXPECT_EQ(f.ResponseNode, 1);
        EXPECT_EQ(f.Type, ftAccelerance);
    }
    // Without a band, the band the hammer excited, as "harkon3 fit" takes it.
    const TFitSettings settings = FitSettingsFor({}, set);
    EXPECT_GT(settings.BandHigh, 1000);
    const TModalFit fit(set, settings);

    const TSimulatedBeam beam;
    ASSERT_EQ(fit.Modes().size(), size_t(TSimulatedBeam::ModeCount));
    for (int r = 0; r < TSimulatedBeam::ModeCount; ++r) {
        const TFittedMode& m = fit.Modes()[size_t(r)];
        EXPECT_NEAR(m.Frequency, beam.FrequencyHz(r), 0.01 * beam.FrequencyHz(r)) << "mode " << r;
        std::vector<double> analytic;
        for (const TShapePoint& p : fit.Points())
            analytic.push_back(beam.Shape(r, t.Plan().Find(p.Node)->X));
        EXPECT_GE(Mac(m.Shape, analytic), 0.99) << "mode " << r + 1;
    }

    t.SaveFit(fit, settings);
    const TModalTest back = TModalTest::Open(Folder());
    ASSERT_NE(back.Fit(), nullptr);
    EXPECT_EQ(*back.Fit(), *t.Fit());
    EXPECT_EQ(back.Fit()->ModesCsv.Path, "modes/fit1/modes.csv");
    EXPECT_EQ(back.Fit()->ModeCount, TSimulatedBeam::ModeCount);
    EXPECT_EQ(back.Fit()->Points.size(), size_t(Points));
    EXPECT_FALSE(back.FitOutOfDate());
    EXPECT_EQ(back.KeptModes(), KeptModes(fit)) << "the modes and shapes to the last bit";
    EXPECT_NE(Read(Folder() + "/test.json").find("\"version\": 2"), std::string::npos)
        << "a test that keeps a fit is refused by a program that would drop it";

    // The export's mode shapes, one dataset 55 per mode, read by our reader.
    std::istringstream uff(back.UffText());
    const std::vector<TUffModeShape> shapes = ReadUffModeShapes(uff);
    ASSERT_EQ(shapes.size(), size_t(TSimulatedBeam::ModeCount));
    for (size_t r = 0; r < shapes.size(); ++r) {
        EXPECT_NEAR(shapes[r].Frequency, fit.Modes()[r].Frequency, 1e-5 * shapes[r].Frequency);
        ASSERT_EQ(shapes[r].Nodes.size(), size_t(Points));
        std::vector<double> z;
        for (size_t k = 0; k < shapes[r].Nodes.size(); ++k)
            z.push_back(shapes[r].Values[3 * k + 2].real());
        EXPECT_GE(Mac(z, fit.Modes()[r].Shape), 0.99999) << "mode " << r + 1;
    }
}

TEST_F(ModalTestFit, AOnePointRovingHammerTestDrawsItsShapeAtTheStruckPoint) {
    // One FRF cannot show which end roved: the test says the hammer did.
    TModalTest t = TModalTest::Create(
        Tmp / "one", TTestPlan::ReadCsv(*Files / "rec/points.csv", *Files / "rec/lines.csv"),
        TTestSetup{});
    TPointRun(t).Run(5, *Files / "rec/point5.wav", {});
    const TFrfSet set = t.FrfSet();
    EXPECT_EQ(set.Roving(), rkHammer);
    const TModalFit fit(set, FitSettingsFor({}, set));
    ASSERT_EQ(fit.Points().size(), 1u);
    EXPECT_EQ(fit.Points()[0].Node, 5);
}

TEST_F(ModalTestFit, AFitReplacesTheOneBeforeOnlyOnceItIsSaved) {
    TModalTest t = Measured();
    EXPECT_EQ(t.Fit(), nullptr);
    EXPECT_EQ(ErrorOf([&] { t.KeptModes(); }), "The test in " + Folder() + " keeps no fit");
    const TFrfSet set = t.FrfSet();
    TFitSettings s = FitSettingsFor({}, set);
    const TModalFit first(set, s);
    t.SaveFit(first, s);
    const std::string before = Snapshot();

    // A write that fails (a file size limit fails it as a full disk does):
    // the test is as it was, the first fit kept, no half-written fit left.
    s.BandLow = 20;
    s.BandHigh = 500;
    const TModalFit second(set, s);
    std::string message;
    {
        TFileSizeLimit limit(512);
        message = ErrorOf([&] { t.SaveFit(second, s); });
    }
    EXPECT_NE(message.find("(the fit was not kept; the test is as it was)"), std::string::npos)
        << message;
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(TModalTest::Open(Folder()).KeptModes(), KeptModes(first));

    // What a crash left (a fit folder the manifest does not name) goes with
    // the next save; the new fit takes the next number and the old one goes.
    fs::create_directories(Folder() + "/modes/fit2");
    std::ofstream(Folder() + "/modes/fit2/modes.csv") << "mode,freq";
    fs::create_directories(Folder() + "/modes/fit7");
    t.SaveFit(second, s);
    EXPECT_EQ(t.Fit()->Number, 2);
    EXPECT_EQ(t.Fit()->BandHigh, 500);
    EXPECT_FALSE(fs::exists(Folder() + "/modes/fit1"));
    EXPECT_FALSE(fs::exists(Folder() + "/modes/fit7"));
    EXPECT_EQ(TModalTest::Open(Folder()).KeptModes(), KeptModes(second));

    // A point measured again: the fit stays, and says it is out of date.
    TPointRun(t).Run(4, *Files / "rec/point4.wav", {});
    const TModalTest back = TModalTest::Open(Folder());
    ASSERT_NE(back.Fit(), nullptr);
    EXPECT_TRUE(back.FitOutOfDate());

    // A kept file damaged by hand is refused as the test opens.
    std::ofstream(Folder() + "/modes/fit2/shapes.csv", std::ios::app) << "9,9,3,1,0\n";
    EXPECT_EQ(ErrorOf([&] { TModalTest::Open(Folder()); }),
              Folder() +
                  "/modes/fit2/shapes.csv is damaged (fit shapes): its size or checksum "
                  "is not the one " +
                  Folder() + "/test.json keeps; nothing was changed");
}

TEST_F(ModalTestFit, AFitWithNoModeIsNotKept) {
    TModalTest t = Measured();
    const TFrfSet set = t.FrfSet();
    TFitSettings s = FitSettingsFor({}, set);
    ASSERT_TRUE(t.KeepFit(TModalFit(set, s), s));
    const std::string before = Snapshot();
    // Every pick dropped by hand: an empty fit would only hide the one kept.
    s.PolesOnly = true;
    const TModalFit empty(set, s);
    ASSERT_TRUE(empty.Modes().empty());
    EXPECT_FALSE(t.KeepFit(empty, s));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(t.Fit()->Number, 1);
}

TEST_F(ModalTestFit, ATestWithNoMeasuredPointHasNothingToFit) {
    TTestPlan plan;
    plan.AddPoint({1, 0, 0, 0, 3, ""});
    const TModalTest t = TModalTest::Create(Folder(), plan, TTestSetup{});
    EXPECT_EQ(ErrorOf([&] { t.FrfSet(); }),
              "The test in " + Folder() + " has no measured point: nothing to fit");
}

} // namespace

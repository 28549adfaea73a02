// A modal test on disk, driven by recordings of the simulated beam: points
// saved from the session, the folder reopened, measured again, exported;
// and everything that must be refused without losing a saved point: another
// rate, one channel, a file deleted or damaged by hand, a manifest from a
// newer program or one that points outside the folder, a full disk.
#include "measure/CaptureText.h"
#include "measure/MeasureSession.h"
#include "measure/ModalTest.h"
#include "measure/PointRun.h"
#include "measure/SimulatedRecording.h"
#include "platform/SimulatedBeam.h"

#include "common/ErrorOf.h"
#include "common/FileSizeLimit.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int Points = 5;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

double PointX(int node) {
    return TSimulatedBeam().Length * (node - 1) / (Points - 1);
}

// The recordings every test reads: per point three strikes of the beam
// there, one with five strikes, one at another rate and one mono file.
class Recordings {
public:
    static Recordings& Get() {
        static Recordings r;
        return r;
    }
    std::string Point(int node) const { return Dir / ("point" + std::to_string(node) + ".wav"); }
    std::string FiveHits() const { return Dir / "five.wav"; }
    std::string OtherRate() const { return Dir / "48k.wav"; }
    std::string Mono() const { return Dir / "mono.wav"; }

private:
    Recordings() {
        for (int n = 1; n <= Points; ++n) {
            TSimulation s = HammerAndBeam(PointX(n));
            s.Seed = uint32_t(n);
            WriteSimulatedRecording(Point(n), s, 6.0);
        }
        WriteSimulatedRecording(FiveHits(), HammerAndBeam(PointX(2)), 10.0);
        WriteSimulatedRecording(OtherRate(), HammerAndBeam(PointX(2)), 3.0, 48000);
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(Mono().c_str(), SFM_WRITE, &info);
        std::vector<short> x(44100, 0);
        x[22050] = 20000;
        sf_writef_short(f, x.data(), sf_count_t(x.size()));
        sf_close(f);
    }
    TTempFolder Dir;
};

// The beam's plan along x, the accelerometer fixed at node 1 (the end),
// calibrated so that H is the beam's accelerance in (m/s^2)/N.
TTestPlan BeamPlan() {
    TTestPlan plan;
    for (int n = 1; n <= Points; ++n)
        plan.AddPoint({n, PointX(n), 0, 0, 3, ""});
    for (int n = 1; n < Points; ++n)
        plan.AddLine({n, n + 1});
    return plan;
}

TTestSetup BeamSetup() {
    const TSimulatedBeam beam;
    TTestSetup s;
    s.FixedNode = 1;
    s.FixedDirection = 3;
    // 1 V at full scale: mV/N = 1000 / (N at full scale).
    s.Frf.Calibration.ForceSensitivity = 1000 / beam.ForceFullScale;
    s.Frf.Calibration.ResponseSensitivity = 1000 / beam.ResponseFullScale;
    s.Frf.Calibration.ResponseUnit = ruMetrePerSecond2;
    return s;
}

// H of a point as its stored universal file holds it (record 7 gives the
// spacing, record 12 the values as real, imaginary pairs).
std::vector<std::complex<double>> StoredH(const TModalTest& t, int node, double& hzRes) {
    for (const TUffDataset& d : SplitUff(Read(t.PathOf(t.Measured(node)->Frf)))) {
        if (UffFunctionType(d) != 4) continue;
        std::istringstream lines(d.Text);
        std::string line;
        std::vector<double> values;
        for (int i = 0; std::getline(lines, line); ++i) {
            if (i == 8) {
                std::istringstream r7(line);
                int type, count, even;
                double first;
                r7 >> type >> count >> even >> first >> hzRes;
            }
            if (i >= 13 && line != "    -1") {
                std::istringstream v(line);
                double x;
                while (v >> x)
                    values.push_back(x);
            }
        }
        std::vector<std::complex<double>> h;
        for (size_t i = 0; i + 1 < values.size(); i += 2)
            h.emplace_back(values[i], values[i + 1]);
        return h;
    }
    return {};
}

class ModalTestFolder : public ::testing::Test {
protected:
    std::string Folder() const { return Tmp / "test"; }
    std::string Manifest() const { return Folder() + "/test.json"; }
    TModalTest NewTest() { return TModalTest::Create(Folder(), BeamPlan(), BeamSetup()); }
    std::vector<TCaptureResult> Add(TModalTest& t, int node, const std::string& wav,
                                    const TPointRun::TOptions& o = {}) {
        TPointRun run(t);
        std::vector<TCaptureResult> seen;
        run.OnCapture = [&](const TCaptureResult& c) { seen.push_back(c); };
        run.Run(node, wav, o);
        return seen;
    }
    // The manifest and the names of every file in the folder: what "nothing
    // changed" compares.
    std::string Snapshot() const {
        std::string s = Read(Manifest());
        for (const auto& e : fs::recursive_directory_iterator(Folder())) {
            s += '\n';
            s += e.path().string();
        }
        return s;
    }
    TTempFolder Tmp;
};

TEST_F(ModalTestFolder, APointSavedIsThereWhenTheTestOpensAgain) {
    TModalTest t = NewTest();
    EXPECT_EQ(t.NextToMeasure(), 1);
    const auto captures = Add(t, 3, Recordings::Get().Point(3));
    ASSERT_EQ(captures.size(), 3u);
    EXPECT_EQ(CaptureText(captures[0]).substr(0, 10), "capture 1 ");

    const TModalTest back = TModalTest::Open(Folder());
    EXPECT_EQ(back.Manifest(), t.Manifest());
    EXPECT_EQ(back.Setup().SampleRate, 44100) << "the first recording fixes the rate";
    const TMeasuredPoint* p = back.Measured(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Averages, 3);
    EXPECT_EQ(p->Recording, "point3.wav");
    ASSERT_EQ(p->Hits.size(), 3u);
    EXPECT_EQ(back.NextToMeasure(3), 4);
    EXPECT_EQ(back.NextToMeasure(), 1);

    // The FRF names the point as the reference (the hammer roves) and the
    // fixed node as the response, in record 6 of each function.
    const std::vector<TUffDataset> uff = SplitUff(Read(back.PathOf(p->Frf)));
    int functions = 0;
    for (const TUffDataset& d : uff) {
        if (d.Number != 58) continue;
        ++functions;
        std::istringstream lines(d.Text);
        std::string line;
        for (int i = 0; i < 8; ++i)
            std::getline(lines, line);
        std::istringstream r6(line);
        int type, id, version, loadCase, responseNode, responseDir, referenceNode, referenceDir;
        std::string name1, name2;
        r6 >> type >> id >> version >> loadCase >> name1 >> responseNode >> responseDir >> name2 >>
            referenceNode >> referenceDir;
        EXPECT_EQ(responseNode, 1) << line;
        EXPECT_EQ(responseDir, 3) << line;
        EXPECT_EQ(referenceNode, 3) << line;
        EXPECT_EQ(referenceDir, 3) << line;
    }
    EXPECT_EQ(functions, 4) << "H, coherence and both autospectra";

    // Each accepted hit as a stereo recording of one capture, the force on
    // the left as recorded.
    SF_INFO info{};
    SNDFILE* f = sf_open(back.PathOf(p->Hits[0].Wav).c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.frames, back.Setup().Length);
    std::vector<short> x(size_t(info.frames) * 2);
    sf_readf_short(f, x.data(), info.frames);
    sf_close(f);
    short peak = 0;
    for (size_t i = 0; i < x.size(); i += 2)
        peak = std::max(peak, x[i]);
    EXPECT_NEAR(peak, 0.5 * 32768, 50) << "the hammer's half-sine of half full scale";
}

// What a test of several channels keeps beside the two-channel setup: its
// channel table, and a point's own directions from a universal file's
// geometry; both come back as they were.
TEST_F(ModalTestFolder, AChannelTableAndAPointsOwnDirectionsAreKept) {
    TTestPlan plan = BeamPlan();
    TTestPlan turned;
    for (TTestPoint p : plan.Points()) {
        if (p.Node == 2) p.Axes = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
        turned.AddPoint(p);
    }
    TChannelTable table;
    table.Rows = {{1, crForce, std::nullopt, 3, 4.0, cuNewton, 1},
                  {2, crResponse, 1, 1, 0.2, cuMetrePerSecond2, 1},
                  {3, crResponse, 1, 2, 0.2, cuMetrePerSecond2, 1},
                  {4, crResponse, 1, 3, 0.2, cuMetrePerSecond2, 1}};
    const TTestSetup setup = WithChannels(BeamSetup(), table);
    const TModalTest t = TModalTest::Create(Folder(), turned, setup);
    const TModalTest back = TModalTest::Open(Folder());
    EXPECT_EQ(back.Plan(), t.Plan());
    EXPECT_EQ(back.Setup(), t.Setup());
    EXPECT_EQ(back.Manifest().Version, 3);
    EXPECT_EQ(back.Setup().Channels, table);
    EXPECT_EQ(back.Geometry().Points()[1].Axes, turned.Points()[1].Axes);
    // At a point the hammer's row takes the point's node and direction.
    const TUffOptions at2 = back.UffOptions(2);
    EXPECT_EQ(at2.ReferenceNode, 2);
    ASSERT_EQ(at2.Responses.size(), 3u);
    EXPECT_EQ(at2.Responses[1].Node, 1);
    EXPECT_EQ(at2.Responses[1].Direction, 2);
}

TEST_F(ModalTestFolder, TheFirstHitsCountAndAPointMeasuredAgainIsReplacedWhole) {
    TModalTest t = NewTest();
    const auto captures = Add(t, 2, Recordings::Get().FiveHits());
    ASSERT_EQ(captures.size(), 5u);
    EXPECT_TRUE(captures[2].Counted);
    EXPECT_FALSE(captures[3].Counted) << "a point takes the first three";
    const TMeasuredPoint first = *t.Measured(2);
    ASSERT_EQ(first.Hits.size(), 3u);
    EXPECT_EQ(first.Hits[2].Capture, 3);

    // Again, leaving the first capture out: captures 2-4 count.
    TPointRun::TOptions o;
    o.ExcludeCaptures = {1};
    Add(t, 2, Recordings::Get().FiveHits(), o);
    const TModalTest back = TModalTest::Open(Folder());
    const TMeasuredPoint* again = back.Measured(2);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Take, 2);
    EXPECT_EQ(again->Hits.front().Capture, 2);
    EXPECT_EQ(back.MeasuredCount(), 1);
    EXPECT_FALSE(fs::exists(back.PathOf(first.Frf))) << "the old take is gone";
    EXPECT_EQ(fs::path(back.PathOf(again->Frf)).parent_path().filename(), "node2-take2");

    // A session that went on counting past the point's hits is refused: its
    // FRF is not the average of the hits a point keeps.
    TMeasureSession s(nullptr, nullptr, nullptr);
    t.Configure(s, 3, 44100);
    s.SetMaxAverages(5);
    TFileRun(s).Run({Recordings::Get().FiveHits(), 44100, int64_t(10.0 * 44100), 2}, 16);
    EXPECT_EQ(ErrorOf([&] { t.SavePoint(3, s, ""); }),
              "The FRF averages 5 hits where point 3 takes at most 3 and 5 are held: measure it "
              "with the test's settings");
    EXPECT_EQ(t.Measured(3), nullptr);
}

// Done is a take with all its hits, intact; measuring goes on where no take
// is, since a new take replaces a short or damaged one only when chosen.
TEST_F(ModalTestFolder, APointIsDoneWithAllItsHitsIntact) {
    {
        TModalTest t = NewTest();
        TPointRun::TOptions short2;
        short2.ExcludeCaptures = {1};
        Add(t, 1, Recordings::Get().Point(1));
        Add(t, 2, Recordings::Get().Point(2), short2);
        Add(t, 3, Recordings::Get().Point(3));
        std::fstream f(t.PathOf(t.Measured(3)->Frf),
                       std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(2000);
        f.put('\x55');
    }
    const TModalTest t = TModalTest::Open(Folder());
    const struct {
        int Node;
        bool Measured, Done, DrawnMeasured;
    } points[] = {{1, true, true, true},
                  {2, true, false, true},
                  {3, true, false, false},
                  {4, false, false, false},
                  {5, false, false, false}};
    const TShapeGeometry g = t.Geometry();
    ASSERT_EQ(g.Points().size(), size_t(Points));
    for (const auto& p : points) {
        EXPECT_EQ(t.Measured(p.Node) != nullptr, p.Measured) << "point " << p.Node;
        EXPECT_EQ(t.Done(p.Node), p.Done) << "point " << p.Node;
        EXPECT_EQ(g.Points()[size_t(g.IndexOf(p.Node))].Measured, p.DrawnMeasured)
            << "point " << p.Node;
    }
    EXPECT_EQ(t.Measured(2)->Hits.size(), 2u);
    EXPECT_EQ(t.DoneCount(), 1);
    EXPECT_EQ(t.NextToMeasure(), 4);
    EXPECT_EQ(t.NextToMeasure(4), 5);
    EXPECT_EQ(t.NextToMeasure(5), 4);
}

TEST_F(ModalTestFolder, ARecordingThatCannotJoinTheTestChangesNothing) {
    TModalTest t = NewTest();
    Add(t, 1, Recordings::Get().Point(1));
    const std::string before = Snapshot();
    const std::string axis = TModalTest::AxisMessage;
    const struct {
        int node;
        std::string wav;
        std::string message;
    } cases[] = {
        {2, Recordings::Get().OtherRate(),
         "\"" + Recordings::Get().OtherRate() +
             "\" records 48000 samples/s; the test's points are at 44100 samples/s: " + axis},
        {2, Recordings::Get().Mono(),
         "\"" + Recordings::Get().Mono() +
             "\" has one channel: an FRF needs the force and the response on two channels"},
        {9, Recordings::Get().Point(2), "Point 9 is not in the test's plan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { Add(t, c.node, c.wav); }), c.message);
        EXPECT_EQ(Snapshot(), before);
    }
    // Every capture left out: nothing counted, nothing saved.
    TPointRun::TOptions all;
    all.ExcludeCaptures = {1, 2, 3};
    EXPECT_EQ(ErrorOf([&] { Add(t, 2, Recordings::Get().Point(2), all); }),
              "No capture in \"" + Recordings::Get().Point(2) +
                  "\" was counted: every one was rejected");
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ModalTestFolder, TheAxisIsTheTests) {
    TModalTest t = NewTest();
    Add(t, 1, Recordings::Get().Point(1));
    TMeasureSession s(nullptr, nullptr, nullptr);
    t.Configure(s, 2, 44100);
    EXPECT_NO_THROW(t.CheckAxis(s));
    EXPECT_EQ(s.MaxAverages(), 3);
    EXPECT_EQ(s.FrfOptions().ReferenceNode, 2);
    EXPECT_EQ(s.FrfOptions().ResponseNode, 1);
    s.SetSignalLength(8192);
    EXPECT_EQ(ErrorOf([&] { t.CheckAxis(s); }),
              std::string("The capture length differs from the test's: ") +
                  TModalTest::AxisMessage);
    EXPECT_EQ(ErrorOf([&] { t.SavePoint(2, s, ""); }),
              std::string("The capture length differs from the test's: ") +
                  TModalTest::AxisMessage);
    EXPECT_EQ(ErrorOf([&] { t.Configure(s, 2, 48000); }),
              std::string("The recording records 48000 samples/s; the test's points are at 44100 "
                          "samples/s: ") +
                  TModalTest::AxisMessage);
}

TEST_F(ModalTestFolder, AFolderThatCannotBeTrustedIsRefusedNamingTheFile) {
    {
        TModalTest t = NewTest();
        Add(t, 1, Recordings::Get().Point(1));
        Add(t, 2, Recordings::Get().Point(2));
    }
    const std::string manifest = Read(Manifest());
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    const struct {
        const char* what;
        std::function<void()> spoil;
        std::string message;
    } cases[] = {
        {"a newer format",
         [&] { Write(Manifest(), replace(manifest, "\"version\": 1", "\"version\": 4")); },
         Manifest() + " was written by a newer version of harkon3 (test format 4; this one reads "
                      "format 3): refused, nothing was changed"},
        {"a path out of the folder",
         [&] {
             Write(Manifest(), replace(manifest, "points/node1-take1/frf.uff", "../../etc/passwd"));
         },
         Manifest() + ": point 1 FRF \"../../etc/passwd\" is not a file inside the test's folder"},
        {"cut short", [&] { Write(Manifest(), manifest.substr(0, manifest.size() / 2)); },
         Manifest() + " is damaged: not valid JSON (at byte " +
             std::to_string(manifest.size() / 2 + 1) + ")"},
        {"a wrong type",
         [&] {
             Write(Manifest(),
                   replace(manifest, "\"hits_per_point\": 3", "\"hits_per_point\": \"3\""));
         },
         Manifest() + ": .hits_per_point is not a whole number"},
        {"no manifest", [&] { fs::remove(Manifest()); },
         "There is no test in " + Folder() + ": " + Manifest() + " is missing"},
    };
    const std::string saved = Tmp / "saved";
    fs::copy(Folder(), saved, fs::copy_options::recursive);
    for (const auto& c : cases) {
        c.spoil();
        const std::string spoiled = Snapshot();
        EXPECT_EQ(ErrorOf([&] { TModalTest::Open(Folder()); }), c.message) << c.what;
        EXPECT_EQ(Snapshot(), spoiled) << c.what << ": opening changes nothing";
        fs::remove_all(Folder());
        fs::copy(saved, Folder(), fs::copy_options::recursive);
    }
    EXPECT_EQ(TModalTest::Open(Folder()).MeasuredCount(), 2);
}

// A point's file damaged or deleted by hand marks that point only: the test
// opens, changing nothing, its intact points are fitted and exported, and
// measuring the point again replaces the damaged take.
TEST_F(ModalTestFolder, ADamagedPointLeavesTheRestUsableUntilMeasuredAgain) {
    {
        TModalTest t = NewTest();
        for (int n = 1; n <= 3; ++n)
            Add(t, n, Recordings::Get().Point(n));
    }
    const TModalTest good = TModalTest::Open(Folder());
    const std::string frf2 = good.PathOf(good.Measured(2)->Frf);
    const std::string hit3 = good.PathOf(good.Measured(3)->Hits[1].Wav);
    {
        std::fstream f(frf2, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(2000);
        f.put('\x55');
    }
    fs::remove(hit3);
    const std::string spoiled = Snapshot();

    TModalTest t = TModalTest::Open(Folder());
    EXPECT_EQ(Snapshot(), spoiled) << "opening changes nothing";
    EXPECT_EQ(t.Damage(1), nullptr);
    ASSERT_NE(t.Damage(2), nullptr);
    EXPECT_EQ(*t.Damage(2), "frf.uff checksum");
    ASSERT_NE(t.Damage(3), nullptr);
    EXPECT_EQ(*t.Damage(3), "hit2.wav missing");
    EXPECT_EQ(t.DamagedNodes(), (std::vector<int>{2, 3}));
    EXPECT_EQ(t.MeasuredCount(), 3);

    std::vector<int> leftOut;
    const TFrfSet set = t.FrfSet(&leftOut);
    EXPECT_EQ(leftOut, (std::vector<int>{2, 3}));
    ASSERT_EQ(set.Frfs().size(), 1u);
    EXPECT_EQ(set.Frfs()[0].ReferenceNode, 1);
    int frfs = 0;
    for (const TUffDataset& d : SplitUff(t.UffText()))
        frfs += UffFunctionType(d) == 4;
    EXPECT_EQ(frfs, 1);

    // Measured again, the damaged take goes and the point is whole.
    const std::string oldTake = fs::path(frf2).parent_path().string();
    Add(t, 2, Recordings::Get().Point(2));
    EXPECT_EQ(t.Damage(2), nullptr);
    EXPECT_EQ(t.Measured(2)->Take, 2);
    EXPECT_FALSE(fs::exists(oldTake));
    EXPECT_EQ(TModalTest::Open(Folder()).DamagedNodes(), (std::vector<int>{3}));
    std::vector<int> still;
    EXPECT_EQ(TModalTest::Open(Folder()).FrfSet(&still).Frfs().size(), 2u);
    EXPECT_EQ(still, (std::vector<int>{3}));
}

TEST_F(ModalTestFolder, AFullDiskDuringASaveLosesNothingSaved) {
    TModalTest t = NewTest();
    Add(t, 1, Recordings::Get().Point(1));
    const std::string before = Snapshot();
    // A file size limit fails writes as a full disk does (with EFBIG rather
    // than ENOSPC): a hit's WAV no longer fits.
    std::string message;
    {
        TFileSizeLimit limit(64 * 1024);
        message = ErrorOf([&] { Add(t, 2, Recordings::Get().Point(2)); });
    }
    EXPECT_NE(message.find("(point 2 was not saved; the test is as it was)"), std::string::npos)
        << message;
    EXPECT_EQ(Snapshot(), before) << "no half-written take is left behind";
    EXPECT_EQ(TModalTest::Open(Folder()).MeasuredCount(), 1);
    // With room again the same point saves.
    Add(t, 2, Recordings::Get().Point(2));
    EXPECT_EQ(TModalTest::Open(Folder()).MeasuredCount(), 2);
}

TEST_F(ModalTestFolder, WhatACrashLeftIsClearedByTheNextSave) {
    TModalTest t = NewTest();
    Add(t, 1, Recordings::Get().Point(1));
    // A take written but never named in the manifest, as a kill leaves it.
    const std::string stray = Folder() + "/points/node2-take1";
    fs::create_directories(stray);
    Write(stray + "/hit1.wav", "half");
    Write(Manifest() + ".Zq3x9a", "{\"format\": \"harkon3 mo");
    EXPECT_EQ(TModalTest::Open(Folder()).MeasuredCount(), 1) << "a stray take does not count";
    Add(t, 3, Recordings::Get().Point(3));
    EXPECT_FALSE(fs::exists(stray));
    EXPECT_FALSE(fs::exists(Manifest() + ".Zq3x9a"));
    // A second program that saved meanwhile is not overwritten.
    TModalTest other = TModalTest::Open(Folder());
    Add(other, 4, Recordings::Get().Point(4));
    EXPECT_EQ(ErrorOf([&] { Add(t, 5, Recordings::Get().Point(5)); }),
              "The test in " + Folder() +
                  " was changed by another program since it was opened: open it again");
    EXPECT_EQ(TModalTest::Open(Folder()).MeasuredCount(), 3);
}

TEST_F(ModalTestFolder, ANewTestNeedsAnEmptyFolderAndAGoodSetup) {
    fs::create_directories(Folder());
    Write(Folder() + "/other.txt", "x");
    EXPECT_EQ(ErrorOf([&] { NewTest(); }),
              Folder() + " is not empty: a new test needs a new or empty folder");
    EXPECT_EQ(Read(Folder() + "/other.txt"), "x");
    TTestSetup s = BeamSetup();
    s.HitsPerPoint = 0;
    EXPECT_EQ(ErrorOf([&] { TModalTest::Create(Tmp / "t2", BeamPlan(), s); }),
              "Hits per point must be from 1 to 100, not 0");
    s = BeamSetup();
    s.SampleRate = 44100;
    s.Length = 1 << 20;
    EXPECT_EQ(ErrorOf([&] { TModalTest::Create(Tmp / "t2", BeamPlan(), s); }),
              "A capture of 1048576 samples at 44100 samples/s lasts more than 8 s");
    EXPECT_FALSE(fs::exists(Tmp / "t2"));
}

// The whole roving test on the beam: the exported file holds the geometry
// and every point's FRF; the FRFs are the beam's accelerance, and their
// peaks across the points trace the beam's analytic mode shapes.
TEST_F(ModalTestFolder, TheRovingTestOnTheBeamTracesItsModeShapes) {
    TModalTest t = NewTest();
    for (int n = 1; n <= Points; ++n)
        Add(t, n, Recordings::Get().Point(n));
    const TModalTest back = TModalTest::Open(Folder());

    std::map<int, int> datasets;
    int frfs = 0, coherences = 0;
    for (const TUffDataset& d : SplitUff(back.UffText())) {
        ++datasets[d.Number];
        frfs += UffFunctionType(d) == 4;
        coherences += UffFunctionType(d) == 6;
    }
    EXPECT_EQ(datasets,
              (std::map<int, int>{{15, 1}, {58, 2 * Points}, {82, 1}, {151, 1}, {164, 1}}));
    EXPECT_EQ(frfs, Points);
    EXPECT_EQ(coherences, Points);

    const TSimulatedBeam beam;
    std::vector<std::vector<double>> measured(TSimulatedBeam::ModeCount),
        analytic(TSimulatedBeam::ModeCount);
    for (int n = 1; n <= Points; ++n) {
        double hzRes = 0;
        const std::vector<std::complex<double>> h = StoredH(back, n, hzRes);
        ASSERT_GT(hzRes, 0);
        // Between the modes, where a line's leakage is small, H is the
        // beam's accelerance. (Below the first mode its decay, cut off at
        // the end of the capture, leaks a few percent.)
        for (double hz : {80.0, 170.0, 300.0}) {
            const size_t line = size_t(std::lround(hz / hzRes));
            const std::complex<double> want = beam.Accelerance(line * hzRes, PointX(n));
            EXPECT_LT(std::abs(h.at(line) - want), 0.03 * std::abs(want) + 1e-4)
                << "point " << n << " at " << hz << " Hz: " << h.at(line) << " against " << want;
        }
        for (int r = 0; r < TSimulatedBeam::ModeCount; ++r) {
            const size_t line = size_t(std::lround(beam.FrequencyHz(r) / hzRes));
            measured[size_t(r)].push_back(h.at(line).imag());
            analytic[size_t(r)].push_back(beam.Shape(r, PointX(n)));
        }
    }
    for (int r = 0; r < TSimulatedBeam::ModeCount; ++r) {
        double ab = 0, aa = 0, bb = 0;
        for (int i = 0; i < Points; ++i) {
            ab += measured[size_t(r)][size_t(i)] * analytic[size_t(r)][size_t(i)];
            aa += measured[size_t(r)][size_t(i)] * measured[size_t(r)][size_t(i)];
            bb += analytic[size_t(r)][size_t(i)] * analytic[size_t(r)][size_t(i)];
        }
        EXPECT_GE(ab * ab / (aa * bb), 0.99) << "mode " << r + 1 << " MAC";
    }
}

} // namespace

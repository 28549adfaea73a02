// "harkon3 test ..." as a script meets it: a roving test on the simulated
// beam made (from a CSV plan or a universal file's geometry), filled point
// by point, listed, fitted and exported, and each mistake answered with its
// exit status and one line, the test left as it was.
#include "TestCommandRun.h"
#include "files/UffModeShapes.h"
#include "files/UffScan.h"
#include "measure/SimulatedRecording.h"
#include "platform/SimulatedBeam.h"

#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Shared inputs are built once for the suite in Files and only read by the tests; each test gets
// its own Tmp folder, so the test folders never clash.
class TestCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Allocated here because the suite setup is static, and deleted in TearDownTestSuite.
        Files = new TTempFolder;
        // Point 3 faces -Z, which status prints back for that point.
        std::ofstream(*Files / "points.csv") << "node,x,y,z,direction,label\n"
                                                "1,0,0,0,+Z,end\n"
                                                "2,0.5,0,0,+Z,middle\n"
                                                "3,1,0,0,-Z,far end\n";
        std::ofstream(*Files / "lines.csv") << "from,to\n1,2\n2,3\n";
        for (int n = 1; n <= 3; ++n) {
            const std::string name = std::string("p").append(std::to_string(n)).append(".wav");
            // p1 to p3 are recorded with HammerAndBeam given 0, 0.5 and 1.0, at the default rate,
            // which the error text below shows as 44100 samples/s.
            WriteSimulatedRecording(*Files / name, HammerAndBeam(0.5 * (n - 1)), 6.0);
        }
        // Recorded at 48000 samples/s, so adding it to a test made at 44100 must be refused.
        WriteSimulatedRecording(*Files / "48k.wav", HammerAndBeam(0.5), 3.0, 48000);
        // What hk_make_beam_test writes: nine points, three hits each.
        WriteBeamTestFiles(*Files / "beam9", 9, 3);
    }
    static void TearDownTestSuite() { delete Files; }
    static QString File(const char* name) { return QString::fromStdString(*Files / name); }

    // The folder does not exist before New, which new requires because it refuses a folder that is
    // not empty.
    QString Dir() const { return QString::fromStdString(Tmp / "beam"); }
    // The base command makes a hammer-roving test fixed at node 1 in +Z; extra options are
    // appended to the end.
    TRun New(QStringList more = {}) {
        return Cmd(QStringList{"new", Dir(), "--points", File("points.csv"), "--lines",
                               File("lines.csv"), "--roving", "hammer", "--fixed-node", "1",
                               "--fixed-direction", "+Z"} +
                   more);
    }
    // Adds one recording as the given point; the options in more follow the file name.
    TRun Add(int point, const char* wav, QStringList more = {}) {
        return Cmd(QStringList{"add", Dir(), "--point", QString::number(point), File(wav)} + more);
    }

    static TTempFolder* Files;
    TTempFolder Tmp;
};
TTempFolder* TestCommand::Files = nullptr;

// One test goes through every step in order: new, add one point, status, then export.
TEST_F(TestCommand, ARovingTestFromNewToExport) {
    TRun r = New({"--length", "32768", "--exp-window", "50"});
    ASSERT_EQ(r.Rc, 0) << r.Err;
    EXPECT_EQ(r.Out, "test " + Dir().toStdString() +
                         "  points 3  lines 2  roving hammer  fixed 1 +Z  hits 3\n");

    r = Add(2, "p2.wav");
    ASSERT_EQ(r.Rc, 0) << r.Err;
    // Only the part of the first capture line before the peak value is compared.
    EXPECT_EQ(r.Out.substr(0, 34), "capture 1  start 0.499569 s  peak ");
    // Three captures are reported, matching the default of 3 hits per point.
    EXPECT_NE(r.Out.find("\ncapture 3  "), std::string::npos);
    // The last summary line shows point 2 complete at 3 of 3 hits.
    EXPECT_EQ(r.Out.substr(r.Out.rfind("point")), "point 2  +Z  hits 3 of 3  done yes\n");

    // Status lists every point of the plan, measured or not, then the count of measured points.
    r = Cmd({"status", Dir()});
    EXPECT_EQ(r.Rc, 0);
    EXPECT_EQ(r.Out, "point 1  +Z  hits 0 of 3  done no\n"
                     "point 2  +Z  hits 3 of 3  done yes\n"
                     "point 3  -Z  hits 0 of 3  done no\n"
                     "measured 1 of 3\n");

    const std::string uff = Tmp / "all.uff";
    r = Cmd({"export", Dir(), "--uff", QString::fromStdString(uff)});
    ASSERT_EQ(r.Rc, 0) << r.Err;
    std::map<int, int> datasets;
    for (const TUffDataset& d : SplitUff(Read(uff)))
        ++datasets[d.Number];
    // Datasets are counted by number, so their order does not matter but any extra or missing one
    // fails; dataset 58 appears twice.
    EXPECT_EQ(datasets, (std::map<int, int>{{15, 1}, {58, 2}, {82, 1}, {151, 1}, {164, 1}}));
    // Asking for shapes before any fit is refused with exit status 1.
    EXPECT_EQ(FirstLine(Cmd({"export", Dir(), "--uff", QString::fromStdString(uff), "--shapes-csv",
                             "s.csv"})
                            .Err),
              "harkon3: The test in " + Dir().toStdString() +
                  " has no fitted modes: there are no shapes to write (harkon3 test fit keeps "
                  "them)");
}

// Exit status 2 marks a usage error, whose line names the command ("harkon3 test add:"); status 1
// marks a problem with the data, whose line starts "harkon3:".
TEST_F(TestCommand, MistakesGetTheirExitStatusAndLeaveTheTestAsItWas) {
    ASSERT_EQ(New().Rc, 0);
    ASSERT_EQ(Add(1, "p1.wav").Rc, 0);
    // Snapshot of the manifest after point 1 is measured; every refused command below must leave
    // it byte for byte the same.
    const std::string manifest = Read(Tmp / "beam/test.json");
    const std::string dir = Dir().toStdString();
    const struct {
        QStringList args;
        int rc;
        std::string line;
    } cases[] = {
        {{"add", Dir(), "--point", "7", File("p2.wav")},
         2,
         "harkon3 test add: Point 7 is not in the test's plan"},
        {{"add", Dir(), "--point", "1", File("p1.wav")},
         1,
         "harkon3: Point 1 is measured already (3 hits): give --replace to measure it again"},
        {{"add", Dir(), "--point", "2", File("48k.wav")},
         1,
         "harkon3: \"" + File("48k.wav").toStdString() +
             "\" records 48000 samples/s; the test's points are at 44100 samples/s: the test's "
             "points must share one frequency axis"},
        {{"add", Dir(), "--point", "2", File("p2.wav"), "--exclude-captures", "1,2,3"},
         1,
         "harkon3: No capture in \"" + File("p2.wav").toStdString() +
             "\" was counted: every one was rejected"},
        {{"add", Dir(), "--point", "x", File("p2.wav")},
         2,
         "harkon3 test add: --point takes a whole number from 1 to 999999999, not \"x\""},
        {{"add", Dir(), "--point", "2"}, 2, "harkon3 test add: Missing RECORDING.wav"},
        {{"add", Dir(), "--point", "2", File("p2.wav"), "--csv", "x.csv"},
         2,
         "harkon3 test add: Unknown option --csv"},
        {{"new", Dir(), "--points", File("points.csv"), "--roving", "hammer", "--fixed-node", "1",
          "--fixed-direction", "+Z"},
         1,
         "harkon3: " + dir + " is not empty: a new test needs a new or empty folder"},
        {{"status", QString::fromStdString(Tmp / "none")},
         1,
         "harkon3: There is no test in " + Tmp / "none" + ": no such folder"},
        {{"frobnicate"},
         2,
         "harkon3 test frobnicate: Unknown test command \"frobnicate\": use new, add, status, fit, "
         "export or plot"},
    };
    // Cases run in order on the same test; each is refused, so each sees the same state.
    for (const auto& c : cases) {
        const TRun r = Cmd(c.args);
        EXPECT_EQ(r.Rc, c.rc) << c.args.join(' ').toStdString() << "\n" << r.Err;
        EXPECT_EQ(FirstLine(r.Err), c.line) << c.args.join(' ').toStdString();
        EXPECT_EQ(Read(Tmp / "beam/test.json"), manifest);
    }
    // Measured again on purpose, the point is replaced.
    const TRun again = Add(1, "p1.wav", {"--replace"});
    EXPECT_EQ(again.Rc, 0) << again.Err;
    EXPECT_NE(Read(Tmp / "beam/test.json"), manifest);
}

// "plot" fits the measured points and draws the fit with no display; a test
// with nothing to fit, or a folder that cannot take the pictures, is told
// so and gets none.
TEST_F(TestCommand, PlotDrawsTheFitOfTheMeasuredPoints) {
    ASSERT_EQ(New().Rc, 0);
    const QString pictures = QString::fromStdString(Tmp / "pictures");
    // plain is a file, so a folder below it cannot be created; this is used after the points are
    // measured.
    std::ofstream(Tmp / "plain") << "a file";
    const struct {
        QStringList args;
        int rc;
        std::string line;
    } mistakes[] = {
        {{"plot", Dir(), "--out", pictures},
         1,
         "harkon3: The test in " + Dir().toStdString() +
             " has no measured point: nothing to fit"},
        {{"plot", Dir()}, 2, "harkon3 test plot: Missing --out"},
        {{"plot", "--out", pictures}, 2, "harkon3 test plot: Missing DIR"},
        {{"plot", Dir(), "--out", pictures, "--band", "300"},
         2,
         "harkon3 test plot: Missing value for --band"},
        {{"plot", Dir(), "--out", pictures, "--max-order", "7"},
         2,
         "harkon3 test plot: --max-order must be an even number from 2 to 200, not 7"},
    };
    for (const auto& c : mistakes) {
        const TRun r = Cmd(c.args);
        EXPECT_EQ(r.Rc, c.rc) << c.args.join(' ').toStdString() << "\n" << r.Err;
        EXPECT_EQ(FirstLine(r.Err), c.line) << c.args.join(' ').toStdString();
        EXPECT_FALSE(fs::exists(pictures.toStdString()));
    }

    // All three points are measured so the plot has data to fit.
    for (int point = 1; point <= 3; ++point)
        ASSERT_EQ(Add(point, ("p" + std::to_string(point) + ".wav").c_str()).Rc, 0);
    const TRun blocked = Cmd({"plot", Dir(), "--out", QString::fromStdString(Tmp / "plain/x")});
    EXPECT_EQ(blocked.Rc, 1);
    EXPECT_EQ(FirstLine(blocked.Err), "harkon3: Cannot create the folder " + Tmp / "plain/x");

    // A band above the data's range is a usage error; only the start of the line is compared, and
    // the pictures folder is still not made.
    const TRun outside = Cmd({"plot", Dir(), "--out", pictures, "--band", "30000", "40000"});
    EXPECT_EQ(outside.Rc, 2);
    EXPECT_EQ(FirstLine(outside.Err).rfind("harkon3 test plot: The band 30000", 0), 0u)
        << outside.Err;
    EXPECT_FALSE(fs::exists(pictures.toStdString()));

    // On success the fitted modes are printed, followed by the list of pictures written.
    const TRun r = Cmd({"plot", Dir(), "--out", pictures, "--band", "20", "450"});
    ASSERT_EQ(r.Rc, 0) << r.Err;
    EXPECT_NE(r.Out.find("mode 1  f "), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("wrote stability.png mac.png synthesis.png shapes.png into " +
                         pictures.toStdString() + "  points 3 of 3\n"),
              std::string::npos)
        << r.Out;
    for (const char* name : {"stability.png", "mac.png", "synthesis.png", "shapes.png"}) {
        const std::string path = (fs::path(pictures.toStdString()) / name).string();
        const std::string bytes = Read(path);
        // Each picture must start with the PNG file signature; the size bounds reject a blank
        // image and an unreasonably large one.
        EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
        EXPECT_GT(bytes.size(), 10000u) << name << ": a picture, not a blank";
        EXPECT_LT(bytes.size(), 5000000u) << name;
    }
}

// Each bad option is a usage error with exit status 2, and the folder named for the new test must
// not be created.
TEST_F(TestCommand, ANewTestTakesTheAnalyseOptionsWithTheirChecks) {
    const std::string other = Tmp / "other";
    const struct {
        QStringList more;
        std::string line;
    } cases[] = {
        {{"--roving", "sideways"},
         "harkon3 test new: --roving takes hammer or response, not \"sideways\""},
        {{"--fixed-direction", "up"},
         "harkon3 test new: --fixed-direction: Unknown direction 'up': use +X, -X, +Y, -Y, +Z or "
         "-Z"},
        {{"--exp-window", "100"},
         "harkon3 test new: --exp-window takes the window's end value in percent, above 0 and "
         "below 100, not \"100\""},
        {{"--length", "4096", "--delay", "5000"},
         "harkon3 test new: --delay must be shorter than --length"},
        {{"--force-sensitivity", "2"},
         "harkon3 test new: Calibrate both channels or neither: give the force and the response "
         "sensitivity together"},
        {{"--window", "hanning"}, "harkon3 test new: Unknown option --window"},
        {{"--hits", "0"}, "harkon3 test new: --hits takes a whole number from 1 to 100, not \"0\""},
    };
    for (const auto& c : cases) {
        const TRun r =
            Cmd(QStringList{"new", QString::fromStdString(other), "--points", File("points.csv"),
                            "--roving", "hammer", "--fixed-node", "1", "--fixed-direction", "+Z"} +
                c.more);
        EXPECT_EQ(r.Rc, 2) << c.more.join(' ').toStdString();
        EXPECT_EQ(FirstLine(r.Err), c.line);
        EXPECT_FALSE(fs::exists(other)) << c.more.join(' ').toStdString();
    }
    // A plan the CSV reader refuses names its file and line.
    const std::string bad = Tmp / "bad.csv";
    std::ofstream(bad) << "node,x,y,z,direction\n1,0,0,0,+Z\n1,1,0,0,+Z\n";
    const TRun r =
        Cmd({"new", QString::fromStdString(other), "--points", QString::fromStdString(bad),
             "--roving", "response", "--fixed-node", "1", "--fixed-direction", "+Z"});
    EXPECT_EQ(r.Rc, 1);
    EXPECT_EQ(r.Err, "harkon3: " + bad + " line 3: node 1 appears twice (first on line 2)\n");
    EXPECT_FALSE(fs::exists(other));
}

// The beam measured at nine points as hk_make_beam_test records it, fitted
// as one test: the beam's four modes printed as "harkon3 fit" prints them,
// kept in the test and exported with their shapes.
TEST_F(TestCommand, AFitIsKeptInTheTestAndExportedWithItsShapes) {
    const std::string beam = *Files / "beam9";
    const QString dir = QString::fromStdString(Tmp / "beam9-test");
    // No --lines option is given here; the plan comes from the beam's own points.csv.
    ASSERT_EQ(Cmd({"new", dir, "--points", QString::fromStdString(beam + "/points.csv"), "--lines",
                   QString::fromStdString(beam + "/lines.csv"), "--roving", "hammer",
                   "--fixed-node", "1", "--fixed-direction", "+Z"})
                  .Rc,
              0);
    // Nothing measured yet: nothing to fit.
    TRun r = Cmd({"fit", dir});
    EXPECT_EQ(r.Rc, 1);
    EXPECT_EQ(r.Err, "harkon3: The test in " + dir.toStdString() +
                         " has no measured point: nothing to fit\n");
    for (int n = 1; n <= 9; ++n) {
        const QString wav = QString::fromStdString(beam + "/point" + std::to_string(n) + ".wav");
        ASSERT_EQ(Cmd({"add", dir, "--point", QString::number(n), wav}).Rc, 0) << n;
    }

    r = Cmd({"fit", dir});
    ASSERT_EQ(r.Rc, 0) << r.Err;
    // Fixes the printed format: mode number 1 to 4, frequency with two decimals, damping with
    // three, and MPC from 0 to 1 with three decimals.
    const std::regex mode(R"(mode ([1-4])  f ([0-9]+\.[0-9]{2}) Hz  damping [0-9]\.[0-9]{3} %  )"
                          R"(MPC [01]\.[0-9]{3}\n)");
    std::istringstream lines(r.Out);
    std::string line;
    const TSimulatedBeam analytic;
    // getline strips the newline, so one is appended before matching, because the pattern ends in
    // \n and regex_match needs the whole line to match.
    for (int m = 0; m < TSimulatedBeam::ModeCount; ++m) {
        std::getline(lines, line);
        std::smatch found;
        ASSERT_TRUE(std::regex_match(line += '\n', found, mode)) << r.Out;
        EXPECT_NEAR(std::stod(found[2]), analytic.FrequencyHz(m), 0.01 * analytic.FrequencyHz(m));
    }
    std::getline(lines, line);
    // The fit is kept in the test under modes/fit1, and status then reports it.
    EXPECT_EQ(line, "fit 1  modes 4  points 9  kept in " + dir.toStdString() + "/modes/fit1");
    r = Cmd({"status", dir});
    EXPECT_EQ(r.Out.substr(r.Out.rfind("measured")), "measured 9 of 9\nfit 1  modes 4  points 9\n");

    const std::string uff = Tmp / "beam9.uff", shapes = Tmp / "shapes.csv";
    r = Cmd({"export", dir, "--uff", QString::fromStdString(uff), "--shapes-csv",
             QString::fromStdString(shapes)});
    ASSERT_EQ(r.Rc, 0) << r.Err;
    // The universal file must carry four mode shapes, the fourth over all nine nodes, and the
    // shapes CSV must equal the one kept in the fit's folder.
    EXPECT_EQ(r.Out, "wrote " + uff + "  points 9  measured 9  modes 4\n");
    std::ifstream in(uff, std::ios::binary);
    const std::vector<TUffModeShape> read = ReadUffModeShapes(in);
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[3].Nodes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Read(shapes), Read(Tmp / "beam9-test/modes/fit1/shapes.csv"));

    // Fitted again with options of "harkon3 fit": the new fit replaces it.
    const std::string modesCsv = Tmp / "modes.csv";
    // A second fit is numbered 2 and removes fit1's folder, so only the latest fit is kept.
    r = Cmd({"fit", dir, "--band", "20", "500", "--modes-csv", QString::fromStdString(modesCsv)});
    ASSERT_EQ(r.Rc, 0) << r.Err;
    EXPECT_NE(r.Out.find("fit 2  modes 4  points 9"), std::string::npos) << r.Out;
    EXPECT_EQ(Read(modesCsv), Read(Tmp / "beam9-test/modes/fit2/modes.csv"));
    EXPECT_FALSE(fs::exists(Tmp / "beam9-test/modes/fit1"));

    const struct {
        QStringList args;
        std::string line;
    } mistakes[] = {
        {{"fit", dir, "--max-order", "3"},
         "harkon3 test fit: --max-order must be an even number from 2 to 200, not 3"},
        {{"fit", dir, "--band", "30000", "40000"},
         "harkon3 test fit: The band 30000.000000 to 40000.000000 Hz lies outside the data "
         "(0.000000 to 22048.732890 Hz)"},
        {{"fit"}, "harkon3 test fit: Missing DIR"},
        {{"fit", dir, dir},
         "harkon3 test fit: Only one folder, not also \"" + dir.toStdString() + "\""},
    };
    // Snapshot taken after fit 2; every refused command below must leave it unchanged.
    const std::string manifest = Read(Tmp / "beam9-test/test.json");
    for (const auto& c : mistakes) {
        const TRun m = Cmd(c.args);
        EXPECT_EQ(m.Rc, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(FirstLine(m.Err), c.line);
        EXPECT_EQ(Read(Tmp / "beam9-test/test.json"), manifest);
    }
}

// A plan from another program's geometry: a universal file's nodes, all
// measured in the direction given, and its trace lines.
// The folder the full-disk and kill scripts fill, with one byte of one
// point's FRF changed: status lists that point as damaged, fit and export
// work on the rest and name it (or refuse with --strict, writing nothing),
// and add --replace measures it again.
TEST_F(TestCommand, OneDamagedPointLeavesTheTestUsable) {
    const std::string beam = *Files / "beam9";
    const QString dir = QString::fromStdString(Tmp / "beam9-test");
    ASSERT_EQ(Cmd({"new", dir, "--points", QString::fromStdString(beam + "/points.csv"),
                   "--roving", "hammer", "--fixed-node", "1", "--fixed-direction", "+Z"})
                  .Rc,
              0);
    auto wav = [&](int n) {
        return QString::fromStdString(beam + "/point" + std::to_string(n) + ".wav");
    };
    for (int n = 1; n <= 9; ++n)
        ASSERT_EQ(Cmd({"add", dir, "--point", QString::number(n), wav(n)}).Rc, 0) << n;
    const std::string frf3 = Tmp / "beam9-test/points/node3-take1/frf.uff";
    {
        // Opened for reading and writing so the file keeps its size; one bit of the byte at offset
        // 3000 is flipped, which status reports as a checksum failure.
        std::fstream f(frf3, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(3000);
        const char c = char(f.peek());
        f.put(char(c ^ 0x20));
    }
    // Status still exits with 0, and lists point 3 as damaged between the sound points.
    TRun r = Cmd({"status", dir});
    ASSERT_EQ(r.Rc, 0) << r.Err;
    EXPECT_NE(r.Out.find("point 2  +Z  hits 3 of 3  done yes\n"
                         "point 3  +Z  damaged: frf.uff checksum\n"
                         "point 4  +Z  hits 3 of 3  done yes\n"),
              std::string::npos)
        << r.Out;
    // The damaged point no longer counts as measured.
    EXPECT_NE(r.Out.find("measured 8 of 9\n"), std::string::npos) << r.Out;

    const std::string warning = "point 3 is damaged (frf.uff checksum) and was left out; test add "
                                "--point 3 --replace measures it again\n";
    const std::string uff = Tmp / "beam9.uff";
    // The same checks run for fit and for export; each prints the warning after its own command
    // prefix.
    const struct {
        QStringList args;
        std::string prefix;
    } commands[] = {{{"fit", dir}, "harkon3 test fit: "},
                    {{"export", dir, "--uff", QString::fromStdString(uff)},
                     "harkon3 test export: "}};
    // Fit runs first, so its run without --strict keeps fit 1 and changes the manifest; export
    // then takes its own snapshot in before.
    for (const auto& c : commands) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const std::string before = Read(Tmp / "beam9-test/test.json");
        // With --strict the command refuses with exit status 1, leaves the manifest as it was and
        // writes no universal file.
        r = Cmd(c.args + QStringList{"--strict"});
        EXPECT_EQ(r.Rc, 1);
        EXPECT_EQ(r.Err, "harkon3: point 3 is damaged and --strict leaves none out: nothing was "
                         "written (measure them again with test add --replace)\n");
        EXPECT_TRUE(Read(Tmp / "beam9-test/test.json") == before);
        EXPECT_FALSE(fs::exists(uff));
        // Without --strict the command succeeds, leaves point 3 out and prints only the warning on
        // standard error.
        r = Cmd(c.args);
        EXPECT_EQ(r.Rc, 0) << r.Err;
        EXPECT_EQ(r.Err, c.prefix + warning);
    }
    // r here holds the export's output, which counts the 8 usable points.
    EXPECT_NE(r.Out.find("measured 8"), std::string::npos) << r.Out;
    r = Cmd({"status", dir});
    EXPECT_NE(r.Out.find("fit 1  modes 4  points 8\n"), std::string::npos) << r.Out;

    // Replacing point 3 with its recording clears the damage.
    r = Cmd({"add", dir, "--point", "3", wav(3), "--replace"});
    ASSERT_EQ(r.Rc, 0) << r.Err;
    EXPECT_EQ(r.Out.substr(r.Out.rfind("point")), "point 3  +Z  hits 3 of 3  done yes\n");
    r = Cmd({"status", dir});
    EXPECT_EQ(r.Out.find("damaged"), std::string::npos) << r.Out;
    // The test is complete again, and the fit made from 8 points is reported as out of date.
    EXPECT_NE(r.Out.find("measured 9 of 9\nfit 1  modes 4  points 8  out of date"),
              std::string::npos)
        << r.Out;
}

// The plan is read from a universal file with two nodes and one trace line, and --direction gives
// every point the same direction.
TEST_F(TestCommand, APlanFromAUniversalFileGeometry) {
    const std::string unv = Tmp / "frame.unv";
    std::ofstream(unv)
        << "    -1\n  2411\n"
           "         1         1         1        11\n"
           "   0.0000000000000000D+00   0.0000000000000000D+00   0.0000000000000000D+00\n"
           "         2         1         1        11\n"
           "   5.0000000000000000D-01   0.0000000000000000D+00   0.0000000000000000D+00\n"
           "    -1\n    -1\n    82\n         1         2         0\nNONE\n"
           "         1         2\n    -1\n";
    TRun r = Cmd({"new", Dir(), "--points", QString::fromStdString(unv), "--direction", "-Y",
                  "--roving", "response", "--fixed-node", "1", "--fixed-direction", "+Z"});
    ASSERT_EQ(r.Rc, 0) << r.Err;
    EXPECT_EQ(r.Out, "test " + Dir().toStdString() +
                         "  points 2  lines 1  roving response  fixed 1 +Z  hits 3\n");
    // Both points take the -Y given on the command line.
    EXPECT_EQ(Cmd({"status", Dir()}).Out, "point 1  -Y  hits 0 of 3  done no\n"
                                          "point 2  -Y  hits 0 of 3  done no\n"
                                          "measured 0 of 2\n");

    const std::string other = Tmp / "other";
    const struct {
        QStringList args;
        int rc;
        std::string line;
    } cases[] = {
        {{"--points", File("points.csv"), "--direction", "+X"},
         2,
         "harkon3 test new: --direction is for a universal-file geometry; the CSV gives a "
         "direction per point"},
        {{"--points", QString::fromStdString(unv), "--direction", "up"},
         2,
         "harkon3 test new: --direction: Unknown direction 'up': use +X, -X, +Y, -Y, +Z or -Z"},
        {{"--points", File("lines.csv") + ".uff"},
         1,
         "harkon3: Cannot read " + File("lines.csv").toStdString() +
             ".uff: no such file or not readable"},
    };
    for (const auto& c : cases) {
        // The base command carries no --points; each case supplies the plan and any --direction.
        r = Cmd(QStringList{"new", QString::fromStdString(other), "--roving", "hammer",
                            "--fixed-node", "1", "--fixed-direction", "+Z"} +
                c.args);
        EXPECT_EQ(r.Rc, c.rc) << c.args.join(' ').toStdString();
        EXPECT_EQ(FirstLine(r.Err), c.line);
        // Whatever the failure, the new test's folder must not be created.
        EXPECT_FALSE(fs::exists(other));
    }
}

} // namespace

// "harkon3 test ..." as a script meets it: a roving test on the simulated
// beam made, filled point by point, listed and exported, and each mistake
// answered with its exit status and one line, the test left as it was.
#include "app/TestCommand.h"
#include "files/UffWriter.h"
#include "measure/SimulatedRecording.h"
#include "platform/SimulatedBeam.h"

#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct TRun {
    int Rc;
    std::string Out, Err;
};

TRun Cmd(const QStringList& args) {
    std::ostringstream out, err;
    const int rc = TTestCommand::Main(args, out, err);
    return {rc, out.str(), err.str()};
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first line of an error (a usage error is followed by the usage text).
std::string FirstLine(const std::string& s) {
    return s.substr(0, s.find('\n'));
}

class TestCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Files = new TTempFolder;
        std::ofstream(*Files / "points.csv") << "node,x,y,z,direction,label\n"
                                                "1,0,0,0,+Z,end\n"
                                                "2,0.5,0,0,+Z,middle\n"
                                                "3,1,0,0,-Z,far end\n";
        std::ofstream(*Files / "lines.csv") << "from,to\n1,2\n2,3\n";
        for (int n = 1; n <= 3; ++n) {
            const std::string name = std::string("p").append(std::to_string(n)).append(".wav");
            WriteSimulatedRecording(*Files / name, HammerAndBeam(0.5 * (n - 1)), 6.0);
        }
        WriteSimulatedRecording(*Files / "48k.wav", HammerAndBeam(0.5), 3.0, 48000);
    }
    static void TearDownTestSuite() { delete Files; }
    static QString File(const char* name) { return QString::fromStdString(*Files / name); }

    QString Dir() const { return QString::fromStdString(Tmp / "beam"); }
    TRun New(QStringList more = {}) {
        return Cmd(QStringList{"new", Dir(), "--points", File("points.csv"), "--lines",
                               File("lines.csv"), "--roving", "hammer", "--fixed-node", "1",
                               "--fixed-direction", "+Z"} +
                   more);
    }
    TRun Add(int point, const char* wav, QStringList more = {}) {
        return Cmd(QStringList{"add", Dir(), "--point", QString::number(point), File(wav)} + more);
    }

    static TTempFolder* Files;
    TTempFolder Tmp;
};
TTempFolder* TestCommand::Files = nullptr;

TEST_F(TestCommand, ARovingTestFromNewToExport) {
    TRun r = New({"--length", "32768", "--exp-window", "50"});
    ASSERT_EQ(r.Rc, 0) << r.Err;
    EXPECT_EQ(r.Out, "test " + Dir().toStdString() +
                         "  points 3  lines 2  roving hammer  fixed 1 +Z  hits 3\n");

    r = Add(2, "p2.wav");
    ASSERT_EQ(r.Rc, 0) << r.Err;
    EXPECT_EQ(r.Out.substr(0, 34), "capture 1  start 0.499569 s  peak ");
    EXPECT_NE(r.Out.find("\ncapture 3  "), std::string::npos);
    EXPECT_EQ(r.Out.substr(r.Out.rfind("point")), "point 2  +Z  hits 3 of 3  done yes\n");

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
    EXPECT_EQ(datasets, (std::map<int, int>{{15, 1}, {58, 2}, {82, 1}, {151, 1}, {164, 1}}));
    EXPECT_EQ(FirstLine(Cmd({"export", Dir(), "--uff", QString::fromStdString(uff), "--shapes-csv",
                             "s.csv"})
                            .Err),
              "harkon3: The test in " + Dir().toStdString() +
                  " has no fitted modes: there are no shapes to write");
}

TEST_F(TestCommand, MistakesGetTheirExitStatusAndLeaveTheTestAsItWas) {
    ASSERT_EQ(New().Rc, 0);
    ASSERT_EQ(Add(1, "p1.wav").Rc, 0);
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
         "harkon3 test frobnicate: Unknown test command \"frobnicate\": use new, add, status, "
         "export or plot"},
    };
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
    std::ofstream(Tmp / "plain") << "a file";
    const struct {
        QStringList args;
        int rc;
        std::string line;
    } mistakes[] = {
        {{"plot", Dir(), "--out", pictures},
         1,
         "harkon3: The test in " + Dir().toStdString() +
             " has no measured point: there is nothing to fit"},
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

    for (int point = 1; point <= 3; ++point)
        ASSERT_EQ(Add(point, ("p" + std::to_string(point) + ".wav").c_str()).Rc, 0);
    const TRun blocked = Cmd({"plot", Dir(), "--out", QString::fromStdString(Tmp / "plain/x")});
    EXPECT_EQ(blocked.Rc, 1);
    EXPECT_EQ(FirstLine(blocked.Err), "harkon3: Cannot create the folder " + Tmp / "plain/x");

    const TRun outside = Cmd({"plot", Dir(), "--out", pictures, "--band", "30000", "40000"});
    EXPECT_EQ(outside.Rc, 2);
    EXPECT_EQ(FirstLine(outside.Err).rfind("harkon3 test plot: The band 30000", 0), 0u)
        << outside.Err;
    EXPECT_FALSE(fs::exists(pictures.toStdString()));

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
        EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
        EXPECT_GT(bytes.size(), 10000u) << name << ": a picture, not a blank";
        EXPECT_LT(bytes.size(), 5000000u) << name;
    }
}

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

} // namespace

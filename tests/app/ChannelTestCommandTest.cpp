// "harkon3 test ..." with a channel table: a roving-hammer test of the
// simulated plate measured through five inputs (the hammer, a triaxial
// accelerometer at node 1, a single-axis one at node 25), made, filled from
// recordings, listed, exported and fitted; and the mistakes a table brings.
#include "TestCommandRun.h"
#include "files/UffFunctions.h"
#include "measure/SimulatedRecording.h"
#include "platform/SimulatedBeam.h"

#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <filesystem>
#include <fstream>
#include <set>
#include <sndfile.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class ChannelTestCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Files = new TTempFolder;
        WritePlateTestFiles(*Files / "plate", 3, {7, 13, 19});
        WritePlateTestFiles(*Files / "roving", 3, {13}, rkResponse);
        WriteSimulatedRecording(*Files / "stereo.wav", HammerAndBeam(0.5), 3.0, 16000, 24);
    }
    static void TearDownTestSuite() { delete Files; }
    static QString File(const std::string& name) {
        return QString::fromStdString((fs::path(*Files / "plate") / name).string());
    }
    QString Dir() const { return QString::fromStdString(Tmp / "plate"); }
    TRun New(const QString& table, QStringList more = {}) {
        return Cmd(QStringList{"new", Dir(), "--points", File("points.csv"), "--lines",
                               File("lines.csv"), "--roving", "hammer", "--channels", table,
                               "--length", "16384"} +
                   more);
    }
    TRun Add(int point, const QString& wav) {
        return Cmd({"add", Dir(), "--point", QString::number(point), wav});
    }

    static TTempFolder* Files;
    TTempFolder Tmp;
};
TTempFolder* ChannelTestCommand::Files = nullptr;

TEST_F(ChannelTestCommand, AFourResponseTestFromRecordingsToTheFit) {
    TRun r = New(File("channels.csv"));
    ASSERT_EQ(r.Rc, 0) << r.Err;
    EXPECT_EQ(r.Out, "test " + Dir().toStdString() +
                         "  points 25  lines 40  roving hammer  fixed 1 +X  hits 3  responses 4\n");
    // Earlier versions, which would measure it with two channels, refuse it.
    EXPECT_NE(Read(Tmp / "plate/test.json").find("\"version\": 3"), std::string::npos);

    for (int node : {7, 13, 19}) {
        r = Add(node, File("point" + std::to_string(node) + ".wav"));
        ASSERT_EQ(r.Rc, 0) << r.Err;
        EXPECT_EQ(r.Out.substr(r.Out.rfind("point")),
                  "point " + std::to_string(node) + "  +Z  hits 3 of 3  done yes\n");
    }
    r = Cmd({"status", Dir()});
    EXPECT_EQ(r.Rc, 0);
    EXPECT_NE(r.Out.find("point 13  +Z  hits 3 of 3  done yes\n"), std::string::npos);
    EXPECT_NE(r.Out.find("measured 3 of 25\n"), std::string::npos);

    // A point's FRFs, one per response, from the hammer at the point to
    // each sensor where the table puts it; its hits keep all five inputs.
    const fs::path take = Tmp / "plate/points/node13-take1";
    std::ifstream uff(take / "frf.uff", std::ios::binary);
    std::set<std::tuple<int, int, int, int>> ends;
    for (const TUffFunction& f : ReadUffFunctions(uff, 4))
        ends.insert({f.ResponseNode, f.ResponseDirection, f.ReferenceNode, f.ReferenceDirection});
    EXPECT_EQ(ends, (std::set<std::tuple<int, int, int, int>>{
                        {1, 1, 13, 3}, {1, 2, 13, 3}, {1, 3, 13, 3}, {25, 3, 13, 3}}));
    SF_INFO info{};
    SNDFILE* hit = sf_open((take / "hit1.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(info.channels, 5);
    sf_close(hit);

    const std::string all = Tmp / "all.uff";
    r = Cmd({"export", Dir(), "--uff", QString::fromStdString(all)});
    ASSERT_EQ(r.Rc, 0) << r.Err;
    std::ifstream in(all, std::ios::binary);
    EXPECT_EQ(ReadUffFunctions(in, 4).size(), 3u * 4);

    // One fit of all twelve FRFs: the plate's modes below the band's top.
    r = Cmd({"fit", Dir(), "--band", "40", "700"});
    ASSERT_EQ(r.Rc, 0) << r.Err;
    EXPECT_NE(r.Out.find("fit 1  modes "), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("points 3"), std::string::npos) << r.Out;
}

// A roving triaxial accelerometer and a fixed hammer: each point's three
// directions at the point, the fixed sensor where it stays, all to the
// hammer's node.
TEST_F(ChannelTestCommand, ARovingTriaxialSensorMeasuresThreeDirectionsAtThePoint) {
    const QString dir = QString::fromStdString(Tmp / "roving");
    auto file = [](const char* name) {
        return QString::fromStdString((fs::path(*Files / "roving") / name).string());
    };
    TRun r = Cmd({"new", dir, "--points", file("points.csv"), "--roving", "response", "--channels",
                  file("channels.csv"), "--length", "16384"});
    ASSERT_EQ(r.Rc, 0) << r.Err;
    EXPECT_NE(r.Out.find("roving response  fixed 7 +Z  hits 3  responses 4"), std::string::npos)
        << r.Out;
    r = Cmd({"add", dir, "--point", "13", file("point13.wav")});
    ASSERT_EQ(r.Rc, 0) << r.Err;
    std::ifstream uff(Tmp / "roving/points/node13-take1/frf.uff", std::ios::binary);
    std::set<std::tuple<int, int, int, int>> ends;
    for (const TUffFunction& f : ReadUffFunctions(uff, 4))
        ends.insert({f.ResponseNode, f.ResponseDirection, f.ReferenceNode, f.ReferenceDirection});
    EXPECT_EQ(ends, (std::set<std::tuple<int, int, int, int>>{
                        {13, 1, 7, 3}, {13, 2, 7, 3}, {13, 3, 7, 3}, {25, 3, 7, 3}}));
}

// What a table can get wrong in a test, and a recording that lacks its
// channels: one message each, and nothing made or changed.
TEST_F(ChannelTestCommand, TableMistakesAreNamedAndChangeNothing) {
    const std::string fixedForce = Tmp / "fixed-force.csv";
    std::ofstream(fixedForce) << "channel,role,node,direction,sensitivity,unit\n"
                                 "1,force,7,+Z,4,N\n2,response,1,+Z,0.2,m/s2\n";
    const std::string noResponse = Tmp / "no-response.csv";
    std::ofstream(noResponse) << "channel,role,node,direction,sensitivity,unit\n"
                                 "1,force,,+Z,4,N\n";
    const struct {
        QStringList Args;
        int Rc;
        std::string Line;
    } cases[] = {
        {{"--channels", QString::fromStdString(fixedForce)},
         1,
         "harkon3: \"" + fixedForce +
             "\": The hammer roves in this test: leave the force row's "
             "node empty, the plan gives it (channel 1)"},
        {{"--channels", QString::fromStdString(noResponse)},
         1,
         "harkon3: \"" + noResponse +
             "\": No channel measures a response: give at least one row the role response"},
        {{"--channels", File("channels.csv"), "--fixed-node", "1"},
         2,
         "harkon3 test new: --channels gives the fixed end: leave out --fixed-node"},
        {{"--channels", File("channels.csv"), "--force-sensitivity", "2"},
         2,
         "harkon3 test new: --channels gives every channel's role, node, direction and "
         "calibration: leave out --force-sensitivity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TRun r =
            Cmd(QStringList{"new", Dir(), "--points", File("points.csv"), "--roving", "hammer"} +
                c.Args);
        EXPECT_EQ(r.Rc, c.Rc) << r.Err;
        EXPECT_EQ(FirstLine(r.Err), c.Line);
        EXPECT_FALSE(fs::exists(Tmp / "plate/test.json"));
    }

    // A two-channel recording for a five-channel table.
    ASSERT_EQ(New(File("channels.csv")).Rc, 0);
    const std::string manifest = Read(Tmp / "plate/test.json");
    const TRun stereo = Add(7, QString::fromStdString(*Files / "stereo.wav"));
    EXPECT_EQ(stereo.Rc, 1);
    EXPECT_NE(FirstLine(stereo.Err).find("channel 3"), std::string::npos) << stereo.Err;
    EXPECT_EQ(Read(Tmp / "plate/test.json"), manifest);
}

} // namespace

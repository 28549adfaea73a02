// "harkon3 analyse --frf --channels TABLE.csv": a recording of the simulated
// plate's five inputs (the hammer, a triaxial accelerometer at one corner, a
// single-axis one at the opposite corner) measured through a channel table.
#include "AppTestUtil.h"
#include "app/BatchAnalyse.h"
#include "files/UffFunctions.h"
#include "measure/SimulatedRecording.h"
#include "platform/SimulatedPlate.h"

#include <QDir>
#include <QTemporaryDir>
#include <complex>
#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sstream>

namespace {

struct TBatch {
    int Rc;
    std::string Out, Err;
};

TBatch Analyse(const QStringList& args) {
    std::ostringstream out, err;
    const int rc = TBatchAnalyse::Main(args, out, err);
    return {rc, out.str(), err.str()};
}

// The plate struck at node 7 (0.125, 0.124 m) along +Z; full scale is 250 N
// on the hammer and 5000 m/s^2 on each accelerometer, so at 1 V full scale
// their sensitivities are 4 mV/N and 0.2 mV/(m/s^2).
constexpr double StrikeX = 0.125, StrikeY = 0.124375;
const char* const Table = "channel,role,node,direction,sensitivity,unit,volts\n"
                          "1,force,7,+Z,4,N,1\n"
                          "2,response,1,+X,0.2,m/s2,1\n"
                          "3,response,1,+Y,0.2,m/s2,1\n"
                          "4,response,1,+Z,0.2,m/s2,1\n"
                          "5,response,25,+Z,0.2,m/s2,1\n";

class ChannelsBatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Files = new QTemporaryDir;
        TSimulation plate = HammerAndPlate(StrikeX, StrikeY);
        plate.Seed = 7;
        // Three strikes at 16 kHz: the plate's bending modes lie below 1.2 kHz.
        WriteSimulatedRecording(Files->filePath("plate.wav").toStdString(), plate, 5.0, 16000, 24);
        std::ofstream(Files->filePath("table.csv").toStdString()) << Table;
    }
    static void TearDownTestSuite() { delete Files; }
    static QString File(const char* name) { return Files->filePath(name); }
    static inline QTemporaryDir* Files = nullptr;
    QTemporaryDir Out;
    QString Path(const char* name) const { return Out.filePath(name); }
};

// Each response's FRF is the plate's accelerance at its own sensor: the
// table routes every channel to its node and direction, calibrates it, and
// the files carry all four.
TEST_F(ChannelsBatch, EveryResponseIsItsSensorsFrfInEveryFile) {
    const TBatch b =
        Analyse({File("plate.wav"), "--frf", "--channels", File("table.csv"), "--length", "16384",
                 "--frf-csv", Path("h.csv"), "--uff", Path("h.uff"), "--wav", Path("c.wav"),
                 "--spectrum-csv", Path("s.csv"), "--modes-csv", Path("m.csv")});
    ASSERT_EQ(b.Rc, 0) << b.Err;
    EXPECT_NE(b.Out.find("averages 3\n"), std::string::npos) << b.Out;
    // The modes of all four responses together, each with the response
    // that shows it best.
    EXPECT_NE(b.Out.find("(m/s^2)/N  at 1+"), std::string::npos) << b.Out;

    // The universal file: per response its FRF, its node and direction and
    // the hammer's.
    std::ifstream uff(Path("h.uff").toStdString(), std::ios::binary);
    const std::vector<TUffFunction> frfs = ReadUffFunctions(uff, 4);
    ASSERT_EQ(frfs.size(), 4u);
    const TSimulatedPlate model;
    const std::vector<TPlateSensor> sensors = PlateSensors(model);
    const int nodes[] = {1, 1, 1, 25};
    for (size_t r = 0; r < frfs.size(); ++r) {
        SCOPED_TRACE(r);
        const TUffFunction& f = frfs[r];
        EXPECT_EQ(f.ResponseNode, nodes[r]);
        EXPECT_EQ(f.ResponseDirection, sensors[r].Direction);
        EXPECT_EQ(f.ReferenceNode, 7);
        EXPECT_EQ(f.ReferenceDirection, 3);
        // Measurement against the model over the excited band, as the
        // correlation of the two curves (a response on another channel's
        // row would fall far below).
        std::complex<double> cross = 0;
        double measured = 0, modelled = 0;
        for (size_t k = 0; k < f.Points(); ++k) {
            const double hz = f.X(k);
            if (hz < 30 || hz > 1200) continue;
            const std::complex<double> m = model.Accelerance(
                hz, sensors[r].X, sensors[r].Y, sensors[r].Direction, StrikeX, StrikeY, 3);
            cross += std::conj(f.Values[k]) * m;
            measured += std::norm(f.Values[k]);
            modelled += std::norm(m);
        }
        EXPECT_GT(std::norm(cross) / (measured * modelled), 0.95);
        EXPECT_NEAR(std::sqrt(measured / modelled), 1.0, 0.1);
    }
    std::ifstream again(Path("h.uff").toStdString(), std::ios::binary);
    EXPECT_EQ(ReadUffFunctions(again).size(), 4u * 3 + 1); // FRF, coherence, autospectrum; force

    // The CSV files: one file, a group of columns per response.
    EXPECT_TRUE(ReadFileBytes(Path("h.csv"))
                    .startsWith("frequency_Hz,real_1+X,imag_1+X,coherence_1+X,real_1+Y,imag_1+Y,"
                                "coherence_1+Y,real_1+Z,imag_1+Z,coherence_1+Z,real_25+Z,"
                                "imag_25+Z,coherence_25+Z\n0,"));
    EXPECT_TRUE(ReadFileBytes(Path("s.csv"))
                    .startsWith("frequency_Hz,amplitude_dB_1+X,amplitude_dB_1+Y,amplitude_dB_1+Z,"
                                "amplitude_dB_25+Z\r\n"));
    // Every channel of the last capture, each where the table reads it.
    SF_INFO info{};
    SNDFILE* wav = sf_open(QFile::encodeName(Path("c.wav")).constData(), SFM_READ, &info);
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(info.channels, 5);
    std::vector<int> frames(size_t(info.frames) * 5);
    sf_readf_int(wav, frames.data(), info.frames);
    sf_close(wav);
    std::vector<double> peak(5, 0);
    for (size_t i = 0; i < frames.size(); ++i)
        peak[i % 5] = std::max(peak[i % 5], std::abs(double(frames[i])) / 2147483648.0);
    for (int c = 0; c < 5; ++c)
        EXPECT_GT(peak[c], 0.001) << "channel " << c + 1;
}

// A table that cannot measure the file, or options the table replaces: one
// message each, and nothing written.
TEST_F(ChannelsBatch, ATableThatCannotWorkIsRefusedByItsRow) {
    const struct {
        const char* Rows;
        QStringList Extra;
        int Rc;
        const char* Message;
    } cases[] = {
        {"1,force,7,+Z,4,N\n2,force,1,+X,4,N\n3,response,1,+Z,0.2,m/s2\n",
         {},
         1,
         "Row 2 (channel 2)"},
        {"1,force,7,+Z,4,N\n6,response,1,+Z,0.2,m/s2\n", {}, 1, "Row 2 (channel 6)"},
        {"1,force,7,+Z,4,N\n2,response,1,+Z,0.2,m/s2\n3,response,1,+Z,0.2,m/s2\n",
         {},
         1,
         "Row 3 (channel 3)"},
        {"1,force,7,+Z,4,N\n2,response,1,+Z,0,m/s2\n", {}, 1, "Row 2 (channel 2)"},
        {"1,force,7,+Z,4,N\n2,response,1,+W,0.2,m/s2\n", {}, 1, "line 3"},
        {"1,force,7,+Z,4,N\n2,response,1,+Z,0.2,m/s2\n",
         {"--force-channel", "right"},
         2,
         "leave out --force-channel"},
        {"1,force,7,+Z,4,N\n2,response,1,+Z,0.2,m/s2\n",
         {"--response-node", "3"},
         2,
         "leave out --response-node"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rows);
        {
            std::ofstream t(Path("t.csv").toStdString());
            t << "channel,role,node,direction,sensitivity,unit\n" << c.Rows;
        }
        QTemporaryDir o;
        const TBatch b = Analyse(QStringList{File("plate.wav"), "--frf", "--channels",
                                             Path("t.csv"), "--frf-csv", o.filePath("h.csv")} +
                                 c.Extra);
        EXPECT_EQ(b.Rc, c.Rc);
        EXPECT_NE(b.Err.find(c.Message), std::string::npos) << b.Err;
        EXPECT_EQ(b.Out, "");
        EXPECT_TRUE(QDir(o.path()).isEmpty());
    }
    // Without --frf the table means nothing.
    const TBatch plain = Analyse({File("plate.wav"), "--channels", File("table.csv")});
    EXPECT_EQ(plain.Rc, 2);
    EXPECT_NE(plain.Err.find("--channels needs --frf"), std::string::npos) << plain.Err;
}

} // namespace

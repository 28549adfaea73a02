// Recorded WAV files through the main window's capture path: the batch
// command, "Open wav file", and the averaged-spectrum export.
#include "AppTestUtil.h"
#include "common/ScopedLocale.h"
#include "common/SharedData.h"
#include "app/AppPaths.h"
#include "app/AudioFrm.h"
#include "app/AudioSettings.h"
#include "app/AveragedSpectrumExport.h"
#include "app/BatchAnalyse.h"
#include "app/DataFiles.h"
#include "app/HitListModel.h"
#include "app/HitListPanel.h"
#include "app/ModalView.h"
#include "app/SettingsStore.h"
#include "app/WavFileInfo.h"
#include "charts/FastLineSeries.h"
#include "charts/FrfChartStack.h"
#include "charts/PointSeries.h"
#include "measure/FileRun.h"
#include "platform/ClockTimerService.h"
#include "platform/QueuePoster.h"
#include "platform/SimulatedWaveIn.h"
#include "platform/SimulatedWaveInService.h"
#include "platform/VirtualClock.h"

#include <QAction>
#include <QMenu>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <sndfile.h>
#include <sstream>

namespace {

constexpr int Fs = 44100;
// First sample of a capture of a 2 ms half-sine of half full scale at t:
// it passes the 10 % level when sin(pi t / 2 ms) > 0.2, 5.65 samples in, so
// the 6th sample triggers; the block starts the 20-sample delay and one more
// before it.
double BlockStart(double strikeS) {
    return (std::ceil(strikeS * Fs) + 6 - 21) / Fs;
}

struct TStrike {
    double TimeS;
    double Amplitude; // fraction of full scale; above 1 clips
};

// Frames of fractions of full scale, channels interleaved; strikes on
// channel 0 only unless otherChannel says otherwise.
std::vector<double> Strikes(double seconds, std::initializer_list<TStrike> strikes,
                            int channels = 1) {
    std::vector<double> x(size_t(seconds * Fs) * channels, 0.0);
    const double w = 0.002;
    for (const TStrike& s : strikes)
        for (int64_t k = int64_t(std::ceil(s.TimeS * Fs)); k < int64_t((s.TimeS + w) * Fs) + 1;
             ++k) {
            const double t = double(k) / Fs - s.TimeS;
            if (t >= 0 && t < w && size_t(k * channels) < x.size())
                x[k * channels] += s.Amplitude * std::sin(std::numbers::pi * t / w);
        }
    return x;
}

// Writes fractions of full scale at the subtype's resolution, rounding and
// clipping as an A/D converter would.
void WriteWav(const QString& path, const std::vector<double>& x, int channels = 1,
              int subtype = SF_FORMAT_PCM_16, int major = SF_FORMAT_WAV) {
    SF_INFO info{};
    info.samplerate = Fs;
    info.channels = channels;
    info.format = major | subtype;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    const sf_count_t frames = sf_count_t(x.size()) / channels;
    if (subtype == SF_FORMAT_FLOAT) {
        std::vector<float> v(x.begin(), x.end());
        sf_writef_float(f, v.data(), frames);
    } else {
        // libsndfile takes the top bits of a 32-bit int for every PCM width.
        const int bits = subtype == SF_FORMAT_PCM_16 ? 16 : subtype == SF_FORMAT_PCM_24 ? 24 : 32;
        const double full = std::ldexp(1.0, bits - 1);
        std::vector<int> v(x.size());
        for (size_t i = 0; i < x.size(); ++i) {
            const double s = std::clamp(std::nearbyint(x[i] * full), -full, full - 1);
            v[i] = int(int64_t(s) * (int64_t(1) << (32 - bits)));
        }
        sf_writef_int(f, v.data(), frames);
    }
    sf_close(f);
}

// A WAV file's samples as 16-bit values, channels interleaved; empty when
// it cannot be opened.
std::vector<short> ReadShorts(const QString& path, SF_INFO& info) {
    info = {};
    std::vector<short> v;
    SNDFILE* s = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!s) return v;
    v.resize(size_t(info.frames * info.channels));
    sf_readf_short(s, v.data(), info.frames);
    sf_close(s);
    return v;
}

struct TLine {
    int Index;
    double Start, Peak;
    bool Clipped, DoubleHit, Counted;
};

std::vector<TLine> CaptureLines(const std::string& out) {
    static const QRegularExpression re(
        R"(^capture (\d+)  start (\S+) s  peak (\S+) %FS  clipped (yes|no)  double-hit (yes|no)  )"
        R"(counted (yes|no)$)");
    std::vector<TLine> lines;
    for (const QString& l : QString::fromStdString(out).split('\n')) {
        const auto m = re.match(l);
        if (m.hasMatch())
            lines.push_back({m.captured(1).toInt(), m.captured(2).toDouble(),
                             m.captured(3).toDouble(), m.captured(4) == "yes",
                             m.captured(5) == "yes", m.captured(6) == "yes"});
    }
    return lines;
}

struct TBatch {
    int Rc;
    std::string Out, Err;
    std::string Input; // the "input: NAME" line the run begins with, if any
};

TBatch Analyse(const QStringList& args) {
    std::ostringstream out, err;
    const int rc = TBatchAnalyse::Main(args, out, err);
    TBatch b{rc, out.str(), err.str(), {}};
    if (b.Err.rfind("input: ", 0) == 0) {
        const size_t end = b.Err.find('\n');
        b.Input = b.Err.substr(0, end);
        b.Err.erase(0, end == std::string::npos ? end : end + 1);
    }
    return b;
}

// The main window from its first-start settings on simulated devices and a
// virtual clock; the data files and the store live in a scratch folder.
struct TWindowRig {
    QTemporaryDir Dir;
    TVirtualClock Clock;
    TQueuePoster Poster;
    TSimulatedWaveInService Devices{Clock};
    TClockTimerService Timers{Clock};
    TMessageLog Messages;
    QString OpenPath; // what the open dialog answers; empty = Cancel
    QString SavePath; // what the averaged-spectrum dialog answers
    QString WavPath;  // what "Save audio to wav" answers
    std::unique_ptr<TAudioFrm> Frm;

    explicit TWindowRig(const TSimulation& sim = TSimulation{}) {
        Devices.AddDevice(sim);
        TAudioFrmServices s;
        s.DataFolder = Dir.path();
        s.SettingsFile = Dir.filePath("harkon.ini");
        s.Messages = Messages.Handler();
        s.WaveIn = &Devices;
        s.Timers = &Timers;
        s.Poster = &Poster;
        s.PlaySound = [](const QString&) {};
        s.RunOpenWavDialog = [this](QString& path) {
            path = OpenPath;
            return !path.isEmpty();
        };
        s.RunWavDialog = [this](QString& path) {
            path = WavPath;
            return !path.isEmpty();
        };
        s.RunAveragedSpectrumDialog = [this](QString& path) {
            path = SavePath;
            return !path.isEmpty();
        };
        Frm = std::make_unique<TAudioFrm>(s);
    }
    ~TWindowRig() { Frm.reset(); }
};

// Strikes as the simulated hammer makes them: half full scale, 2 ms, the
// first 500 ms after START, then every two seconds.
TSimulation Hammer() {
    TSimulation s;
    s.NoiseLevel = 0;
    s.Amplitude = 0.5;
    s.FirstStrikeMs = 500;
    s.IntervalMs = 2000;
    return s;
}

class WavRun : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path(const QString& name) const { return Dir.filePath(name); }
    // Five strikes of the simulated hammer, 9 s: the last capture runs past
    // the end of the file.
    QString FiveStrikes() {
        const QString p = Path("five.wav");
        if (QFile::exists(p)) return p;
        std::vector<double> x;
        for (double t : {0.5, 2.5, 4.5, 6.5, 8.5}) {
            const auto s = Strikes(9.0, {{t, 0.5}});
            x.resize(s.size());
            for (size_t i = 0; i < s.size(); ++i)
                x[i] += s[i];
        }
        WriteWav(p, x);
        return p;
    }
};

TEST_F(WavRun, FiveStrikesGiveFiveCapturesAndTheLiveSpectrum) {
    // Live: the operator starts the simulated hammer and resets after each
    // of five strikes.
    QByteArray live;
    {
        TWindowRig rig(Hammer());
        TAudioFrm& f = *rig.Frm;
        f.W.BtnMonitor->click();
        for (int step = 0; step < 1200 && f.Session.AverageCount() < 5; ++step) {
            rig.Clock.Advance(10'000'000);
            rig.Poster.Drain();
            if (f.W.BtnReset->isEnabled() && f.W.BtnReset->text() == "RESET") f.W.BtnReset->click();
        }
        ASSERT_EQ(f.Session.AverageCount(), 5u);
        f.W.BtnMonitor->click();
        rig.Poster.Drain();
        f.SaveSpectrumTo(Path("live.csv"), 2);
        live = ReadFileBytes(Path("live.csv"));
        ASSERT_FALSE(live.isEmpty());
    }

    const TBatch b =
        Analyse({FiveStrikes(), "--csv", Path("batch.csv"), "--spectrum-csv", Path("avg.csv")});
    ASSERT_EQ(b.Rc, 0) << b.Err;
    EXPECT_EQ(b.Input, "input: five.wav");
    const auto lines = CaptureLines(b.Out);
    ASSERT_EQ(lines.size(), 5u) << b.Out;
    for (int i = 0; i < 5; ++i) {
        const double expected = BlockStart(0.5 + 2 * i);
        EXPECT_EQ(lines[i].Index, i + 1);
        EXPECT_NEAR(lines[i].Start, expected, 1e-6) << "capture " << i + 1;
        EXPECT_NEAR(lines[i].Peak, 16384 * 100.0 / 32767, 1e-3);
        EXPECT_FALSE(lines[i].Clipped);
        EXPECT_FALSE(lines[i].DoubleHit);
        EXPECT_TRUE(lines[i].Counted);
    }
    EXPECT_NE(b.Out.find("\naverages 5\n"), std::string::npos) << b.Out;
    EXPECT_EQ(ReadFileBytes(Path("batch.csv")), live);

    // The window's "Open wav file" gives the same captures and average.
    TWindowRig rig;
    TAudioFrm& f = *rig.Frm;
    rig.OpenPath = FiveStrikes();
    f.W.OpenWavFile1->trigger();
    EXPECT_TRUE(rig.Messages.Texts.isEmpty()) << rig.Messages.Texts.join("; ").toStdString();
    EXPECT_EQ(f.Session.AverageCount(), 5u);
    EXPECT_EQ(f.W.PanelAverages->text(), " Averages: 5 ");
    EXPECT_TRUE(f.W.BtnSaveFRF->isEnabled());
    f.SaveSpectrumTo(Path("window.csv"), 2);
    EXPECT_EQ(ReadFileBytes(Path("window.csv")), live);
    rig.SavePath = Path("window-avg"); // the dialog adds no extension
    f.W.SaveAveragedSpectrum1->trigger();
    EXPECT_EQ(ReadFileBytes(Path("window-avg.csv")), ReadFileBytes(Path("avg.csv")));
    // Idle again, on its own device and reset mode.
    EXPECT_FALSE(f.W.BtnMonitor->isChecked());
    EXPECT_EQ(f.SignalIn.WaveInService(), &rig.Devices);
    EXPECT_EQ(f.Session.ResetMode(), rsManual);
    EXPECT_FALSE(f.SignalTimer.Enabled());
}

TEST_F(WavRun, EveryTriggerIsUsedWhateverTheAveraging) {
    struct Case {
        QStringList Args;
        std::vector<bool> Counted;
        int Averages;
    } cases[] = {
        {{}, {true, true, true, true, true}, 5},
        {{"--averaging", "linear-finite", "--averages", "3"}, {true, true, true, false, false}, 3},
        {{"--averaging", "linear"}, {true, true, true, true, true}, 5},
        {{"--averaging", "none"}, {true, true, true, true, true}, 0},
    };
    for (const Case& c : cases) {
        const TBatch b = Analyse(QStringList{FiveStrikes()} + c.Args);
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        ASSERT_EQ(b.Rc, 0) << b.Err;
        const auto lines = CaptureLines(b.Out);
        ASSERT_EQ(lines.size(), c.Counted.size()) << b.Out;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].Counted, c.Counted[i]) << "capture " << i + 1;
        EXPECT_NE(b.Out.find("averages " + std::to_string(c.Averages) + "\n"), std::string::npos)
            << b.Out;
    }
}

TEST_F(WavRun, ClippedStrikeIsReportedAndRejectedOnlyWithAutoReject) {
    const QString p = Path("clip.wav");
    WriteWav(p, Strikes(5.0, {{0.5, 0.5}, {2.5, 1.2}, {4.0, 0.5}}));
    for (bool reject : {false, true}) {
        SCOPED_TRACE(reject ? "auto reject" : "no auto reject");
        const TBatch b = Analyse(reject ? QStringList{p, "--auto-reject"} : QStringList{p});
        ASSERT_EQ(b.Rc, 0) << b.Err;
        const auto lines = CaptureLines(b.Out);
        ASSERT_EQ(lines.size(), 3u) << b.Out;
        EXPECT_FALSE(lines[0].Clipped);
        EXPECT_TRUE(lines[1].Clipped);
        EXPECT_NEAR(lines[1].Peak, 100.0, 1e-9);
        EXPECT_EQ(lines[1].Counted, !reject);
        EXPECT_TRUE(lines[2].Counted);
        EXPECT_NE(b.Out.find(reject ? "averages 2\n" : "averages 3\n"), std::string::npos) << b.Out;
    }
}

TEST_F(WavRun, FormatsAndChannels) {
    // The trigger channel is the first; the bit depth follows the file, so a
    // strike of half full scale reads 50 % in every format.
    struct Case {
        int Subtype;
        int Channels;
        double Peak;
    } cases[] = {
        {SF_FORMAT_PCM_16, 1, 16384 * 100.0 / 32767},
        {SF_FORMAT_PCM_24, 2, 50.0},
        {SF_FORMAT_PCM_32, 1, 50.0},
        {SF_FORMAT_FLOAT, 3, 50.0},
        {SF_FORMAT_PCM_U8, 1, 6300.0 / 128}, // libsndfile truncates 0.49999 to 63/128
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Subtype);
        // The other channels carry a bigger strike at another time, which
        // must not trigger.
        auto x = Strikes(3.0, {{0.5, 0.5}}, c.Channels);
        const auto other = Strikes(3.0, {{1.5, 0.9}});
        for (int ch = 1; ch < c.Channels; ++ch)
            for (size_t k = 0; k < other.size(); ++k)
                x[k * c.Channels + ch] = other[k];
        const QString p = Path(QString("format-%1.wav").arg(c.Subtype));
        WriteWav(p, x, c.Channels, c.Subtype);
        const TBatch b = Analyse({p});
        ASSERT_EQ(b.Rc, 0) << b.Err;
        const auto lines = CaptureLines(b.Out);
        ASSERT_EQ(lines.size(), 1u) << b.Out;
        EXPECT_NEAR(lines[0].Start, BlockStart(0.5), 1.5 / Fs);
        EXPECT_NEAR(lines[0].Peak, c.Peak, 1e-3);
    }
}

TEST_F(WavRun, StrikeAtTheEndOfTheFileCompletesItsCapture) {
    const QString p = Path("late.wav");
    WriteWav(p, Strikes(1.0, {{0.99, 0.5}}));
    const TBatch b = Analyse({p, "--length", "65536"});
    ASSERT_EQ(b.Rc, 0) << b.Err;
    const auto lines = CaptureLines(b.Out);
    ASSERT_EQ(lines.size(), 1u) << b.Out;
    EXPECT_NEAR(lines[0].Start, BlockStart(0.99), 1e-6);
}

TEST_F(WavRun, BadInputsFailWithOneLineAndWriteNothing) {
    WriteFileBytes(Path("empty.wav"), QByteArray());
    WriteFileBytes(Path("text.wav"), "These are my notes on the bridge test.\n");
    WriteWav(Path("noframes.wav"), {});
    WriteWav(Path("quiet.wav"), Strikes(2.0, {{0.5, 0.05}}));
    WriteWav(Path("aiff.wav"), Strikes(2.0, {{0.5, 0.5}}), 1, SF_FORMAT_PCM_16, SF_FORMAT_AIFF);
    WriteWav(Path("truncated.wav"), Strikes(2.0, {{0.5, 0.5}}));
    QFile(Path("truncated.wav")).resize(QFile(Path("truncated.wav")).size() / 2);
    QDir(Dir.path()).mkdir("folder.wav");
    {
        // No audio data, only empty chunks after the format: the header walk
        // stops after a bounded number of them (once, a 200 MB file of them
        // took 45 s to refuse).
        WriteWav(Path("chunks.wav"), {});
        QByteArray b = ReadFileBytes(Path("chunks.wav"));
        b.truncate(36);
        b.append(QByteArray(8 * 1001, '\0'));
        WriteFileBytes(Path("chunks.wav"), b);
    }
    {
        // 1000 samples/s: the built-in capture of 32768 samples would last
        // 33 s, more than the recorder holds; the file's fault, not usage.
        WriteWav(Path("slow.wav"), Strikes(2.0, {{0.5, 0.5}}));
        QByteArray b = ReadFileBytes(Path("slow.wav"));
        const char rate[4] = {char(0xE8), 0x03, 0, 0}, bytes[4] = {char(0xD0), 0x07, 0, 0};
        b.replace(24, 4, rate, 4);
        b.replace(28, 4, bytes, 4);
        WriteFileBytes(Path("slow.wav"), b);
    }

    const struct {
        const char* File;
        const char* Message;
    } cases[] = {
        {"missing.wav", "no such file"},   {"empty.wav", "is empty"},
        {"text.wav", "is not a WAV file"}, {"aiff.wav", "is not a WAV file"},
        {"truncated.wav", "is truncated"}, {"noframes.wav", "holds no audio"},
        {"quiet.wav", "No capture found"}, {"folder.wav", "is a folder"},
        {"chunks.wav", "no audio data among its first 1000 chunks"},
        {"slow.wav", "would last more than 8 s"},
    };
    QTemporaryDir outDir;
    const QString o = outDir.path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const TBatch b = Analyse({Path(c.File), "--csv", o + "/a.csv", "--avc", o + "/a.avC",
                                  "--wav", o + "/a.wav", "--spectrum-csv", o + "/s.csv"});
        EXPECT_EQ(b.Rc, 1);
        EXPECT_EQ(b.Out, "");
        EXPECT_EQ(std::count(b.Err.begin(), b.Err.end(), '\n'), 1) << b.Err;
        EXPECT_EQ(b.Err.rfind("harkon3: ", 0), 0u) << b.Err;
        EXPECT_NE(b.Err.find(c.Message), std::string::npos) << b.Err;
        EXPECT_TRUE(QDir(o).isEmpty()) << QDir(o).entryList().join(' ').toStdString();
    }
}

TEST_F(WavRun, BadUsageShowsTheUsageWithStatus2) {
    const QString in = FiveStrikes();
    const QStringList cases[] = {
        {},
        {in, "--bogus"},
        {in, "--bits", "20"},
        {in, "--zero-padding", "5"},
        {in, "--window", "blackman"},
        {in, "--averaging", "median"},
        {in, "--level-pos", "150"},
        {in, "--length"},
        {in, "other.wav"},
        {in, "--wav", in},
        {in, "--csv", Path("x.csv"), "--spectrum-csv", Path("x.csv")},
        {in, "--length", "1048576"}, // longer than the recorder holds at 44100/s
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TBatch b = Analyse(args);
        EXPECT_EQ(b.Rc, 2);
        EXPECT_NE(b.Err.find("Usage: harkon3 analyse INPUT.wav"), std::string::npos) << b.Err;
        EXPECT_EQ(b.Out, "");
    }
    EXPECT_FALSE(QFile::exists(Path("x.csv")));
    const TBatch help = Analyse({"--help"});
    EXPECT_EQ(help.Rc, 0);
    EXPECT_EQ(help.Out.rfind("Usage: harkon3 analyse", 0), 0u);
}

// Force on the left (2 ms half-sines), response on the right: the force
// convolved with the impulse response of two modes, each
// exp(-zeta w t) sin(w_d t), so |H| peaks at the modes' frequencies with
// half-power bands 2 zeta f wide.
QString FrfStereoFile(const QString& path, bool forceRight = false) {
    const double modes[][2] = {{150.0, 0.01}, {400.0, 0.02}};
    std::vector<double> x = Strikes(4.5, {{0.5, 0.5}, {1.5, 0.4}, {2.5, 0.6}, {3.5, 0.5}}, 2);
    const int64_t frames = int64_t(x.size() / 2);
    const int64_t ringLen = Fs; // both modes have decayed well before the next strike
    std::vector<double> h(size_t(ringLen), 0.0);
    for (int64_t n = 0; n < ringLen; ++n)
        for (const auto& m : modes) {
            const double w = 2 * std::numbers::pi * m[0], t = double(n) / Fs;
            h[n] += std::exp(-m[1] * w * t) * std::sin(w * std::sqrt(1 - m[1] * m[1]) * t);
        }
    std::vector<double> r(size_t(frames), 0.0);
    for (int64_t k = 0; k < frames; ++k) {
        const double f = x[2 * k];
        if (f == 0) continue;
        for (int64_t n = 0; n < ringLen && k + n < frames; ++n) r[k + n] += f * h[n];
    }
    double peak = 0;
    for (double v : r) peak = std::max(peak, std::fabs(v));
    for (int64_t k = 0; k < frames; ++k) x[2 * k + 1] = 0.5 * r[k] / peak;
    if (forceRight)
        for (int64_t k = 0; k < frames; ++k) std::swap(x[2 * k], x[2 * k + 1]);
    WriteWav(path, x, 2);
    return path;
}

// The window measuring an FRF, every strike counted, with a recording opened.
void OpenInFrf(TWindowRig& rig, const QString& path) {
    rig.Frm->Session.SetAveragingKind(akLinearInfinite);
    rig.Frm->SelectMeasurement(mtFrf);
    rig.OpenPath = path;
    rig.Frm->W.OpenWavFile1->trigger();
}

TEST_F(WavRun, FrfPrintsTheModesAndWritesBothChannels) {
    const QString in = FrfStereoFile(Path("frf.wav"));
    const QString o = Dir.path();
    const TBatch b = Analyse({in, "--frf", "--frf-csv", o + "/h.csv", "--modes-csv", o + "/m.csv",
                              "--uff", o + "/f.uff", "--wav", o + "/c.wav", "--spectrum-csv",
                              o + "/s.csv", "--csv", o + "/c.csv"});
    ASSERT_EQ(b.Rc, 0) << b.Err;
    EXPECT_EQ(CaptureLines(b.Out).size(), 4u) << b.Out;
    static const QRegularExpression re(
        R"(^mode (\d+)  f (\d+\.\d\d) Hz  damping (\d+\.\d\d\d) %  \|H\| (\S+) FS/FS$)");
    std::vector<std::pair<double, double>> found;
    for (const QString& l : QString::fromStdString(b.Out).split('\n')) {
        const auto m = re.match(l);
        if (m.hasMatch()) found.push_back({m.captured(2).toDouble(), m.captured(3).toDouble()});
    }
    ASSERT_EQ(found.size(), 2u) << b.Out;
    EXPECT_NEAR(found[0].first, 150.0, 0.75);
    EXPECT_NEAR(found[0].second, 1.0, 0.1);
    EXPECT_NEAR(found[1].first, 400.0, 2.0);
    EXPECT_NEAR(found[1].second, 2.0, 0.2);
    EXPECT_NE(b.Out.find("averages 4\nmode 1  f "), std::string::npos) << b.Out;

    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(o + "/c.wav").constData(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.channels, 2);
    sf_close(f);
    for (const char* name : {"h.csv", "m.csv", "f.uff", "s.csv", "c.csv"})
        EXPECT_TRUE(QFile::exists(o + "/" + name)) << name;
    EXPECT_EQ(ReadFileBytes(o + "/h.csv").left(35), "frequency_Hz,real,imag,coherence\n0,");
}

// The hammer on the right channel: the same FRF, byte for byte, as the
// recording with the channels the other way round.
TEST_F(WavRun, ForceOnTheRightChannelGivesTheSameFrf) {
    const QString left = FrfStereoFile(Path("left.wav")),
                  right = FrfStereoFile(Path("right.wav"), true);
    const QString o = Dir.path();
    const TBatch a = Analyse({left, "--frf", "--frf-csv", o + "/a.csv"});
    const TBatch b =
        Analyse({right, "--frf", "--force-channel", "right", "--frf-csv", o + "/b.csv"});
    ASSERT_EQ(a.Rc, 0) << a.Err;
    ASSERT_EQ(b.Rc, 0) << b.Err;
    EXPECT_EQ(a.Out, b.Out);
    EXPECT_EQ(ReadFileBytes(o + "/a.csv"), ReadFileBytes(o + "/b.csv"));
    // Read the wrong way round it is another FRF (the response triggers).
    const TBatch wrong = Analyse({right, "--frf", "--frf-csv", o + "/c.csv"});
    if (wrong.Rc == 0) {
        EXPECT_NE(ReadFileBytes(o + "/a.csv"), ReadFileBytes(o + "/c.csv"));
    }
}

// The same recording opened in the window's FRF mode: every strike counted,
// the two modes of the file in the table and on |H|, the time area showing
// the last capture's response.
TEST_F(WavRun, WindowShowsTheFrfOfAnOpenedStereoFile) {
    const QString in = FrfStereoFile(Path("frf.wav"));
    TWindowRig rig;
    TAudioFrm& f = *rig.Frm;
    OpenInFrf(rig, in);
    ASSERT_TRUE(rig.Messages.Texts.isEmpty()) << rig.Messages.Texts.join("; ").toStdString();
    EXPECT_EQ(f.Session.Frf.Averaged(), 4);
    ASSERT_EQ(f.W.TableModes->rowCount(), 2);
    const double natural[] = {150.0, 400.0}, zeta[] = {0.01, 0.02};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(f.W.TableModes->item(i, 1)->text().toDouble(), natural[i], 0.005 * natural[i]);
        EXPECT_NEAR(f.W.TableModes->item(i, 2)->text().toDouble(), zeta[i] * 100,
                    0.1 * zeta[i] * 100);
    }
    EXPECT_EQ(f.W.FrfCharts->ModeSeries()->Count(), 2);
    EXPECT_EQ(f.W.FrfCharts->MagnitudeSeries()->Count(), f.Session.Frf.Lines() - 1);
    EXPECT_GT(f.W.FrfCharts->CoherenceSeries()->Count(), 0);
    EXPECT_EQ(f.W.SeriesResponse->Count(), f.Session.SigLenSamples());
    // The file's response peaks at half full scale in the strike it follows.
    double peak = 0;
    for (double v : f.W.SeriesResponse->YValues())
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 5.0);
    EXPECT_LE(peak, 50.0 + 0.01);
}

// Five real strikes (five-strikes.wav of the shared data) opened in the window: the FRF of the
// five, its modes (the fit's, as the batch reports them), and the modal view
// of that average. HARKON_PICTURES names a folder for the README's pictures
// of both (frf-real.png, window-modal-real.png).
TEST_F(WavRun, WindowFitsTheModesOfRealStrikes) {
    const std::string strikes = SharedDataPath("five-strikes.wav");
    HARKON_NEED_SHARED_DATA(strikes);
    TWindowRig rig;
    TAudioFrm& f = *rig.Frm;
    // 0.64 s a capture: the strikes are 1 s apart.
    for (QAction* a : f.W.PopupMenuSigLen->actions())
        if (a->text().startsWith("16384")) a->trigger();
    ASSERT_EQ(f.Session.SigLenSamples(), 16384);
    TFrfOptions o;
    o.Calibration.ForceSensitivity = 10;
    o.Calibration.ResponseSensitivity = 1;
    o.Calibration.ResponseUnit = ruMetrePerSecond2;
    f.SetFrfOptions(o);
    OpenInFrf(rig, QString::fromStdString(strikes));
    ASSERT_TRUE(rig.Messages.Texts.isEmpty()) << rig.Messages.Texts.join("; ").toStdString();
    EXPECT_EQ(f.Session.Frf.Averaged(), 5);
    // The average's fit runs on the worker; its modes come through the poster.
    f.WaitForLiveFit();
    rig.Poster.Drain();
    const double natural[] = {810.3, 900.0, 1518.2, 2067.1, 2640.3, 3007.3, 3035.2};
    ASSERT_EQ(f.W.TableModes->rowCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(f.W.TableModes->item(i, 1)->text().toDouble(), natural[i], 0.3) << i;

    const QString pictures = qEnvironmentVariable("HARKON_PICTURES");
    auto picture = [&](const char* name) {
        if (pictures.isEmpty()) return;
        // Larger than the offscreen screen, which a window on it keeps to.
        f.hide();
        f.setAttribute(Qt::WA_DontShowOnScreen);
        f.setFixedSize(1600, 1000);
        f.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.grab().save(pictures + "/" + name));
    };
    picture("frf-real.png");
    f.W.PopupMenuMeasurement->actions()[2]->trigger();
    ASSERT_TRUE(f.ModalShown()) << rig.Messages.Texts.join("; ").toStdString();
    ASSERT_TRUE(f.W.ModalView->Session().Fit());
    EXPECT_EQ(f.W.ModalView->Session().Fit()->Modes().size(), 7u);
    picture("window-modal-real.png");
}

// In FRF mode the window refuses a mono file as the batch does, with the
// same reason and nothing changed; "Save audio to wav" keeps both channels
// of the last capture, sample for sample.
TEST_F(WavRun, WindowRefusesAMonoFrfFileAndSavesBothChannels) {
    const QString in = FrfStereoFile(Path("frf.wav"));
    TWindowRig rig;
    TAudioFrm& f = *rig.Frm;
    OpenInFrf(rig, in);
    ASSERT_TRUE(rig.Messages.Texts.isEmpty()) << rig.Messages.Texts.join("; ").toStdString();
    ASSERT_EQ(f.Session.Frf.Averaged(), 4);
    TVec h;
    h.Copy(f.Session.Frf.H());
    const int rate = f.Session.SamplesPerSec(), rows = f.W.HitList->Model()->rowCount();

    rig.OpenPath = FiveStrikes();
    f.W.OpenWavFile1->trigger();
    const TBatch batch = Analyse({FiveStrikes(), "--frf"});
    ASSERT_EQ(rig.Messages.Texts.size(), 1);
    EXPECT_EQ("harkon3: " + rig.Messages.Texts[0].toStdString() + "\n", batch.Err);
    EXPECT_EQ(f.Session.Frf.Averaged(), 4);
    EXPECT_EQ(f.Session.AverageCount(), 4u);
    EXPECT_EQ(f.Session.SamplesPerSec(), rate);
    EXPECT_EQ(f.W.HitList->Model()->rowCount(), rows);
    ASSERT_EQ(f.Session.Frf.H().Length(), h.Length());
    for (int k = 0; k < h.Length(); ++k)
        ASSERT_EQ(f.Session.Frf.H().C(k), h.C(k)) << "line " << k;
    EXPECT_EQ(f.W.FrfCharts->MagnitudeSeries()->Count(), h.Length() - 1);

    rig.Messages.Texts.clear();
    rig.WavPath = Path("capture.wav");
    f.W.SaveAudioToWav1->trigger();
    ASSERT_TRUE(rig.Messages.Texts.isEmpty()) << rig.Messages.Texts.join("; ").toStdString();
    SF_INFO inInfo, outInfo;
    const std::vector<short> original = ReadShorts(in, inInfo);
    const std::vector<short> saved = ReadShorts(Path("capture.wav"), outInfo);
    ASSERT_EQ(outInfo.channels, 2);
    ASSERT_EQ(outInfo.frames, f.Session.SigLenSamples());
    // The last strike, at 3.5 s: force left, response right, as recorded.
    const size_t start = size_t(std::lround(BlockStart(3.5) * Fs)) * 2;
    ASSERT_LE(start + saved.size(), original.size());
    int response = 0;
    for (size_t i = 0; i < saved.size(); ++i) {
        ASSERT_EQ(saved[i], original[start + i]) << "value " << i;
        response += i % 2 == 1 && saved[i] != 0;
    }
    EXPECT_GT(response, 1000) << "the response channel holds the structure's ringing";
}

TEST_F(WavRun, FrfBadInput) {
    const QString stereo = FrfStereoFile(Path("frf.wav"));
    QTemporaryDir outDir;
    const QString o = outDir.path();
    // A mono file: one message, status 1, nothing written.
    const TBatch mono = Analyse({FiveStrikes(), "--frf", "--frf-csv", o + "/h.csv", "--wav",
                                 o + "/c.wav", "--spectrum-csv", o + "/s.csv"});
    EXPECT_EQ(mono.Rc, 1);
    EXPECT_EQ(std::count(mono.Err.begin(), mono.Err.end(), '\n'), 1) << mono.Err;
    EXPECT_NE(mono.Err.find("one channel"), std::string::npos) << mono.Err;
    EXPECT_EQ(mono.Out, "");
    EXPECT_TRUE(QDir(o).isEmpty());

    const struct {
        QStringList Args;
        const char* Message;
    } cases[] = {
        {{"--exp-window", "0"}, "--exp-window"},
        {{"--exp-window", "150"}, "--exp-window"},
        {{"--response-unit", "furlong"}, "Unknown response unit"},
        {{"--estimator", "h3"}, "Unknown estimator"},
        {{"--force-sensitivity", "2.25"}, "Calibrate both channels"},
        {{"--response-sensitivity", "10"}, "Calibrate both channels"},
        {{"--force-sensitivity", "2.25", "--response-sensitivity", "10", "--response-unit", "Pa",
          "--frf-type", "mobility"},
         "ressure"},
        {{"--averaging", "peak-hold"}, "Peak hold does not apply to an FRF"},
        {{"--window", "hanning"}, "rectangular window"},
        {{"--response-direction", "+W"}, "Unknown direction"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TBatch b = Analyse(QStringList{stereo, "--frf", "--frf-csv", o + "/h.csv"} + c.Args);
        EXPECT_EQ(b.Rc, 2);
        EXPECT_NE(b.Err.find(c.Message), std::string::npos) << b.Err;
        EXPECT_EQ(b.Out, "");
    }
    // FRF options need --frf.
    const TBatch noFrf = Analyse({stereo, "--estimator", "h2"});
    EXPECT_EQ(noFrf.Rc, 2);
    EXPECT_NE(noFrf.Err.find("--estimator needs --frf"), std::string::npos) << noFrf.Err;
    EXPECT_TRUE(QDir(o).isEmpty());
}

TEST_F(WavRun, OptionsReachTheCapturePath) {
    const QString in = FiveStrikes();
    // A later trigger level and a longer delay move the block start; the
    // force window at 0 s leaves nothing of the capture, so the spectrum is
    // empty (all lines the same).
    const TBatch b = Analyse({in, "--level-pos", "40", "--delay", "100", "--averages", "2",
                              "--force-window", "0", "--linear", "--spectrum-csv", Path("s.csv")});
    ASSERT_EQ(b.Rc, 0) << b.Err;
    const auto lines = CaptureLines(b.Out);
    ASSERT_EQ(lines.size(), 5u);
    // 40 % of full scale: sin(pi t / 2 ms) > 0.8 from 26.03 samples in.
    EXPECT_NEAR(lines[0].Start, (std::ceil(0.5 * Fs) + 27 - 101) / Fs, 1e-6);
    EXPECT_EQ(lines[2].Counted, false);
    const QList<QByteArray> rows = ReadFileBytes(Path("s.csv")).split('\n');
    ASSERT_GT(rows.size(), 16385);
    EXPECT_EQ(rows[0], "frequency_Hz,amplitude\r"); // linear
    EXPECT_EQ(rows[1], "0,0\r");
    EXPECT_EQ(rows[1001], "1345.8251953125,0\r");
}

TEST_F(WavRun, LeavesTheUsersSettingsAndDataFilesAlone) {
    // A user whose store and trigger file would change the result.
    QTemporaryDir user;
    TScopedAppPaths paths(user.path(), user.filePath("harkon.ini"));
    TTriggerSettings t = TTriggerSettings::StartDefaults();
    t.DelaySamples = 300;
    TDataFiles::SaveTriggerSettings(TAppPaths::DataFile(TAppPaths::TriggerSettingsFile), t);
    TAudioSettings s;
    s.MaxAverages = 2;
    s.SigLenSamples = 4096;
    TSettingsStore().SaveSettings(s);
    const QStringList before = QDir(user.path()).entryList(QDir::Files);
    const QByteArray ini = ReadFileBytes(user.filePath("harkon.ini"));

    const TBatch b = Analyse({FiveStrikes()});
    ASSERT_EQ(b.Rc, 0) << b.Err;
    const auto lines = CaptureLines(b.Out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NEAR(lines[0].Start, BlockStart(0.5), 1e-6);
    EXPECT_NE(b.Out.find("averages 5\n"), std::string::npos);
    EXPECT_EQ(QDir(user.path()).entryList(QDir::Files), before);
    EXPECT_EQ(ReadFileBytes(user.filePath("harkon.ini")), ini);
    EXPECT_EQ(TAppPaths::SettingsFile(), user.filePath("harkon.ini"));
}

TEST_F(WavRun, AFailedWriteLeavesNoneOfTheOutputs) {
    QTemporaryDir ok, locked;
    TReadOnlyFolder readOnly(locked.path());
    if (!readOnly.Ok()) GTEST_SKIP() << "cannot make a folder read-only here";
    const TBatch b =
        Analyse({FiveStrikes(), "--csv", ok.filePath("a.csv"), "--wav", locked.filePath("a.wav")});
    EXPECT_EQ(b.Rc, 1);
    EXPECT_NE(b.Err.find("a.wav"), std::string::npos) << b.Err;
    EXPECT_TRUE(QDir(ok.path()).isEmpty()) << QDir(ok.path()).entryList().join(' ').toStdString();
}

TEST(AveragedSpectrumExport, ReadsBackExactlyWhateverTheLocale) {
    TVec a;
    a.SetLength(5);
    a[0] = 0.1;
    a[1] = -1.0 / 3.0;
    a[2] = -INFINITY; // left out, as the chart leaves it out
    a[3] = 1e-300;
    a[4] = -123456.78901234567;
    QByteArray bytes;
    {
        TScopedLocale comma(LC_NUMERIC, "de_DE.UTF-8"); // a decimal comma
        ASSERT_TRUE(comma.Ok());
        bytes = TAveragedSpectrumExport::CsvBytes(a, 10.0, 0.1, true);
    }

    // The header names the columns and their units, as every CSV of ours.
    const QList<QByteArray> rows = bytes.split('\n');
    ASSERT_EQ(rows.size(), 6); // the header, four rows and the piece after the last CR LF
    EXPECT_EQ(rows[0], "frequency_Hz,amplitude_dB\r");
    EXPECT_TRUE(TAveragedSpectrumExport::CsvBytes(a, 10.0, 0.1, false)
                    .startsWith("frequency_Hz,amplitude\r\n10,"));
    const int lines[] = {0, 1, 3, 4};
    for (int r = 0; r < 4; ++r) {
        ASSERT_TRUE(rows[r + 1].endsWith('\r'));
        const QList<QByteArray> f = rows[r + 1].chopped(1).split(',');
        ASSERT_EQ(f.size(), 2) << rows[r].toStdString();
        const int k = lines[r];
        EXPECT_EQ(std::strtod(f[0].constData(), nullptr), 10.0 + k * 0.1) << f[0].toStdString();
        EXPECT_EQ(std::strtod(f[1].constData(), nullptr), a[k]) << f[1].toStdString();
    }
}

TEST_F(WavRun, WindowReportsABadFileAndACancelledRunKeepsWhatItHas) {
    TWindowRig rig;
    TAudioFrm& f = *rig.Frm;
    rig.OpenPath = Path("missing.wav");
    f.W.OpenWavFile1->trigger();
    ASSERT_EQ(rig.Messages.Texts.size(), 1);
    EXPECT_EQ(rig.Messages.Kinds[0], mkError);
    EXPECT_TRUE(rig.Messages.Texts[0].contains("no such file"));

    // Cancelled after the second capture: two captures, the window idle and
    // back on its own device.
    TFileRun run(f.Session);
    int seen = 0;
    run.OnCapture = [&](const TCaptureResult&) { ++seen; };
    run.OnProgress = [&](double) { return seen < 2; };
    const TWavFileInfo info = TWavFileInfo::Read(FiveStrikes());
    const TFileRun::TResult r =
        run.Run({QFile::encodeName(info.Path).toStdString(), info.SampleRate, info.Frames}, 16);
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(r.Captures.size(), 2u);
    EXPECT_EQ(f.Session.AverageCount(), 2u);
    EXPECT_FALSE(f.W.BtnMonitor->isChecked());
    EXPECT_EQ(f.SignalIn.WaveInService(), &rig.Devices);

    // The window records live again afterwards.
    TSimulation& sim = rig.Devices.Simulation(0);
    sim = Hammer();
    f.W.BtnMonitor->click();
    for (int step = 0; step < 300 && !f.W.BtnReset->text().startsWith("RESET"); ++step) {
        rig.Clock.Advance(10'000'000);
        rig.Poster.Drain();
    }
    EXPECT_EQ(f.Session.AverageCount(), 3u);
    f.W.BtnMonitor->click();
    rig.Poster.Drain();
}

// A recording through "Open wav file" and back out through "Save audio to
// wav": the saved capture is the file's own samples from the block start on,
// sample for sample.
TEST_F(WavRun, OpenedCaptureIsSavedSampleForSample) {
    // A strike with quiet, irregular sound below the trigger level around
    // it, so that any shift, scaling or rounding of a sample shows; none
    // near the strike, so that it triggers where BlockStart says.
    std::vector<double> x = Strikes(2.0, {{0.5, 0.5}});
    for (size_t k = 0; k < x.size(); ++k)
        if (std::abs(double(k) / Fs - 0.5) > 0.01)
            x[k] += 0.01 * std::sin(0.37 * double(k)) + 0.002 * (int((k * 7919) % 13) - 6) / 6.0;
    const QString in = Path("in.wav");
    WriteWav(in, x);

    TWindowRig rig;
    TAudioFrm& f = *rig.Frm;
    rig.OpenPath = in;
    f.W.OpenWavFile1->trigger();
    ASSERT_TRUE(rig.Messages.Texts.isEmpty()) << rig.Messages.Texts.join("; ").toStdString();
    ASSERT_EQ(f.Session.AverageCount(), 1u);
    rig.WavPath = Path("out.wav");
    f.W.SaveAudioToWav1->trigger();
    ASSERT_TRUE(rig.Messages.Texts.isEmpty()) << rig.Messages.Texts.join("; ").toStdString();

    SF_INFO inInfo, outInfo;
    const std::vector<short> original = ReadShorts(in, inInfo);
    const std::vector<short> saved = ReadShorts(Path("out.wav"), outInfo);
    ASSERT_EQ(outInfo.frames, 32768);
    EXPECT_EQ(outInfo.samplerate, Fs);
    EXPECT_EQ(outInfo.channels, 1);
    EXPECT_EQ(outInfo.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const int start = int(std::lround(BlockStart(0.5) * Fs));
    ASSERT_LE(size_t(start) + saved.size(), original.size());
    for (size_t i = 0; i < saved.size(); ++i)
        ASSERT_EQ(saved[i], original[start + i]) << "sample " << i;
}

TEST(HarkonExecutable, HelpVersionAndAnalyse) {
    const QString exe = QCoreApplication::applicationDirPath() + "/harkon3";
    if (!QFile::exists(exe)) GTEST_SKIP() << "harkon3 is not built beside the tests";
    auto run = [&](const QStringList& args, QByteArray* out = nullptr) {
        QProcess p;
        p.start(exe, args);
        p.waitForFinished(60000);
        if (out) *out = p.readAllStandardOutput();
        return p.exitCode();
    };
    QByteArray out;
    EXPECT_EQ(run({"--help"}, &out), 0);
    EXPECT_TRUE(out.contains("harkon3 analyse INPUT.wav"));
    EXPECT_EQ(run({"--version"}, &out), 0);
    EXPECT_TRUE(out.startsWith("harkon3 "));
    EXPECT_EQ(run({"analyse"}), 2);
    QTemporaryDir dir;
    WriteWav(dir.filePath("one.wav"), Strikes(1.0, {{0.25, 0.5}}));
    EXPECT_EQ(run({"analyse", dir.filePath("one.wav"), "--avc", dir.filePath("one.avC")}, &out), 0);
    EXPECT_TRUE(out.contains("capture 1  start ")) << out.toStdString();
    EXPECT_TRUE(out.endsWith("averages 1\n")) << out.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("one.avC")));
}

} // namespace

// A capture left out by its number gives what a recording without that
// strike gives: the later captures count in its place.
TEST_F(WavRun, AnExcludedCaptureGivesTheAverageOfARecordingWithoutIt) {
    const QString all = Path("all.wav"), without = Path("without.wav");
    WriteWav(all, Strikes(9.0, {{0.5, 0.5}, {2.5, 0.7}, {4.5, 0.3}, {6.5, 0.6}}));
    WriteWav(without, Strikes(9.0, {{0.5, 0.5}, {4.5, 0.3}, {6.5, 0.6}}));
    const QStringList common = {"--averaging", "linear", "--linear", "--spectrum-csv"};
    const TBatch a = Analyse(QStringList{all, "--exclude-captures", "2"} + common + QStringList{Path("a.csv")});
    const TBatch b = Analyse(QStringList{without} + common + QStringList{Path("b.csv")});
    ASSERT_EQ(a.Rc, 0) << a.Err;
    ASSERT_EQ(b.Rc, 0) << b.Err;
    EXPECT_NE(a.Out.find("averages 3"), std::string::npos) << a.Out;
    EXPECT_NE(b.Out.find("averages 3"), std::string::npos) << b.Out;
    auto values = [](const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::vector<double> v;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.contains(',')) v.push_back(line.split(',')[1].toDouble());
        return v;
    };
    const std::vector<double> x = values(Path("a.csv")), y = values(Path("b.csv"));
    ASSERT_EQ(x.size(), y.size());
    ASSERT_FALSE(y.empty());
    double worst = 0, top = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        worst = std::max(worst, std::fabs(x[i] - y[i]));
        top = std::max(top, std::fabs(y[i]));
    }
    EXPECT_LE(worst, 1e-12 * top);
}

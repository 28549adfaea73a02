#include "app/BatchAnalyse.h"

#include "app/AppPaths.h"
#include "app/AudioFrm.h"
#include "app/MessageBox.h"
#include "app/SpectrumExport.h"
#include "app/WavFileInfo.h"
#include "app/WavFileRun.h"
#include "charts/ColorLineTool.h"
#include "platform/ClockTimerService.h"
#include "platform/QueuePoster.h"
#include "platform/SimulatedWaveInService.h"
#include "platform/VirtualClock.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

namespace {

[[noreturn]] void UsageError(const QString& text) {
    throw TUsageError(text.toStdString());
}

int IntValue(const QString& option, const QString& v, int lo, int hi) {
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok || n < lo || n > hi)
        UsageError(QString("%1 takes a whole number from %2 to %3, not \"%4\"")
                       .arg(option)
                       .arg(lo)
                       .arg(hi)
                       .arg(v));
    return n;
}

template <class T>
T Choice(const QString& option, const QString& v,
         std::initializer_list<std::pair<const char*, T>> table) {
    QStringList names;
    for (const auto& [name, value] : table) {
        if (v == name) return value;
        names << name;
    }
    UsageError(QString("%1 takes one of %2, not \"%3\"").arg(option, names.join('|'), v));
}

// A longer capture than this never fits the recorder's ring of buffers.
constexpr double MaxCaptureSeconds = 10.0;

QString Quoted(const QString& path) {
    return "\"" + path + "\"";
}

} // namespace

QString TBatchAnalyse::Usage() {
    return "Usage: harkon3 analyse INPUT.wav [options]\n"
           "\n"
           "Runs a recording through the capture path (trigger, clip test, force window,\n"
           "spectrum, averaging) from the built-in start-up settings, prints one line per\n"
           "capture and the number of averages, and writes the files asked for.\n"
           "The sample rate comes from the file; the bit depth too when it is 16, 24 or\n"
           "32-bit PCM (otherwise 32). Every trigger in the file is used.\n"
           "\n"
           "Options:\n"
           "  --length N               samples per capture (default 32768)\n"
           "  --bits 16|24|32          bit depth of the clip test and trigger levels\n"
           "  --window rectangular|hanning|hamming|flattop   (default rectangular)\n"
           "  --zero-padding 1..4      (default 1)\n"
           "  --averaging linear-finite|linear|peak-hold|none   (default linear-finite)\n"
           "  --averages N             captures in a linear-finite average (default 10)\n"
           "  --level-pos PCT          positive trigger level, 0..100 % of full scale (default "
           "10)\n"
           "  --level-neg PCT          negative trigger level, -100..0 % of full scale (default "
           "-100)\n"
           "  --delay SAMPLES          pre-trigger delay (default 20)\n"
           "  --force-window SECONDS   force-window marker: samples after it are set to 0\n"
           "                           (default: the end of the capture)\n"
           "  --auto-reject            clipped captures are not averaged\n"
           "  --linear                 linear amplitudes instead of dB\n"
           "  --csv OUT                last capture's complex spectrum as \".csv\"\n"
           "  --avc OUT                last capture's complex spectrum as \".avC\"\n"
           "  --wav OUT                last capture as PCM WAV\n"
           "  --spectrum-csv OUT       averaged spectrum as shown: frequency,amplitude rows\n"
           "  -h, --help               print this help\n"
           "\n"
           "Output: \"capture I  start T s  peak P %FS  clipped yes|no  counted yes|no\" per\n"
           "capture, then \"averages N\". Exit status 0 on success, 2 for bad usage, 1 for\n"
           "any other error (nothing is written then).\n";
}

TBatchAnalyse::TOptions TBatchAnalyse::Parse(const QStringList& args) {
    TOptions o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) UsageError("Missing value for " + a);
            return args[++i];
        };
        if (a == "-h" || a == "--help") {
            o.Help = true;
        } else if (a == "--length") {
            o.Length = IntValue(a, value(), 16, 1 << 20);
        } else if (a == "--bits") {
            o.Bits = Choice<int>(a, value(), {{"16", 16}, {"24", 24}, {"32", 32}});
        } else if (a == "--window") {
            o.Window = Choice<TSignalWindowType>(a, value(),
                                                 {{"rectangular", wtRectangular},
                                                  {"hanning", wtHanning},
                                                  {"hamming", wtHamming},
                                                  {"flattop", wtFlatTop}});
        } else if (a == "--zero-padding") {
            o.ZeroPadding = IntValue(a, value(), 1, 4);
        } else if (a == "--averaging") {
            o.Averaging = Choice<TAveragingKind>(a, value(),
                                                 {{"linear-finite", akLinearFinite},
                                                  {"linear", akLinearInfinite},
                                                  {"peak-hold", akPeakHold},
                                                  {"none", akNone}});
        } else if (a == "--averages") {
            o.Averages = IntValue(a, value(), 1, 100000);
        } else if (a == "--level-pos") {
            o.LevelPos = IntValue(a, value(), 0, 100);
        } else if (a == "--level-neg") {
            o.LevelNeg = IntValue(a, value(), -100, 0);
        } else if (a == "--delay") {
            o.Delay = IntValue(a, value(), 0, 1 << 20);
        } else if (a == "--force-window") {
            const QString v = value();
            bool ok = false;
            const double s = v.toDouble(&ok);
            if (!ok || !std::isfinite(s) || s < 0)
                UsageError("--force-window takes a time in seconds, 0 or more, not \"" + v + "\"");
            o.ForceWindow = s;
        } else if (a == "--auto-reject") {
            o.AutoReject = true;
        } else if (a == "--linear") {
            o.Linear = true;
        } else if (a == "--csv") {
            o.Csv = value();
        } else if (a == "--avc") {
            o.AvC = value();
        } else if (a == "--wav") {
            o.Wav = value();
        } else if (a == "--spectrum-csv") {
            o.SpectrumCsv = value();
        } else if (a.startsWith('-') && a.size() > 1) {
            UsageError("Unknown option " + a);
        } else if (o.Input.isEmpty()) {
            o.Input = a;
        } else {
            UsageError("Only one input file, not also \"" + a + "\"");
        }
    }
    if (o.Help) return o;
    if (o.Input.isEmpty()) UsageError("Missing INPUT.wav");
    // Two outputs on one path, or an output over the recording, would lose data.
    QStringList seen{QFileInfo(o.Input).absoluteFilePath()};
    for (const QString* out : {&o.Csv, &o.AvC, &o.Wav, &o.SpectrumCsv}) {
        if (out->isEmpty()) continue;
        const QString abs = QFileInfo(*out).absoluteFilePath();
        if (seen.contains(abs))
            UsageError("Two files would be written to " + Quoted(*out) +
                       "; give each its own name");
        seen << abs;
    }
    if (o.Delay && o.Length && *o.Delay >= *o.Length)
        UsageError("--delay must be shorter than --length");
    return o;
}

void TBatchAnalyse::Run(const TOptions& o, std::ostream& out, std::ostream& err) {
    for (const QString* path : {&o.Csv, &o.AvC, &o.Wav, &o.SpectrumCsv}) {
        if (path->isEmpty()) continue;
        const QFileInfo dir(QFileInfo(*path).absolutePath());
        if (!dir.isDir())
            throw std::runtime_error(
                ("Cannot write " + Quoted(*path) + ": no such folder").toStdString());
    }
    const TWavFileInfo info = TWavFileInfo::Read(o.Input);
    const int length = o.Length.value_or(32768);
    if (length > MaxCaptureSeconds * info.SampleRate)
        UsageError(QString("--length %1 is longer than %2 s at the file's %3 samples/s")
                       .arg(length)
                       .arg(MaxCaptureSeconds)
                       .arg(info.SampleRate));

    // The start-up defaults: no data files and a settings store of its own
    // that nothing else reads; the user's are neither read nor written.
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw std::runtime_error("Cannot create a temporary folder");
    struct TPaths {
        QString Data = TAppPaths::DataFolder(), Settings = TAppPaths::SettingsFile();
        TMessageBox::THandler Messages = TMessageBox::Handler();
        ~TPaths() {
            TAppPaths::SetDataFolder(Data);
            TAppPaths::SetSettingsFile(Settings);
            TMessageBox::SetHandler(Messages);
        }
    } paths;
    TAppPaths::SetDataFolder(scratch.path());
    TAppPaths::SetSettingsFile(scratch.filePath("settings.ini"));
    TMessageBox::SetHandler([&err](TMessageKind, const QString& text) {
        err << "harkon3: " << text.toStdString() << "\n";
        return true;
    });

    TVirtualClock clock;
    TQueuePoster poster;
    TSimulatedWaveInService devices(clock);
    TClockTimerService timers(clock);
    TAudioFrmServices services;
    services.WaveIn = &devices;
    services.Timers = &timers;
    services.Poster = &poster;
    services.PlaySound = [](const QString&) {};
    services.RunSpectrumDialog = [](QString&, int&) { return false; };
    services.RunWavDialog = [](QString&) { return false; };
    services.RunOpenWavDialog = [](QString&) { return false; };
    services.RunAveragedSpectrumDialog = [](QString&) { return false; };
    TAudioFrm frm(services);

    // What the operator would set, in the window's own way.
    frm.SelectSampleRate(info.SampleRate);
    frm.SetBitsPerSample(o.Bits.value_or(info.CaptureBits()));
    if (o.Length) frm.SetSignalLength(*o.Length);
    if (o.ZeroPadding) frm.SelectZeroPadding(*o.ZeroPadding);
    if (o.Window) frm.SelectWindow(*o.Window);
    if (o.Averages) frm.SetMaxAverages(*o.Averages);
    frm.SetAveragingKind(o.Averaging.value_or(frm.AveragingKind()));
    if (frm.AveragingKind() == akLinearFinite)
        frm.SpectrumAnalyzerForce.Stats().SetAverages(static_cast<uint32_t>(frm.MaxAverages()));
    TTriggerSettings trigger = frm.TriggerSettings();
    if (o.Delay) trigger.DelaySamples = *o.Delay;
    trigger.DelayMs = 1000.0 * trigger.DelaySamples / info.SampleRate;
    if (o.LevelPos) trigger.LevelPos = *o.LevelPos;
    if (o.LevelNeg) trigger.LevelNeg = *o.LevelNeg;
    frm.ApplyTriggerSettings(trigger);
    if (o.ForceWindow) {
        frm.SignalMarkerForce->SetValue(*o.ForceWindow);
        frm.MarkerEndDrag();
    }
    if (o.AutoReject != frm.AutoReject()) frm.AutoRejectBadCapture1->trigger();
    if (o.Linear == frm.Logarithmic()) frm.LinearScale1->trigger();
    frm.RestartAveraging(true);

    TWavFileRun run(frm);
    run.OnCapture = [&out](const TCaptureReport& c) {
        out << "capture " << c.Index << "  start "
            << QString::number(c.StartTime, 'f', 6).toStdString() << " s  peak "
            << QString::number(c.PeakPercent, 'f', 3).toStdString() << " %FS  clipped "
            << (c.Clipped ? "yes" : "no") << "  counted " << (c.Counted ? "yes" : "no")
            << std::endl;
    };
    const TWavFileRun::TResult r = run.Run(info, frm.BitsPerSample());
    if (r.Captures.empty())
        throw std::runtime_error(
            ("No capture found in " + Quoted(o.Input) + ": nothing crosses the trigger level")
                .toStdString());
    out << "averages " << r.Averages << std::endl;
    bool counted = false;
    for (const TCaptureReport& c : r.Captures)
        counted = counted || c.Counted;
    if (!counted)
        throw std::runtime_error(("No capture in " + Quoted(o.Input) +
                                  " was counted: every one clipped and was rejected")
                                     .toStdString());

    // Every file is written beside its target first; the targets are
    // replaced only when all of them were written.
    struct TStaged {
        QString Temp, Target;
    };
    std::vector<TStaged> staged;
    auto stage = [&](const QString& target, const std::function<void(const QString&)>& write) {
        if (target.isEmpty()) return;
        staged.push_back({target + ".harkon3-part", target});
        write(staged.back().Temp);
    };
    try {
        stage(o.Csv, [&](const QString& p) { frm.SaveSpectrumTo(p, TSpectrumExport::FilterCsv); });
        stage(o.AvC, [&](const QString& p) { frm.SaveSpectrumTo(p, TSpectrumExport::FilterAvC); });
        stage(o.Wav, [&](const QString& p) { frm.SaveAudioTo(p); });
        stage(o.SpectrumCsv, [&](const QString& p) { frm.SaveAveragedSpectrumTo(p); });
        for (const TStaged& s : staged)
            std::filesystem::rename(QFile::encodeName(s.Temp).toStdString(),
                                    QFile::encodeName(s.Target).toStdString());
    } catch (const std::exception& e) {
        for (const TStaged& s : staged)
            QFile::remove(s.Temp);
        throw std::runtime_error(e.what());
    }
}

int TBatchAnalyse::Main(const QStringList& args, std::ostream& out, std::ostream& err) {
    try {
        const TOptions o = Parse(args);
        if (o.Help) {
            out << Usage().toStdString();
            return 0;
        }
        Run(o, out, err);
        return 0;
    } catch (const TUsageError& e) {
        err << "harkon3 analyse: " << e.what() << "\n\n" << Usage().toStdString();
        return 2;
    } catch (const std::exception& e) {
        err << "harkon3: " << e.what() << "\n";
        return 1;
    }
}

#include "app/BatchAnalyse.h"

#include "app/AudioExport.h"
#include "app/AveragedSpectrumExport.h"
#include "app/SpectrumExport.h"
#include "app/WavFileInfo.h"
#include "measure/FileRun.h"
#include "measure/MeasureSession.h"

#include <QFile>
#include <QFileInfo>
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

QString Quoted(const QString& path) {
    return "\"" + path + "\"";
}

} // namespace

QString TBatchAnalyse::Usage() {
    const TAcquisitionSettings d;
    return QString(
               "Usage: harkon3 analyse INPUT.wav [options]\n"
               "\n"
               "Runs a recording through the capture path (trigger, clip test, force window,\n"
               "spectrum, averaging) from the built-in start-up settings, prints one line per\n"
               "capture and the number of averages, and writes the files asked for.\n"
               "The sample rate comes from the file; the bit depth too when it is 16, 24 or\n"
               "32-bit PCM (otherwise 32). Every trigger in the file is used.\n"
               "\n"
               "Options:\n"
               "  --length N               samples per capture (default %1, at most %2 s)\n"
               "  --bits 16|24|32          bit depth of the clip test and trigger levels\n"
               "  --window rectangular|hanning|hamming|flattop   (default rectangular)\n"
               "  --zero-padding 1..4      (default %3)\n"
               "  --averaging linear-finite|linear|peak-hold|none   (default linear-finite)\n"
               "  --averages N             captures in a linear-finite average (default %4)\n"
               "  --level-pos PCT          positive trigger level, 0..100 % of full scale (default "
               "%5)\n"
               "  --level-neg PCT          negative trigger level, -100..0 % of full scale (default "
               "%6)\n"
               "  --delay SAMPLES          pre-trigger delay (default %7)\n"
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
               "any other error (nothing is written then).\n")
        .arg(d.SigLenSamples)
        .arg(TAcquisitionSettings::MaxCaptureSeconds)
        .arg(d.ZeroPadding)
        .arg(d.MaxAverages)
        .arg(TAcquisitionSettings::TriggerLevelPos)
        .arg(TAcquisitionSettings::TriggerLevelNeg)
        .arg(TAcquisitionSettings::TriggerDelaySamples);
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
    // The built-in start-up settings, the file's rate and depth, the options.
    TAcquisitionSettings a;
    a.SamplesPerSec = info.SampleRate;
    a.BitsPerSample = o.Bits.value_or(info.CaptureBits());
    if (o.Length) a.SigLenSamples = *o.Length;
    if (int64_t(a.SigLenSamples) > int64_t(TAcquisitionSettings::MaxCaptureSeconds) * info.SampleRate)
        UsageError(QString("--length %1 is longer than %2 s at the file's %3 samples/s")
                       .arg(a.SigLenSamples)
                       .arg(TAcquisitionSettings::MaxCaptureSeconds)
                       .arg(info.SampleRate));
    if (o.ZeroPadding) a.ZeroPadding = *o.ZeroPadding;
    if (o.Averages) a.MaxAverages = *o.Averages;
    if (o.Averaging) a.AveragingKind = *o.Averaging;
    a.ForcePos = o.ForceWindow.value_or(double(a.SigLenSamples) / a.SamplesPerSec);
    a.AutoReject = o.AutoReject;
    a.Logarithmic = !o.Linear;
    TTriggerSettings trigger = TTriggerSettings::StartDefaults();
    if (o.Delay) trigger.DelaySamples = *o.Delay;
    trigger.DelayMs = 1000.0 * trigger.DelaySamples / info.SampleRate;
    if (o.LevelPos) trigger.LevelPos = *o.LevelPos;
    if (o.LevelNeg) trigger.LevelNeg = *o.LevelNeg;

    // No devices of its own: the file run brings the simulated ones.
    TMeasureSession session(nullptr, nullptr, nullptr);
    struct TReport : TSessionObserver {
        std::ostream& Err;
        explicit TReport(std::ostream& e) : Err(e) {}
        void Message(const std::string& text) override { Err << "harkon3: " << text << "\n"; }
    } report(err);
    session.SetObserver(&report);
    session.ApplyTriggerSettings(trigger);
    session.SetWindow(o.Window.value_or(wtRectangular));
    session.Apply(a);

    TFileRun run(session);
    run.OnCapture = [&out](const TCaptureResult& c) {
        out << "capture " << c.Index << "  start "
            << QString::number(c.StartTime, 'f', 6).toStdString() << " s  peak "
            << QString::number(c.PeakPercent, 'f', 3).toStdString() << " %FS  clipped "
            << (c.Clipped ? "yes" : "no") << "  counted " << (c.Counted ? "yes" : "no")
            << std::endl;
    };
    const TFileRun::TResult r = run.Run(
        {QFile::encodeName(info.Path).toStdString(), info.SampleRate, info.Frames},
        session.BitsPerSample());
    if (r.Captures.empty())
        throw std::runtime_error(
            ("No capture found in " + Quoted(o.Input) + ": nothing crosses the trigger level")
                .toStdString());
    out << "averages " << r.Averages << std::endl;
    bool counted = false;
    for (const TCaptureResult& c : r.Captures)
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
    TSpectrumExport::TData spectrum;
    spectrum.Spectrum = &session.SpectrumAnalyzerForce.ComplexSpectrum();
    spectrum.HzRes = session.HzRes();
    spectrum.SamplesPerSec = session.SamplesPerSec();
    spectrum.AverageCount = session.AverageCount();
    TAudioExport::TData audio;
    audio.RecordingMode = session.RecordingMode();
    audio.RawSignal = &session.RawSignal();
    audio.SignalData = &session.SignalForce.Data();
    audio.ScaleFactor = session.ScaleFactor();
    audio.BitsPerSample = session.BitsPerSample();
    audio.SamplesPerSec = session.SamplesPerSec();
    const TSpectrumAnalyzer& analyser = session.SpectrumAnalyzerForce;
    try {
        stage(o.Csv, [&](const QString& p) {
            TSpectrumExport::SaveSpectrum(p, TSpectrumExport::FilterCsv, spectrum);
        });
        stage(o.AvC, [&](const QString& p) {
            TSpectrumExport::SaveSpectrum(p, TSpectrumExport::FilterAvC, spectrum);
        });
        stage(o.Wav, [&](const QString& p) { TAudioExport::SaveAudio(p, audio); });
        stage(o.SpectrumCsv, [&](const QString& p) {
            TAveragedSpectrumExport::Save(p, analyser.Amplt(), analyser.StartFrequency(),
                                          analyser.HzRes());
        });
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

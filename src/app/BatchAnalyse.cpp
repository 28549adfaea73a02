/*
 * Implements the analyse command line. Parse and Read turn the arguments into TOptions, throwing
 * TUsageError for anything malformed. Run replays the WAV file through a TMeasureSession with
 * TFileRun and prints a line per capture, then the average count and, with --frf, the modes.
 * Settings are layered: built-in defaults first, then the file's rate and depth, then the options.
 * Output files are first written under ".harkon3-part" names and renamed onto their targets once
 * all are written. Main maps usage errors to exit status 2 and every other std::exception to 1.
 */
#include "app/BatchAnalyse.h"

#include "app/AudioExport.h"
#include "app/AveragedSpectrumExport.h"
#include "app/SpectrumExport.h"
#include "app/WavFileInfo.h"
#include "files/FrfCsv.h"
#include "files/UffFields.h"
#include "files/UffFunctions.h"
#include "measure/ChannelTable.h"
#include "measure/FileRun.h"
#include "measure/MeasureSession.h"
#include "modal/EstimatorFit.h"
#include "spectrum/FrfText.h"
#include "spectrum/ModeFinder.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// Every option error goes through this TUsageError, so Main can tell bad usage (status 2) from a
// failed run (status 1) by the exception type alone.
[[noreturn]] void UsageError(const QString& text) {
    throw TUsageError(text.toStdString());
}

// The match is exact and case-sensitive against the table's names. A miss lists every name joined
// by "|", e.g. --bits takes one of 16|24|32, not "20". UsageError does not return, so the end of
// the function is never reached.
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

// "3,7,12": captures by their 1-based number.
std::vector<int> CaptureList(const QString& option, const QString& v) {
    // Each comma-separated part is trimmed and must be a whole number from 1 up. Duplicates and
    // order are kept as given. An empty part, as in "2,,5", fails toInt and is refused.
    std::vector<int> list;
    for (const QString& part : v.split(',')) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n < 1)
            UsageError(QString("%1 takes capture numbers from 1 up, separated by commas, not \"%2\"")
                           .arg(option, v));
        list.push_back(n);
    }
    return list;
}

double PositiveValue(const QString& option, const QString& v, const char* what) {
    bool ok = false;
    const double x = v.toDouble(&ok);
    if (!ok || !std::isfinite(x) || x <= 0)
        UsageError(QString("%1 takes %2 above 0, not \"%3\"").arg(option, what, v));
    return x;
}

// A parser of the FRF layer whose message becomes a usage error.
template <class F>
auto Parsed(F&& parse) -> decltype(parse()) {
    // Only std::runtime_error is turned into a usage error, carrying the parser's own text. Other
    // exception types pass through unchanged. The return type follows the lambda, so Read can also
    // wrap a check that returns 0.
    try {
        return parse();
    } catch (const std::runtime_error& e) {
        UsageError(QString::fromStdString(e.what()));
    }
}

QString Quoted(const QString& path) {
    return "\"" + path + "\"";
}

} // namespace

// The range is inclusive at both ends. For example, --zero-padding 5 with lo 1 and hi 4 fails with
// "takes a whole number from 1 to 4, not "5"". A value toInt cannot read, such as "2.0", fails the
// same way.
int TBatchAnalyse::IntValue(const QString& option, const QString& v, int lo, int hi) {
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

QString TBatchAnalyse::Usage() {
    // The acquisition defaults in the text come from a default TAcquisitionSettings and its
    // constants, the same start point Run builds on. The trigger figures come from
    // TAcquisitionSettings constants, while Run takes its trigger from
    // TTriggerSettings::StartDefaults.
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
               "  --averages N             captures in a linear-finite average, 2..100 (default %4)\n"
               "  --level-pos PCT          positive trigger level, 0..100 % of full scale (default "
               "%5)\n"
               "  --level-neg PCT          negative trigger level, -100..0 % of full scale (default "
               "%6)\n"
               "  --delay SAMPLES          pre-trigger delay (default %7)\n"
               "  --force-window SECONDS   force-window marker: samples after it are set to 0\n"
               "                           (default: the end of the capture)\n"
               "  --auto-reject            clipped captures are not averaged\n"
               "  --reject-double-hits     captures with a second hit (a bounce, or a further\n"
               "                           strike anywhere in the capture) are not averaged\n"
               "  --exclude-captures LIST  captures not to average, by number (e.g. 2,5); later\n"
               "                           captures count in their place\n"
               "  --linear                 linear amplitudes instead of dB\n"
               "  --csv OUT                last capture's complex spectrum as \".csv\"\n"
               "  --avc OUT                last capture's complex spectrum as \".avC\"\n"
               "  --wav OUT                last capture as PCM WAV\n"
               "  --spectrum-csv OUT       averaged spectrum as shown: a header,\n"
               "                           frequency_Hz,amplitude_dB (frequency_Hz,amplitude\n"
               "                           with --linear), then one row per line\n"
               "  -h, --help               print this help\n"
               "\n"
               "Two channels (frequency response function, FRF):\n"
               "  --frf                    measure the FRF from the force to the response channel\n"
               "  --force-channel left|right   the hammer's channel, which triggers (default left)\n"
               "  --estimator h1|h2        H1 = Gfx/Gff or H2 = Gxx/conj(Gfx) (default h1)\n"
               "  --exp-window END_PCT     exponential window on both channels ending at this\n"
               "                           percent, 0 < END_PCT < 100 (default none)\n"
               "  --force-sensitivity MV_PER_N        hammer calibration (mV/N)\n"
               "  --response-sensitivity MV_PER_UNIT  response calibration (mV per unit); give\n"
               "                           both sensitivities or neither (default: uncalibrated,\n"
               "                           FS/FS)\n"
               "  --response-unit g|m/s2|Pa   unit of the response sensitivity (default g)\n"
               "  --volts-full-scale V     volts at full scale of both inputs (default 1)\n"
               "  --force-volts-full-scale V      of the force input only\n"
               "  --response-volts-full-scale V   of the response input only\n"
               "  --frf-type accelerance|mobility|receptance   (default accelerance)\n"
               "  --response-node N        node of the response (default 1)\n"
               "  --response-direction +X|-X|+Y|-Y|+Z|-Z   (default +Z)\n"
               "  --reference-node N       node of the force (default 1)\n"
               "  --reference-direction +X|-X|+Y|-Y|+Z|-Z  (default +Z)\n"
               "  --frf-csv OUT            FRF: frequency_Hz,real,imag,coherence rows\n"
               "  --modes-csv OUT          modes: frequency_Hz,damping_ratio,magnitude,mpc rows\n"
               "  --uff OUT                FRF, coherence and autospectra as a universal file\n"
               "With --frf the window is rectangular and peak hold is refused; --wav writes\n"
               "both channels of the last capture, --csv/--avc the force channel's spectrum,\n"
               "--spectrum-csv the averaged |H| (dB re 1 unit, or linear with --linear).\n"
               "\n"
               "Several channels (one force, up to 31 responses):\n"
               "  --channels TABLE.csv     with --frf: what each input of the file measures, in\n"
               "                           place of --force-channel, the nodes, directions and\n"
               "                           calibration options. Columns\n"
               "                           channel,role,node,direction,sensitivity,unit[,volts]:\n"
               "                           channel from 1, role force|response|unused, node and\n"
               "                           direction (+X..-Z) of each sensor, sensitivity in mV\n"
               "                           per unit (empty on every row: uncalibrated), unit\n"
               "                           N|g|m/s2|Pa, volts at full scale (default 1).\n"
               "The modes are those of one fit of every response, each line ending\n"
               "\"  at NODE+DIR\", the response whose |H| it gives. --frf-csv and --spectrum-csv\n"
               "write one file with a group of columns per response, named after it\n"
               "(real_4+Y,imag_4+Y,coherence_4+Y; amplitude_dB_4+Y); --uff one FRF, coherence\n"
               "and autospectrum per response and the force autospectrum; --wav every channel\n"
               "up to the table's highest.\n"
               "\n"
               "Output: \"capture I  start T s  peak P %FS  clipped yes|no  double-hit yes|no\n"
               "counted yes|no\" per capture, each followed by its warnings as indented\n"
               "\"  warning: ...\" lines (a soft hammer tip, an overloaded or cut-off response),\n"
               "then \"averages N\", and with --frf one line per mode:\n"
               "\"mode K  f F Hz  damping D %  |H| M UNIT\": the modes of a modal fit over the\n"
               "band the hammer excited (as harkon3 fit finds them), or the peaks of |H| when\n"
               "the fit finds none; then \"warning: ...\" when the fit's highest orders still\n"
               "add stable poles. Exit status 0 on success, 2 for bad\n"
               "usage, 1 for any other error (nothing is written then).\n")
        .arg(d.SigLenSamples)
        .arg(TAcquisitionSettings::MaxCaptureSeconds)
        .arg(d.ZeroPadding)
        .arg(d.MaxAverages)
        .arg(TAcquisitionSettings::TriggerLevelPos)
        .arg(TAcquisitionSettings::TriggerLevelNeg)
        .arg(TAcquisitionSettings::TriggerDelaySamples);
}

TBatchAnalyse::TOptions TBatchAnalyse::Parse(const QStringList& args) {
    // One input file is required among the arguments. ParseOptions reads the same options but
    // starts from a given FRF choice and refuses any file name.
    return Read(args, TOptions{}, true);
}

TBatchAnalyse::TOptions TBatchAnalyse::ParseOptions(const QStringList& args, bool frf) {
    TOptions o;
    o.Frf = frf;
    return Read(args, std::move(o), false);
}

// Arguments are read left to right, and a later scalar option overwrites an earlier one;
// --exclude-captures accumulates instead. The checks that span several options run only after the
// loop, so their messages do not depend on argument order.
TBatchAnalyse::TOptions TBatchAnalyse::Read(const QStringList& args, TOptions o, bool input) {
    // FRF options are written straight through this alias into the returned value.
    TFrfOptions& f = o.FrfOptions;
    // The options a channel table replaces.
    static const QStringList TableReplaces = {"--force-channel",
                                              "--force-sensitivity",
                                              "--response-sensitivity",
                                              "--response-unit",
                                              "--volts-full-scale",
                                              "--force-volts-full-scale",
                                              "--response-volts-full-scale",
                                              "--response-node",
                                              "--reference-node",
                                              "--response-direction",
                                              "--reference-direction"};
    QStringList frfOnly;    // FRF options given, which need --frf
    QStringList twoChannel; // those of them given
    // Full-scale volts are collected here and applied after the loop, so a per-input value always
    // wins whatever the order. For example, "--force-volts-full-scale 2 --volts-full-scale 5"
    // gives force 2 and response 5.
    std::optional<double> bothVfs, forceVfs, responseVfs;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // value() advances i past each value, so only option positions are tested here. A value
        // that spells one of these names is never counted as one.
        if (TableReplaces.contains(a)) twoChannel << a;
        auto value = [&]() -> QString {
            // An option that ends the list with no value after it is a usage error.
            if (i + 1 >= args.size()) UsageError("Missing value for " + a);
            return args[++i];
        };
        if (a == "-h" || a == "--help") {
            o.Help = true;
        } else if (a == "--length") {
            // 1 << 20 caps a capture at 1048576 samples. Run checks the length against the file's
            // rate separately.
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
            o.Averages = IntValue(a, value(), TAcquisitionSettings::FewestAverages,
                                  TAcquisitionSettings::MostAverages);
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
            // Unlike the PositiveValue options, zero is accepted here. The time is kept in seconds
            // and becomes ForcePos in Run.
            if (!ok || !std::isfinite(s) || s < 0)
                UsageError("--force-window takes a time in seconds, 0 or more, not \"" + v + "\"");
            o.ForceWindow = s;
        } else if (a == "--auto-reject") {
            o.AutoReject = true;
        } else if (a == "--reject-double-hits") {
            o.RejectDoubleHits = true;
        } else if (a == "--exclude-captures") {
            const std::vector<int> more = CaptureList(a, value());
            // Repeated --exclude-captures options add to the list instead of replacing it.
            o.ExcludeCaptures.insert(o.ExcludeCaptures.end(), more.begin(), more.end());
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
        } else if (a == "--frf") {
            o.Frf = true;
        } else if (a == "--force-channel") {
            frfOnly << a;
            f.ForceChannel = Choice<TChannel>(a, value(), {{"left", chLeft}, {"right", chRight}});
        } else if (a == "--estimator") {
            frfOnly << a;
            const std::string v = value().toStdString();
            // The text is converted before the lambda, so Parsed wraps only the FRF layer's
            // parser, and that parser's runtime_error becomes a usage error.
            f.Estimate = Parsed([&] { return FrfEstimateFromText(v); });
        } else if (a == "--exp-window") {
            frfOnly << a;
            const QString v = value();
            bool ok = false;
            const double e = v.toDouble(&ok);
            // Written as a negated range so that NaN, which fails every comparison, is refused
            // too.
            if (!ok || !(e > 0 && e < 100))
                UsageError("--exp-window takes the window's end value in percent, above 0 and "
                           "below 100, not \"" + v + "\"");
            f.ExpWindowEnd = e;
        } else if (a == "--force-sensitivity") {
            frfOnly << a;
            f.Calibration.ForceSensitivity = PositiveValue(a, value(), "a sensitivity in mV/N");
        } else if (a == "--response-sensitivity") {
            frfOnly << a;
            f.Calibration.ResponseSensitivity =
                PositiveValue(a, value(), "a sensitivity in mV per unit");
        } else if (a == "--response-unit") {
            frfOnly << a;
            const std::string v = value().toStdString();
            f.Calibration.ResponseUnit = Parsed([&] { return ResponseUnitFromText(v); });
        } else if (a == "--volts-full-scale") {
            frfOnly << a;
            bothVfs = PositiveValue(a, value(), "volts");
        } else if (a == "--force-volts-full-scale") {
            frfOnly << a;
            forceVfs = PositiveValue(a, value(), "volts");
        } else if (a == "--response-volts-full-scale") {
            frfOnly << a;
            responseVfs = PositiveValue(a, value(), "volts");
        } else if (a == "--frf-type") {
            frfOnly << a;
            const std::string v = value().toStdString();
            f.Type = Parsed([&] { return FrfTypeFromText(v); });
        } else if (a == "--response-node" || a == "--reference-node") {
            frfOnly << a;
            (a == "--response-node" ? f.ResponseNode : f.ReferenceNode) =
                IntValue(a, value(), 1, 999999999);
        } else if (a == "--response-direction" || a == "--reference-direction") {
            frfOnly << a;
            const std::string v = value().toStdString();
            (a == "--response-direction" ? f.ResponseDirection : f.ReferenceDirection) =
                Parsed([&] { return UffDirection(v); });
        } else if (a == "--channels") {
            frfOnly << a;
            o.Channels = value();
        } else if (a == "--frf-csv") {
            frfOnly << a;
            o.FrfCsv = value();
        } else if (a == "--modes-csv") {
            frfOnly << a;
            o.ModesCsv = value();
        } else if (a == "--uff") {
            frfOnly << a;
            o.Uff = value();
        } else if (a.startsWith('-') && a.size() > 1) {
            UsageError("Unknown option " + a);
        } else if (!input) {
            UsageError("No input file here, not \"" + a + "\"");
        } else if (o.Input.isEmpty()) {
            o.Input = a;
        } else {
            UsageError("Only one input file, not also \"" + a + "\"");
        }
    }
    // Help skips every check below, but a bad value met during the loop has already thrown.
    if (o.Help) return o;
    if (input && o.Input.isEmpty()) UsageError("Missing INPUT.wav");
    // The message names the first FRF-only option given, in argument order.
    if (!o.Frf && !frfOnly.isEmpty()) UsageError(frfOnly.first() + " needs --frf");
    if (!o.Channels.isEmpty() && !twoChannel.isEmpty())
        UsageError("--channels gives every channel's role, node, direction and calibration: "
                   "leave out " + twoChannel.first());
    if (bothVfs)
        f.Calibration.ForceVoltsFullScale = f.Calibration.ResponseVoltsFullScale = *bothVfs;
    if (forceVfs) f.Calibration.ForceVoltsFullScale = *forceVfs;
    if (responseVfs) f.Calibration.ResponseVoltsFullScale = *responseVfs;
    if (o.Frf) {
        if (o.Averaging == akPeakHold) UsageError("Peak hold does not apply to an FRF");
        // An absent --window counts as rectangular and passes. Any other window is refused with
        // the session's own message.
        if (o.Window.value_or(wtRectangular) != wtRectangular)
            UsageError(TMeasureSession::FrfWindowMessage);
        // The options on their own (length, rate and averaging are checked
        // with the file).
        Parsed([&] {
            CheckFrfOptions(f);
            return 0;
        });
    }
    // Two outputs on one path, or an output over the recording, would lose data.
    QStringList seen;
    // The input and the channel table are listed first, so an output that names either one is
    // refused as well as two outputs on one path. Paths are compared as absolute paths, so a
    // relative name and an absolute name of the same file match.
    if (input) seen << QFileInfo(o.Input).absoluteFilePath();
    if (!o.Channels.isEmpty()) seen << QFileInfo(o.Channels).absoluteFilePath();
    for (const QString* out :
         {&o.Csv, &o.AvC, &o.Wav, &o.SpectrumCsv, &o.FrfCsv, &o.ModesCsv, &o.Uff}) {
        if (out->isEmpty()) continue;
        const QString abs = QFileInfo(*out).absoluteFilePath();
        if (seen.contains(abs))
            UsageError("Two files would be written to " + Quoted(*out) +
                       "; give each its own name");
        seen << abs;
    }
    // This is checked only when both options are given. A --delay against the built-in length is
    // not compared here.
    if (o.Delay && o.Length && *o.Delay >= *o.Length)
        UsageError("--delay must be shorter than --length");
    return o;
}

void TBatchAnalyse::Run(const TOptions& o, std::ostream& out, std::ostream& err) {
    // Every target's folder is checked before the recording is read, so a mistyped output folder
    // fails before any capture runs.
    for (const QString* path :
         {&o.Csv, &o.AvC, &o.Wav, &o.SpectrumCsv, &o.FrfCsv, &o.ModesCsv, &o.Uff}) {
        if (path->isEmpty()) continue;
        const QFileInfo dir(QFileInfo(*path).absolutePath());
        if (!dir.isDir())
            throw std::runtime_error(
                ("Cannot write " + Quoted(*path) + ": no such folder").toStdString());
    }
    // If reading the file fails, nothing has been run or written yet.
    const TWavFileInfo info = TWavFileInfo::Read(o.Input);
    err << "input: " << QFileInfo(o.Input).fileName().toStdString() << std::endl;
    // The built-in start-up settings, the file's rate and depth, the options.
    TAcquisitionSettings a;
    a.SamplesPerSec = info.SampleRate;
    // An explicit --bits takes precedence over the depth derived from the file.
    a.BitsPerSample = o.Bits.value_or(info.CaptureBits());
    if (o.Length) a.SigLenSamples = *o.Length;
    // The length is checked only now, because the limit depends on the file's rate. The product is
    // built in 64 bits to avoid int overflow.
    if (int64_t(a.SigLenSamples) > int64_t(TAcquisitionSettings::MaxCaptureSeconds) * info.SampleRate) {
        // A length the user gave is a usage error; the built-in one too long
        // for the file's rate is the file's fault.
        if (o.Length)
            UsageError(QString("--length %1 is longer than %2 s at the file's %3 samples/s")
                           .arg(a.SigLenSamples)
                           .arg(TAcquisitionSettings::MaxCaptureSeconds)
                           .arg(info.SampleRate));
        throw std::runtime_error(
            QString("%1 records %2 samples/s: a capture of %3 samples would last more than %4 s; "
                    "give a shorter --length")
                .arg(Quoted(o.Input))
                .arg(info.SampleRate)
                .arg(a.SigLenSamples)
                .arg(TAcquisitionSettings::MaxCaptureSeconds)
                .toStdString());
    }
    if (o.ZeroPadding) a.ZeroPadding = *o.ZeroPadding;
    if (o.Averages) a.MaxAverages = *o.Averages;
    if (o.Averaging) a.AveragingKind = *o.Averaging;
    // Without --force-window the marker sits at the capture's end, SigLenSamples divided by the
    // rate. For example, 65536 samples at 48000 samples/s put it at about 1.365 s, so the window
    // covers the whole capture.
    a.ForcePos = o.ForceWindow.value_or(double(a.SigLenSamples) / a.SamplesPerSec);
    a.AutoReject = o.AutoReject;
    a.RejectDoubleHits = o.RejectDoubleHits;
    a.Logarithmic = !o.Linear;
    // The trigger starts from TTriggerSettings::StartDefaults, not from the TAcquisitionSettings
    // constants that the help text prints.
    TTriggerSettings trigger = TTriggerSettings::StartDefaults();
    if (o.Delay) trigger.DelaySamples = *o.Delay;
    // DelayMs is recomputed even without --delay, so the delay in samples is kept and only its
    // time follows the file's rate. For example, 480 samples at 48000 samples/s give 10 ms.
    trigger.DelayMs = 1000.0 * trigger.DelaySamples / info.SampleRate;
    if (o.LevelPos) trigger.LevelPos = *o.LevelPos;
    if (o.LevelNeg) trigger.LevelNeg = *o.LevelNeg;

    // No devices of its own: the file run brings the simulated ones.
    TMeasureSession session(nullptr, nullptr, nullptr);
    // Session messages go to err with a "harkon3: " prefix, which keeps them apart from the
    // capture lines on out.
    struct TReport : TSessionObserver {
        std::ostream& Err;
        explicit TReport(std::ostream& e) : Err(e) {}
        void Message(const std::string& text) override { Err << "harkon3: " << text << "\n"; }
    } report(err);
    session.SetObserver(&report);
    session.ApplyTriggerSettings(trigger);
    session.SetWindow(o.Window.value_or(wtRectangular));
    session.Apply(a);
    if (o.Frf) {
        session.SetFrfOptions(o.FrfOptions);
        session.SetMeasurement(mtFrf);
    }
    // The channel table: read, then checked against the file's channels.
    std::optional<TChannelTable> table;
    if (!o.Channels.isEmpty()) {
        // ReadCsv's own errors pass through as they are. Only validation errors against the file's
        // channel count get the table's path prepended.
        table = TChannelTable::ReadCsv(QFile::encodeName(o.Channels).toStdString());
        try {
            table->Validate(info.Channels);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(Quoted(o.Channels).toStdString() + ", " + e.what());
        }
        session.SetChannelTable(*table);
    }
    // What names response r in files and lines: "4+Y".
    const std::vector<std::string> responseNames =
        table ? table->ResponseNames() : std::vector<std::string>{};

    session.SetExcludedCaptures(o.ExcludeCaptures);
    // Nothing is reviewed after the run: no raw capture needs keeping.
    session.SetHitStoreBudget(0);

    TFileRun run(session);
    const TChannelTable* named = table ? &*table : nullptr;
    // named is null without a table and is captured by pointer, so each capture's warnings are
    // built with the table when there is one.
    run.OnCapture = [&out, named](const TCaptureResult& c) {
        out << "capture " << c.Index << "  start "
            << QString::number(c.StartTime, 'f', 6).toStdString() << " s  peak "
            << QString::number(c.PeakPercent, 'f', 3).toStdString() << " %FS  clipped "
            << (c.Clipped ? "yes" : "no") << "  double-hit " << (c.Quality.DoubleHit ? "yes" : "no")
            << "  counted " << (c.Counted ? "yes" : "no") << "\n";
        for (const std::string& w : c.Quality.Warnings(named))
            out << "  warning: " << w << "\n";
        // Each capture's lines are flushed at once, so they appear while the file is still being
        // processed.
        out.flush();
    };
    // The bit depth is read back from the session after Apply, not taken from a.
    const TFileRun::TResult r = run.Run(info.RunFile(), session.BitsPerSample());
    // Finding no captures and having every capture rejected are separate errors. Both are raised
    // after the capture lines were printed and before any file is staged.
    if (r.Captures.empty())
        throw std::runtime_error(
            ("No capture found in " + Quoted(o.Input) + ": nothing crosses the trigger level")
                .toStdString());
    out << "averages " << r.Averages << std::endl;
    bool counted = false, allClipped = true;
    for (const TCaptureResult& c : r.Captures) {
        counted = counted || c.Counted;
        allClipped = allClipped && c.Clipped;
    }
    // "clipped and " is added only when every capture clipped and --auto-reject was given, giving
    // "every one clipped and was rejected".
    if (!counted)
        throw std::runtime_error(("No capture in " + Quoted(o.Input) + " was counted: every one " +
                                  (allClipped && o.AutoReject ? "clipped and " : "") +
                                  "was rejected")
                                     .toStdString());
    const TFrfEstimator& frf = session.Frf;
    std::vector<TMode> modes;
    if (o.Frf) {
        // The modal fit's modes; the peak picks when it finds none.
        bool topOrdersAdd = false;
        // Without a table, an empty list of ends goes to EstimatorFitInput. The fit sets
        // topOrdersAdd, which drives the warning below.
        modes = ModesOrPeaks(FitEstimatorModes(EstimatorFitInput(frf, table ? table->FrfEnds()
                                                                          : std::vector<TFrf>{}),
                                               &topOrdersAdd),
                             frf);
        // With several responses each mode names the one whose |H| it gives.
        for (size_t k = 0; k < modes.size(); ++k)
            out << ModeLine(int(k) + 1, modes[k], frf.Unit(modes[k].Response))
                << (frf.ResponseCount() > 1 ? "  at " + responseNames[modes[k].Response] : "")
                << std::endl;
        if (topOrdersAdd && !modes.empty())
            out << "warning: the fit's highest orders still add stable poles: fit the FRF "
                   "(--uff) with harkon3 fit over narrower bands (--band LO HI)"
                << std::endl;
    }

    // Every file is written beside its target first; the targets are
    // replaced only when all of them were written.
    struct TStaged {
        QString Temp, Target;
    };
    std::vector<TStaged> staged;
    auto stage = [&](const QString& target, const std::function<void(const QString&)>& write) {
        if (target.isEmpty()) return;
        // The temporary file sits in the target's own folder, so the rename later never crosses
        // file systems.
        staged.push_back({target + ".harkon3-part", target});
        // The entry is pushed before writing, so a write that throws still leaves its partial file
        // in staged for the cleanup below.
        write(staged.back().Temp);
    };
    TSpectrumExport::TData spectrum;
    // This points into the force analyser after the run, so the .csv and .avC exports hold the
    // last capture's complex spectrum.
    spectrum.Spectrum = &session.SpectrumAnalyzerForce.ComplexSpectrum();
    spectrum.HzRes = session.HzRes();
    spectrum.SamplesPerSec = session.SamplesPerSec();
    spectrum.AverageCount = session.AverageCount();
    // The audio data are taken from the session before any file is staged.
    const TAudioExport::TData audio = TAudioExport::FromSession(session);
    // Converts a path to the local 8-bit encoding for the writers that take std::string.
    auto local = [](const QString& p) { return QFile::encodeName(p).toStdString(); };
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
            // Without --frf, the force analyser's averaged amplitude is written as the chart shows
            // it, from the analyser's own start frequency and resolution.
            if (!o.Frf) {
                TAveragedSpectrumExport::Save(p, analyser.Amplt(), analyser.StartFrequency(),
                                              analyser.HzRes(), !o.Linear);
                return;
            }
            // |H| as shown: dB re 1 unit of H, or linear; a column per
            // response when there are several.
            std::vector<TVec> amplts;
            for (int r = 0; r < frf.ResponseCount(); ++r) {
                const TVec& h = frf.H(r);
                TVec& amplt = amplts.emplace_back(frf.Lines(), false);
                for (int k = 0; k < frf.Lines(); ++k) {
                    // 20·log10 of the magnitude: a |H| of 1 gives 0 dB, and a |H| of 0 gives minus
                    // infinity, which the export leaves out as a non-finite line.
                    const double m = std::abs(h.C(k));
                    amplt.Values()[k] = o.Linear ? m : 20 * std::log10(m);
                }
            }
            if (amplts.size() == 1) {
                // FRF lines start at 0 Hz. A single response keeps the one-column header with no
                // name appended.
                TAveragedSpectrumExport::Save(p, amplts[0], 0.0, frf.HzRes(), !o.Linear);
                return;
            }
            std::vector<QString> names;
            for (const std::string& n : responseNames)
                names.push_back(QString::fromStdString(n));
            // CsvBytes needs one name per curve. A mismatch throws std::invalid_argument, which
            // the catch below turns into a failed run.
            TAveragedSpectrumExport::Save(p, amplts, names, 0.0, frf.HzRes(), !o.Linear);
        });
        stage(o.FrfCsv, [&](const QString& p) { WriteFrfCsv(local(p), frf, responseNames); });
        stage(o.ModesCsv, [&](const QString& p) { WriteModesCsv(local(p), modes); });
        stage(o.Uff, [&](const QString& p) {
            // The UFF's node and direction fields come from the table when there is one, otherwise
            // from the two-channel options.
            WriteUff(local(p), frf, table ? table->Uff() : o.FrfOptions.Uff());
        });
        // Renames start only after every write succeeded. std::filesystem::rename replaces an
        // existing target.
        for (const TStaged& s : staged)
            std::filesystem::rename(QFile::encodeName(s.Temp).toStdString(),
                                    QFile::encodeName(s.Target).toStdString());
    } catch (const std::exception& e) {
        // Every staged temporary is removed, including the partial file of a write that failed.
        // The error is rethrown as std::runtime_error, so Main reports it with status 1 whatever
        // its original type.
        for (const TStaged& s : staged)
            QFile::remove(s.Temp);
        throw std::runtime_error(e.what());
    }
}

// Parse and Run share this handler, so an error from either stage maps to the same exit statuses.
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
        // A usage error prints its message and then the full help on err. Any other std::exception
        // prints one line.
        err << "harkon3 analyse: " << e.what() << "\n\n" << Usage().toStdString();
        return 2;
    } catch (const std::exception& e) {
        err << "harkon3: " << e.what() << "\n";
        return 1;
    }
}

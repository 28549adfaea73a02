#pragma once
// TBatchAnalyse: "harkon3 analyse INPUT.wav [options]". A measurement session
// without any window starts from the built-in start-up defaults (never the
// user's settings store or data files, and it writes neither), takes the
// sample rate from the file and its bit depth when 16, 24 or 32-bit, applies
// the options, feeds the file through the capture path (TFileRun) and prints
// one line per capture and the number of averages. The requested files are written exactly as the
// window's exports write them, and only when the whole run succeeded.
//
// Exit status: 0 done, 2 bad usage (the usage text follows the message),
// 1 any other failure (one line: unreadable, not a WAV file, empty, truncated,
// no capture found, a file that cannot be written).

#include "app/AppTypes.h"
#include "app/UsageError.h"
#include "measure/FrfOptions.h"
#include "spectrum/Windows.h"

#include <QString>
#include <QStringList>
#include <iosfwd>
#include <optional>
#include <vector>

class TBatchAnalyse {
public:
    struct TOptions {
        QString Input;
        bool Help = false;
        std::optional<int> Length, Bits, ZeroPadding, Averages, LevelPos, LevelNeg, Delay;
        std::optional<TSignalWindowType> Window;
        std::optional<TAveragingKind> Averaging;
        std::optional<double> ForceWindow; // s
        bool AutoReject = false;
        bool RejectDoubleHits = false;
        std::vector<int> ExcludeCaptures; // 1-based, as given
        bool Linear = false;
        QString Csv, AvC, Wav, SpectrumCsv; // empty: not written
        // Two channels: the frequency response function from the force to
        // the response, its modes and its files.
        bool Frf = false;
        TFrfOptions FrfOptions;
        // Several channels: the channel table's CSV in place of the
        // two-channel options' channels, nodes and calibration.
        QString Channels;
        QString FrfCsv, ModesCsv, Uff; // empty: not written
    };

    // args: what follows "analyse". Throws TUsageError.
    static TOptions Parse(const QStringList& args);
    // The options alone, checked as Parse checks them (as those of an FRF
    // run when frf), with no input asked for: for a command that names its
    // recordings in its own way.
    static TOptions ParseOptions(const QStringList& args, bool frf);
    static QString Usage();
    // The whole command; returns the exit status.
    static int Main(const QStringList& args, std::ostream& out, std::ostream& err);
    // The value of a whole-number option from lo to hi; else a TUsageError
    // naming the option, its range and the text given.
    static int IntValue(const QString& option, const QString& value, int lo, int hi);
    // Runs parsed options; throws TUsageError or std::runtime_error.
    static void Run(const TOptions& o, std::ostream& out, std::ostream& err);

private:
    static TOptions Read(const QStringList& args, TOptions o, bool input);
};

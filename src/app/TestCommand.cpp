/*
 * Implements the test subcommands that create, measure, inspect, fit, export and plot a modal test
 * kept in a folder. Main picks the subcommand from the first argument and hands it the rest. Most
 * subcommands sort their arguments with Split into their own options, options passed on to the
 * batch parser, and plain words, then open the test and act on it. A TUsageError anywhere ends
 * with the message, the usage text and exit status 2; any other std::exception ends with exit
 * status 1.
 */
#include "app/TestCommand.h"

#include "app/BatchAnalyse.h"
#include "app/FitArguments.h"
#include "app/FitCommand.h"
#include "app/LocalPath.h"
#include "app/OffscreenPictures.h"
#include "files/AtomicWrite.h"
#include "files/DurableFile.h"
#include "files/UffFields.h"
#include "measure/CaptureText.h"
#include "measure/ModalTest.h"
#include "measure/PointRun.h"
#include "modal/ModalFiles.h"
#include "modal/ModalFit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>

namespace {

// Every usage problem goes through this exception, which Main turns into exit status 2 with the
// usage text.
[[noreturn]] void UsageError(const QString& text) {
    throw TUsageError(text.toStdString());
}

// The analyse options a test takes, each with one value; the batch command
// reads and checks them as it does for analyse --frf.
const QStringList FrfOptionNames = {"--length",
                                    "--zero-padding",
                                    "--exp-window",
                                    "--force-channel",
                                    "--estimator",
                                    "--frf-type",
                                    "--force-sensitivity",
                                    "--response-sensitivity",
                                    "--response-unit",
                                    "--volts-full-scale",
                                    "--force-volts-full-scale",
                                    "--response-volts-full-scale",
                                    "--level-pos",
                                    "--delay",
                                    "--force-window"};

// Splits args into the command's own options (name -> value, or "" for a
// flag), the options passed on to the batch parser, and the words.
struct TArgs {
    std::map<QString, QString> Own;
    QStringList Passed;
    QStringList Words;
};

// Each argument is checked against the four lists in order, and a valued option also consumes the
// next argument, so a value that begins with a dash, such as -Z, is taken as a value. Example: DIR
// --point 3 --replace rec.wav, with --point valued and --replace a flag, gives Own {--point: 3,
// --replace: ""} and Words DIR, rec.wav. A repeated own option keeps its last value, while passed
// options keep every occurrence.
TArgs Split(const QStringList& args, const QStringList& valued, const QStringList& flags,
            const QStringList& passedValued, const QStringList& passedFlags) {
    TArgs r;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString {
            // A valued option given as the last argument has no value, which is a usage error.
            if (i + 1 >= args.size()) UsageError("Missing value for " + a);
            return args[++i];
        };
        if (valued.contains(a)) {
            r.Own[a] = value();
        } else if (flags.contains(a)) {
            r.Own[a] = "";
        } else if (passedValued.contains(a)) {
            r.Passed << a;
            r.Passed << value();
        } else if (passedFlags.contains(a)) {
            r.Passed << a;
        } else if (a.startsWith('-') && a.size() > 1) {
            UsageError("Unknown option " + a);
        } else {
            r.Words << a;
        }
    }
    return r;
}

// A missing option is a usage error; a flag that is present returns the empty string.
QString Required(const TArgs& a, const QString& option) {
    const auto it = a.Own.find(option);
    if (it == a.Own.end()) UsageError("Missing " + option);
    return it->second;
}

// A damaged point is reported as such, without its hit count; an unmeasured point shows 0 hits.
std::string Status(const TModalTest& test, const TTestPoint& p) {
    if (const std::string* why = test.Damage(p.Node))
        return "point " + std::to_string(p.Node) + "  " + DirectionText(p.Direction) +
               "  damaged: " + *why;
    const TMeasuredPoint* m = test.Measured(p.Node);
    const int hits = m ? int(m->Hits.size()) : 0;
    return "point " + std::to_string(p.Node) + "  " + DirectionText(p.Direction) + "  hits " +
           std::to_string(hits) + " of " + std::to_string(test.Setup().HitsPerPoint) + "  done " +
           (test.Done(p.Node) ? "yes" : "no");
}

// The damaged points a fit or an export leaves out: one warning line each,
// or with strict a refusal before anything is written.
void LeftOut(const TModalTest& test, const std::vector<int>& nodes, bool strict,
             std::ostream& err, const std::string& prefix) {
    if (nodes.empty()) return;
    std::string list;
    for (int node : nodes)
        list += (list.empty() ? "" : ", ") + std::to_string(node);
    // The strict refusal is a plain runtime error, so Main exits with 1. With nodes 4 and 7 it
    // begins "points 4, 7 are damaged"; with node 4 alone it begins "point 4 is damaged".
    if (strict)
        throw std::runtime_error("point" + std::string(nodes.size() > 1 ? "s " : " ") + list +
                                 (nodes.size() > 1 ? " are" : " is") +
                                 " damaged and --strict leaves none out: nothing was written "
                                 "(measure them again with test add --replace)");
    for (int node : nodes) {
        const std::string* why = test.Damage(node);
        // A node with no damage reason still gets a line, which names the frf.uff checksum.
        err << prefix << ": point " << node << " is damaged (" << (why ? *why : "frf.uff checksum")
            << ") and was left out; test add --point " << node << " --replace measures it again\n";
    }
}

// Takes the flag out of args; whether it was there.
bool TakeFlag(QStringList& args, const QString& flag) {
    // removeAll drops every copy, so a repeated flag cannot reach the fit option parser.
    return args.removeAll(flag) > 0;
}

// --- the commands ----------------------------------------------------------------------------

void New(const QStringList& args, std::ostream& out) {
    // The FRF options are collected unchecked in Passed and checked by the batch parser further
    // down.
    const TArgs a = Split(args,
                          {"--points", "--lines", "--direction", "--roving", "--fixed-node",
                           "--fixed-direction", "--hits", "--rate", "--channels"},
                          {}, FrfOptionNames, {});
    // Exactly one word is allowed, the folder; a second one is named in the error.
    if (a.Words.size() != 1)
        UsageError(a.Words.isEmpty() ? "Missing DIR"
                                     : "Only one folder, not also \"" + a.Words[1] + "\"");
    TTestSetup s;
    const QString roving = Required(a, "--roving");
    if (roving == "hammer")
        s.Roving = rkHammer;
    else if (roving == "response")
        s.Roving = rkResponse;
    else
        UsageError("--roving takes hammer or response, not \"" + roving + "\"");
    // A channel table names the fixed end itself.
    const bool table = a.Own.count("--channels");
    // The table and an explicit fixed end exclude each other: either fixed-end option beside
    // --channels is a usage error.
    if (table) {
        for (const char* option : {"--fixed-node", "--fixed-direction"})
            if (a.Own.count(option))
                UsageError(QString("--channels gives the fixed end: leave out ") + option);
    } else {
        // Without a table both fixed-end options are required, and the node must lie within 1 to
        // TTestPlan::MaxNode.
        s.FixedNode = TBatchAnalyse::IntValue("--fixed-node", Required(a, "--fixed-node"), 1,
                                              TTestPlan::MaxNode);
        const QString direction = Required(a, "--fixed-direction");
        // A bad direction text thrown by UffDirection is rethrown as a usage error, so it exits
        // with 2 instead of 1.
        try {
            s.FixedDirection = UffDirection(direction.toStdString());
        } catch (const std::runtime_error& e) {
            UsageError(QString("--fixed-direction: ") + e.what());
        }
    }
    // --hits and --rate are optional; when absent, the values TTestSetup starts with stay.
    if (a.Own.count("--hits"))
        s.HitsPerPoint =
            TBatchAnalyse::IntValue("--hits", a.Own.at("--hits"), 1, TTestSetup::MaxHitsPerPoint);
    if (a.Own.count("--rate"))
        s.SampleRate = TBatchAnalyse::IntValue("--rate", a.Own.at("--rate"), 1,
                                               TAcquisitionSettings::MaxSamplesPerSec);
    // The batch parser checks the FRF options on their own and together
    // (and refuses the two-channel ones beside a table).
    const TBatchAnalyse::TOptions o = TBatchAnalyse::ParseOptions(
        table ? a.Passed + QStringList{"--channels", a.Own.at("--channels")} : a.Passed, true);
    // The optional values overwrite the setup only when given, while Frf and ForceWindow are
    // always taken from the parser.
    s.Frf = o.FrfOptions;
    if (o.Length) s.Length = *o.Length;
    if (o.ZeroPadding) s.ZeroPadding = *o.ZeroPadding;
    if (o.LevelPos) s.LevelPos = *o.LevelPos;
    if (o.Delay) s.DelaySamples = *o.Delay;
    s.ForceWindow = o.ForceWindow;
    // A failed setup check counts as bad usage, exit 2, since it comes from the options given.
    try {
        CheckTestSetup(s);
    } catch (const std::runtime_error& e) {
        UsageError(e.what());
    }
    // The table is applied only after the setup check; a WithChannels error gets the table's path
    // as prefix and stays an ordinary error with exit 1.
    if (table) {
        // The table is a file: what is wrong with it is named with it.
        const QString path = a.Own.at("--channels");
        const TChannelTable channels = TChannelTable::ReadCsv(LocalPath(path));
        try {
            s = WithChannels(s, channels);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error("\"" + path.toStdString() + "\": " + e.what());
        }
    }
    // A universal file's geometry has no directions: one for all its points.
    const std::string points = LocalPath(Required(a, "--points"));
    // The path decides the geometry format, and --direction is accepted only for a universal file,
    // whose points carry no direction.
    const bool uff = TTestPlan::IsUffPath(points);
    // This code is passed for a universal file when --direction is absent.
    int pointDirection = 3;
    if (a.Own.count("--direction")) {
        if (!uff)
            UsageError("--direction is for a universal-file geometry; the CSV gives a direction "
                       "per point");
        try {
            pointDirection = UffDirection(a.Own.at("--direction").toStdString());
        } catch (const std::runtime_error& e) {
            UsageError(QString("--direction: ") + e.what());
        }
    }
    // Without --lines an empty path goes to TTestPlan::Read.
    const TTestPlan plan = TTestPlan::Read(
        points, a.Own.count("--lines") ? LocalPath(a.Own.at("--lines")) : "", pointDirection);
    // Create is called only after every check above has passed.
    const TModalTest test = TModalTest::Create(LocalPath(a.Words[0]), plan, s);
    out << "test " << a.Words[0].toStdString() << "  points " << plan.Points().size() << "  lines "
        << plan.Lines().size() << "  roving " << roving.toStdString() << "  fixed " << s.FixedNode
        << " " << DirectionText(s.FixedDirection) << "  hits " << s.HitsPerPoint;
    // The response count is printed only for a test set up with a channel table.
    if (s.Channels) out << "  responses " << s.Channels->Responses().size();
    out << std::endl;
}

int Add(const QStringList& args, std::ostream& out, std::ostream& err) {
    // --point and --replace are add's own options; the rejection options go to the batch parser,
    // which reads them into o.
    const TArgs a = Split(args, {"--point"}, {"--replace"}, {"--exclude-captures"},
                          {"--auto-reject", "--reject-double-hits"});
    // Exactly two words are needed: the folder, then the recording.
    if (a.Words.size() < 2) UsageError(a.Words.isEmpty() ? "Missing DIR" : "Missing RECORDING.wav");
    if (a.Words.size() > 2) UsageError("Only one recording, not also \"" + a.Words[2] + "\"");
    const int node =
        TBatchAnalyse::IntValue("--point", Required(a, "--point"), 1, TTestPlan::MaxNode);
    const TBatchAnalyse::TOptions o = TBatchAnalyse::ParseOptions(a.Passed, false);
    TModalTest test = TModalTest::Open(LocalPath(a.Words[0]));
    const TTestPoint* p = test.Plan().Find(node);
    // A point missing from the plan is bad usage, exit 2, as the usage text states; a measured
    // point without --replace is an ordinary error, exit 1.
    if (!p) UsageError(QString("Point %1 is not in the test's plan").arg(node));
    if (const TMeasuredPoint* m = test.Measured(node); m && !a.Own.count("--replace"))
        throw std::runtime_error("Point " + std::to_string(node) + " is measured already (" +
                                 std::to_string(m->Hits.size()) +
                                 " hits): give --replace to measure it again");
    TPointRun run(test);
    // Each capture line is flushed as it is reported, so the lines show during a long run.
    run.OnCapture = [&out](const TCaptureResult& c) { out << CaptureText(c) << std::flush; };
    run.OnMessage = [&err](const std::string& m) { err << "harkon3: " << m << "\n"; };
    TPointRun::TOptions ro;
    ro.AutoReject = o.AutoReject;
    ro.RejectDoubleHits = o.RejectDoubleHits;
    // Only the three rejection settings are copied from the parsed options into the run's options.
    ro.ExcludeCaptures = o.ExcludeCaptures;
    run.Run(node, LocalPath(a.Words[1]), ro);
    out << Status(test, *p) << std::endl;
    const TMeasuredPoint* m = test.Measured(node);
    // A point that has a measurement but is not done gets a warning on err; the exit status stays
    // 0.
    if (m && !test.Done(node))
        err << "harkon3: point " << node << " has " << m->Hits.size() << " of "
            << test.Setup().HitsPerPoint
            << " hits: measure it again with --replace from a recording with more\n";
    return 0;
}

// "fit 2  modes 4  points 9", and whether points were measured since.
std::string FitStatus(const TModalTest& test) {
    // test.Fit() must not be null here: Status calls this only when a fit exists, and Fit calls it
    // only after KeepFit reported the fit kept.
    const TTestFit& f = *test.Fit();
    return "fit " + std::to_string(f.Number) + "  modes " + std::to_string(f.ModeCount) +
           "  points " + std::to_string(f.Points.size()) +
           (test.FitOutOfDate() ? "  out of date: points were measured since" : "");
}

void Status(const QStringList& args, std::ostream& out) {
    // Status takes no options at all, so any word starting with a dash is a usage error.
    const TArgs a = Split(args, {}, {}, {}, {});
    if (a.Words.size() != 1) UsageError(a.Words.isEmpty() ? "Missing DIR" : "Only one folder");
    const TModalTest test = TModalTest::Open(LocalPath(a.Words[0]));
    for (const TTestPoint& p : test.Plan().Points())
        out << Status(test, p) << "\n";
    // The closing line counts done points against all points of the plan.
    out << "measured " << test.DoneCount() << " of " << test.Plan().Points().size() << "\n";
    if (test.Fit()) out << FitStatus(test) << "\n";
    out << std::flush;
}

int Fit(QStringList args, std::ostream& out, std::ostream& err) {
    // --strict is taken out before parsing, because the fit option parser is shared with the
    // standalone fit command.
    const bool strict = TakeFlag(args, "--strict");
    std::vector<std::string> words;
    for (const QString& a : args)
        words.push_back(a.toStdString());
    // The options and their checks are those of "harkon3 fit".
    const TFitRequest r = ParseFitOptions(words);
    if (r.Roving != rkNone) UsageError("--roving is for FRF files: the test knows which end roves");
    // Whatever the shared parser leaves as inputs must be exactly one folder.
    if (r.Inputs.size() != 1)
        UsageError(r.Inputs.empty() ? "Missing DIR"
                                    : QString::fromStdString("Only one folder, not also \"" +
                                                             r.Inputs[1] + "\""));
    const std::string dir = LocalPath(QString::fromStdString(r.Inputs[0]));
    TModalTest test = TModalTest::Open(dir);
    const std::string prefix = "harkon3 test fit";
    std::vector<int> leftOut;
    // FrfSet reports the left-out nodes, and LeftOut may throw before anything is fitted or kept.
    const TFrfSet set = test.FrfSet(&leftOut);
    LeftOut(test, leftOut, strict, err, prefix);
    const TFitSettings settings = CommandFitSettings(r.Settings, set);
    const TModalFit fit(set, settings);
    // The fit is offered to the test before the requested files are written and the modes printed.
    const bool kept = test.KeepFit(fit, settings);
    WriteFitFiles(r, fit, set);
    PrintFitModes(fit, out, err, prefix);
    // A fit the test did not keep is not an error: the command notes it on err and exits with 0.
    if (!kept) {
        err << prefix << ": nothing was kept; the test is as it was\n";
        return 0;
    }
    // The kept fit's folder is the parent of its modes file, resolved against the test folder.
    out << FitStatus(test) << "  kept in "
        << (std::filesystem::path(dir) / test.Fit()->ModesCsv.Path).parent_path().string()
        << std::endl;
    return 0;
}

void Export(const QStringList& args, std::ostream& out, std::ostream& err) {
    // --uff is required and --strict is a flag; export passes nothing to the batch parser.
    const TArgs a = Split(args, {"--uff", "--shapes-csv"}, {"--strict"}, {}, {});
    if (a.Words.size() != 1) UsageError(a.Words.isEmpty() ? "Missing DIR" : "Only one folder");
    const QString uff = Required(a, "--uff");
    const TModalTest test = TModalTest::Open(LocalPath(a.Words[0]));
    // Damaged points are checked first, so a strict export fails before any text is built.
    LeftOut(test, test.DamagedNodes(), a.Own.count("--strict") > 0, err, "harkon3 test export");
    // Shapes need the modes of a fit kept in the test.
    if (a.Own.count("--shapes-csv") && !test.Fit())
        throw std::runtime_error("The test in " + a.Words[0].toStdString() +
                                 " has no fitted modes: there are no shapes to write (harkon3 "
                                 "test fit keeps them)");
    // Both texts first: a damaged file writes neither.
    const std::string text = test.UffText();
    const std::string shapes =
        a.Own.count("--shapes-csv") ? test.FileText(test.Fit()->ShapesCsv) : "";
    // The universal file is written first; the shapes file follows only when asked for.
    WriteFileDurably(LocalPath(uff), text, "universal file");
    if (a.Own.count("--shapes-csv"))
        WriteFileDurably(LocalPath(a.Own.at("--shapes-csv")), shapes, "shapes CSV");
    out << "wrote " << uff.toStdString() << "  points " << test.Plan().Points().size()
        << "  measured " << test.MeasuredCount() - int(test.DamagedNodes().size());
    if (test.Fit()) out << "  modes " << test.Fit()->ModeCount;
    out << std::endl;
}

// The fit options plot takes (--band LO HI, --max-order N), read and checked
// as the fit command reads them, taken out of args; the rest is plot's own.
TFitSettings TakePlotFitOptions(QStringList& args) {
    // Fit options are read from a std::string copy, while kept words are taken from args at the
    // same index, so both lists must stay aligned.
    std::vector<std::string> words;
    for (const QString& a : args)
        words.push_back(a.toStdString());
    TFitRequest fit;
    QStringList rest;
    // --band and --max-order go to the shared fit reader with their position; every other word
    // stays in args for Split, which knows only --out.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--band" || words[i] == "--max-order")
            ReadFitOption(words, i, fit);
        else
            rest << args[int(i)];
    }
    args = rest;
    return fit.Settings;
}

void Plot(QStringList args, std::ostream& out, std::ostream& err) {
    const TFitSettings asked = TakePlotFitOptions(args);
    const TArgs a = Split(args, {"--out"}, {}, {}, {});
    if (a.Words.size() != 1) UsageError(a.Words.isEmpty() ? "Missing DIR" : "Only one folder");
    const QString folder = Required(a, "--out");
    const TModalTest test = TModalTest::Open(LocalPath(a.Words[0]));
    std::vector<int> leftOut;
    const TFrfSet set = test.FrfSet(&leftOut);
    // Plot is never strict: damaged points only draw a warning.
    LeftOut(test, leftOut, false, err, "harkon3 test plot");
    // The same CommandFitSettings call as in Fit combines the requested settings with the FRF set.
    const TModalFit fit(set, CommandFitSettings(asked, set));
    const auto pictures = TOffscreenPictures::Draw(set, fit, test.Geometry());
    // Drawn first, then written: a failure leaves no picture half made.
    if (!QDir().mkpath(folder))
        throw std::runtime_error("Cannot create the folder " + folder.toStdString());
    const QDir dir(folder);
    std::vector<TFileText> files;
    for (const auto& [name, bytes] : pictures)
        files.push_back({LocalPath(dir.filePath(QString::fromStdString(name))), bytes, "picture"});
    // All pictures go out in one atomic write once the folder exists, under the names the drawing
    // step gave them.
    WriteFilesAtomically(files);
    PrintFitModes(fit, out, err, "harkon3 test plot");
    out << "wrote";
    for (const auto& [name, bytes] : pictures)
        out << " " << name;
    out << " into " << folder.toStdString() << "  points " << test.MeasuredCount() << " of "
        << test.Plan().Points().size() << std::endl;
}

} // namespace

QString TTestCommand::Usage() {
    // A default acquisition settings object supplies the default signal length shown in the help.
    const TAcquisitionSettings d;
    return QString(
               "Usage: harkon3 test new DIR --points FILE --roving hammer|response\n"
               "                  (--fixed-node N --fixed-direction D | --channels TABLE.csv)\n"
               "                  [options]\n"
               "       harkon3 test add DIR --point N RECORDING.wav [options]\n"
               "       harkon3 test status DIR\n"
               "       harkon3 test fit DIR [--strict] [options]\n"
               "       harkon3 test export DIR --uff OUT [--shapes-csv OUT] [--strict]\n"
               "       harkon3 test plot DIR --out OUTDIR [--band LO HI] [--max-order N]\n"
               "\n"
               "A modal test: a plan of points, one FRF per point kept in the folder DIR\n"
               "(test.json, and per point its FRF as a universal file and its hits as WAV).\n"
               "\"new\" makes the test, \"add\" measures a point from a recording of its channels\n"
               "with the test's settings, \"status\" lists the points, \"fit\" fits modes to\n"
               "every measured point and keeps them in the test, \"export\" gathers the\n"
               "geometry, every measured FRF and the kept modes into one universal file,\n"
               "\"plot\" fits the measured points and draws the fit.\n"
               "\n"
               "A point is damaged when one of its files (frf.uff, a hit's WAV) is missing or\n"
               "no longer has the size and checksum test.json keeps: \"status\" lists it as\n"
               "\"point N  +Z  damaged: frf.uff checksum\", \"fit\", \"export\" and \"plot\"\n"
               "leave it out with a warning line naming it (exit 0; with --strict exit 1\n"
               "and nothing written), and \"add --point N --replace\" measures it again.\n"
               "A damaged test.json or kept fit is refused with the reason.\n"
               "\n"
               "test new options:\n"
               "  --points FILE            the points: CSV with the header\n"
               "                           node,x,y,z,direction[,label] (metres; +X ... -Z),\n"
               "                           or a universal file (.uff, .unv): the nodes of its\n"
               "                           datasets 15 or 2411 and the lines of its 82\n"
               "  --direction D            the direction measured at every point of a\n"
               "                           universal file's geometry, which has none\n"
               "                           (default +Z)\n"
               "  --lines FILE             lines between nodes to draw: CSV with the header "
               "from,to\n"
               "  --roving hammer|response what moves from point to point\n"
               "  --fixed-node N           node of the fixed accelerometer (roving hammer) or\n"
               "                           of the fixed hammer (roving response)\n"
               "  --fixed-direction D      its direction, +X|-X|+Y|-Y|+Z|-Z\n"
               "  --channels TABLE.csv     several channels instead (one force, up to 31\n"
               "                           responses), as for harkon3 analyse --channels: the\n"
               "                           roving end's rows leave their node empty (the force\n"
               "                           row of a roving-hammer test, the roving sensor's rows\n"
               "                           of a roving-response test) and measure at the point;\n"
               "                           the rows with a node are the fixed sensors or the\n"
               "                           fixed hammer. A point's FRFs, one per response, are\n"
               "                           saved together; a triaxial point is done when its\n"
               "                           hits are in. Such a test is format 3, which earlier\n"
               "                           versions refuse\n"
               "  --hits N                 hits per point (default %1)\n"
               "  --rate HZ                sample rate of every recording (default: the first\n"
               "                           recording's)\n"
               "  --length, --zero-padding, --exp-window, --force-channel, --estimator,\n"
               "  --frf-type, --force-sensitivity, --response-sensitivity, --response-unit,\n"
               "  --volts-full-scale, --force-volts-full-scale, --response-volts-full-scale,\n"
               "  --level-pos, --delay, --force-window\n"
               "                           as for harkon3 analyse --frf (default length %2);\n"
               "                           they hold for every point of the test\n"
               "\n"
               "test add options:\n"
               "  --point N                the point the recording's hits were taken at\n"
               "  --replace                measure a point again (a damaged one too); its FRF\n"
               "                           is replaced once the new one is saved\n"
               "  --auto-reject            clipped captures do not count\n"
               "  --reject-double-hits     captures with a second hit do not count\n"
               "  --exclude-captures LIST  captures not to count, by number (e.g. 2,5)\n"
               "The first N counted captures become the point's FRF; the capture lines are\n"
               "printed as by analyse, then \"point N  +Z  hits H of N  done yes|no\".\n"
               "\n"
               "test fit options (as for harkon3 fit, which lists them in full):\n"
               "  --band LO HI, --max-order N, --modes F1,F2,..., --stable-frequency PCT,\n"
               "  --stable-damping PCT, --stable-mac PCT, --frf-type TYPE,\n"
               "  --references single|all, --modes-csv OUT, --shapes-csv OUT,\n"
               "  --stability-csv OUT, --synth-csv OUT, --modes-uff OUT\n"
               "                           the FRFs of every measured point are fitted at once\n"
               "                           (without --band: up to where the hammer's force\n"
               "                           has fallen 10 dB); the mode lines are printed as by\n"
               "                           harkon3 fit, then \"fit N  modes M  points P  kept\n"
               "                           in DIR/modes/fitN\". The modes and shapes are kept\n"
               "                           in the test (modes.csv, shapes.csv, modes.uff) and\n"
               "                           replace the fit before only once all are saved; no\n"
               "                           mode found keeps the fit before. The files named\n"
               "                           are written once the fit is kept\n"
               "  --strict                 refuse (exit 1, nothing kept) when a damaged point\n"
               "                           would be left out\n"
               "\n"
               "test export options:\n"
               "  --uff OUT                one universal file: 151, 164, 15 (points), 82 (lines),\n"
               "                           the FRF and coherence (58) of every measured point,\n"
               "                           and with a kept fit one 55 per mode (its shape)\n"
               "  --shapes-csv OUT         the kept fit's shapes, mode,node,direction,real,imag\n"
               "  --strict                 refuse (exit 1, nothing written) when a damaged\n"
               "                           point would be left out\n"
               "\n"
               "test plot options:\n"
               "  --out OUTDIR             where the pictures go (made when missing), drawn with\n"
               "                           no display: stability.png (the stabilisation diagram\n"
               "                           over the sum of |H|), mac.png, synthesis.png (the\n"
               "                           driving point, else the first point, against its\n"
               "                           synthesis) and shapes.png (each mode at its largest\n"
               "                           deflection over the plan's points and lines).\n"
               "                           The fit is harkon3 fit's; the modes are printed as\n"
               "                           harkon3 fit prints them\n"
               "  --band LO HI             fit from LO to HI Hz (default: up to where the force\n"
               "                           has fallen 10 dB, the band the hammer excited)\n"
               "  --max-order N            highest model order, even (default 64)\n"
               "  -h, --help               print this help\n"
               "\n"
               "Exit status 0 on success, 2 for bad usage or a point not in the plan, 1 for any\n"
               "other error (a point measured already without --replace, a recording of another\n"
               "rate or with one channel, no counted capture, a fit of a test without a measured\n"
               "point); nothing is changed then.\n")
        .arg(TTestSetup::DefaultHitsPerPoint)
        .arg(d.SigLenSamples);
}

int TTestCommand::Main(const QStringList& args, std::ostream& out, std::ostream& err) {
    const QString what = args.isEmpty() ? QString() : args[0];
    // The prefix repeats the subcommand word in usage errors, for example "test add: Missing DIR".
    const QString prefix = "harkon3 test" + (what.isEmpty() ? QString() : " " + what);
    try {
        // Help anywhere in the arguments wins, so test add -h prints the usage and exits with 0
        // without parsing anything else.
        if (args.contains("-h") || args.contains("--help")) {
            out << Usage().toStdString();
            return 0;
        }
        // Each subcommand sees only the arguments after its own name.
        const QStringList rest = args.mid(1);
        if (what == "new")
            New(rest, out);
        else if (what == "add")
            return Add(rest, out, err);
        else if (what == "status")
            Status(rest, out);
        else if (what == "fit")
            return Fit(rest, out, err);
        else if (what == "export")
            Export(rest, out, err);
        else if (what == "plot")
            Plot(rest, out, err);
        else if (what.isEmpty())
            UsageError("Missing new, add, status, fit, export or plot");
        else
            UsageError("Unknown test command \"" + what +
                       "\": use new, add, status, fit, export or plot");
        // Add and Fit return their own status; the other subcommands reach here and give 0.
        return 0;
    } catch (const TUsageError& e) {
        err << prefix.toStdString() << ": " << e.what() << "\n\n" << Usage().toStdString();
        return 2;
    } catch (const std::exception& e) {
        // Other errors are printed without the usage text and give 1.
        err << "harkon3: " << e.what() << "\n";
        return 1;
    }
}

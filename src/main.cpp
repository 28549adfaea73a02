// harkon3: the impulse-hammer spectrum analyser. Opens the main window, or
// with --headless runs the same window offscreen on the simulated hammer and
// writes its results into a folder; "analyse" runs a WAV file through it.
#include "app/AudioFrm.h"
#include "app/BatchAnalyse.h"
#include "app/CommandLine.h"
#include "app/DesktopServices.h"
#include "app/FitCommand.h"
#include "app/HeadlessRun.h"
#include "app/OffscreenPictures.h"
#include "app/TestCommand.h"
#include "measure/TestFitInput.h"
#include "spectrum/FrfText.h"

#include "vec/FFT.h"

#include <QApplication>
#include <algorithm>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

namespace {

bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true; // the user chose one
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

int RunWindow(QApplication& app) {
    TDesktopServices desktop;
    TAudioFrm frm(desktop.Services());
    // The window opens maximised; stored bounds are its restored size.
    frm.showMaximized();
    return app.exec();
}

int RunHeadlessFrf(const TCommandLine& cl) {
    const THeadlessRun::TResult r = THeadlessRun::Run(cl.OutDir, 5, true);
    std::printf("Harkon3 headless run: %d strikes of the simulated hammer and structure\n", r.Captures);
    static const char* what[] = {"FRF (csv)", "FRF (uff)", "modes (csv)", "window (png)",
                                 "stability (png)"};
    for (int i = 0; i < r.Files.size(); ++i)
        std::printf("  %-15s %s\n", i < 5 ? what[i] : "", qPrintable(r.Files[i]));
    for (size_t i = 0; i < r.Modes.size(); ++i)
        std::printf("%s\n", ModeLine(int(i) + 1, r.Modes[i], r.Unit).c_str());
    return 0;
}

int RunHeadless(const TCommandLine& cl) {
    if (cl.Frf) return RunHeadlessFrf(cl);
    const THeadlessRun::TResult r = THeadlessRun::Run(cl.OutDir);
    std::printf("Harkon3 headless run: %d captures of the simulated hammer\n", r.Captures);
    static const char* what[] = {"spectrum (csv)", "spectrum (avC)", "audio (wav)", "window (png)"};
    for (int i = 0; i < r.Files.size(); ++i)
        std::printf("  %-15s %s\n", i < 4 ? what[i] : "", qPrintable(r.Files[i]));
    std::printf("averaged peak frequency: %.2f Hz (%.2f %s)\n", r.PeakFrequency, r.PeakLevel,
                r.Logarithmic ? "dB" : "% FS");
    return 0;
}

// Transform lengths the analyser uses with the built-in lists: the next
// power of two of each block length times a zero padding of 1 to 4.
int LearnFFT() {
    std::vector<int> lengths;
    for (int block = 1024; block <= 65536; block *= 2)
        for (int pad = 1; pad <= 4; ++pad) lengths.push_back(block * pad);
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    std::printf("Measuring transform plans for %zu lengths...\n", lengths.size());
    std::fflush(stdout);
    try {
        FFTLearn(lengths);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "harkon3: %s\n", e.what());
        return 1;
    }
    std::printf("Plans kept in %s\n", FFTWisdomFile().c_str());
    return 0;
}

void QuietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "harkon3: %s\n", qPrintable(msg));
}

} // namespace

int main(int argc, char** argv) {
    // The command line decides the platform, which must be chosen before the
    // application object exists.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    TCommandLine cl;
    try {
        cl = TCommandLine::Parse(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "harkon3: %s\n", e.what());
        return 2;
    }
    switch (cl.Mode) {
    case TCommandLine::cmHelp:
        std::printf("%s", qPrintable(TCommandLine::Usage()));
        return 0;
    case TCommandLine::cmVersion:
        std::printf("harkon3 %s\n", HARKON_VERSION);
        return 0;
    case TCommandLine::cmLearnFFT:
        return LearnFFT();
    case TCommandLine::cmWindow:
        if (!HasDisplay()) {
            std::fprintf(stderr, "harkon3: no display; run with --headless DIR to analyse without a window\n");
            return 2;
        }
        break;
    case TCommandLine::cmAnalyse:
        // No window and no application object: only the session and files.
        try {
            return TBatchAnalyse::Main(cl.Rest, std::cout, std::cerr);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "harkon3: %s\n", e.what());
            return 1;
        }
    case TCommandLine::cmFit: {
        // No window and no application object either, unless pictures are
        // asked for: they are drawn on the offscreen platform.
        std::vector<std::string> fitArgs;
        for (const QString& a : cl.Rest) fitArgs.push_back(a.toStdString());
        return RunFitCommand(
            fitArgs, std::cout, std::cerr, [&](const TFrfSet& set, const TModalFit& fit) {
                // The geometry a universal file among the inputs carries (as
                // test export writes it), else the points along a line.
                const std::optional<TTestPlan> plan = PlanOfFiles(ParseFitArguments(fitArgs).Inputs);
                return TOffscreenPictures::Draw(set, fit, GeometryOfFiles(plan, fit.Points()));
            });
    }
    case TCommandLine::cmTest:
        try {
            return TTestCommand::Main(cl.Rest, std::cout, std::cerr);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "harkon3: %s\n", e.what());
            return 1;
        }
    case TCommandLine::cmHeadless:
    case TCommandLine::cmPaths:
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Without a screen the offscreen platform chats about what it cannot
        // do; those notes mean nothing to someone reading the results.
        qInstallMessageHandler(QuietQtNotes);
        break;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("Harkon3");
    QApplication::setApplicationDisplayName("Harkon3");
    QApplication::setApplicationVersion(HARKON_VERSION);
    // Lets the desktop match the window to the installed launcher and icon.
    QGuiApplication::setDesktopFileName("io.github.harkon3.Harkon3");
    if (cl.Mode != TCommandLine::cmAnalyse) {
        // Qt has taken its own options (-platform, -style, ...) out of the
        // arguments by now; a word still left that no option took is a slip,
        // a misspelt command or a second folder, and must not pass unnoticed.
        QStringList stray;
        try {
            stray = TCommandLine::Parse(QApplication::arguments().mid(1)).Rest;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "harkon3: %s\n", e.what());
            return 2;
        }
        if (!stray.isEmpty()) {
            std::fprintf(stderr, "harkon3: Unknown argument %s (see --help)\n", qPrintable(stray[0]));
            return 2;
        }
    }
    try {
        switch (cl.Mode) {
        case TCommandLine::cmHeadless:
            return RunHeadless(cl);
        case TCommandLine::cmWindow:
            // Lengths met while the window is open get their measured plans
            // in the background. Headless and batch runs keep to the plans
            // they have: they end too soon to profit and must not spawn work.
            FFTSetBackgroundPlanning(true);
            return RunWindow(app);
        case TCommandLine::cmPaths:
            std::printf("%s", qPrintable(TCommandLine::PathsReport()));
            return 0;
        default:
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "harkon3: %s\n", e.what());
        return 1;
    }
}

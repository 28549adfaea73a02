/*
 * Turns the program's arguments into a TCommandLine. After TAppPaths has taken the path options, a
 * leading "analyse", "fit" or "test" passes everything after it to that command unread. Otherwise
 * each argument sets the mode or a flag or is added to Rest, and an unknown double-dash option
 * stops the parse with a message. Usage and PathsReport return text for the caller to print.
 */
#include "app/CommandLine.h"

#include "app/AppPaths.h"
#include "app/SettingsStore.h"
#include "vec/FFT.h"

#include <stdexcept>

TCommandLine TCommandLine::Parse(const QStringList& args) {
    TCommandLine c;
    const QStringList rest = TAppPaths::ApplyCommandLine(args);
    // These command words count only as the first remaining argument. Anywhere later, "analyse" is
    // an ordinary argument and goes to Rest.
    if (!rest.isEmpty() && rest[0] == "analyse") {
        // The batch command parses its own options.
        c.Mode = cmAnalyse;
        c.Rest = rest.mid(1);
        return c;
    }
    if (!rest.isEmpty() && rest[0] == "fit") {
        c.Mode = cmFit;
        c.Rest = rest.mid(1);
        return c;
    }
    if (!rest.isEmpty() && rest[0] == "test") {
        // So does the modal test.
        c.Mode = cmTest;
        c.Rest = rest.mid(1);
        return c;
    }
    for (int i = 0; i < rest.size(); ++i) {
        const QString& a = rest[i];
        if (a == "--headless") {
            // An empty next argument is refused as well, because it would give an output folder
            // with no name.
            if (i + 1 >= rest.size() || rest[i + 1].isEmpty())
                throw std::runtime_error("Missing value for --headless");
            // Mode options do not combine: each one overwrites Mode, so the last on the line wins.
            // For example, "--help --version" gives cmVersion.
            c.Mode = cmHeadless;
            c.OutDir = rest[++i];
        } else if (a == "--frf") {
            c.Frf = true;
        } else if (a == "--help" || a == "-h") {
            c.Mode = cmHelp;
        } else if (a == "--version") {
            c.Mode = cmVersion;
        } else if (a == "--learn-fft") {
            c.Mode = cmLearnFFT;
        } else if (a == "--paths") {
            c.Mode = cmPaths;
        } else if (a.startsWith("--")) {
            throw std::runtime_error(("Unknown option " + a + " (see --help)").toStdString());
        } else {
            c.Rest << a;
        }
    }
    // The check applies only when no mode option was given. "--frf --version", for example, passes
    // with Frf set and unused.
    if (c.Frf && c.Mode == cmWindow)
        throw std::runtime_error("--frf goes with --headless DIR (in the window, choose FRF in the tool bar)");
    return c;
}

QString TCommandLine::Usage() {
    // The help text only describes the options. Parse does the actual matching, so a new option
    // has to be added in both places.
    return "Usage: harkon3 [options]\n"
           "       harkon3 analyse INPUT.wav [options]   (see harkon3 analyse --help)\n"
           "       harkon3 fit INPUT... [options]        (see harkon3 fit --help)\n"
           "       harkon3 test new|add|status|fit|export|plot DIR ...   (see harkon3 test --help)\n"
           "\n"
           "Impulse-hammer spectrum analyser. Without options it opens the window;\n"
           "\"analyse\" runs a recorded WAV file through the analysis without one;\n"
           "\"fit\" fits modes to measured FRFs (CSV or universal files);\n"
           "\"test\" keeps a modal test: one FRF per point of a plan, in a folder, and the\n"
           "modes fitted to them.\n"
           "\"fit --pictures DIR\" and \"test plot\" draw a fit (stabilisation diagram,\n"
           "MAC, synthesis, shapes) into PNG files with no display.\n"
           "\n"
           "Options:\n"
           "  --headless DIR     no window: take five captures of the simulated hammer and\n"
           "                     write spectrum.csv, spectrum.avC, capture.wav and window.png\n"
           "                     into DIR\n"
           "  --frf              with --headless: take five strikes of the simulated hammer\n"
           "                     and structure and write the averaged FRF (frf.csv,\n"
           "                     frf.uff), the modes found (modes.csv), window.png and\n"
           "                     stability.png (the stabilisation diagram of its fit)\n"
           "  --data-dir DIR     read and write the data files (HKSampleRate.dat,\n"
           "                     HKSignalLength.dat, HKTriggerSettings.dat) in DIR instead\n"
           "                     of the program's folder (an installed program, or one\n"
           "                     whose folder cannot be written, uses the user's data\n"
           "                     folder, ~/.local/share/Harkon3)\n"
           "  --settings FILE    keep the settings in the INI file FILE instead of the\n"
           "                     user's settings store\n"
           "  --audio-dir DIR    take the alert sounds from DIR instead of \"Audio files\"\n"
           "                     beside the program (installed: share/harkon3/sounds)\n"
           "  --learn-fft        measure the fastest transform plans for every block length\n"
           "                     the menus offer (takes a minute) and keep them in\n"
           "                     ~/.cache/harkon3, where every later run finds them\n"
           "  --paths            print where the data files, the settings, the alert sounds\n"
           "                     and the transform plan tool are found, and exit\n"
           "  --version          print the version\n"
           "  -h, --help         print this help\n";
}

QString TCommandLine::PathsReport() {
    // The plan tool too: an installed program must find it in libexec.
    const std::string planTool = FFTPlanToolPath();
    // Each %n is filled in order by the four arguments: data folder, settings file, sound folder
    // and plan tool. A temporary TSettingsStore is built only to ask for its file name.
    return QString("data files:   %1\n"
                   "settings:     %2\n"
                   "alert sounds: %3\n"
                   "plan tool:    %4\n")
        .arg(TAppPaths::DataFolder(), TSettingsStore().FileName(), TAppPaths::AudioPath(),
             planTool.empty() ? QString("none found (transform plans stay estimated)")
                              : QString::fromStdString(planTool));
}

// The harkon3 executable as a user meets it from a shell: each option's
// output and exit status (0 done, 2 a usage mistake, 1 a failure while
// working), run as a separate process without a display.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TRun {
    int ExitCode = -1;
    QByteArray Out, Err;
};

class CommandLine : public ::testing::Test {
protected:
    // Runs harkon3 with args in an environment of its own: no display, the
    // home and configuration folders inside the test's folder, so nothing
    // the user keeps is read or changed. extraEnv is added as NAME=VALUE.
    TRun Run(const QStringList& args, const QStringList& extraEnv = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        env.insert("HOME", Dir.path());
        env.insert("XDG_CONFIG_HOME", Dir.filePath("config"));
        env.insert("XDG_CACHE_HOME", Dir.filePath("cache"));
        const QString runtime = Dir.filePath("runtime"); // Qt wants it private
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", runtime);
        for (const QString& e : extraEnv)
            env.insert(e.section('=', 0, 0), e.section('=', 1));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(Dir.path());
        p.start(HARKON3_EXE, args);
        TRun r;
        if (!p.waitForStarted()) {
            ADD_FAILURE() << "cannot start " << HARKON3_EXE;
            return r;
        }
        // A run that should have stopped at its options would otherwise sit
        // in the window's event loop until the test's time-out.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "harkon3 " << args.join(' ').toStdString() << " did not finish";
        }
        r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.Out = p.readAllStandardOutput();
        r.Err = p.readAllStandardError();
        return r;
    }
    QString Path(const char* name) const { return Dir.filePath(name); }
    QTemporaryDir Dir;
};

TEST_F(CommandLine, UsageMistakesExitWithTwoAndSayWhat) {
    struct Case {
        QStringList args;
        QStringList env;
        const char* message;
    } cases[] = {
        {{"--headless"}, {}, "harkon3: Missing value for --headless\n"},
        {{"--headless", ""}, {}, "harkon3: Missing value for --headless\n"},
        {{"--settings"}, {}, "harkon3: Missing value for --settings\n"},
        {{"--data-dir"}, {}, "harkon3: Missing value for --data-dir\n"},
        {{"--bogus"}, {}, "harkon3: Unknown option --bogus (see --help)\n"},
        {{"--headless=out"}, {}, "harkon3: Unknown option --headless=out (see --help)\n"},
        {{"--help", "--bogus"}, {}, "harkon3: Unknown option --bogus (see --help)\n"},
        // Words no option takes are not dropped silently: a second folder,
        // a misspelt command.
        {{"--headless", "out", "extra"}, {}, "harkon3: Unknown argument extra (see --help)\n"},
        {{"analyze", "x.wav"},
         {"QT_QPA_PLATFORM=offscreen"},
         "harkon3: Unknown argument analyze (see --help)\n"},
        {{}, {}, "harkon3: no display; run with --headless DIR to analyse without a window\n"},
        {{"--frf"},
         {"QT_QPA_PLATFORM=offscreen"},
         "harkon3: --frf goes with --headless DIR (in the window, choose FRF in the tool bar)\n"},
    };
    for (const Case& c : cases) {
        const std::string what = "harkon3 " + c.args.join(' ').toStdString();
        const TRun r = Run(c.args, c.env);
        EXPECT_EQ(r.ExitCode, 2) << what;
        EXPECT_EQ(r.Err.toStdString(), c.message) << what;
        EXPECT_TRUE(r.Out.isEmpty()) << what << ": " << r.Out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(Path("out"))) << "a refused run wrote its folder";
}

TEST_F(CommandLine, HelpAndVersionPrintAndExitWithZero) {
    for (const char* option : {"--help", "-h"}) {
        const TRun r = Run({option});
        EXPECT_EQ(r.ExitCode, 0) << option;
        EXPECT_TRUE(r.Out.startsWith("Usage: harkon3 [options]\n")) << option;
        for (const char* listed : {"--headless DIR", "--frf", "--data-dir DIR", "--settings FILE",
                                   "--audio-dir DIR", "--learn-fft", "--version", "-h, --help"})
            EXPECT_TRUE(r.Out.contains(listed)) << option << " lists " << listed;
        EXPECT_TRUE(r.Err.isEmpty()) << option << ": " << r.Err.toStdString();
    }
    const TRun v = Run({"--version"});
    EXPECT_EQ(v.ExitCode, 0);
    EXPECT_EQ(v.Out.toStdString(), "harkon3 " HARKON3_VERSION "\n");
    EXPECT_TRUE(v.Err.isEmpty()) << v.Err.toStdString();
}

TEST_F(CommandLine, HeadlessRunWritesItsFilesAndExitsWithZero) {
    // Qt's own options pass through to Qt, before or after ours.
    const TRun r = Run({"-platform", "offscreen", "--headless", Path("out"), "--settings",
                        Path("s.ini")});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.startsWith("Harkon3 headless run: 5 captures of the simulated hammer\n"))
        << r.Out.toStdString();
    for (const char* name : {"spectrum.csv", "spectrum.avC", "capture.wav", "window.png"})
        EXPECT_GT(QFile(QDir(Path("out")).filePath(name)).size(), 0) << name;
    // Nobody may take the results for a measurement.
    EXPECT_EQ(r.Err.toStdString(), "input: simulated hammer\n");
}

// The FRF of the simulated structure: its files, and a line per mode with the
// structure's three natural frequencies (180, 650 and 1450 Hz).
TEST_F(CommandLine, HeadlessFrfRunWritesTheFrfAndItsModes) {
    const TRun r = Run({"-platform", "offscreen", "--headless", Path("frf"), "--frf", "--settings",
                        Path("s.ini")});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Err.toStdString(), "input: simulated hammer and structure\n");
    EXPECT_TRUE(r.Out.startsWith("Harkon3 headless run: 5 strikes of the simulated hammer and structure\n"))
        << r.Out.toStdString();
    for (const char* name : {"frf.csv", "frf.uff", "modes.csv", "window.png", "stability.png"})
        EXPECT_GT(QFile(QDir(Path("frf")).filePath(name)).size(), 0) << name;
    const QRegularExpression mode("^mode (\\d)  f ([0-9.]+) Hz  damping [0-9.]+ %  \\|H\\| [0-9.]+ FS/FS$",
                                  QRegularExpression::MultilineOption);
    std::vector<double> found;
    for (auto it = mode.globalMatch(QString::fromUtf8(r.Out)); it.hasNext();)
        found.push_back(it.next().captured(2).toDouble());
    ASSERT_EQ(found.size(), 3u) << r.Out.toStdString();
    const double natural[] = {180, 650, 1450};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(found[i], natural[i], 0.005 * natural[i]) << i;
    // The CSV of the modes carries the same three.
    QFile modes(QDir(Path("frf")).filePath("modes.csv"));
    ASSERT_TRUE(modes.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(modes.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], "frequency_Hz,damping_ratio,magnitude,mpc");
}

// "fit --pictures" draws with no display and no platform chosen; a fit that
// fails draws nothing.
TEST_F(CommandLine, FitDrawsItsPicturesWithoutADisplay) {
    QFile csv(Path("frf.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("frequency_Hz,real,imag,coherence\n");
    for (int k = 0; k <= 2000; ++k) {
        // Accelerance of two modes, 150 and 420 Hz.
        const double f = 0.5 * k, w = 2 * M_PI * f;
        std::complex<double> h = 0;
        for (const auto& [fn, zeta] : {std::pair{150.0, 0.01}, std::pair{420.0, 0.008}}) {
            const double wn = 2 * M_PI * fn;
            h += -w * w / std::complex<double>(wn * wn - w * w, 2 * zeta * wn * w);
        }
        csv.write(QString("%1,%2,%3,1\n")
                      .arg(f)
                      .arg(h.real(), 0, 'g', 12)
                      .arg(h.imag(), 0, 'g', 12)
                      .toUtf8());
    }
    csv.close();
    const TRun r = Run({"fit", "frf.csv", "--pictures", "pictures"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.startsWith("mode 1  f 150.00 Hz")) << r.Out.toStdString();
    EXPECT_TRUE(r.Err.isEmpty()) << r.Err.toStdString();
    for (const char* name : {"stability.png", "mac.png", "synthesis.png", "shapes.png"}) {
        const QString path = QDir(Path("pictures")).filePath(name);
        EXPECT_GT(QFile(path).size(), 10000) << name;
        EXPECT_FALSE(QImage(path).isNull()) << name;
    }
    const TRun bad = Run({"fit", "missing.csv", "--pictures", "none"});
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_TRUE(bad.Err.startsWith("harkon3 fit: ")) << bad.Err.toStdString();
    EXPECT_FALSE(QDir(Path("none")).exists());
}

TEST_F(CommandLine, FailuresWhileWorkingExitWithOne) {
    QFile file(Path("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        QStringList args;
        std::string message;
    } cases[] = {
        {{"--headless", Path("plain/out")},
         "harkon3: Cannot create the folder " + Path("plain/out").toStdString() + "\n"},
        {{"analyse", Path("missing.wav")},
         "harkon3: Cannot open \"" + Path("missing.wav").toStdString() + "\": no such file\n"},
    };
    for (const Case& c : cases) {
        const std::string what = "harkon3 " + c.args.join(' ').toStdString();
        const TRun r = Run(c.args);
        EXPECT_EQ(r.ExitCode, 1) << what;
        EXPECT_EQ(r.Err.toStdString(), c.message) << what;
    }
}

} // namespace

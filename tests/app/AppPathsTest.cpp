#include "AppTestUtil.h"
#include "app/AppPaths.h"
#include "app/SaveDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(AppPathsTest, CommandLinePointsTheProgramElsewhere) {
    const QString program = QCoreApplication::applicationDirPath();
    EXPECT_EQ(TAppPaths::DataFile(TAppPaths::SampleRateFile), program + "/HKSampleRate.dat");
    EXPECT_TRUE(TAppPaths::SettingsFile().isEmpty());

    TScopedAppPaths restore; // the defaults again however this test ends
    const QStringList rest = TAppPaths::ApplyCommandLine(
        {"harkon3", "--data-dir", "/tmp/d", "-x", "--settings", "/tmp/s.ini", "--audio-dir",
         "/tmp/a"});
    EXPECT_EQ(rest, (QStringList{"harkon3", "-x"}));
    EXPECT_EQ(TAppPaths::DataFile(TAppPaths::TriggerSettingsFile),
              "/tmp/d/HKTriggerSettings.dat");
    EXPECT_EQ(TAppPaths::SettingsFile(), "/tmp/s.ini");
    EXPECT_EQ(TAppPaths::AudioPath(), "/tmp/a/");
    EXPECT_THROW(TAppPaths::ApplyCommandLine({"harkon3", "--settings"}), std::runtime_error);

    TAppPaths::SetDataFolder({});
    TAppPaths::SetSettingsFile({});
    TAppPaths::SetAudioPath({});
    EXPECT_EQ(TAppPaths::DataFolder(), program);
    EXPECT_EQ(TAppPaths::AudioPath(), program + "/Audio files/");
}

// Where a program finds its sounds and keeps its data files, by how it lies
// on disk: beside itself when run from its build folder, the shared data
// folder and the user's data folder when installed.
TEST(AppPathsTest, LayoutChoosesSoundsAndDataFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_FALSE(userData.isEmpty());

    // Installed, the window program lies in libexec/harkon3 (harkon3 in
    // bin starts it).
    const QString installedBin = root.filePath("usr/libexec/harkon3");
    const QString installedSounds =
        QDir(TAppPaths::SharedDataFolder(installedBin)).filePath("sounds");
    ASSERT_TRUE(QDir().mkpath(installedBin));
    ASSERT_TRUE(QDir().mkpath(installedSounds));
    EXPECT_EQ(installedSounds, root.filePath("usr/share/harkon3/sounds"));

    const QString buildBin = root.filePath("build");
    ASSERT_TRUE(QDir().mkpath(buildBin + "/Audio files"));

    struct {
        const char* Why;
        QString Program;
        bool Installed;
        QString Sounds, Data;
    } cases[] = {
        {"installed", installedBin, true, installedSounds + "/", userData},
        {"build folder", buildBin, false, buildBin + "/Audio files/", buildBin},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TAppPaths::Installed(c.Program), c.Installed) << c.Why;
        EXPECT_EQ(TAppPaths::DefaultAudioPath(c.Program), c.Sounds) << c.Why;
        EXPECT_EQ(TAppPaths::DefaultDataFolder(c.Program), c.Data) << c.Why;
    }

    // A build folder nobody may write to keeps its sounds but not the lists.
    TReadOnlyFolder readOnly(buildBin);
    if (!readOnly.Ok()) GTEST_SKIP() << "cannot make a folder read-only here";
    EXPECT_EQ(TAppPaths::DefaultAudioPath(buildBin), buildBin + "/Audio files/");
    EXPECT_EQ(TAppPaths::DefaultDataFolder(buildBin), userData);
}

TEST(AppPathsTest, SpectrumDialogReportsTheChosenFilter) {
    for (int filter : {0, 1}) {
        WhenModal<QFileDialog>([filter](QFileDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Save spectrum");
            const QStringList filters = d->nameFilters();
            ASSERT_EQ(filters.size(), 2);
            d->selectNameFilter(filters[filter]);
            d->selectFile("/tmp/spectrum.csv");
            static_cast<QDialog*>(d)->accept();  // public there, protected here
        });
        QString name;
        int index = 0;
        ASSERT_TRUE(TSaveDialogs::RunSpectrumDialog(nullptr, name, index));
        EXPECT_EQ(index, filter + 1);
        EXPECT_EQ(name, "/tmp/spectrum.csv");
    }
    WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    QString name;
    EXPECT_FALSE(TSaveDialogs::RunWavDialog(nullptr, name));
}

} // namespace

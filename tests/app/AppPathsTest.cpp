#include "AppTestUtil.h"
#include "app/AppPaths.h"
#include "app/SaveDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <gtest/gtest.h>

namespace {

TEST(AppPathsTest, CommandLinePointsTheProgramElsewhere) {
    const QString program = QCoreApplication::applicationDirPath();
    EXPECT_EQ(TAppPaths::DataFile(TAppPaths::SampleRateFile), program + "/HKSampleRate.dat");
    EXPECT_TRUE(TAppPaths::SettingsFile().isEmpty());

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

/*
 * Tests the alert player and the sound files that ship with it. A recording hook stands in for the
 * player's Play function, so the tests can check which paths would sound. Alerts sound only when
 * the player is enabled, the kind is known and its file is in the folder. The built sounds are
 * opened with libsndfile and checked for format, length and level. TWavPlayer reports unreadable
 * or missing files by returning false.
 */
#include "AppTestUtil.h"
#include "app/AlertPlayer.h"
#include "app/AppPaths.h"
#include "app/WavPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace {

// The five file names in kind order: entry k is what TAlertPlayer::FileName(k) returns and what
// alert kind k plays.
const char* const AlertFiles[] = {"Successful capture.wav", "Capture problem.wav",
                                  "Averages done.wav", "Last point.wav", "Warning.wav"};

struct TRecordedPlayer {
    explicit TRecordedPlayer(const QString& folder) : Player(folder) {
        // The lambda captures this, so each TRecordedPlayer must stay where it was built; a copy
        // would still record into the original's list.
        Player.Play = [this](const QString& path) { Played << path; };
    }
    TAlertPlayer Player;
    QStringList Played;
};

TEST(AlertPlayerTest, FileNamesOfTheKinds) {
    for (int k = 0; k < 5; ++k) EXPECT_EQ(TAlertPlayer::FileName(k), AlertFiles[k]) << k;
    EXPECT_TRUE(TAlertPlayer::FileName(5).isEmpty());
    EXPECT_TRUE(TAlertPlayer::FileName(-1).isEmpty());
}

TEST(AlertPlayerTest, PlaysOnlyWhenOnAndTheFileExists) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // Only the capture-problem file exists, so the other kinds stay silent. Four bytes are enough
    // because Play is replaced and the file is never decoded.
    WriteFileBytes(folder + "Capture problem.wav", "RIFF");

    // Not enabled: nothing plays even though the file exists.
    TRecordedPlayer off(folder);
    off.Player.PlayAlert(alCaptureProblem);
    EXPECT_TRUE(off.Played.isEmpty());

    TRecordedPlayer on(folder);
    on.Player.SetEnabled(true);
    on.Player.PlayAlert(alCaptureProblem);
    on.Player.PlayAlert(alSuccessfulCapture);  // no such file: silent
    on.Player.PlayAlert(TAlertKind(7));        // no such kind: silent
    EXPECT_EQ(on.Played, QStringList{folder + "Capture problem.wav"});

    // The folder itself is missing, so none of the five kinds plays.
    TRecordedPlayer noFolder(dir.path() + "/missing/");
    noFolder.Player.SetEnabled(true);
    for (int k = 0; k < 5; ++k) noFolder.Player.PlayAlert(TAlertKind(k));
    EXPECT_TRUE(noFolder.Played.isEmpty());
}

// The build puts the synthesised sounds beside the program; they must be
// short mono PCM files every player can read.
TEST(AlertPlayerTest, BuiltSoundsAreShortPcmWavFiles) {
    const QString folder = QCoreApplication::applicationDirPath() + "/Audio files/";
    EXPECT_EQ(TAppPaths::AudioPath(), folder);
    for (const char* name : AlertFiles) {
        const std::string path = (folder + name).toStdString();
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << name;
        EXPECT_EQ(info.channels, 1) << name;
        // For example, 11025 frames at 44100/s last 0.25 s, inside the 0.1 to 0.6 s range.
        const double seconds = double(info.frames) / info.samplerate;
        EXPECT_GT(seconds, 0.1) << name;
        EXPECT_LT(seconds, 0.6) << name;
        std::vector<double> x(size_t(info.frames));
        // sf_read_double scales 16-bit samples to the range -1 to 1 by default, so the peak bounds
        // are fractions of full scale.
        sf_read_double(f, x.data(), info.frames);
        sf_close(f);
        double peak = 0;
        for (double v : x) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.2) << name;   // audible
        EXPECT_LT(peak, 0.99) << name;  // not clipped
    }
}

TEST(AlertPlayerTest, UnplayableFilesAreSilentFailures) {
    QTemporaryDir dir;
    const QString junk = dir.path() + "/junk.wav";
    // A RIFF/WAVE header with no valid chunks after it; PlayFile returns false for it, just as for
    // the missing file.
    WriteFileBytes(junk, "RIFF....WAVEjunk");
    EXPECT_FALSE(TWavPlayer::PlayFile(junk.toStdString()));
    EXPECT_FALSE(TWavPlayer::PlayFile((dir.path() + "/none.wav").toStdString()));
}

} // namespace

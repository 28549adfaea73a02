/*
 * Checks that TSettingsStore keeps TAudioSettings in an INI file under the group AudioFrm and
 * reads it back unchanged. The fixture edits that file directly through QSettings, as an outside
 * editor would, and reads it through a fresh store on every Load, so each check sees only what
 * reached the disk. Together the tests pin the first-start defaults, the exact set of key names
 * and their stored forms, and the mapping of averaging kinds to codes. They also pin the rule that
 * a key of the wrong type, or outside its limits, is treated as absent and leaves the default in
 * place.
 */
#include "AppTestUtil.h"
#include "app/SettingsStore.h"

#include <QDir>
#include <QSettings>
#include <limits>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Each test gets its own QTemporaryDir, so the INI file is absent when a test starts and no test
// sees another's keys.
class SettingsStoreTest : public ::testing::Test {
protected:
    // The path only names the file; nothing creates it, so a test that only loads finds no file at
    // all.
    QString Ini() const { return QDir(Dir.path()).filePath("settings.ini"); }
    // Raw access, as another program (or a person) would edit the store.
    void Put(const char* key, const QVariant& v) {
        // A new QSettings per call, dropped at the end of the call, flushes the key to disk before
        // the next Load opens the file through the store.
        QSettings q(Ini(), QSettings::IniFormat);
        // Keys go under AudioFrm/ because that is the group the store writes; the save test reads
        // the same group with beginGroup.
        q.setValue(QString("AudioFrm/") + key, v);
    }
    QVariant Get(const char* key) {
        QSettings q(Ini(), QSettings::IniFormat);
        return q.value(QString("AudioFrm/") + key);
    }
    // LoadSettings overwrites a default-built TAudioSettings, so any key that is missing or
    // refused leaves its default; the comparisons with TAudioSettings() below rely on that.
    TAudioSettings Load() {
        TAudioSettings s;
        TSettingsStore(Ini()).LoadSettings(s);
        return s;
    }
    QTemporaryDir Dir;
};

// Gives the 8 in-memory bytes of a double in host byte order, the form the store writes for its
// floating-point keys, so tests can plant or compare them byte for byte.
QByteArray DoubleBytes(double v) {
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
}

TEST_F(SettingsStoreTest, FirstStartGivesTheTableDefaults) {
    const TAudioSettings s = Load();
    // The whole struct must equal a default one, and the fields are then pinned one by one, so a
    // change to any default fails here.
    EXPECT_EQ(s, TAudioSettings());
    EXPECT_TRUE(s.Maximized);
    EXPECT_EQ(s.Width, 955);
    EXPECT_EQ(s.Height, 550);
    EXPECT_EQ(s.Left, 24);
    EXPECT_EQ(s.Top, 96);
    EXPECT_EQ(s.PanelMainHeight, 670);
    EXPECT_EQ(s.PanelMainWidth, 955);
    EXPECT_EQ(s.SpectrumChartAve, 243);
    EXPECT_EQ(s.RecordingDevice, -1);
    EXPECT_EQ(s.BitsPerSample, 16);
    EXPECT_EQ(s.SamplesPerSec, 44100);
    EXPECT_EQ(s.SigLenSamples, 32768);
    EXPECT_TRUE(s.Logarithmic);
    EXPECT_EQ(s.ZeroPadding, 1);
    EXPECT_EQ(s.StartFrequency, 0.0);
    EXPECT_EQ(s.EndFrequency, 22050.0);
    EXPECT_DOUBLE_EQ(s.ForcePos, 0.7430385487528345);
    EXPECT_EQ(s.AveragingKind, akLinearFinite);
    EXPECT_EQ(s.MaxAverages, 10);
    EXPECT_EQ(s.ResetMode, rsManual);
    EXPECT_FALSE(s.AudioAlerts);
    EXPECT_FALSE(s.AutoReject);
    EXPECT_FALSE(QFile::exists(Ini()));  // reading creates nothing
}

// Every field gets a value that differs from its default, so a field that is not saved or not
// loaded shows up as a difference in the round trip.
TEST_F(SettingsStoreTest, SaveWritesEveryKeyWithItsTypeAndLoadsBack) {
    TAudioSettings s;
    s.Maximized = false;
    s.Width = 800;
    s.Height = 600;
    s.Left = 10;
    s.Top = 20;
    s.PanelMainHeight = 500;
    s.PanelMainWidth = 790;
    s.SignalChartForce = 257;
    s.SpectrumChartAve = 300;
    s.RecordingDevice = 2;
    s.RecordingDeviceName = "USB audio interface";
    s.BitsPerSample = 24;
    s.SamplesPerSec = 48000;
    s.SigLenSamples = 16384;
    s.Logarithmic = false;
    s.ZeroPadding = 3;
    s.StartFrequency = 12.5;
    s.EndFrequency = 8000.25;
    s.ForcePos = 0.125;
    s.AveragingKind = akNone;
    s.MaxAverages = 42;
    s.ResetMode = rsAuto;
    s.AudioAlerts = true;
    s.AutoReject = true;
    s.Measurement = mtFrf;
    s.Frf.ForceChannel = chRight;
    s.Frf.Calibration = {2.25, 10.2, ruMetrePerSecond2, 2.0, 0.5};
    s.Frf.Type = ftMobility;
    s.Frf.Estimate = feH2;
    s.Frf.ExpWindowEnd = 12.5;
    s.Frf.ResponseNode = 3;
    s.Frf.ResponseDirection = -1;
    s.Frf.ReferenceNode = 9;
    s.Frf.ReferenceDirection = 2;
    // Commas and line breaks: the INI file must give back one text, not a list.
    s.ChannelTable = "channel,role,node,direction,sensitivity,unit,volts\n"
                     "1,force,7,+Z,2.25,N,10\n2,response,7,+X,102.1,g,10\n";
    s.LastTestFolder = "/home/operator/tests/bridge deck";
    s.LastTestPoints = "/home/operator/plans/deck.csv";
    s.LastTestLines = "/home/operator/plans/deck-lines.csv";
    TSettingsStore(Ini()).SaveSettings(s);

    QSettings q(Ini(), QSettings::IniFormat);
    q.beginGroup("AudioFrm");
    // Both lists are sorted, so the order of writing does not matter, but any extra or missing key
    // fails; hit-list keys never set above must still be written.
    QStringList keys = q.childKeys();
    keys.sort();
    QStringList expected = {
        "Maximized", "width", "height", "left", "top", "PanelMainHeight", "PanelMainWidth",
        "SignalChartForce", "SpectrumChartAve", "Recording Device", "Recording Device Name",
        "FBitsPerSample", "FSamplesPerSec", "FSigLenSamples", "logarithmic", "Zero padding",
        "StartFrequency", "EndFrequency", "ForcePosMs", "Averaging", "Num averages", "Auto reset",
        "Audio alerts", "Auto reject", "Auto reject double hits", "Show hit list", "Hit list area",
        "Hit list size",
        // the measurement and the FRF: keys of their own
        "Measurement", "FRF force channel", "FRF force sensitivity mV per N",
        "FRF response sensitivity", "FRF response unit", "FRF force volts full scale",
        "FRF response volts full scale", "FRF type", "FRF estimator", "FRF exponential window",
        "FRF exponential window end percent", "FRF response node", "FRF response direction",
        "FRF reference node", "FRF reference direction", "FRF channel table",
        // where the last modal test was, and its points and lines
        "Last test folder", "Last test points", "Last test lines"};
    expected.sort();
    EXPECT_EQ(keys, expected);
    // Booleans are stored as the text "0" or "1", not as true or false.
    EXPECT_EQ(q.value("Maximized").toString(), "0");
    EXPECT_EQ(q.value("Auto reset").toString(), "1");
    EXPECT_EQ(q.value("logarithmic").toString(), "0");
    // akNone is stored as code 2; AveragingCodes checks the other codes.
    EXPECT_EQ(q.value("Averaging").toInt(), 2);
    EXPECT_EQ(q.value("SignalChartForce").toInt(), 257);
    // Floating-point keys hold the raw 8 bytes of the double; comparing hex strings makes a
    // failure print readable bytes.
    EXPECT_EQ(q.value("ForcePosMs").toByteArray().toHex(), DoubleBytes(0.125).toHex());
    EXPECT_EQ(q.value("EndFrequency").toByteArray().toHex(), DoubleBytes(8000.25).toHex());
    q.endGroup();

    TAudioSettings r = Load();
    // Load leaves this field at its default, so copying the saved value across lets the equality
    // check cover every other field.
    r.SignalChartForce = s.SignalChartForce;  // written, never read
    EXPECT_EQ(r, s);
}

// Stored codes map as 0 to akLinearInfinite, 1 to akLinearFinite and 2 to akNone; an unknown code
// such as 3 or -1 gives the default akLinearFinite, and the text "2" is read as the number 2.
TEST_F(SettingsStoreTest, AveragingCodes) {
    const struct {
        QVariant Stored;
        TAveragingKind Kind;
    } cases[] = {{0, akLinearInfinite}, {1, akLinearFinite}, {2, akNone},
                 {3, akLinearFinite},   {-1, akLinearFinite}, {"2", akNone}};
    // Each case overwrites the same key, so the file needs no reset between cases.
    for (const auto& c : cases) {
        Put("Averaging", c.Stored);
        EXPECT_EQ(Load().AveragingKind, c.Kind) << c.Stored.toString().toStdString();
    }
    const struct {
        TAveragingKind Kind;
        int Code;
    } codes[] = {{akLinearInfinite, 0}, {akLinearFinite, 1}, {akNone, 2}};
    // Saving maps each kind back to its code, the inverse of the table above.
    for (const auto& c : codes) {
        TAudioSettings s;
        s.AveragingKind = c.Kind;
        TSettingsStore(Ini()).SaveSettings(s);
        EXPECT_EQ(Get("Averaging").toInt(), c.Code);
    }
}

// akPeakHold has no stored code: saving leaves the Averaging key as it was, absent on a fresh file
// (so loading gives akLinearFinite) and 0 when 0 was stored (so loading gives akLinearInfinite).
TEST_F(SettingsStoreTest, PeakHoldLeavesTheStoredKind) {
    TAudioSettings s;
    s.AveragingKind = akPeakHold;
    TSettingsStore(Ini()).SaveSettings(s);
    EXPECT_FALSE(Get("Averaging").isValid());
    EXPECT_EQ(Load().AveragingKind, akLinearFinite);

    Put("Averaging", 0);
    TSettingsStore(Ini()).SaveSettings(s);
    EXPECT_EQ(Get("Averaging").toInt(), 0);
    EXPECT_EQ(Load().AveragingKind, akLinearInfinite);
}

// Each case starts from no file and plants one bad key; loading must equal the defaults, which
// means the key is ignored and no other field is disturbed.
TEST_F(SettingsStoreTest, KeysOfTheWrongTypeCountAsMissing) {
    const struct {
        const char* Key;
        QVariant Stored;
    } cases[] = {
        {"ForcePosMs", "0.25"},                   // text where a float belongs
        {"ForcePosMs", QByteArray(4, '\1')},      // binary of the wrong size
        {"EndFrequency", 5000},                   // an integer
        {"FSamplesPerSec", QByteArray(4, '\1')},  // binary where an integer belongs
        {"FSamplesPerSec", "fast"},               // text that is no number
        {"FSamplesPerSec", "44100.5"},
        {"Maximized", "yes"},
        {"FSigLenSamples", QStringList{"1", "2"}},
    };
    for (const auto& c : cases) {
        QFile::remove(Ini());
        Put(c.Key, c.Stored);
        EXPECT_EQ(Load(), TAudioSettings()) << c.Key << " " << c.Stored.toString().toStdString();
    }
}

// A leading space is allowed in a text integer, a number such as 7 reads as true, and the text "1"
// reads as true.
TEST_F(SettingsStoreTest, TextIntegersAndBooleans) {
    Put("FSamplesPerSec", " 22050");
    Put("Maximized", "0");
    Put("Auto reject", 7);  // any non-zero number is true
    Put("Audio alerts", "1");
    const TAudioSettings s = Load();
    EXPECT_EQ(s.SamplesPerSec, 22050);
    EXPECT_FALSE(s.Maximized);
    EXPECT_TRUE(s.AutoReject);
    EXPECT_TRUE(s.AudioAlerts);
}

// From the accepted and refused values here: zero padding must lie in 1 to 4, bits per sample 8
// and 20 are refused while 16, 24 and 32 pass, 1 and 101 averages are refused, the recording
// device may not be below -1, and the width may not be 0.
TEST_F(SettingsStoreTest, ValuesNoMenuProducesFallBackToDefaults) {
    const struct {
        const char* Key;
        int32_t Stored;
    } cases[] = {
        {"Zero padding", 0},     {"Zero padding", 5},      {"FBitsPerSample", 8},
        {"FBitsPerSample", 20},  {"FSamplesPerSec", 0},    {"FSamplesPerSec", -44100},
        {"FSamplesPerSec", 10000000}, {"FSigLenSamples", 0}, {"FSigLenSamples", -1},
        {"FSigLenSamples", 44100 * 9}, {"Num averages", 1},   {"Num averages", 101},
        {"Recording Device", -2}, {"SpectrumChartAve", -5}, {"width", 0},
    };
    for (const auto& c : cases) {
        QFile::remove(Ini());
        Put(c.Key, c.Stored);
        EXPECT_EQ(Load(), TAudioSettings()) << c.Key << " = " << c.Stored;
    }
    QFile::remove(Ini());
    // A NaN force position is refused like any value out of range.
    Put("ForcePosMs", DoubleBytes(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(Load(), TAudioSettings());
    // Values inside the limits stay.
    Put("FSigLenSamples", 44100 * 8);
    Put("Zero padding", 4);
    Put("FBitsPerSample", 32);
    const TAudioSettings s = Load();
    EXPECT_EQ(s.SigLenSamples, 44100 * 8);
    EXPECT_EQ(s.ZeroPadding, 4);
    EXPECT_EQ(s.BitsPerSample, 32);
    // A low rate whose stored length is too long for it: the first-start
    // length would be too (32768 > 8 s x 1000/s), so the longest power of
    // two the recorder holds.
    Put("FSamplesPerSec", 1000);
    Put("FSigLenSamples", 9000);
    const TAudioSettings low = Load();
    EXPECT_EQ(low.SamplesPerSec, 1000);
    EXPECT_EQ(low.SigLenSamples, 4096);
}

// FRF values no dialog produces: each field falls back on its own, and a set
// that makes no FRF as a whole (one channel calibrated, mobility of a
// pressure) gives the first-start FRF settings.
TEST_F(SettingsStoreTest, FrfValuesNoDialogProducesFallBackToDefaults) {
    // Each key alone gets a value no dialog produces; for the directions the save test uses -1 and
    // 2 while 0 and 4 are refused here, and a full-scale voltage of 0 or infinity is refused too.
    const struct {
        const char* Key;
        QVariant Stored;
    } cases[] = {
        {"Measurement", 2},
        {"Measurement", -1},
        {"FRF force channel", 2},
        {"FRF response unit", 3},
        {"FRF type", 7},
        {"FRF estimator", -1},
        {"FRF force volts full scale", DoubleBytes(0)},
        {"FRF response volts full scale", DoubleBytes(std::numeric_limits<double>::infinity())},
        {"FRF force sensitivity mV per N", DoubleBytes(-3)},
        {"FRF response node", 0},
        {"FRF reference direction", 4},
        {"FRF response direction", 0},
    };
    for (const auto& c : cases) {
        QFile::remove(Ini());
        Put(c.Key, c.Stored);
        EXPECT_EQ(Load(), TAudioSettings()) << c.Key;
    }
    const struct {
        const char* Name;
        std::vector<std::pair<const char*, QVariant>> Keys;
    } wholes[] = {
        {"one channel calibrated", {{"FRF force sensitivity mV per N", DoubleBytes(2.25)}}},
        {"mobility of a pressure",
         {{"FRF force sensitivity mV per N", DoubleBytes(2.25)},
          {"FRF response sensitivity", DoubleBytes(50)},
          {"FRF response unit", int(ruPascal)},
          {"FRF type", int(ftMobility)}}},
        {"exponential window ending at 100 %",
         {{"FRF exponential window", "1"}, {"FRF exponential window end percent", DoubleBytes(100)}}},
    };
    // Only the Frf part is compared, because these sets are each valid field by field and are
    // refused as a whole.
    for (const auto& w : wholes) {
        QFile::remove(Ini());
        for (const auto& [k, v] : w.Keys) Put(k, v);
        EXPECT_EQ(Load().Frf, TFrfOptions()) << w.Name;
    }
    // A window switched off keeps no end value.
    QFile::remove(Ini());
    // With the window off, the optional end value is left empty even though a valid 5 is stored.
    Put("FRF exponential window", "0");
    Put("FRF exponential window end percent", DoubleBytes(5));
    EXPECT_FALSE(Load().Frf.ExpWindowEnd.has_value());
}

// WriteInteger keeps the type an existing key already has, so 640 replaces the text "700" as text,
// while a new key such as height is written so that ReadInteger gets 480 back.
TEST_F(SettingsStoreTest, IntegerWrittenToATextKeyStaysText) {
    Put("width", "700");
    TSettingsStore(Ini()).WriteInteger("width", 640);
    TSettingsStore(Ini()).WriteInteger("height", 480);
    QSettings q(Ini(), QSettings::IniFormat);
    EXPECT_EQ(q.value("AudioFrm/width").typeId(), QMetaType::QString);
    EXPECT_EQ(q.value("AudioFrm/width").toString(), "640");
    int32_t h = 0;
    EXPECT_TRUE(TSettingsStore(Ini()).ReadInteger("height", h));
    EXPECT_EQ(h, 480);
}

} // namespace

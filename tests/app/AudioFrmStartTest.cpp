// The main window's start-up, its settings and data files, the sample-rate
// and signal-length menus, the view options and closing.
#include "FrmRig.h"

#include "app/DataFiles.h"
#include "app/FrmAddMenuItem.h"
#include "app/FrmTriggerSettings.h"
#include "app/RecordingDeviceFrm.h"
#include "app/FrmAveraging.h"
#include "app/SettingsStore.h"
#include "app/SpinEdit.h"
#include "charts/SpectrumChart.h"
#include "charts/SpectrumMarkTool.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Separators come out as "-", so an expected list can mark where a separator stands.
QStringList MenuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
    return texts;
}

// Eight little-endian bytes of a double. The store holds float keys such as ForcePosMs and
// EndFrequency in this form, and a float key holding text counts as missing.
QByteArray DoubleBytes(double v) {
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

} // namespace

TEST(AudioFrmStart, FirstStartShowsTheDefaults) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    EXPECT_TRUE(f.Session.Created());
    EXPECT_EQ(f.windowTitle(), "Spectrum analyser");
    // The resolution is rate over signal length: 44100 / 32768 = 1.3458, shown to three places.
    EXPECT_EQ(f.W.StatusPanel0->text(), "Hz res: 1.346");
    // The top of the range is bin 16383 at that spacing: 16383 × 44100 / 32768 = 22048.65. That is
    // the same value the close check finds written as EndFrequency.
    EXPECT_EQ(f.W.StatusPanel1->text(), "Freq range (Hz): 0.00 to 22048.65");
    EXPECT_EQ(f.W.PanelAverages->text(), " Averages: 0");
    EXPECT_EQ(f.W.BtnMonitor->text(), "START");
    EXPECT_EQ(TAudioFrm::ButtonImage(f.W.BtnMonitor), 0);
    EXPECT_EQ(f.W.BtnReset->text(), "Inactive");
    EXPECT_FALSE(f.W.BtnReset->isEnabled());
    EXPECT_FALSE(f.W.BtnSaveFRF->isEnabled());
    EXPECT_FALSE(f.W.BtnResetAve->isEnabled());
    EXPECT_EQ(f.W.BtnNumBits->text(), "16 bits");
    EXPECT_EQ(f.W.BtnSampleRate->text(), "44100 samps/sec");
    EXPECT_EQ(f.W.BtnSigLen->text(), "32768 samps");
    EXPECT_EQ(f.W.BtnWindow->text(), "Rectangular (no windowing)");
    EXPECT_TRUE(f.W.ZeroPadding1[0]->isChecked());
    EXPECT_EQ(f.Session.AveragingKind(), akLinearFinite);
    EXPECT_EQ(f.Session.MaxAverages(), 10);
    EXPECT_EQ(f.Session.ResetMode(), rsManual);
    // The session's finite linear kind with 10 maximum averages reaches the analyser's statistics
    // as linear averaging over 10.
    EXPECT_EQ(f.SpectrumAnalyzerForce.Stats().Averaging(), avLinear);
    EXPECT_EQ(f.SpectrumAnalyzerForce.Stats().Averages(), 10u);
    // The marker stands at the end: only the last sample is cut.
    EXPECT_DOUBLE_EQ(f.Session.ForcePos(), 32768.0 / 44100.0);
    EXPECT_EQ(f.Session.ForceIndex(), 32767);
    // Trigger: 20 samples before, +10 % and -100 % of 16-bit full scale.
    EXPECT_EQ(f.SignalIn.TriggerDelay(), 20);
    EXPECT_EQ(f.SignalIn.TriggerAbove(), 3277.0);
    EXPECT_EQ(f.SignalIn.TriggerBelow(), -32768.0);
    // The buffer is bytes per sample times the rate: 2 × 44100 at 16 bits here, with 3 × 48000 at
    // 24 bits and 4 × 44100 at 32 bits further on.
    EXPECT_EQ(f.SignalIn.BufferSize(), 2 * 44100);
    EXPECT_EQ(f.SignalIn.Quantization(), 16);
    // The analyser holds half the 32768-sample signal; its last index, 16383, is the top of the
    // range above.
    EXPECT_EQ(f.SpectrumAnalyzerForce.Length(), 16384);
    EXPECT_FALSE(f.SignalTimer.Enabled());
    EXPECT_FALSE(f.SignalIn.DeviceOpen());
    // Nothing was written: data files only change through "Make default".
    EXPECT_FALSE(QFileInfo::exists(rig.File("HKSignalLength.dat")));
    // An empty log means a default start shows no message; if one does appear, the joined texts
    // are printed.
    EXPECT_TRUE(rig.messages.Texts.isEmpty()) << rig.messages.Texts.join("|").toStdString();
}

TEST(AudioFrmStart, MenusCarryTheirCaptions) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    const QList<QAction*> top = f.menuBar()->actions();
    // The ASSERT stops the check here, so the loop's top[i] never reads past the three menus.
    ASSERT_EQ(top.size(), 3);
    const struct {
        const char* title;
        QStringList items;
    } menus[] = {
        {"File", {"Open wav file", "Save audio to wav", "-", "Exit"}},
        {"Settings",
         {"Trigger settings", "Averaging", "Zero padding", "Select recording device", "Audio alerts",
          "Auto reject bad capture"}},
        {"Chart view options", {"Show spectrum marker", "Linear scale (vertical)", "Log frequency"}},
    };
    // The items in this order; commands added later may stand between them.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(top[i]->text(), menus[i].title);
        const QStringList texts = MenuTexts(top[i]->menu());
        int at = 0;
        for (const QString& item : menus[i].items) {
            // The search resumes at the previous match, so each expected item must stand at or
            // after the one before it.
            at = texts.indexOf(item, at);
            EXPECT_GE(at, 0) << menus[i].title << ": " << item.toStdString() << " missing or out of order in "
                             << texts.join(", ").toStdString();
            // Stopping at the first miss keeps one absent item from also failing each later
            // search, which would otherwise run on from -1.
            if (at < 0) break;
        }
    }
    // The bit-depth order matters, because the clip-level check picks its item as (bits − 16) / 8.
    EXPECT_EQ(MenuTexts(f.W.PopupMenuBits), QStringList({"16 bits", "24 bits", "32 bits"}));
    // The zero-padding factors say what they are.
    const char* padding[] = {"× 1 (none)", "× 2", "× 3", "× 4"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.W.ZeroPadding1[i]->text(), padding[i]);
    EXPECT_EQ(MenuTexts(f.W.PopupMenuWindow),
              QStringList({"Rectangular (no windowing)", "Hanning", "Hamming", "Flat Top"}));
    EXPECT_EQ(
        MenuTexts(f.W.PopupMenuSampleRate),
        QStringList({"11025 samps/sec", "22050 samps/sec", "44100 samps/sec", "48000 samps/sec"}));
    EXPECT_EQ(MenuTexts(f.W.PopupMenuSigLen),
              QStringList({"8192 samps", "16384 samps", "32768 samps", "65536 samps"}));
}

TEST(AudioFrmStart, ListFileIsSortedIntoTheMenuAndTheCurrentLengthAdded) {
    FrmRig rig;
    // A list file is a version header, then a count and that many 32-bit values, given here
    // unsorted.
    WriteFileBytes(rig.File("HKSignalLength.dat"),
                   DataHeader("FILE VERSION 1.0") + Int32Bytes({3, 4096, 65536, 1024}));
    TAudioFrm& f = rig.Create();
    // The menu shows the entries sorted, with the current 32768 added because the file lacks it.
    EXPECT_EQ(MenuTexts(f.W.PopupMenuSigLen),
              QStringList({"1024 samps", "4096 samps", "32768 samps", "65536 samps"}));
    EXPECT_EQ(f.W.BtnSigLen->text(), "32768 samps");
    // A menu item stands for the list entry at its position.
    f.W.PopupMenuSigLen->actions()[1]->trigger();
    EXPECT_EQ(f.Session.SigLenSamples(), 4096);
    EXPECT_EQ(f.W.BtnSigLen->text(), "4096 samps");
    EXPECT_EQ(f.SignalForce.Length(), 4096);
    // 44100 / 4096 = 10.767 Hz.
    EXPECT_EQ(f.W.StatusPanel0->text(), "Hz res: 10.767");
}

// The list editor takes any positive number; choosing a rate or length the
// recorder cannot hold is refused with the reason and changes nothing.
TEST(AudioFrmStart, MenuEntriesTheRecorderCannotHoldAreRefused) {
    FrmRig rig;
    WriteFileBytes(rig.File("HKSignalLength.dat"),
                   DataHeader("FILE VERSION 1.0") + Int32Bytes({3, 1, 32768, 524288}));
    WriteFileBytes(rig.File("HKSampleRate.dat"),
                   DataHeader("FILE VERSION 1.0") + Int32Bytes({3, 4000, 44100, 1000000}));
    TAudioFrm& f = rig.Create();
    // Items are picked by sorted position. The reasons quote durations: 524288 / 44100 = 11.89 s,
    // and 32768 / 4000 = 8.19 s.
    struct Case {
        QMenu* Menu;
        int Item;
        const char* Reason;
    } cases[] = {
        {f.W.PopupMenuSigLen, 0, "at least 2 samples"},
        {f.W.PopupMenuSigLen, 2, "524288 samps at 44100 samps/sec last 11.9 s"},
        {f.W.PopupMenuSampleRate, 0, "32768 samps at 4000 samps/sec last 8.2 s"},
        {f.W.PopupMenuSampleRate, 2, "1000000 samps/sec is more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reason);
        // The log is cleared for each case, so exactly one refusal is counted for each.
        rig.messages.Texts.clear();
        c.Menu->actions()[c.Item]->trigger();
        ASSERT_EQ(rig.messages.Texts.size(), 1);
        EXPECT_TRUE(rig.messages.Texts[0].contains(c.Reason)) << rig.messages.Texts[0].toStdString();
        // After every refusal the length, rate and both buttons still read 32768 and 44100.
        EXPECT_EQ(f.Session.SigLenSamples(), 32768);
        EXPECT_EQ(f.SignalIn.SamplingFrequency(), 44100);
        EXPECT_EQ(f.W.BtnSigLen->text(), "32768 samps");
        EXPECT_EQ(f.W.BtnSampleRate->text(), "44100 samps/sec");
    }
}

// Damaged files and keys of the wrong type count as missing; values no menu
// produces fall back to their defaults. Either way the start completes.
TEST(AudioFrmStart, DamagedFilesAndOddSettingsFallBackToDefaults) {
    const struct {
        const char* what;
        std::function<void(FrmRig&)> spoil;
    } cases[] = {
        {"list file ends early",
         [](FrmRig& r) {
             // The header announces a count of 3, but only one value follows.
             WriteFileBytes(r.File("HKSampleRate.dat"), DataHeader("FILE VERSION 1.0") + Int32Bytes({3, 8000}));
         }},
        {"trigger file ends early",
         [](FrmRig& r) {
             WriteFileBytes(r.File("HKTriggerSettings.dat"), DataHeader("FILE VERSION 1.1") + Int32Bytes({5}));
         }},
        {"list file of another version",
         [](FrmRig& r) {
             // A well-formed count and value, but under the 1.1 header instead of the 1.0 the list
             // file is otherwise written with.
             WriteFileBytes(r.File("HKSampleRate.dat"), DataHeader("FILE VERSION 1.1") + Int32Bytes({1, 8000}));
         }},
        {"float keys holding text",
         [](FrmRig& r) {
             auto s = r.Store();
             s->setValue("StartFrequency", "abc");
             s->setValue("ForcePosMs", "0.1");
             s->setValue("FSamplesPerSec", "fast");
         }},
        {"zero padding 7, 20 bits, rate 0, length 0",
         [](FrmRig& r) {
             auto s = r.Store();
             s->setValue("Zero padding", 7);
             s->setValue("FBitsPerSample", 20);
             s->setValue("FSamplesPerSec", 0);
             s->setValue("FSigLenSamples", 0);
         }},
        {"negative rate, length larger than the ring",
         [](FrmRig& r) {
             auto s = r.Store();
             s->setValue("FSamplesPerSec", -44100);
             s->setValue("FSigLenSamples", 1 << 30);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig per case keeps one case's spoiled files and keys out of the next.
        FrmRig rig;
        c.spoil(rig);
        TAudioFrm& f = rig.Create();
        EXPECT_TRUE(f.Session.Created());
        EXPECT_EQ(f.Session.SamplesPerSec(), 44100);
        EXPECT_EQ(f.Session.SigLenSamples(), 32768);
        EXPECT_EQ(f.Session.ZeroPadding(), 1);
        EXPECT_EQ(f.Session.BitsPerSample(), 16);
        EXPECT_EQ(f.W.StatusPanel1->text(), "Freq range (Hz): 0.00 to 22048.65");
        EXPECT_EQ(f.SignalIn.TriggerDelay(), 20);
        EXPECT_EQ(f.SignalIn.TriggerAbove(), 3277.0);
        // The default rate list is back: four entries starting at 11025, as the menu shows on a
        // clean start.
        EXPECT_EQ(f.SampleRateList().Count(), 4);
        EXPECT_EQ(f.SampleRateList()[0].Value, 11025);
    }
}

TEST(AudioFrmStart, StoredSettingsAreApplied) {
    FrmRig rig;
    {
        auto s = rig.Store();
        s->setValue("FBitsPerSample", 24);
        s->setValue("FSamplesPerSec", 48000);
        s->setValue("FSigLenSamples", 16384);
        s->setValue("Zero padding", 2);
        s->setValue("logarithmic", "0");
        s->setValue("ForcePosMs", DoubleBytes(0.25)); // inside the 0.34 s capture
        s->setValue("Averaging", 2);
        s->setValue("Auto reset", "1");
        s->setValue("Audio alerts", "1");
        s->setValue("Auto reject", "1");
        s->setValue("Recording Device", 0);
    }
    TAudioFrm& f = rig.Create();
    EXPECT_EQ(f.W.BtnNumBits->text(), "24 bits");
    EXPECT_EQ(f.SignalIn.Quantization(), 24);
    // 3 bytes per sample × 48000.
    EXPECT_EQ(f.SignalIn.BufferSize(), 3 * 48000);
    EXPECT_EQ(f.SignalIn.TriggerAbove(), 838835.0); // 10 % of 24-bit full scale
    EXPECT_EQ(f.W.BtnSampleRate->text(), "48000 samps/sec");
    EXPECT_EQ(f.W.BtnSigLen->text(), "16384 samps");
    EXPECT_TRUE(f.W.ZeroPadding1[1]->isChecked());
    // A stored padding of 2 checks the second padding item and gives the analyser a factor of 2.
    EXPECT_EQ(f.SpectrumAnalyzerForce.ZeroPadding(), 2);
    // This matches signal length × padding ÷ 2 (16384 × 2 ÷ 2), just as 32768 × 1 ÷ 2 gave 16384
    // at the default start.
    EXPECT_EQ(f.SpectrumAnalyzerForce.Length(), 16384);
    EXPECT_FALSE(f.SpectrumAnalyzerForce.Logarithmic());
    EXPECT_TRUE(f.W.LinearScale1->isChecked());
    EXPECT_DOUBLE_EQ(f.Session.ForcePos(), 0.25);
    // 0.25 s of a 16384-sample capture at 48000/s: 12000 samples in, less the
    // 1/16384 the marker scale gives up to reach the last sample at the end.
    EXPECT_EQ(f.Session.ForceIndex(), 11999);
    // Stored code 2 yields akNone, while the dialog puts akNone at item 3, so the key's codes are
    // not the kinds' order.
    EXPECT_EQ(f.Session.AveragingKind(), akNone);
    EXPECT_EQ(f.W.PanelAverages->text(), " Averaging off");
    EXPECT_EQ(f.Session.ResetMode(), rsAuto);
    EXPECT_TRUE(f.W.AudioAlerts1->isChecked());
    EXPECT_TRUE(f.W.AutoRejectBadCapture1->isChecked());
    EXPECT_EQ(f.SignalIn.WaveDevice(), 0);
}

TEST(AudioFrmStart, MarkerBeyondTheCaptureSnapsToItsEnd) {
    FrmRig rig;
    {
        auto s = rig.Store();
        s->setValue("FSamplesPerSec", 11025);
        s->setValue("FSigLenSamples", 2205); // 0.2 s
        s->setValue("ForcePosMs", DoubleBytes(0.25));
    }
    TAudioFrm& f = rig.Create();
    // 2205 / 11025 = 0.2 s, so the stored 0.25 is pulled back to the capture's end.
    EXPECT_DOUBLE_EQ(f.Session.ForcePos(), 0.2);
    // 2205 × (1 − 1/2205) = 2204, the last sample.
    EXPECT_EQ(f.Session.ForceIndex(), 2204);
    // 2205 is no power of two: the analyser rounds up, and says so once.
    EXPECT_EQ(rig.messages.Texts.count(TAudioFrm::LineCountMessage), 1);
    // The session's analysis length follows the analyser's rounded length, not the 2205 samples.
    EXPECT_EQ(f.Session.AnalLen(), f.SpectrumAnalyzerForce.Length());
}

TEST(AudioFrmStart, RateChangeClampsTheRangeWhichNeverWidensAgain) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    // Indices are looked up in the list, since menu positions follow the sorted list.
    const int i11025 = f.SampleRateList().IndexOf(11025), i44100 = f.SampleRateList().IndexOf(44100);
    f.W.PopupMenuSampleRate->actions()[i11025]->trigger();
    // 16383 × 11025 / 32768 = 5512.16, the new top.
    EXPECT_EQ(f.W.StatusPanel1->text(), "Freq range (Hz): 0.00 to 5512.16");
    // 11025 / 32768 = 0.336 Hz.
    EXPECT_EQ(f.W.StatusPanel0->text(), "Hz res: 0.336");
    EXPECT_EQ(f.W.BtnSampleRate->text(), "11025 samps/sec");
    EXPECT_EQ(f.SignalIn.SamplingFrequency(), 11025);
    EXPECT_EQ(f.SignalIn.BufferSize(), 2 * 11025);
    f.W.PopupMenuSampleRate->actions()[i44100]->trigger();
    // Raising the rate again keeps the narrowed end. At 44100 it shows as 5512.50, which is 4096 ×
    // 44100 / 32768, the bin nearest the kept 5512.16 (4095.75 such bins).
    EXPECT_EQ(f.W.StatusPanel1->text(), "Freq range (Hz): 0.00 to 5512.50");
}

TEST(AudioFrmStart, CloseAsksAndWritesEveryKey) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    f.show();
    // A "no" to the confirm prompt makes close return false; the window stays shown and no ini
    // file is written.
    rig.messages.Answer = false;
    EXPECT_FALSE(f.close());
    EXPECT_EQ(rig.messages.Texts, QStringList({"Close Spectrum Analyser?"}));
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(QFileInfo::exists(rig.File("harkon.ini")));
    rig.messages.Answer = true;
    rig.messages.Texts.clear();
    EXPECT_TRUE(f.close());
    EXPECT_EQ(rig.messages.Texts, QStringList({"Close Spectrum Analyser?"}));
    // Every key is checked for presence; only a few values are pinned below.
    auto s = rig.Store();
    const QStringList keys = {"Maximized", "width", "height", "left", "top", "PanelMainHeight",
                              "PanelMainWidth", "SignalChartForce", "SpectrumChartAve",
                              "Recording Device", "FBitsPerSample", "FSamplesPerSec", "FSigLenSamples",
                              "logarithmic", "Zero padding", "StartFrequency", "EndFrequency",
                              "ForcePosMs", "Averaging", "Num averages", "Auto reset", "Audio alerts",
                              "Auto reject"};
    for (const QString& k : keys) EXPECT_TRUE(s->contains(k)) << k.toStdString();
    EXPECT_EQ(s->value("FSamplesPerSec").toInt(), 44100);
    // The default finite linear kind is written as 1.
    EXPECT_EQ(s->value("Averaging").toInt(), 1);
    // The logarithmic flag is written as the string "1", not as a number.
    EXPECT_EQ(s->value("logarithmic").toString(), "1");
    // EndFrequency is written as the double's bytes, at the default range top.
    EXPECT_EQ(s->value("EndFrequency").toByteArray(), DoubleBytes(16383 * 44100.0 / 32768));
}

TEST(AudioFrmStart, PeakHoldLeavesTheStoredAveragingAsItWas) {
    for (bool stored : {false, true}) {
        FrmRig rig;
        // One pass starts with Averaging stored as 0, the other with no such key at all.
        if (stored) rig.Store()->setValue("Averaging", 0);
        TAudioFrm& f = rig.Create();
        WhenModal<TFrmAveraging>([](TFrmAveraging* d) {
            d->SetAveragingKind(akPeakHold);
            d->Button1->click();
        });
        f.W.Averaging1->trigger();
        EXPECT_EQ(f.Session.AveragingKind(), akPeakHold);
        EXPECT_EQ(f.W.PanelAverages->text(), " Peakhold inf");
        // Peak hold also switches the analyser to pm360 phase.
        EXPECT_EQ(f.SpectrumAnalyzerForce.PhaseMode(), pm360);
        f.close();
        auto s = rig.Store();
        // Choosing peak hold writes no Averaging key on close: an absent key stays absent and 0
        // stays 0, while Num averages is written either way.
        EXPECT_EQ(s->contains("Averaging"), stored);
        if (stored) {
            EXPECT_EQ(s->value("Averaging").toInt(), 0);
        }
        EXPECT_TRUE(s->contains("Num averages"));
    }
}

TEST(AudioFrmStart, ChartViewOptions) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    // The mark tool starts active with its cursor off.
    TSpectrumMarkTool& mark = *f.W.AveragedSpectrumMark;
    EXPECT_FALSE(mark.CursorActive());
    EXPECT_TRUE(mark.Active());
    // Cursor on, then cursor and tool off, then both on together.
    const bool expected[] = {true, false, true};
    for (bool on : expected) {
        // Each trigger sets the cursor and the tool to the same state, so the first turns the
        // cursor on without turning the tool off.
        f.W.Showspectrummarker1->trigger();
        EXPECT_EQ(mark.CursorActive(), on);
        EXPECT_EQ(mark.Active(), on);
    }

    TChartAxis& axis = f.W.SpectrumChartAve->BottomAxis();
    // A minimum of 123 that switching to a log axis must overwrite.
    axis.SetMinimum(123);
    f.W.Logfrequency1->trigger();
    EXPECT_TRUE(axis.Logarithmic());
    // With the log axis on, the minimum moves to the session's start frequency and labels are
    // spaced 5. Turning it off spaces them 10 and leaves the minimum as set.
    EXPECT_EQ(axis.Minimum(), f.Session.StartFrequency());
    EXPECT_EQ(axis.LabelsSeparation(), 5);
    axis.SetMinimum(50);
    f.W.Logfrequency1->trigger();
    EXPECT_FALSE(axis.Logarithmic());
    EXPECT_EQ(axis.LabelsSeparation(), 10);
    EXPECT_EQ(axis.Minimum(), 50); // kept

    // Linear scale switches both the session and the analyser away from logarithmic.
    f.W.LinearScale1->trigger();
    EXPECT_FALSE(f.Session.Logarithmic());
    EXPECT_FALSE(f.SpectrumAnalyzerForce.Logarithmic());
}

TEST(AudioFrmStart, BitDepthSetsTheClipLevels) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();
    // Each depth is probed at its clip level and one step inside, on both signs. At 24 bits the
    // positive level is 8388352, which is 32767 × 256.
    const struct {
        int bits;
        double value;
        bool clipped;
    } cases[] = {
        {16, 32767, true},       {16, 32766, false},      {16, -32768, true},
        {16, -32767, false},     {24, 8388352, true},     {24, 8388351, false},
        {24, -8388608, true},    {24, -8388607, false},   {32, 2147483647.0, true},
        {32, 2147483646.0, false}, {32, -2147483648.0, true},
    };
    for (const auto& c : cases) {
        // The menu item index is (bits − 16) / 8: 16 → 0, 24 → 1, 32 → 2.
        f.W.PopupMenuBits->actions()[(c.bits - 16) / 8]->trigger();
        // Eight zero samples with one test value at index 3.
        TVec v(8);
        v.SetZero();
        v[3] = c.value;
        EXPECT_EQ(f.Session.IsClipped(v), c.clipped) << c.bits << " bits, " << c.value;
        EXPECT_EQ(f.W.BtnNumBits->text(), QString("%1 bits").arg(c.bits));
    }
    // The last case leaves 32 bits set, whose scale factor is 100 over the positive limit
    // 2147483647.
    EXPECT_DOUBLE_EQ(f.Session.ScaleFactor(), 100 / 2147483647.0);
    // 4 bytes per sample × 44100.
    EXPECT_EQ(f.SignalIn.BufferSize(), 4 * 44100);
}

// Each dialog opens from its command, starts from the window's values and
// hands its result back.
TEST(AudioFrmStart, DialogsOpenFromTheirCommandsAndApply) {
    FrmRig rig;
    TAudioFrm& f = rig.Create();

    // Deleting the current length from its list: the length comes back.
    WhenModal<TFrmAddMenuItem>([](TFrmAddMenuItem* d) {
        EXPECT_EQ(d->windowTitle(), "Signal length");
        // Row 2 of the sorted 8192, 16384, 32768, 65536.
        d->ListBox1->setCurrentRow(2); // 32768
        d->BtnDelete->click();
        d->EditValue->setText("4096");
        d->BtnAdd->click();
        d->ButtonOK->click();
    });
    f.W.BtnSigLen->click();
    // The deleted current length 32768 comes back beside the added 4096, and the menu stays
    // sorted.
    EXPECT_EQ(
        MenuTexts(f.W.PopupMenuSigLen),
        QStringList({"4096 samps", "8192 samps", "16384 samps", "32768 samps", "65536 samps"}));
    EXPECT_EQ(f.W.BtnSigLen->text(), "32768 samps");
    EXPECT_EQ(f.Session.SigLenSamples(), 32768);

    // Cancel leaves the list as it was.
    WhenModal<TFrmAddMenuItem>([](TFrmAddMenuItem* d) {
        EXPECT_EQ(d->windowTitle(), "Sample rate");
        d->EditValue->setText("96000");
        d->BtnAdd->click();
        d->ButtonCancel->click();
    });
    f.W.BtnSampleRate->click();
    // Four entries mean the 96000 added before Cancel was dropped.
    EXPECT_EQ(f.SampleRateList().Count(), 4);

    WhenModal<TFrmTriggerSettings>([](TFrmTriggerSettings* d) {
        EXPECT_EQ(d->Settings().DelaySamples, 20);
        TTriggerSettings s = d->Settings();
        s.DelaySamples = 441;
        // The levels are percents: 100 % of 32767 gives 32767 above, and 30 % of −32768 rounds to
        // −9830 below.
        s.LevelPos = 100;
        s.LevelNeg = -30;
        d->SetSettings(s);
        d->Button1->click();
    });
    f.W.TriggerSettings1->trigger();
    EXPECT_EQ(f.SignalIn.TriggerDelay(), 441);
    EXPECT_EQ(f.SignalIn.TriggerAbove(), 32767.0);
    EXPECT_EQ(f.SignalIn.TriggerBelow(), std::nearbyint(0.3 * -32768));

    // The simulated hammer stands in for the default input: the dialog opens
    // on it, and the default item chosen there is the default again.
    WhenModal<TRecordingDeviceFrm>([](TRecordingDeviceFrm* d) {
        ASSERT_EQ(d->ListBoxDevices->count(), 2);
        EXPECT_EQ(d->ListBoxDevices->item(0)->text(), "Wave mapper (default)");
        EXPECT_EQ(d->ListBoxDevices->item(1)->text(), "Simulated hammer");
        EXPECT_EQ(d->SelectedDevice(), 0);
        d->SetSelectedDevice(-1);
        d->Button1->click();
    });
    // Device 0 is set first so the dialog opens on it; choosing −1, the wave-mapper entry, reaches
    // both the session and the input.
    f.SetRecordingDevice(0);
    f.W.SelectRecordingDevice1->trigger();
    EXPECT_EQ(f.Session.RecordingDevice(), -1);
    EXPECT_EQ(f.SignalIn.WaveDevice(), -1);
}

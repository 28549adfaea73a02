#include "app/WavFileRun.h"

#include "app/AudioFrm.h"
#include "platform/ClockTimerService.h"
#include "platform/QueuePoster.h"
#include "platform/SimulatedWaveInService.h"
#include "platform/VirtualClock.h"

#include <QFile>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t StepNs = 10'000'000; // a tenth of the window's tick
// After the last sample: the recorder reads 100 ms behind the device and the
// capture is picked up at the next tick; a little more on top.
constexpr double TailSeconds = 0.5;

} // namespace

TWavFileRun::TResult TWavFileRun::Run(const TWavFileInfo& file, int bits) {
    TAudioFrm& frm = FFrm;
    if (frm.BtnMonitor->isChecked()) frm.StopRecording(); // the file replaces the live input

    TVirtualClock clock;
    TQueuePoster poster;
    TSimulatedWaveInService devices(clock);
    TClockTimerService timers(clock);
    TSimulation sim;
    sim.Name = "WAV file";
    sim.WavFile = QFile::encodeName(file.Path).toStdString();
    sim.Loop = false;   // silence after the end
    sim.NoiseLevel = 0; // the file exactly as recorded
    devices.AddDevice(sim);

    // Everything the run borrows goes back, whatever happens.
    struct TRestore {
        TAudioFrm& Frm;
        TQueuePoster& Poster;
        TWaveInService* WaveIn;
        TResetMode ResetMode;
        TRecordingMode RecordingMode;
        std::function<void(const QString&)> Play;
        TPoster* OwnPoster;
        TTimerService* OwnTimers;
        ~TRestore() {
            // First: what the hook refers to is gone by now.
            Frm.OnCaptureProcessed = nullptr;
            try {
                if (Frm.BtnMonitor->isChecked()) Frm.StopRecording();
            } catch (const std::exception&) {
                // A device failing to stop has nothing more to deliver.
            }
            Frm.SignalTimer.SetEnabled(false);
            try {
                Poster.Drain(); // buffers the stopped device handed back
            } catch (const std::exception&) {
            }
            Frm.SignalIn.SetWaveInService(WaveIn);
            Frm.SignalIn.SetPoster(OwnPoster);
            Frm.SignalIn.SetWaveDevice(Frm.RecordingDevice());
            Frm.SignalTimer.SetTimerService(OwnTimers);
            Frm.SignalTimer.SetPoster(OwnPoster);
            Frm.SetResetMode(ResetMode);
            if (RecordingMode != rmCapture) Frm.SetRecordingMode(RecordingMode);
            Frm.AlertPlayer.Play = Play;
        }
    } restore{frm,
              poster,
              frm.SignalIn.WaveInService(),
              frm.ResetMode(),
              frm.RecordingMode(),
              frm.AlertPlayer.Play,
              frm.Services().Poster,
              frm.Services().Timers};

    frm.SignalIn.SetWaveInService(&devices);
    frm.SignalIn.SetPoster(&poster);
    frm.SignalIn.SetWaveDevice(TWaveInService::WaveMapper);
    frm.SignalTimer.SetTimerService(&timers);
    frm.SignalTimer.SetPoster(&poster);
    if (frm.RecordingMode() != rmCapture) frm.SetRecordingMode(rmCapture);
    frm.SetResetMode(rsAuto);
    frm.AlertPlayer.Play = [](const QString&) {};

    if (frm.SamplesPerSec() != file.SampleRate) frm.SelectSampleRate(file.SampleRate);
    if (frm.BitsPerSample() != bits) frm.SetBitsPerSample(bits);
    frm.RestartAveraging(true);

    TResult result;
    bool captured = false;
    uint32_t lastCount = frm.AverageCount();
    frm.OnCaptureProcessed = [&] {
        TCaptureReport c;
        c.Index = int(result.Captures.size()) + 1;
        // The recorder's scan stops on the trigger sample; the block starts
        // the pre-trigger delay and one sample before it.
        const int ch = frm.SignalIn.TriggerChannel();
        const int64_t start = frm.SignalIn.ScanPosition(ch) - frm.SignalIn.TriggerDelay() - 1;
        c.StartTime = double(start) / file.SampleRate;
        const TVec& raw = frm.RawSignal();
        c.PeakPercent =
            raw.Length() > 0 ? std::max(std::fabs(raw.Max()), std::fabs(raw.Min())) : 0.0;
        c.Clipped = frm.BadCapture();
        const bool rejected = c.Clipped && frm.AutoReject();
        c.Counted = frm.AveragingKind() == akNone ? !rejected : frm.AverageCount() > lastCount;
        lastCount = frm.AverageCount();
        result.Captures.push_back(c);
        captured = true;
        if (OnCapture) OnCapture(c);
    };

    frm.Start();
    const double seconds =
        file.Seconds() + double(frm.SigLenSamples()) / file.SampleRate + TailSeconds;
    const int64_t endNs = int64_t(seconds * 1e9);
    const int channel = frm.SignalIn.TriggerChannel();
    for (int64_t t = 0; t < endNs; t += StepNs) {
        clock.Advance(StepNs);
        poster.Drain();
        if (captured) {
            captured = false;
            // Left waiting for the operator (no averaging, or a finished
            // finite average): the operator's reset, at once.
            if (frm.BtnMonitor->isChecked() && frm.SignalIn.Triggered(channel)) frm.ClickReset();
        }
        if (OnProgress && (t / StepNs) % 10 == 0 && !OnProgress(double(t) / endNs)) {
            result.Cancelled = true;
            break;
        }
    }
    frm.StopRecording();
    poster.Drain();
    if (OnProgress && !result.Cancelled) OnProgress(1.0);
    result.Averages = frm.AverageCount();
    return result;
}

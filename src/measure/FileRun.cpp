#include "measure/FileRun.h"

#include "measure/MeasureSession.h"
#include "measure/SimulatedRig.h"
#include "platform/WaveInService.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

// After the last sample: the recorder reads 100 ms behind the device and the
// capture is picked up at the next tick; a little more on top.
constexpr double TailSeconds = 0.5;

// Whatever the run changes in the session goes back, however it ends.
class TRestore {
public:
    TRestore(TMeasureSession& s, TSimulatedRig& rig)
        : FSession(s), FRig(rig), FDevices(s.Devices()), FTimers(s.Timers()),
          FPoster(s.Poster()), FResetMode(s.ResetMode()), FRecordingMode(s.RecordingMode()),
          FAlerts(s.AudioAlerts()) {}
    ~TRestore() {
        try {
            if (FSession.Recording()) FSession.Stop();
        } catch (const std::exception&) {
            // A device failing to stop has nothing more to deliver.
        }
        FSession.SignalTimer.SetEnabled(false);
        try {
            FRig.Poster.Drain(); // buffers the stopped device handed back
        } catch (const std::exception&) {
        }
        FSession.SetServices(FDevices, FTimers, FPoster);
        FSession.SetRecordingDevice(FSession.RecordingDevice());
        FSession.SetResetMode(FResetMode);
        if (FRecordingMode != rmCapture) FSession.SetRecordingMode(FRecordingMode);
        FSession.SetAudioAlerts(FAlerts);
    }

private:
    TMeasureSession& FSession;
    TSimulatedRig& FRig;
    TWaveInService* FDevices;
    TTimerService* FTimers;
    TPoster* FPoster;
    TResetMode FResetMode;
    TRecordingMode FRecordingMode;
    bool FAlerts;
};

} // namespace

void TFileRun::Check(const TMeasureSession& session, const TFile& file) {
    if (session.Measurement() == mtFrf && file.Channels == 1)
        throw std::runtime_error("\"" + file.Path +
                                 "\" has one channel: an FRF needs the force and the response "
                                 "on two channels");
    if (session.Measurement() != mtFrf || file.Channels < 2) return;
    // The replay would hand a channel the file lacks its last one instead.
    const TChannelTable& table = session.ChannelTable();
    for (size_t i = 0; i < table.Rows.size(); ++i) {
        const TChannelRow& r = table.Rows[i];
        if (r.Role != crUnused && r.Channel > file.Channels)
            throw std::runtime_error("\"" + file.Path + "\" has " + std::to_string(file.Channels) +
                                     " channels, too few for row " + std::to_string(i + 1) +
                                     " of the channel table: " + table.ChannelName(r.Channel));
    }
}

TFileRun::TResult TFileRun::Run(const TFile& file, int bits) {
    TMeasureSession& s = FSession;
    Check(s, file);
    if (s.Recording()) s.Stop(); // the file replaces the live input
    s.RestoreOwnFormat();

    TSimulatedRig rig;
    TSimulation sim;
    sim.Name = "WAV file";
    sim.WavFile = file.Path;
    sim.Loop = false;   // silence after the end
    sim.NoiseLevel = 0; // the file exactly as recorded
    // Every channel of a wider file; one or two as always.
    sim.Channels = std::max(sim.Channels, file.Channels);
    rig.Devices.AddDevice(sim);

    TRestore restore(s, rig);
    s.SetServices(&rig.Devices, &rig.Timers, &rig.Poster);
    s.SignalIn.SetWaveDevice(TWaveInService::WaveMapper);
    if (s.RecordingMode() != rmCapture) s.SetRecordingMode(rmCapture);
    s.SetResetMode(rsAuto);
    s.SetAudioAlerts(false);

    if (s.SamplesPerSec() != file.SampleRate) s.SetSampleRate(file.SampleRate);
    if (s.BitsPerSample() != bits) s.SetBitsPerSample(bits);
    s.RestartAveraging(true);

    TResult result;
    bool captured = false;
    s.OnCapture = [&](const TCaptureResult& c) {
        result.Captures.push_back(c);
        captured = true;
        if (OnCapture) OnCapture(c);
    };
    struct TUnhook {
        TMeasureSession& S;
        ~TUnhook() { S.OnCapture = nullptr; }
    } unhook{s};

    s.Start();
    const double seconds = file.Seconds() + double(s.SigLenSamples()) / file.SampleRate + TailSeconds;
    const int64_t endNs = int64_t(seconds * 1e9);
    const int channel = s.SignalIn.TriggerChannel();
    for (int64_t t = 0; t < endNs; t += TSimulatedRig::StepNs) {
        rig.Step();
        if (captured) {
            captured = false;
            // Left waiting for the operator (no averaging, or a finished
            // finite average): the operator's re-arm, at once.
            if (s.Recording() && s.SignalIn.Triggered(channel)) s.Rearm();
        }
        if (OnProgress && (t / TSimulatedRig::StepNs) % 10 == 0 && !OnProgress(double(t) / endNs)) {
            result.Cancelled = true;
            break;
        }
    }
    s.Stop();
    rig.Poster.Drain();
    if (OnProgress && !result.Cancelled) OnProgress(1.0);
    result.Averages = s.AverageCount();
    return result;
}

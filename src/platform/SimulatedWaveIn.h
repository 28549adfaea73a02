#pragma once
// TSimulatedWaveIn: an opened simulated device. The clock drives it: at each
// advance it produces the frames due up to that time, stores them into the
// queued buffers and posts a notification for each filled one.

#include "platform/ClockListener.h"
#include "platform/Simulation.h"
#include "platform/WavFrameSource.h"
#include "platform/WaveIn.h"

#include <complex>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class TClock;
class TPoster;

class TSimulatedWaveIn : public TWaveIn, public TClockListener {
public:
    TSimulatedWaveIn(TClock& clock, TPoster& poster, TWaveInNotify notify,
                     const TDeviceFormat& format, const TSimulation& simulation,
                     std::unique_ptr<TWavFrameSource> file);
    ~TSimulatedWaveIn() override;

    int AddBuffer(TWaveHeader& header) override;
    int Start() override;
    int Reset() override;
    int GetPosition(int64_t& frames) override;
    int Close() override;

    int64_t NextEventNs() override;
    void AdvanceTo(int64_t nowNs) override;

    // Value in fractions of full scale of channel ch at frame k after Start.
    double Value(int64_t k, int ch);

private:
    void AdvanceLocked(int64_t nowNs);
    void StoreFrame(TWaveHeader& h, int64_t k);
    // n frames of the file from frame k on, without noise.
    void StoreFileFrames(TWaveHeader& h, int64_t k, int64_t n);
    void Complete(TWaveHeader* h);
    int64_t FramesAt(int64_t ns) const;
    double Noise();
    struct TModeState;
    // Acceleration of a channel's structure at t seconds after Start.
    double StructureResponse(const std::vector<TModeState>& modes, double t) const;
    // Response of every mode to one half-sine pulse of amplitude amp that
    // began x seconds ago (x >= 0).
    double PulseResponse(const std::vector<TModeState>& modes, double x, double amp) const;
    static std::complex<double> PulseIntegral(std::complex<double> p, double width, double x);

    TClock& FClock;
    TPoster& FPoster;
    TWaveInNotify FNotify;
    TDeviceFormat FFormat;
    TSimulation FSim;
    std::unique_ptr<TWavFrameSource> FFile; // null: the strike generator
    double FFullScale;                      // 2^(bits-1)

    std::mutex FMutex;
    std::deque<TWaveHeader*> FQueue;
    bool FAttached = false;
    bool FStarted = false;
    int64_t FStartNs = 0;
    int64_t FGenFrame = 0; // frames due since Start (stored or lost)
    int64_t FPosition = 0; // frames stored into buffers
    uint32_t FRandom;

    // Per mode: the pole p = -z w0 + j wd, 1/(Mass wd), and the integral of
    // e^(-p u) sin(pi u / width) over a whole pulse (u from 0 to width).
    struct TModeState {
        std::complex<double> Pole;
        double Gain;
        double InvMass;
        std::complex<double> WholePulse;
    };
    std::vector<std::vector<TModeState>> FModes; // per response channel, from 2
    double FDecaySeconds = 0; // after this a pulse's response is negligible
};

#pragma once
// Simulated impact records for the FRF tests: a half-sine hammer pulse and the
// acceleration of a structure with known modes, computed from the analytic
// accelerance A(w) = sum -w^2 / (m_i (w_i^2 - w^2 + 2j z_i w_i w)) as a
// frequency-domain product on a grid sixteen times the record, so that the
// decay is complete and nothing wraps round into the record.
// Both channels are then calibrated into percent of full scale and get
// Gaussian noise.

#include "spectrum/FrfCapture.h"
#include "spectrum/FrfEstimator.h"
#include "spectrum/FrfSettings.h"
#include "vec/Vec.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace frfrig {

struct TModeSpec {
    double Frequency; // Hz (undamped natural frequency)
    double Zeta;
    double Mass; // kg
};

inline std::complex<double> Accelerance(const std::vector<TModeSpec>& modes, double w) {
    std::complex<double> a = 0;
    for (const TModeSpec& m : modes) {
        const double wi = 2 * std::numbers::pi * m.Frequency;
        a += -w * w / (m.Mass * std::complex<double>(wi * wi - w * w, 2 * m.Zeta * wi * w));
    }
    return a;
}

struct TStrike {
    double PeakN = 120;     // pulse peak, newtons
    double WidthS = 0.3e-3; // half-sine width
    int Start = 200;        // first sample of the pulse
};

// Force in N and acceleration in m/s^2 over length samples at fs.
inline void Simulate(const std::vector<TModeSpec>& modes, const TStrike& strike, int length,
                     double fs, std::vector<double>& force, std::vector<double>& accel) {
    const int m = 16 * length;
    TVec f(m), lines, x;
    for (int i = 0; i < m; ++i) {
        const double t = (i - strike.Start) / fs;
        f[i] = t >= 0 && t < strike.WidthS
                   ? strike.PeakN * std::sin(std::numbers::pi * t / strike.WidthS)
                   : 0.0;
    }
    lines.FFTFromReal(f);
    for (int k = 0; k <= m / 2; ++k) {
        lines.C(k) *= Accelerance(modes, 2 * std::numbers::pi * fs * k / m);
    }
    lines.C(m / 2) = lines.C(m / 2).real(); // a real signal's Nyquist line is real
    x.IFFTToReal(lines, m);
    force.assign(f.Values(), f.Values() + length);
    accel.assign(x.Values(), x.Values() + length);
}

// A calibration of both channels: 2.25 mV/N hammer, 10.2 mV/g accelerometer,
// 1 V at full scale.
inline TFrfCalibration Calibration() {
    TFrfCalibration c;
    c.ForceSensitivity = 2.25;
    c.ResponseSensitivity = 10.2;
    c.ResponseUnit = ruG;
    return c;
}

// One capture in percent of full scale with noise of noiseFs RMS (a fraction
// of full scale) on both channels.
inline void Capture(const std::vector<TModeSpec>& modes, const TStrike& strike, int length,
                    double fs, const TFrfCalibration& cal, double noiseFs, std::mt19937& rng,
                    TVec& force, TVec& response) {
    std::vector<double> fN, a;
    Simulate(modes, strike, length, fs, fN, a);
    std::normal_distribution<double> noise(0, noiseFs * 100);
    force.Size(length, false);
    response.Size(length, false);
    const double forcePct = cal.ForceSensitivity / 1000 / cal.ForceVoltsFullScale * 100; // per N
    const double respPct = cal.ResponseSensitivity / 1000 / cal.ResponseVoltsFullScale * 100 /
                           (cal.ResponseUnit == ruG ? 9.80665 : 1.0); // per m/s^2
    for (int i = 0; i < length; ++i) {
        force[i] = fN[i] * forcePct + noise(rng);
        response[i] = a[i] * respPct + noise(rng);
    }
}

// A measurement: the structure, the settings and the captures, in order.
struct TScenario {
    std::vector<TModeSpec> Modes;
    TFrfSettings Settings;
    std::vector<TFrfCapture> Captures;
};

// `count` strikes of the scenario's structure with its settings, noise
// 1e-4 of full scale from `seed`: strike i peaks at peakN + 10 i newtons and
// starts at sample start + step i; the force window ends 200 samples later.
inline void AddStrikes(TScenario& r, int count, unsigned seed, double peakN, int start,
                       int step) {
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        TStrike strike;
        strike.PeakN = peakN + 10 * i;
        strike.Start = start + step * i;
        TFrfCapture c;
        c.Responses.resize(1);
        Capture(r.Modes, strike, r.Settings.Length, r.Settings.SampleRate, r.Settings.Calibration,
                1e-4, rng, c.Force, c.Responses[0]);
        c.ForceWindow = strike.Start + 200;
        r.Captures.push_back(std::move(c));
    }
}

// Three modes between 100 Hz and 1.5 kHz, damping 0.5 % to 2 %, each decaying
// far more than six time constants within a record of 32768 samples at
// 48 kHz; five strikes of different strength and timing; noise -80 dB FS.
inline const TScenario& ThreeModes() {
    static const TScenario s = [] {
        TScenario r;
        r.Modes = {{180, 0.02, 0.5}, {520, 0.01, 1.0}, {1240, 0.005, 2.0}};
        r.Settings.Length = 32768;
        r.Settings.SampleRate = 48000;
        r.Settings.Calibration = Calibration();
        r.Settings.Averaging = avLinear;
        r.Settings.Averages = 5;
        AddStrikes(r, 5, 15, 100, 180, 13);
        return r;
    }();
    return s;
}

// One mode at 200 Hz with 0.1 % damping, whose decay (time constant 0.8 s)
// outlasts a record of 65536 samples at 48 kHz; zero padding 4 and a 1 %
// exponential window; three strikes, noise -80 dB FS.
inline const TScenario& LightMode() {
    static const TScenario s = [] {
        TScenario r;
        r.Modes = {{200, 0.001, 1.0}};
        r.Settings.Length = 65536;
        r.Settings.ZeroPadding = 4;
        r.Settings.SampleRate = 48000;
        r.Settings.Calibration = Calibration();
        r.Settings.ExpWindowEnd = 1.0;
        AddStrikes(r, 3, 200, 110, 150, 20);
        return r;
    }();
    return s;
}

// The captures of a scenario through an estimator with the given settings.
inline TFrfEstimator Measure(const TScenario& s, const TFrfSettings& settings) {
    TFrfEstimator e(settings);
    for (const TFrfCapture& c : s.Captures)
        e.Add(c);
    return e;
}

} // namespace frfrig

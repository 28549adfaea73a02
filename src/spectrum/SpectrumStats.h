#pragma once
// TSpectrumStats: the averaging object of a spectrum analyser. Once per
// analyser update the current linear spectrum is folded into AveragedSpectrum
// and counted in Averaged; Averaged = 0 means the next spectrum starts anew.

#include "analysis/Object.h"
#include "analysis/PropertyList.h"
#include "spectrum/Spectrum.h"
#include "vec/Vec.h"

#include <cstdint>
#include <string>

enum TAveraging {
    avNone,
    avLinearInf,
    avExponentInf,
    avLinear,
    avPeakHold,
    avPeakHoldInf,
    avPeakAndDecay,
    avCplxLinear,
    avCplxLinearInf,
    avCplxExponentInf
};

// Complex modes are averaged by the analyser on its complex spectra.
inline bool IsComplexAveraging(TAveraging a) {
    return a == avCplxLinear || a == avCplxLinearInf || a == avCplxExponentInf;
}

// Two-sided standard normal quantile: |x| with Phi(x) = p, for 0 < p < 1.
double InverseNormal(double p);

class TSpectrumStats : public TObject {
public:
    explicit TSpectrumStats(TSpectrum* owner = nullptr);
    ~TSpectrumStats() override;

    TSpectrum* Owner() const { return FOwner; }

    // --- published -------------------------------------------------------------
    // Amplitude and phase vectors when computed, empty otherwise.
    TVecList& UpperLimit() { return FUpperLimit; }
    TVecList& LowerLimit() { return FLowerLimit; }
    TVecList& StdDev() { return FStdDev; }
    int ExpDecay() const { return FExpDecay; }
    void SetExpDecay(int value);
    bool CalcStdDev() const { return FCalcStdDev; }
    void SetCalcStdDev(bool value);
    bool CalcLimits() const { return FCalcLimits; }
    void SetCalcLimits(bool value) { FCalcLimits = value; }
    double ConfidenceInterval() const { return FConfidenceInterval; }
    // Kept within 1..99.99999 percent; sets ConfidenceFactor.
    void SetConfidenceInterval(double value);
    uint32_t Averaged() const { return FAveraged; }
    void SetAveraged(uint32_t value) { FAveraged = value; }
    uint32_t Averages() const { return FAverages; }
    void SetAverages(uint32_t value) { FAverages = value; }
    TAveraging Averaging() const { return FAveraging; }
    void SetAveraging(TAveraging value);
    bool Recursive() const { return FRecursive; }
    void SetRecursive(bool value) { FRecursive = value; }

    double ConfidenceFactor() const { return FConfidenceFactor; }
    TSpectrum& AveragedSpectrum() { return FAveragedSpectrum; }
    const TSpectrum& AveragedSpectrum() const { return FAveragedSpectrum; }
    TVecList& Accumulators() { return FAccumulators; }

    // Folds the current linear spectrum in: the recursive step when Recursive,
    // the summing step otherwise.
    virtual void Accumulate(const TSpectrum& current);
    // The recursive running-mean step fed straight from complex lines: the
    // averaged amplitude takes |z| * scale as the current amplitude, which
    // is never stored. For the analyser's update, when nothing needs the
    // current amplitude itself. Does nothing and returns false unless the
    // mode is a running mean past its first spectrum without spread, and
    // current (whose phase and sizes are set) fits the average. max gets
    // the largest averaged amplitude (-inf: none).
    bool FoldMagnitude(const TSpectrum& current, const TVec& z, double scale, double& max);
    // After summing steps: turns the sum into the mean.
    virtual void FinishAverage();
    // Restarts; the peak modes also clear the held spectrum and ages.
    void Reset();

    // Everything a further Accumulate depends on: the count, the averaged
    // spectrum and the accumulators. Restoring a saved state and folding a
    // spectrum in gives exactly what folding it in at that point would have.
    // Once sizes are stable, saving allocates nothing.
    struct TState {
        uint32_t Averaged = 0;
        bool Complex = false;
        int ZeroPadding = 1;
        double StartFrequency = 0, SamplingFrequency = 0;
        TVec Amplt, Phase;
        TVecList Accumulators;
    };
    void SaveState(TState& s) const;
    void RestoreState(const TState& s);

    // The published properties, each name prefixed (the owner's "Stats.").
    void DefineProperties(TPropertyList& props, const std::string& prefix);

private:
    void RecursiveStep(const TSpectrum& a);
    void SummingStep(const TSpectrum& a);
    // Restarts when the line count or rate of the current spectrum differ.
    uint32_t CheckShape(const TSpectrum& a);
    void SetupPeak(const TSpectrum& a, bool counters);
    void FirstSpread(const TSpectrum& a);
    void AddSquares(const TSpectrum& a);
    void ComputeSpread(uint32_t count, double meanScale);

    TVecList FAccumulators;
    TSpectrum* FOwner;
    bool FCalcStdDev = false;
    bool FCalcLimits = false;
    uint32_t FAverages = 30;
    uint32_t FAveraged = 0;
    double FConfidenceInterval = 0;
    int FExpDecay = 5;
    TAveraging FAveraging = avNone;
    TVecList FStdDev, FLowerLimit, FUpperLimit;
    TSpectrum FAveragedSpectrum;
    double FConfidenceFactor = 0;
    bool FRecursive = true;
};

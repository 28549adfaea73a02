#pragma once
// TSpectrum: one frequency spectrum (amplitude and phase per line), the
// description of its frequency axis and a list of marked lines. It computes
// nothing from a signal itself: the analyser derives from it and fills it,
// and the averaging object keeps one as its running average.
//
// Line k lies at StartFrequency + k*HzRes. For a real signal analysed with an
// N-point transform of which N/2 lines are kept, HzRes = SamplingFrequency/N,
// BandWidth = SamplingFrequency/2 and SamplingTime = N/(ZeroPadding*SamplingFrequency).

#include "analysis/Analysis.h"
#include "analysis/MarkList.h"
#include "vec/Vec.h"

#include <stdexcept>

enum TPhaseMode { pmIgnore, pm360, pmPhaseDelay, pmGroupDelay };
enum TPhaseUnits { puRad, puDeg };
enum TPhaseRange { prPiPi, prZeroTwoPi };

class TSpectrum : public TAnalysis {
public:
    HK_COMPONENT_CLASS(TSpectrum, TAnalysis)

    TSpectrum();
    ~TSpectrum() override;

    // --- published ---------------------------------------------------------
    TVec& Amplt() { return FAmplt; }
    const TVec& Amplt() const { return FAmplt; }
    // Copies the contents of value (none or Amplt itself: ignored).
    void SetAmplt(const TVec* value);
    TVec& Phase() { return FPhase; }
    const TVec& Phase() const { return FPhase; }
    void SetPhase(const TVec* value);
    double BandWidth() const { return FBandWidth; }
    int Length() const { return FLength; }
    // Sizes both Amplt and Phase.
    void SetLength(int value);
    int MainlobeWidth() const { return FMainlobeWidth; }
    void SetMainlobeWidth(int value); // kept within 2..100
    TPhaseMode PhaseMode() const { return FPhaseMode; }
    void SetPhaseMode(TPhaseMode value) { FPhaseMode = value; }
    TPhaseUnits PhaseUnits() const { return FPhaseUnits; }
    void SetPhaseUnits(TPhaseUnits value) { FPhaseUnits = value; }
    TPhaseRange PhaseRange() const { return FPhaseRange; }
    void SetPhaseRange(TPhaseRange value) { FPhaseRange = value; }
    double SamplingFrequency() const { return FSamplingFrequency; }
    void SetSamplingFrequency(double value);
    double SamplingTime() const { return FSamplingTime; }
    void SetSamplingTime(double value);
    double HzRes() const { return FHzRes; }
    // Always derived; a written value is ignored.
    void SetHzRes(double) {}
    double Dt() const { return FDt; }
    // A time step <= 0 gives sampling frequency 0 rather than an infinite one.
    void SetDt(double value) { SetSamplingFrequency(value > 0 ? 1.0 / value : 0.0); }
    int Harmonics() const { return FHarmonics; }
    void SetHarmonics(int value) { FHarmonics = value; }
    bool Complex() const { return FComplex; }
    void SetComplex(bool value);
    int ZeroPadding() const { return FZeroPadding; }
    virtual void SetZeroPadding(int value);

    // --- the rest of the axis and the statistics -----------------------------
    double StartFrequency() const { return FStartFrequency; }
    void SetStartFrequency(double value);
    double StopFrequency() const { return FStopFrequency; }
    double SideFactor() const { return FSideFactor; }
    bool ConjExtend() const { return FConjExtend; }
    void SetConjExtend(bool value) { FConjExtend = value; }
    bool ConjFlip() const { return FConjFlip; }
    void SetConjFlip(bool value) { FConjFlip = value; }
    double AmpltMax() const { return FAmpltMax; }
    double AmpltMin() const { return FAmpltMin; }
    int AmpltMaxIndex() const { return FAmpltMaxIndex; }
    double PhaseMin() const { return FPhaseMin; }
    double PhaseMax() const { return FPhaseMax; }

    TMarkList& Marks() { return FMarks; }
    const TMarkList& Marks() const { return FMarks; }

    // --- operations ------------------------------------------------------------
    // "Not implemented!" / "Not implemented": the analyser provides them.
    virtual void ComputeGroupDelay();
    virtual void ComputePhaseDelay();
    // Amplt := |z|; Phase by PhaseMode (atan2, in degrees with puDeg).
    virtual void SpectrumFromComplex(const TVec& z);
    virtual void PowerFromComplex(const TVec& z);
    virtual void PhaseFromComplex(const TVec& z);
    virtual void RmsFromComplex(const TVec& z);
    // Value of the line nearest freq (kept within the spectrum); 0 when empty.
    virtual double AmpltAt(double freq);
    virtual double PhaseAt(double freq);
    double CplxMagnitude(const TCplx& z) const;
    // Amplt / Phase of the nearest line for every frequency of freqs.
    void AmpltsAt(const TVec& freqs, TVec& result);
    void PhasesAt(const TVec& freqs, TVec& result);
    // Element-wise magnitude of a complex vector.
    void Magnitudes(const TVec& z, TVec& result) const;
    virtual double PeakFrequency(double freq) { return freq; }
    // Raises "Peak filter method not supported!".
    virtual void PeakFilter(int index);
    virtual void CopySpectrum(const TSpectrum& source);
    void AddSpectrum(const TSpectrum& other);
    void ScaleSpectrum(double factor);
    virtual void DivideSpectrum(const TSpectrum& other);
    virtual void SqrSpectrum(const TSpectrum& other);
    virtual void ZeroSpectrum();
    // Multiply / divide line k by 2*pi*(StartFrequency + k*HzRes).
    virtual void Differentiate();
    virtual void Integrate();
    // Converts Amplt to dB (log base Base^0.05; Base 10 gives 20*log10) and
    // returns the floor; see the .cpp for the rules.
    virtual double ConvertToDecibel(bool normalize, double reference, double span, double base);
    void UpdateStatistics();

protected:
    virtual void LengthChanged();
    void UpdateSetup() override;
    void DefineProperties(TPropertyList& props) override;
    virtual void WriteMarks(TByteWriter& writer);
    virtual void ReadMarks(TByteReader& reader);
    virtual bool AmpltStored() const { return StoresData(); }
    // Nearest line of freq, kept within 0..count-1 (0 when HzRes <= 0).
    int LineIndex(double freq, int count) const;
    // SpectrumFromComplex with Amplt multiplied by scale in the same pass;
    // returns the largest amplitude (-inf when there is none).
    double SpectrumFromComplexScaled(const TVec& z, double scale);
    // CopySpectrum, returning the largest amplitude copied (-inf: none).
    double CopySpectrumMax(const TSpectrum& source);
    // CopySpectrum but for the amplitudes' values: Amplt only takes the
    // source's length (for a pass that fills it from the source later).
    void CopySpectrumShape(const TSpectrum& source);
    // ConvertToDecibel with base 10 followed by UpdateStatistics, sharing
    // the pass over the amplitudes. With source, the amplitudes are taken
    // from there (Amplt's length) in the same pass.
    void DecibelWithStatistics(bool normalize, double reference, double span,
                               const double* source = nullptr);

private:
    void PhaseFromComplexValues(const TVec& z);

    int FMainlobeWidth = 8;
    TPhaseMode FPhaseMode = pm360;
    TPhaseUnits FPhaseUnits = puDeg;
    int FLength = 0;
    double FSamplingFrequency = 0;
    double FSamplingTime = 0;
    double FAmpltMax = 0, FPhaseMin = 0, FAmpltMin = 0, FPhaseMax = 0;
    TVec FAmplt;
    TVec FPhase;
    TMarkList FMarks{msFreq};
    double FHzRes = 0;
    double FBandWidth = 0;
    double FStopFrequency = 0;
    double FStartFrequency = 0;
    int FHarmonics = 10;
    bool FComplex = false;
    double FDt = 0;
    double FSideFactor = 2.0;
    int FZeroPadding = 1;
    int FAmpltMaxIndex = -1;
    bool FConjExtend = false;
    bool FConjFlip = true;
    TPhaseRange FPhaseRange = prPiPi;
};

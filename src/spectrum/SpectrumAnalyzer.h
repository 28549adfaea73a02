#pragma once
// TSpectrumAnalyzer: turns its input signal into a spectrum on every update.
// One update copies the samples into a zero-padded work vector (optionally
// removing the mean), multiplies them by the window, transforms, scales to
// the spectrum type, averages in Stats and optionally converts to dB:
//
//   TSpectrumAnalyzer a;
//   a.SetInput(&signal);
//   a.SetWindow(wtHanning);
//   a.SetZeroPadding(2);
//   a.Stats().SetAveraging(avLinearInf);
//   a.SetLogarithmic(true);
//   a.SetLogType(ltRelative);
//   a.Update();            // Amplt(), HzRes(), Stats().Averaged() ...
//
// Once the input length and settings are stable an update allocates nothing:
// the work vectors and the window are cached, transform plans are cached by
// the vector layer.

#include "analysis/Signal.h"
#include "spectrum/CustomSpectrumAnalyzer.h"
#include "spectrum/SpectrumCZT.h"
#include "spectrum/SpectrumStats.h"
#include "spectrum/Windows.h"

#include <limits>
#include <memory>

enum TSpectrumType { spAmplt, spRMS, spPower, spPeakPeak, spComplex };
enum TSpectrumMethod { smFFT, smYuleWalker, smBurg, smCov, smMCov, smCZT, smRealCepstrum };
enum TRunningPhase { rpDefault, rpConstPhase, rpIntegerLag, rpPartial };

// Caption of a spectrum type in report texts; empty outside the enumeration.
std::string SpectrumTypeName(TSpectrumType type);
// Name of a method, as used in error messages ("smBurg").
std::string SpectrumMethodName(TSpectrumMethod method);

class TSpectrumAnalyzer : public TCustomSpectrumAnalyzer {
public:
    HK_COMPONENT_CLASS(TSpectrumAnalyzer, TCustomSpectrumAnalyzer)

    TSpectrumAnalyzer();
    ~TSpectrumAnalyzer() override;

    // --- links --------------------------------------------------------------
    // Input is the first connector (TAnalysis::Input/SetInput); the optional
    // output signal of the transfer-function path is the second one.
    TSignal* InputSignal() const;
    TSignal* Output() const;
    // Adds the second connector for a signal, removes it for none.
    void SetOutput(TSignal* value);

    // --- published ------------------------------------------------------------
    TSpectrumStats& Stats() { return *FStats; }
    const TSpectrumStats& Stats() const { return *FStats; }
    TSpectrumCZT& CZT() { return *FCZT; }
    bool CrossSpectral() const { return FCrossSpectral; }
    void SetCrossSpectral(bool value) { FCrossSpectral = value; }
    int AROrder() const { return FAROrder; }
    void SetAROrder(int value) { FAROrder = value; }
    bool DCDump() const { return FDCDump; }
    void SetDCDump(bool value); // restarts averaging
    double ExpWindow() const { return FExpWindow; }
    // Kept above 0; the window is not rebuilt until its type or length changes.
    void SetExpWindow(double value);
    TSpectrumMethod Method() const { return FMethod; }
    void SetMethod(TSpectrumMethod value) { FMethod = value; }
    bool UnwrapPhase() const { return FUnwrapPhase; }
    void SetUnwrapPhase(bool value) { FUnwrapPhase = value; }
    TRunningPhase RunningPhase() const { return FRunningPhase; }
    void SetRunningPhase(TRunningPhase value) { FRunningPhase = value; }
    bool RealCepstrum() const { return FRealCepstrum; }
    void SetRealCepstrum(bool value); // resets averaging
    double SidelobeAtt() const { return FSidelobeAtt; }
    // Kept within 13..300 dB; rebuilds a Kaiser or Chebyshev window at once.
    void SetSidelobeAtt(double value);
    TSpectrumType SpectrumType() const { return FSpectrumType; }
    void SetSpectrumType(TSpectrumType value); // restarts averaging
    TSignalWindowType Window() const { return FWindow; }
    // Rebuilds the window (and restarts averaging) when the type changes.
    void SetWindow(TSignalWindowType value) { UpdateWindow(value); }
    // The TSpectrum setter, then averaging restarts.
    void SetZeroPadding(int value) override;
    void SetIntegration(TIntegration value) override;

    TNotifyEvent OnAfterComplexSpectrum;
    TNotifyEvent OnBeforeSpectrumType;
    TNotifyEvent OnBeforeAverage;
    TNotifyEvent OnAfterAverage;

    // --- results ------------------------------------------------------------------
    // Complex transform of the last block: unscaled (scaled with spComplex),
    // or the running complex average in the complex averaging modes.
    const TVec& ComplexSpectrum() const { return FComplexSpectrum; }
    // Running complex average; none unless a complex mode is selected.
    const TVec* ComplexAverage() const { return FComplexAverage.get(); }
    const TVec& WindowData() const { return FWindowData; }
    double WindowGain() const { return FWindowGain; }
    double AmpltScale() const { return FAmpltScale; }
    int FFTLength() const { return FFFTLength; }
    double PaddingRatio() const { return FPaddingRatio; }
    // Largest linear amplitude before the last dB conversion.
    double LogReference() const { return FLogReference; }

    // --- operations ------------------------------------------------------------------
    // Restarts averaging and clears the peak-hold state.
    void ResetAveraging() { FStats->Reset(); }
    // The transform step (Method smFFT); TargetLength >= input length.
    virtual void ComputeSpectrum(int targetLength);
    // dB value of the line nearest freq (Amplt already holds dB then).
    double LogAmpltAt(double freq);
    // Local maximum of Amplt reached by climbing from the line nearest freq.
    double PeakFrequency(double freq) override;
    void ComputePhaseDelay() override;
    void ComputeGroupDelay() override;
    // Re-applies the current average without a new transform.
    virtual void Refresh();
    // Analyses num (and, for a transfer function, den) sampled at fs.
    // Errors: "Num = nil", "Den = nil" (den required when useDen).
    virtual TPipeState ProcessVectors(const TVec* num, const TVec* den, double fs, bool useDen);
    // The same, then copies Amplt and Phase into amplt and phase (when given).
    virtual TPipeState ProcessVectors(const TVec* num, const TVec* den, double fs, bool useDen,
                                      TVec* amplt, TVec* phase);

protected:
    TPipeState InternalUpdate() override;
    void UpdateSetup() override;
    void DefineProperties(TPropertyList& props) override;
    virtual void ApplyPhaseRange();

private:
    void UpdateWindow(TSignalWindowType type);
    // Fills data with the window of the current type for length values;
    // returns the window gain (1 / mean).
    double BuildWindow(TVec& data, int length, bool complex) const;
    // Windowed, padded transform of one signal into dst; returns its scale.
    double TransformSignal(TSignal& signal, int targetLength, TVec& dst, const TVec* window,
                           double gain);
    void CheckMethod() const;
    void ComplexAveraging();
    void FormSpectrum();
    // FormSpectrum and the averaging step in one pass, where that gives the
    // same numbers; false when the usual steps must run.
    bool FoldIntoAverage();
    // Whether Finish may read the averaged amplitudes straight into decibels
    // (nothing reads Amplt in linear units before).
    bool DecibelsFromAverage();
    void ApplyIntegration();
    // Steps after averaging: range, peaks, bands, dB, statistics. With
    // source, Amplt has its length but its values are still in source.
    void Finish(const double* source = nullptr);
    void ReleaseAuxiliary();

    // Largest amplitude when a pass that wrote Amplt found it on the way;
    // kNoHint (-inf) when unknown.
    static constexpr double kNoHint = -std::numeric_limits<double>::infinity();
    double FAmpltMaxHint = kNoHint;
    // The largest averaged amplitude when this update folded (-inf: not).
    double FFoldedMax = kNoHint;
    bool FWindowValid = false;
    double FAmpltScale = 1;
    int FFFTLength = 0;
    TSpectrumType FSpectrumType = spAmplt;
    bool FDCDump = true;
    TSignalWindowType FWindow = wtRectangular;
    double FSidelobeAtt = 40;
    double FWindowGain = 1;
    double FExpWindow = 0.01;
    TSpectrumMethod FMethod = smFFT;
    int FAROrder = 100;
    double FLogReference = 0;
    bool FCrossSpectral = false;
    std::unique_ptr<TSpectrumCZT> FCZT;
    bool FUnwrapPhase = false;
    TRunningPhase FRunningPhase = rpConstPhase;
    bool FRealCepstrum = false;
    double FPaddingRatio = 1;
    std::unique_ptr<TSpectrumStats> FStats;
    std::unique_ptr<TSignal> FAuxInput, FAuxOutput;
    TVec FComplexSpectrum;
    std::unique_ptr<TVec> FComplexAverage;
    TVec FWindowData;
    // Real input is windowed here and transformed out of place into
    // FComplexSpectrum; the transfer path keeps the output's spectrum and
    // window in the other two.
    TVec FWork;
    // Values of FWork that may be non-zero; the rest is zero padding, which
    // the real transform leaves alone, so it is not cleared again.
    int FWorkDirty = 0;
    TVec FOutputSpectrum;
    TVec FOutputWindow;
    TSignalWindowType FOutputWindowType = wtRectangular;
    double FOutputWindowGain = 1;
};

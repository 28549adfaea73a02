/*
 * Turns an input signal, or an input and output pair, into a spectrum stored in the inherited
 * Amplt and Phase. InternalUpdate drives each run: it rotates the input's samples in place if
 * asked, and TransformSignal windows, removes the mean, zero-pads and transforms them into
 * FComplexSpectrum, returning the scale FAmpltScale. ComplexAveraging may then replace that
 * spectrum with its running complex average. FoldIntoAverage either folds magnitudes straight into
 * FStats' average, or FormSpectrum builds Amplt and FStats->Accumulate adds it. Finish runs peaks,
 * bands, decibels and statistics, using FAmpltMaxHint to skip a maximum search when it is already
 * known. ProcessVectors feeds plain vectors through auxiliary signals owned here.
 */
#include "spectrum/SpectrumAnalyzer.h"

#include "analysis/SignalItem.h"
#include "spectrum/SpectrumKernels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <stdexcept>

// Display name of a spectrum type; a value outside the listed cases gives an empty string.
std::string SpectrumTypeName(TSpectrumType type) {
    switch (type) {
    case spAmplt:
        return "Peak amplitude";
    case spRMS:
        return "Peak RMS";
    case spPower:
        return "Peak power";
    case spPeakPeak:
        return "Peak-peak";
    case spComplex:
        return "Complex";
    }
    return "";
}

// Name used in CheckMethod's error text; an unlisted value gives an empty string.
std::string SpectrumMethodName(TSpectrumMethod method) {
    switch (method) {
    case smFFT:
        return "smFFT";
    case smYuleWalker:
        return "smYuleWalker";
    case smBurg:
        return "smBurg";
    case smCov:
        return "smCov";
    case smMCov:
        return "smMCov";
    case smCZT:
        return "smCZT";
    case smRealCepstrum:
        return "smRealCepstrum";
    }
    return "";
}

// FStats is handed this analyser. The defaults go through the setters, so their side effects run:
// SetSidelobeAtt keeps 40 within 13..300 and empties the cached output window.
TSpectrumAnalyzer::TSpectrumAnalyzer()
    : FCZT(std::make_unique<TSpectrumCZT>()), FStats(std::make_unique<TSpectrumStats>(this)) {
    SetUsesInputs(true);
    SetMultiChannel(true);
    SetSpectrumType(spAmplt);
    SetLogType(ltAbsolute);
    SetScaleFactor(1.0);
    SetLogSpan(ls120);
    SetSidelobeAtt(40);
}

TSpectrumAnalyzer::~TSpectrumAnalyzer() {
    // Unlink before the auxiliary signals go, so no connector outlives them.
    SetInput(nullptr);
    SetOutput(nullptr);
}

// --- links -------------------------------------------------------------------------

TSignal* TSpectrumAnalyzer::InputSignal() const {
    return dynamic_cast<TSignal*>(Input());
}

// The output is the second connector of Inputs; null when there are fewer than two connectors or
// that one holds no TSignal.
TSignal* TSpectrumAnalyzer::Output() const {
    if (Inputs()->Count() < 2) return nullptr;
    return dynamic_cast<TSignal*>(Inputs()->Items(1)->Input());
}

// A non-null output grows the list to two connectors. Null shrinks it to one, which drops the
// output link, and leaves a one-connector list as it is.
void TSpectrumAnalyzer::SetOutput(TSignal* value) {
    if (value) {
        if (Inputs()->Count() < 2) Inputs()->SetCount(2);
        Inputs()->Items(1)->SetInput(value);
    } else if (Inputs()->Count() > 1) {
        Inputs()->SetCount(1);
    }
}

// --- settings ----------------------------------------------------------------------

void TSpectrumAnalyzer::SetDCDump(bool value) {
    if (value == FDCDump) return;
    FDCDump = value;
    // DC removal changes every later spectrum, so the averaged count goes back to 0 and averaging
    // starts over with the next spectrum.
    FStats->SetAveraged(0);
}

void TSpectrumAnalyzer::SetExpWindow(double value) {
    // The bound keeps the exponent window's parameter positive: zero or a negative value becomes
    // that tiny positive number.
    FExpWindow = std::max(value, 2.225073858507202e-308);
}

void TSpectrumAnalyzer::SetRealCepstrum(bool value) {
    if (value == FRealCepstrum) return;
    FRealCepstrum = value;
    ResetAveraging();
}

void TSpectrumAnalyzer::SetSidelobeAtt(double value) {
    // For example 5 becomes 13 and 500 becomes 300.
    FSidelobeAtt = std::clamp(value, 13.0, 300.0);
    FOutputWindow.SetLength(0); // rebuilt at the next transfer-function update
    TSignal* in = InputSignal();
    // Of all the windows, only Kaiser and Chebyshev are built from the attenuation, so only they
    // are rebuilt at once.
    if (in && (FWindow == wtKaiser || FWindow == wtChebyshev))
        FWindowGain = BuildWindow(FWindowData, in->Data().Length(), in->Data().Complex());
}

void TSpectrumAnalyzer::SetSpectrumType(TSpectrumType value) {
    if (value == FSpectrumType) return;
    FSpectrumType = value;
    FStats->SetAveraged(0);
}

void TSpectrumAnalyzer::SetZeroPadding(int value) {
    int old = ZeroPadding();
    TSpectrum::SetZeroPadding(value);
    // The count is reset only when the stored padding really changed, since the base setter
    // decides what it keeps.
    if (ZeroPadding() != old) FStats->SetAveraged(0);
}

void TSpectrumAnalyzer::SetIntegration(TIntegration value) {
    if (value == Integration()) return;
    TCustomSpectrumAnalyzer::SetIntegration(value);
    FStats->SetAveraged(0);
}

// --- window --------------------------------------------------------------------------

double TSpectrumAnalyzer::BuildWindow(TVec& data, int length, bool complex) const {
    // The vector starts as all ones, which is the rectangular window; each other case shapes it in
    // place. The gain is the inverse of the window's mean, so a window with mean 0.5 gives gain 2.
    data.Size(length, false);
    data.SetVal(1.0);
    switch (FWindow) {
    case wtRectangular:
        break;
    case wtHanning:
        HanningWindow(data, 0, -1, wmPeriodic);
        break;
    case wtHamming:
        HammingWindow(data, 0, -1, wmPeriodic);
        break;
    case wtFlatTop:
        FlatTopWindow(data, 0, -1, wmPeriodic);
        break;
    case wtBartlett:
        BartlettWindow(data, 0, -1);
        break;
    case wtBlackman:
        BlackmanWindow(data, 0, -1, -0.16, wmPeriodic);
        break;
    case wtBlackmanHarris:
        BlackmanHarrisWindow(data, 0, -1, wmPeriodic);
        break;
    case wtBlackmanExact:
        BlackmanExactWindow(data, 0, -1, wmPeriodic);
        break;
    case wtCosineTappered:
        CosineTaperedWindow(data, 0, -1, 20);
        break;
    case wtKaiser:
        KaiserWindow(data, 0, -1, KaiserBeta(FSidelobeAtt));
        break;
    case wtChebyshev:
        ChebyshevWindow(data, 0, -1, FSidelobeAtt);
        break;
    case wtExponent:
        ExponentWindow(data, 0, -1, FExpWindow);
        break;
    }
    // An empty window scales nothing; keep the gain finite.
    double gain = length > 0 ? 1.0 / KernelMean(data.Values(), length) : 1.0;
    if (complex) {
        // Both parts of each complex sample get the same weight.
        data.Size(length, true);
        double* d = data.Values();
        // Walking downwards reads each d[i] before any write reaches it, because writes go to 2i
        // and 2i+1, never below i. With length 3, i=2 fills 4 and 5, i=1 fills 2 and 3, and i=0
        // fills 0 and 1.
        for (int i = length - 1; i >= 0; --i)
            d[2 * i] = d[2 * i + 1] = d[i];
    }
    return gain;
}

// Without an input, only the type is recorded and the cache is marked invalid, so the next call
// that has an input builds it.
void TSpectrumAnalyzer::UpdateWindow(TSignalWindowType type) {
    TSignal* in = InputSignal();
    if (!in) {
        FWindow = type;
        FWindowValid = false;
        return;
    }
    const TVec& data = in->Data();
    bool valid = FWindowValid && FWindowData.Length() == data.Length() &&
                 FWindowData.Complex() == data.Complex();
    // The window is rebuilt when its type changes or the input's length or complexity no longer
    // matches. A new window changes every spectrum, so averaging restarts.
    if (type == FWindow && valid) return;
    FWindow = type;
    FWindowValid = true;
    FStats->SetAveraged(0);
    FWindowGain = BuildWindow(FWindowData, data.Length(), data.Complex());
}

// --- transform ---------------------------------------------------------------------------

void TSpectrumAnalyzer::CheckMethod() const {
    // Only the FFT path exists: any other method or the real cepstrum throws before anything is
    // transformed.
    if (FMethod != smFFT)
        throw std::runtime_error("Spectrum method " + SpectrumMethodName(FMethod) +
                                 " is not implemented");
    if (FRealCepstrum) throw std::runtime_error("Real cepstrum is not implemented");
}

double TSpectrumAnalyzer::TransformSignal(TSignal& signal, int targetLength, TVec& dst,
                                          const TVec* window, double gain) {
    const TVec& data = signal.Data();
    const int len = data.Length();
    const bool complex = data.Complex();
    // Smallest power of two that is at least targetLength, and never below 2: 1000 gives 1024 and
    // 1 gives 2. The check comes before each doubling so it cannot overflow.
    int p2 = 2;
    while (p2 < targetLength) {
        if (p2 > INT_MAX / 2) throw std::runtime_error("TargetLength too large");
        p2 *= 2;
    }
    if (p2 > INT_MAX / 2 / ZeroPadding()) throw std::runtime_error("TargetLength too large");
    const int n = p2 * ZeroPadding();
    FFFTLength = n;
    // Scaling by n/len restores the level lost to padded zeros: 1000 samples in a 2048-point
    // transform give 2.048.
    FPaddingRatio = double(n) / len;
    const double* w = window ? window->Values() : nullptr;
    if (!complex) {
        FWork.Size(n, false); // keeps the head, zeroes what it adds
        // FWorkDirty counts the head slots that still hold an earlier signal's samples. The copy
        // spans max(len, FWorkDirty), so after 1500 samples a run of 1000 spans 1500 slots and
        // covers the stale ones.
        FWorkDirty = std::min(FWorkDirty, n);
        double mean = FDCDump ? KernelMean(data.Values(), len) : 0.0;
        KernelWindowedCopy(FWork.Values(), data.Values(), w, len, mean, std::max(len, FWorkDirty));
        FWorkDirty = len;
        // Conjugate extension keeps n-1 lines, so n = 2048 gives 2047 lines; otherwise 1024.
        if (ConjExtend()) {
            dst.FFTFromRealFull(FWork);
            dst.SetLength(n - 1);
        } else {
            dst.FFTFromReal(FWork);
            dst.SetLength(n / 2); // the Nyquist line is dropped
        }
    } else {
        // For complex input dst itself serves as the work buffer: the samples go in minus their
        // mean, windowed and zero-filled up to n.
        dst.Size(n, true);
        TCplx mean(0, 0);
        if (FDCDump && len > 0) {
            for (int i = 0; i < len; ++i)
                mean += data.C(i);
            mean /= double(len);
        }
        const TCplx* src = data.CValues();
        TCplx* d = dst.CValues();
        for (int i = 0; i < len; ++i) {
            TCplx v = src[i] - mean;
            // The weights sit at 2i and 2i+1 because BuildWindow doubled them for complex data.
            d[i] = w ? TCplx(v.real() * w[2 * i], v.imag() * w[2 * i + 1]) : v;
        }
        std::fill(d + len, d + n, TCplx(0, 0));
        dst.FFT();
    }
    const int lines = dst.Length();
    // A half-length rotation puts the negative frequencies first, which fits the start at
    // -BandWidth/2 set in UpdateSetup.
    if ((complex || ConjExtend()) && ConjFlip()) dst.Rotate(lines / 2);
    // The window gain counts only for FFT and CZT. For example, gain 2, ScaleFactor 1, 1000
    // samples with n = 1024 and 512 lines give 2*1.024/512 = 0.004.
    double g = (FMethod == smFFT || FMethod == smCZT) ? gain : 1.0;
    return g * ScaleFactor() * FPaddingRatio / lines;
}

// Leaves the complex result in FComplexSpectrum and its scale in FAmpltScale for FormSpectrum to
// apply.
void TSpectrumAnalyzer::ComputeSpectrum(int targetLength) {
    CheckMethod();
    TSignal* in = InputSignal();
    if (!in) throw std::runtime_error("Input = nil!");
    if (targetLength < in->Data().Length()) throw std::runtime_error("TargetLength < Input.Length");
    UpdateWindow(FWindow);
    const TVec* w = FWindow == wtRectangular ? nullptr : &FWindowData;
    FAmpltScale = TransformSignal(*in, targetLength, FComplexSpectrum, w, FWindowGain);
    // An extended real spectrum keeps n-1 lines rather than n/2, so the axis is given twice the
    // sampling frequency.
    if (ConjExtend() && !in->Data().Complex()) SetSamplingFrequency(2 * SamplingFrequency());
}

// --- update ----------------------------------------------------------------------------------

void TSpectrumAnalyzer::UpdateSetup() {
    // Moves the axis start after the base setup. With CZT from 100 to 400 the start is the input's
    // start plus 100 and the sampling frequency is 600. A flipped complex spectrum starts at
    // -BandWidth/2, and an unflipped extended real one starts one bandwidth below the input's
    // start.
    TSpectrum::UpdateSetup();
    TSignal* in = InputSignal();
    if (!in) return;
    if (FMethod == smCZT) {
        SetStartFrequency(in->StartFrequency() + FCZT->StartFrequency);
        SetSamplingFrequency(2 * (FCZT->StopFrequency - FCZT->StartFrequency));
    } else if (in->Complex()) {
        if (ConjFlip()) SetStartFrequency(-in->BandWidth() / 2);
    } else if (ConjExtend() && !ConjFlip()) {
        SetStartFrequency(in->StartFrequency() - in->BandWidth());
    }
}

// Drops signals that ProcessVectors created once neither link still uses them; a signal still
// linked is kept.
void TSpectrumAnalyzer::ReleaseAuxiliary() {
    TAnalysis* in = Input();
    TAnalysis* out = Output();
    if (FAuxInput && FAuxInput.get() != in && FAuxInput.get() != out) FAuxInput.reset();
    if (FAuxOutput && FAuxOutput.get() != in && FAuxOutput.get() != out) FAuxOutput.reset();
}

// Averages the complex spectrum before any magnitude is taken. Any other averaging mode frees the
// buffer.
void TSpectrumAnalyzer::ComplexAveraging() {
    TAveraging av = FStats->Averaging();
    if (!IsComplexAveraging(av)) {
        FComplexAverage.reset();
        return;
    }
    if (!FComplexAverage) FComplexAverage = std::make_unique<TVec>();
    TVec& avg = *FComplexAverage;
    // A change of length or complexity makes the old average meaningless, so it restarts from this
    // spectrum.
    if (avg.Length() != FComplexSpectrum.Length() || avg.Complex() != FComplexSpectrum.Complex())
        FStats->SetAveraged(0);
    uint32_t k = FStats->Averaged();
    if (k == 0) {
        avg.Copy(FComplexSpectrum);
    } else {
        // Linear averaging uses n = k+1, so the third spectrum (k = 2) passes weights 2 and 1/3.
        // The exponential mode uses the fixed ExpDecay instead.
        double n = av == avCplxExponentInf ? double(FStats->ExpDecay()) : double(k) + 1;
        KernelRunningMean(avg.Values(), FComplexSpectrum.Values(), avg.ValueCount(), n - 1, 1 / n);
    }
    FStats->SetAveraged(k + 1);
    // Later stages work on the average rather than the latest spectrum.
    FComplexSpectrum.Copy(avg);
}

// Each pass divides or multiplies every line by 2*pi times its frequency, so the twice cases apply
// that factor squared.
void TSpectrumAnalyzer::ApplyIntegration() {
    switch (Integration()) {
    case inNone:
        break;
    case inOnce:
        Integrate();
        break;
    case inTwice:
        Integrate();
        Integrate();
        break;
    case diffOnce:
        Differentiate();
        break;
    case diffTwice:
        Differentiate();
        Differentiate();
        break;
    }
}

void TSpectrumAnalyzer::FormSpectrum() {
    // The magnitude pass finds the largest line on the way; it stays the
    // largest only while nothing else touches the amplitudes.
    double mx;
    switch (FSpectrumType) {
    case spAmplt:
        mx = SpectrumFromComplexScaled(FComplexSpectrum, FAmpltScale);
        ApplyIntegration();
        // Integration rescales lines unevenly, so the magnitude pass's maximum is kept as a hint
        // only without it.
        if (Integration() == inNone) FAmpltMaxHint = mx;
        break;
    case spRMS:
        mx = SpectrumFromComplexScaled(FComplexSpectrum, 0.7071067811865476 * FAmpltScale);
        ApplyIntegration();
        if (Integration() == inNone) FAmpltMaxHint = mx;
        break;
    case spPower:
        // No hint is kept, because squaring after integration changes the values.
        SpectrumFromComplexScaled(FComplexSpectrum, FAmpltScale);
        ApplyIntegration();
        Amplt().Sqr();
        break;
    case spPeakPeak:
        mx = SpectrumFromComplexScaled(FComplexSpectrum, 2 * FAmpltScale);
        ApplyIntegration();
        if (Integration() == inNone) FAmpltMaxHint = mx;
        break;
    // The complex type keeps the real part in Amplt and the imaginary part in Phase.
    case spComplex:
        FComplexSpectrum.Scale(FAmpltScale);
        Amplt().RealPart(FComplexSpectrum);
        Phase().ImagPart(FComplexSpectrum);
        ApplyIntegration();
        break;
    }
}

bool TSpectrumAnalyzer::FoldIntoAverage() {
    // The current amplitude would only be overwritten by the average, so it
    // need not be stored first: one pass instead of three over the lines.
    if (OnBeforeAverage || OnAfterAverage || Integration() != inNone) return false;
    if (PhaseMode() == pm360 && FUnwrapPhase) return false; // the usual path raises
    double scale;
    switch (FSpectrumType) {
    case spAmplt:
        scale = FAmpltScale;
        break;
    case spRMS:
        scale = 0.7071067811865476 * FAmpltScale;
        break;
    case spPeakPeak:
        scale = 2 * FAmpltScale;
        break;
    default:
        return false;
    }
    TAveraging av = FStats->Averaging();
    // The first spectrum (Averaged 0), standard deviation and non-recursive statistics all need
    // the usual Accumulate path.
    if (av != avLinearInf && av != avLinear && av != avExponentInf) return false;
    if (!FStats->Recursive() || FStats->CalcStdDev() || FStats->Averaged() == 0) return false;
    // Sizes and phase as SpectrumFromComplexScaled leaves them.
    Amplt().Size(FComplexSpectrum.Length(), false);
    if (PhaseMode() == pmIgnore)
        Phase().SetLength(0);
    else
        PhaseFromComplex(FComplexSpectrum);
    // FFoldedMax receives the largest folded amplitude for Finish to use as its hint.
    return FStats->FoldMagnitude(*this, FComplexSpectrum, scale, FFoldedMax);
}

// The decibel pass may read the average in place only when nothing reads Amplt between copy and
// conversion: no peaks, bands or their handlers. Power is excluded because it must be rooted in
// Amplt first.
bool TSpectrumAnalyzer::DecibelsFromAverage() {
    return Logarithmic() && FSpectrumType != spComplex && FSpectrumType != spPower &&
           !OnPeaksUpdate && !OnBandsUpdate && !Peaks().Active() && Bands().Template().empty();
}

TPipeState TSpectrumAnalyzer::InternalUpdate() {
    TSignal* in = InputSignal();
    // An absent or empty input leaves the last result untouched.
    if (!in || in->Data().Length() == 0) return pipeOK;
    TAveraging av = FStats->Averaging();
    // The finite modes stop once Averages spectra are in, so the result freezes.
    if ((av == avLinear || av == avPeakHold || av == avCplxLinear) &&
        FStats->Averaged() >= FStats->Averages())
        return pipeOK;
    ReleaseAuxiliary();

    const int rotation = Rotation();
    // The input's own samples are rotated, so both the error path and the normal path rotate them
    // back.
    if (rotation) in->Data().Rotate(rotation);
    try {
        if (TSignal* out = Output()) {
            // Transfer function: output spectrum over input spectrum.
            CheckMethod();
            // Both transforms use the longer length so their line counts match.
            int target = std::max(in->Data().Length(), out->Data().Length());
            UpdateWindow(FWindow);
            const TVec* w = FWindow == wtRectangular ? nullptr : &FWindowData;
            double inScale = TransformSignal(*in, target, FComplexSpectrum, w, FWindowGain);
            const TVec& od = out->Data();
            // The output window is cached on its own and rebuilt when the type, length or
            // complexity changes.
            if (FOutputWindowType != FWindow || FOutputWindow.Length() != od.Length() ||
                FOutputWindow.Complex() != od.Complex()) {
                FOutputWindowType = FWindow;
                FOutputWindowGain = BuildWindow(FOutputWindow, od.Length(), od.Complex());
            }
            const TVec* ow = FWindow == wtRectangular ? nullptr : &FOutputWindow;
            double outScale = TransformSignal(*out, target, FOutputSpectrum, ow, FOutputWindowGain);
            if (FOutputSpectrum.Length() != FComplexSpectrum.Length())
                throw std::runtime_error("Input and output are not both real or both complex");
            // The scales go into the complex data, so FAmpltScale becomes 1 for FormSpectrum.
            FComplexSpectrum.Scale(inScale);
            FOutputSpectrum.Scale(outScale);
            FAmpltScale = 1;
            // Cross-spectral mode gives conj(X)*Y; otherwise the transfer function Y/X is formed.
            if (FCrossSpectral) {
                FComplexSpectrum.Conj();
                FComplexSpectrum.CMul(FOutputSpectrum);
            } else {
                FOutputSpectrum.CDiv(FComplexSpectrum);
                FComplexSpectrum.Copy(FOutputSpectrum);
            }
            if (ConjExtend() && !in->Data().Complex())
                SetSamplingFrequency(2 * SamplingFrequency());
        } else {
            ComputeSpectrum(in->Data().Length());
        }
    } catch (...) {
        // The input's samples must not stay shifted.
        if (rotation) in->Data().Rotate(-rotation);
        throw;
    }
    if (OnAfterComplexSpectrum) OnAfterComplexSpectrum(this);
    // The handler sees the unaveraged spectrum; averaging follows it.
    ComplexAveraging();
    if (rotation) in->Data().Rotate(-rotation);

    if (OnBeforeSpectrumType) OnBeforeSpectrumType(this);
    // Hints from an earlier run must not leak into this one.
    FAmpltMaxHint = kNoHint;
    FFoldedMax = kNoHint;
    if (!FoldIntoAverage()) {
        FormSpectrum();
        if (FSpectrumType != spComplex && PhaseMode() == pm360 && FUnwrapPhase)
            throw std::runtime_error("Phase unwrapping (RunningPhase) is not implemented");

        if (OnBeforeAverage || OnAfterAverage) FAmpltMaxHint = kNoHint; // they may edit Amplt
        if (OnBeforeAverage) OnBeforeAverage(this);
        FStats->Accumulate(*this);
        if (OnAfterAverage) OnAfterAverage(this);
    }

    if (av != avNone) {
        // Non-recursive statistics return without Finish, so Amplt is left as it is.
        if (!FStats->Recursive()) return pipeOK;
        if (!IsComplexAveraging(av)) {
            const TSpectrum& avg = FStats->AveragedSpectrum();
            if (DecibelsFromAverage()) {
                // The decibel pass reads the average itself: no copy first.
                CopySpectrumShape(avg);
                // FFoldedMax is still kNoHint when nothing was folded, so Finish then searches for
                // the maximum.
                FAmpltMaxHint = FFoldedMax;
                Finish(avg.Amplt().Values());
                return pipeOK;
            }
            FAmpltMaxHint = CopySpectrumMax(avg);
        }
    }
    Finish();
    return pipeOK;
}

// Shifting by half a period turns a -180..180 range into 0..360.
void TSpectrumAnalyzer::ApplyPhaseRange() {
    if (PhaseMode() == pm360 && PhaseRange() == prZeroTwoPi)
        Phase().Add(PhaseUnits() == puDeg ? 180.0 : std::numbers::pi);
}

// When source is given, the decibel values are read from it rather than from Amplt. Peaks and
// bands run before the decibel pass, so they see linear amplitudes.
void TSpectrumAnalyzer::Finish(const double* source) {
    Peaks().SetAxis(SamplingFrequency(), HzRes());
    ApplyPhaseRange();
    TakeDescriptor();
    if (OnPeaksUpdate || OnBandsUpdate) FAmpltMaxHint = kNoHint;
    RunPeaks();
    RunBands();
    if (Logarithmic() && FSpectrumType != spComplex) {
        if (FSpectrumType == spPower) {
            Amplt().Sqrt();
            // sqrt is correctly rounded and monotonic: the largest root is
            // the root of the largest value.
            FAmpltMaxHint = std::sqrt(FAmpltMaxHint);
        }
        // The reference is the known maximum when there is one; otherwise the amplitudes are
        // scanned for it.
        FLogReference = FAmpltMaxHint > kNoHint
                            ? FAmpltMaxHint
                            : KernelMax(source ? source : Amplt().Values(), Amplt().Length());
        DecibelWithStatistics(LogType() == ltAbsolute, FLogReference, LogSpanDB(), source);
        // Marks take the decibel value of their nearest line; the statistics were already updated
        // in DecibelWithStatistics.
        for (int i = 0; i < Marks().Count(); ++i) {
            TMarkRecord* m = Marks()[i];
            m->Amplt = LogAmpltAt(m->Freq);
        }
        return;
    }
    UpdateStatistics();
}

// Rebuilds the output from the stored average without a new transform, then notifies dependents;
// with no averaging it runs a full Execute.
void TSpectrumAnalyzer::Refresh() {
    TAveraging av = FStats->Averaging();
    if (av == avNone) {
        Execute();
        return;
    }
    FAmpltMaxHint = kNoHint;
    if (IsComplexAveraging(av)) {
        if (FComplexAverage) {
            FComplexSpectrum.Copy(*FComplexAverage);
            FormSpectrum();
        }
    } else {
        FAmpltMaxHint = CopySpectrumMax(FStats->AveragedSpectrum());
    }
    Finish();
    NotifyDependents();
}

// --- reading the result ------------------------------------------------------------------------

double TSpectrumAnalyzer::LogAmpltAt(double freq) {
    int n = Amplt().Length();
    if (n == 0 || HzRes() <= 0) return n == 0 ? 0.0 : Amplt()[0];
    double f = std::max(0.0, std::min(freq - StartFrequency(), BandWidth() - HzRes()));
    double x = std::nearbyint(f / HzRes());
    int k = x >= n - 1 ? n - 1 : static_cast<int>(x);
    return Amplt()[k];
}

double TSpectrumAnalyzer::PeakFrequency(double freq) {
    const TVec& a = Amplt();
    int n = a.Length();
    if (n == 0) return freq;
    int k = LineIndex(freq, n);
    while (k > 0 && a[k - 1] > a[k])
        --k;
    while (k < n - 1 && a[k + 1] > a[k])
        ++k;
    return StartFrequency() + k * HzRes();
}

void TSpectrumAnalyzer::ComputePhaseDelay() {
    TVec& p = Phase();
    int n = p.Length();
    if (n == 0) return;
    const bool deg = PhaseUnits() == puDeg;
    const double period = deg ? 360.0 : 2 * std::numbers::pi;
    // Unwrap: steps larger than half a period are taken as wraps.
    double offset = 0, prev = p[0];
    for (int k = 1; k < n; ++k) {
        double raw = p[k];
        double d = raw - prev;
        // For example, a step from 170 to -170 degrees gives d = -340, which rounds to -1 period.
        // The offset becomes 360, so the line becomes 190.
        offset -= period * std::nearbyint(d / period);
        prev = raw;
        p[k] = raw + offset;
    }
    const double unit = deg ? 360.0 : 2 * std::numbers::pi;
    for (int k = 1; k < n; ++k)
        p[k] /= -unit * HzRes() * k;
}

void TSpectrumAnalyzer::ComputeGroupDelay() {
    // Always throws, whatever the settings.
    throw std::runtime_error("Group delay is not implemented");
}

// --- vector entry point --------------------------------------------------------------------------

TPipeState TSpectrumAnalyzer::ProcessVectors(const TVec* num, const TVec* den, double fs,
                                             bool useDen) {
    if (!num) throw std::runtime_error("Num = nil");
    if (useDen && !den) throw std::runtime_error("Den = nil");
    // A transfer function is num/den: den is the input, num the output.
    auto load = [fs](std::unique_ptr<TSignal>& sig, const TVec* v) {
        if (!sig) sig = std::make_unique<TSignal>();
        sig->SetSamplingFrequency(fs);
        sig->SetData(v);
    };
    if (useDen) {
        load(FAuxInput, den);
        load(FAuxOutput, num);
        SetInput(FAuxInput.get());
        SetOutput(FAuxOutput.get());
    } else {
        load(FAuxInput, num);
        SetInput(FAuxInput.get());
        SetOutput(nullptr);
    }
    // Because both signals stay linked, ReleaseAuxiliary keeps them during this run.
    return Execute();
}

TPipeState TSpectrumAnalyzer::ProcessVectors(const TVec* num, const TVec* den, double fs,
                                             bool useDen, TVec* amplt, TVec* phase) {
    // The results are copied after the run; a null target is skipped.
    TPipeState r = ProcessVectors(num, den, fs, useDen);
    if (amplt) amplt->Copy(Amplt());
    if (phase) phase->Copy(Phase());
    return r;
}

// --- published properties ------------------------------------------------------------------------

void TSpectrumAnalyzer::DefineProperties(TPropertyList& props) {
    TCustomSpectrumAnalyzer::DefineProperties(props);
    props.Boolean(
        "ConjFlip", [this] { return ConjFlip(); }, [this](bool v) { SetConjFlip(v); }, true);
    props.Boolean(
        "ConjExtend", [this] { return ConjExtend(); }, [this](bool v) { SetConjExtend(v); }, false);
    props.Boolean(
        "CrossSpectral", [this] { return CrossSpectral(); },
        [this](bool v) { SetCrossSpectral(v); }, false);
    props.Integer(
        "AROrder", [this] { return int64_t(AROrder()); },
        [this](int64_t v) {
            // Out-of-range values are clamped to int, so 2^40 becomes INT_MAX.
            SetAROrder(static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)));
        },
        100);
    FStats->DefineProperties(props, "Stats.");
    // The CZT fields are written directly: unlike the other setters here, no averaging reset
    // follows.
    props.Double(
        "CZT.StartFrequency", [this] { return FCZT->StartFrequency; },
        [this](double v) { FCZT->StartFrequency = v; });
    props.Double(
        "CZT.StopFrequency", [this] { return FCZT->StopFrequency; },
        [this](double v) { FCZT->StopFrequency = v; });
    props.Double(
        "CZT.FrequencyStep", [this] { return FCZT->FrequencyStep; },
        [this](double v) { FCZT->FrequencyStep = v; });
    props.Double(
        "CZT.StartRadius", [this] { return FCZT->StartRadius; },
        [this](double v) { FCZT->StartRadius = v; });
    props.Double(
        "CZT.StopRadius", [this] { return FCZT->StopRadius; },
        [this](double v) { FCZT->StopRadius = v; });
    props.Boolean(
        "DCDump", [this] { return DCDump(); }, [this](bool v) { SetDCDump(v); }, true);
    props.Double(
        "ExpWindow", [this] { return ExpWindow(); }, [this](double v) { SetExpWindow(v); });
    props.Enum<TSpectrumMethod>(
        "Method", [this] { return Method(); },
        [this](TSpectrumMethod v) { SetMethod(v); }, smRealCepstrum, smFFT);
    props.Boolean(
        "UnwrapPhase", [this] { return UnwrapPhase(); }, [this](bool v) { SetUnwrapPhase(v); },
        false);
    props.Enum<TRunningPhase>(
        "RunningPhase", [this] { return RunningPhase(); },
        [this](TRunningPhase v) { SetRunningPhase(v); }, rpPartial, rpConstPhase);
    props.Boolean(
        "RealCepstrum", [this] { return RealCepstrum(); }, [this](bool v) { SetRealCepstrum(v); },
        false);
    props.Double(
        "SidelobeAtt", [this] { return SidelobeAtt(); }, [this](double v) { SetSidelobeAtt(v); });
    props.Enum<TSpectrumType>(
        "SpectrumType", [this] { return SpectrumType(); },
        [this](TSpectrumType v) { SetSpectrumType(v); }, spComplex, spAmplt);
    props.Enum<TSignalWindowType>(
        "Window", [this] { return Window(); },
        [this](TSignalWindowType v) { SetWindow(v); }, wtExponent, wtRectangular);
}

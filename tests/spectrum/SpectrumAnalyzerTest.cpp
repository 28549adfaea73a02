/*
 * Exercises TSpectrumAnalyzer end to end. A Fixture wires a 44.1 kHz TSignal into the analyzer,
 * fills it with sines or constants, calls Update and reads lines of Amplt. Cases cover defaults,
 * amplitude scaling per window and spectrum type, line counts under zero padding, decibels, the
 * averaging modes and which settings restart them, errors for unimplemented options, phase modes,
 * transfer functions, complex input and stream persistence. Each check sets options first, then
 * calls Update or Refresh, then reads the result.
 */
#include "spectrum/SpectrumAnalyzer.h"
#include "common/ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const double kPi = std::numbers::pi;

// Each test builds its own Fixture, so settings and averaging state never carry over from one case
// to the next; the analyzer holds a pointer to signal, which lives in the same object.
struct Fixture {
    TSignal signal;
    TSpectrumAnalyzer analyzer;

    Fixture() {
        signal.SetName("Signal");
        analyzer.SetName("Analyzer");
        signal.SetSamplingFrequency(44100);
        analyzer.SetInput(&signal);
    }
    void Sine(int n, double periods, double amplitude = 1.0) {
        signal.SetLength(n);
        for (int i = 0; i < n; ++i)
            signal.Data()[i] = amplitude * std::sin(2 * kPi * periods * i / n);
    }
    void Constant(int n, double c) {
        signal.SetLength(n);
        signal.Data().SetVal(c);
    }
    // Amplt holds decibels instead of amplitudes once Logarithmic is on, so the Decibels cases
    // read dB values through this helper.
    double Line(int k) { return analyzer.Amplt()[k]; }
};

} // namespace

TEST(SpectrumAnalyzer, Defaults) {
    TSpectrumAnalyzer a;
    EXPECT_EQ(a.SpectrumType(), spAmplt);
    EXPECT_TRUE(a.DCDump());
    EXPECT_EQ(a.Window(), wtRectangular);
    EXPECT_EQ(a.SidelobeAtt(), 40);
    EXPECT_EQ(a.ExpWindow(), 0.01);
    EXPECT_EQ(a.Method(), smFFT);
    EXPECT_EQ(a.AROrder(), 100);
    EXPECT_EQ(a.LogType(), ltAbsolute);
    EXPECT_EQ(a.LogSpan(), ls120);
    EXPECT_EQ(a.LogSpanDB(), 120);
    EXPECT_EQ(a.ScaleFactor(), 1.0);
    EXPECT_FALSE(a.Logarithmic());
    EXPECT_EQ(a.RunningPhase(), rpConstPhase);
    EXPECT_TRUE(a.ConjFlip());
    EXPECT_FALSE(a.ConjExtend());
    EXPECT_TRUE(a.UsesInputs());
    EXPECT_TRUE(a.MultiChannel());
    EXPECT_EQ(SpectrumTypeName(spRMS), "Peak RMS");
    EXPECT_EQ(SpectrumTypeName(spPeakPeak), "Peak-peak");
    // Each log span must map to its own dB count through LogSpanDB.
    struct {
        TLogSpan span;
        int db;
    } spans[] = {{ls30, 30},   {ls45, 45},   {ls60, 60},  {ls90, 90},
                 {ls150, 150}, {ls200, 200}, {ls350, 350}};
    for (auto s : spans) {
        a.SetLogSpan(s.span);
        EXPECT_EQ(a.LogSpanDB(), s.db);
    }
}

TEST(SpectrumAnalyzer, SineOnALineReadsItsAmplitude) {
    struct TypeCase {
        TSpectrumType type;
        double expected;
    } types[] = {{spAmplt, 1.0}, {spRMS, 0.7071067811865476}, {spPeakPeak, 2.0}, {spPower, 1.0}};
    TSignalWindowType windows[] = {wtRectangular, wtHanning, wtHamming, wtFlatTop};
    for (int k : {2, 100, 1000, 2046}) {
        for (auto w : windows) {
            for (auto t : types) {
                Fixture f;
                f.Sine(4096, k);
                f.analyzer.SetWindow(w);
                f.analyzer.SetSpectrumType(t.type);
                f.analyzer.Update();
                EXPECT_NEAR(f.Line(k), t.expected, 1e-9)
                    << "line " << k << " window " << SignalWindowName(w) << " type "
                    << SpectrumTypeName(t.type);
                EXPECT_EQ(f.analyzer.AmpltMaxIndex(), k);
            }
        }
    }
}

TEST(SpectrumAnalyzer, ConstantSignalAtLineZero) {
    struct {
        bool dcDump;
        double expected;
    } cases[] = {{false, 2 * 3.5}, {true, 0.0}};
    for (auto c : cases) {
        Fixture f;
        f.Constant(1024, 3.5);
        f.analyzer.SetDCDump(c.dcDump);
        f.analyzer.Update();
        EXPECT_NEAR(f.Line(0), c.expected, 1e-12) << "DCDump " << c.dcDump;
        EXPECT_NEAR(f.Line(5), 0.0, 1e-12);
    }
}

// FFT length is the sample count rounded up to a power of two, then multiplied by the padding:
// 5000 becomes 8192, and times 3 that gives 24576. Lines are half the FFT length, and a single
// sample still gives an FFT of 2 with one line. SamplingTime is fft / padding / 44100, the
// rounded-up record, so 5000 samples read as 8192/44100 s.
TEST(SpectrumAnalyzer, LineCountsAndResolution) {
    struct Case {
        int samples, padding, fft, lines;
    } cases[] = {
        {32768, 1, 32768, 16384},
        {32768, 4, 131072, 65536},
        {5000, 1, 8192, 4096},
        {5000, 3, 24576, 12288},
        {1, 1, 2, 1},
    };
    for (auto c : cases) {
        Fixture f;
        f.Sine(c.samples, 1);
        f.analyzer.SetZeroPadding(c.padding);
        f.analyzer.Update();
        EXPECT_EQ(f.analyzer.FFTLength(), c.fft) << c.samples << " x" << c.padding;
        EXPECT_EQ(f.analyzer.Length(), c.lines) << c.samples << " x" << c.padding;
        EXPECT_EQ(f.analyzer.ComplexSpectrum().Length(), c.lines);
        EXPECT_DOUBLE_EQ(f.analyzer.HzRes(), 44100.0 / c.fft) << c.samples << " x" << c.padding;
        EXPECT_DOUBLE_EQ(f.analyzer.BandWidth(), 22050);
        EXPECT_DOUBLE_EQ(f.analyzer.PaddingRatio(), double(c.fft) / c.samples);
        EXPECT_DOUBLE_EQ(f.analyzer.SamplingTime(), double(c.fft) / c.padding / 44100);
    }
}

TEST(SpectrumAnalyzer, PaddedCosineOnALine) {
    // 5000 samples padded to 8192, a cosine of amplitude 2 on line 300 of the
    // padded transform: the line reads 2 |1 + (1/L) sum e^(-2i theta n)|, the
    // second term being the mirror image at -300 seen through the short record.
    const int len = 5000;
    const double theta = 2 * kPi * 300 / 8192;
    Fixture f;
    f.signal.SetLength(len);
    for (int i = 0; i < len; ++i)
        f.signal.Data()[i] = 2 * std::cos(theta * i);
    // The record's mean stays in, because the expected value has no term for a removed mean.
    f.analyzer.SetDCDump(false);
    f.analyzer.Update();
    std::complex<double> mirror = 0;
    for (int i = 0; i < len; ++i)
        mirror += std::polar(1.0, -2 * theta * i);
    EXPECT_NEAR(f.Line(300), 2 * std::abs(1.0 + mirror / double(len)), 1e-12);
}

// ltRelative reads 20 log10 of the line (amplitude 10 gives 20 dB), while ltAbsolute reads the
// peak as 0 dB. The floor sits LogSpan (120 dB by default) below the peak: -120, or 20 - 120 =
// -100. All-zero input reads -120 everywhere instead of minus infinity. LogReference reports the
// peak amplitude, 10 or 0.
TEST(SpectrumAnalyzer, Decibels) {
    struct Case {
        std::string name;
        TLogType type;
        double amplitude;
        double peakDb, floorDb;
    } cases[] = {
        {"relative, amplitude 1", ltRelative, 1.0, 0.0, -120.0},
        {"relative, amplitude 10", ltRelative, 10.0, 20.0, -100.0},
        {"absolute, amplitude 10", ltAbsolute, 10.0, 0.0, -120.0},
        {"relative, all zero", ltRelative, 0.0, -120.0, -120.0},
        {"absolute, all zero", ltAbsolute, 0.0, -120.0, -120.0},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.Sine(1024, 8, c.amplitude);
        f.analyzer.SetLogarithmic(true);
        f.analyzer.SetLogType(c.type);
        f.analyzer.Update();
        EXPECT_NEAR(f.Line(8), c.peakDb, 1e-9) << c.name;
        EXPECT_NEAR(f.Line(100), c.floorDb, 1e-9) << c.name;
        EXPECT_NEAR(f.analyzer.AmpltMin(), c.floorDb, 1e-9) << c.name;
        EXPECT_NEAR(f.analyzer.LogReference(), c.amplitude, 1e-9) << c.name;
        EXPECT_NEAR(f.analyzer.LogAmpltAt(8 * f.analyzer.HzRes()), c.peakDb, 1e-9) << c.name;
    }

    // Power: 10*log10 of the power is 20*log10 of the amplitude.
    Fixture f;
    // Amplitude 10 gives power 100, and 10 log10 100 = 20 dB, the same as the amplitude reading.
    f.Sine(1024, 8, 10);
    f.analyzer.SetSpectrumType(spPower);
    f.analyzer.SetLogarithmic(true);
    f.analyzer.SetLogType(ltRelative);
    f.analyzer.Update();
    EXPECT_NEAR(f.Line(8), 20.0, 1e-9);
}

TEST(SpectrumAnalyzer, MarksFollowTheDecibelLine) {
    Fixture f;
    f.Sine(1024, 8, 10);
    f.analyzer.SetLogarithmic(true);
    f.analyzer.SetLogType(ltRelative);
    f.analyzer.Update();
    f.analyzer.Marks().Add({8 * f.analyzer.HzRes(), 123, 0, 0});
    f.analyzer.Update();
    EXPECT_NEAR(f.analyzer.Marks()[0]->Amplt, 20.0, 1e-9);
}

namespace {

// Feeds constants whose line 0 reads the given amplitudes (2c with DCDump off).
std::vector<double> Feed(Fixture& f, const std::vector<double>& amplitudes) {
    std::vector<double> shown;
    for (double a : amplitudes) {
        f.Constant(256, a / 2);
        f.analyzer.Update();
        shown.push_back(f.Line(0));
    }
    return shown;
}

} // namespace

// Linear averaging gives the running mean: 1, 2, 3 show 1, 1.5, 2. Finite counts freeze once
// reached, so with 2 averages a third capture of 10 leaves 2 and Averaged stays 2. The complex
// exponential case weights each new capture by 0.2: 10, then 10 x 0.8 = 8, then 8 x 0.8 = 6.4.
// ComplexAverage exists only for the complex modes.
TEST(SpectrumAnalyzer, AveragingThroughUpdates) {
    struct Case {
        std::string name;
        TAveraging mode;
        uint32_t averages;
        std::vector<double> in, shown;
        uint32_t averaged;
    } cases[] = {
        {"none", avNone, 30, {1, 3}, {1, 3}, 0},
        {"linear inf", avLinearInf, 30, {1, 2, 3}, {1, 1.5, 2}, 3},
        {"linear 2 freezes", avLinear, 2, {1, 3, 10}, {1, 2, 2}, 2},
        {"peak hold inf", avPeakHoldInf, 2, {10, 1, 1, 1, 1}, {10, 10, 10, 10, 1}, 5},
        {"peak hold 2 freezes", avPeakHold, 2, {1, 5, 9}, {1, 5, 5}, 2},
        {"complex linear inf", avCplxLinearInf, 30, {2, 4, 6}, {2, 3, 4}, 3},
        {"complex linear 2 freezes", avCplxLinear, 2, {2, 4, 6}, {2, 3, 3}, 2},
        {"complex exponent", avCplxExponentInf, 30, {10, 0, 0}, {10, 8, 6.4}, 3},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.analyzer.SetDCDump(false);
        f.analyzer.Stats().SetAveraging(c.mode);
        f.analyzer.Stats().SetAverages(c.averages);
        std::vector<double> shown = Feed(f, c.in);
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_NEAR(shown[i], c.shown[i], 1e-12) << c.name << " capture " << i;
        EXPECT_EQ(f.analyzer.Stats().Averaged(), c.averaged) << c.name;
        EXPECT_EQ(f.analyzer.ComplexAverage() != nullptr, IsComplexAveraging(c.mode)) << c.name;
    }
}

TEST(SpectrumAnalyzer, OnePassAveragingMatchesTheStepwiseUpdate) {
    // Without averaging hooks the update forms the amplitude and folds it
    // into the running mean in one pass, and reads decibels straight from
    // the average; hooks force the stepwise path. Both must give the same
    // bits, for every mode and type.
    struct Case {
        TAveraging mode;
        TSpectrumType type;
        TPhaseMode phase;
        bool log;
        TLogType logType = ltAbsolute;
    } cases[] = {
        {avLinearInf, spAmplt, pmIgnore, false},  {avLinearInf, spRMS, pm360, false},
        {avExponentInf, spPeakPeak, pmIgnore, true}, {avLinear, spAmplt, pm360, true},
        {avLinearInf, spPower, pmIgnore, true},   {avPeakHoldInf, spAmplt, pmIgnore, false},
        {avPeakHoldInf, spRMS, pmIgnore, true},   {avLinearInf, spAmplt, pmIgnore, true, ltRelative},
    };
    for (const Case& c : cases) {
        Fixture folded, stepwise;
        // The handler bodies do nothing. Merely assigning OnAfterAverage and OnBandsUpdate sends
        // this analyzer down the stepwise path, while `folded` keeps the one-pass path.
        stepwise.analyzer.OnAfterAverage = [](TObject*) {};
        stepwise.analyzer.OnBandsUpdate = [](TObject*) {};
        for (Fixture* f : {&folded, &stepwise}) {
            f->analyzer.SetWindow(wtHanning);
            f->analyzer.SetZeroPadding(2);
            f->analyzer.SetSpectrumType(c.type);
            f->analyzer.SetPhaseMode(c.phase);
            f->analyzer.SetLogarithmic(c.log);
            f->analyzer.SetLogType(c.logType);
            f->analyzer.Stats().SetAveraging(c.mode);
            f->analyzer.Stats().SetAverages(3);
            f->analyzer.Stats().SetExpDecay(4);
        }
        for (int capture = 0; capture < 4; ++capture) {
            for (Fixture* f : {&folded, &stepwise}) {
                // Non-integer periods (37.3, 38.3, and so on) spread energy over every line, and
                // the amplitude changes per capture, so each line and each average carries a
                // distinct value to compare.
                f->Sine(1000, 37.3 + capture, 1 + 0.1 * capture);
                f->analyzer.Update();
            }
            const TVec& a = folded.analyzer.Amplt();
            const TVec& b = stepwise.analyzer.Amplt();
            ASSERT_EQ(a.Length(), b.Length());
            // ASSERT_EQ on doubles demands identical bits; a tolerance would hide a different
            // order of operations between the two paths.
            for (int k = 0; k < a.Length(); ++k)
                ASSERT_EQ(a[k], b[k]) << "mode " << c.mode << " type " << c.type << " capture "
                                      << capture << " line " << k;
            ASSERT_EQ(folded.analyzer.Phase().Length(), stepwise.analyzer.Phase().Length());
            for (int k = 0; k < folded.analyzer.Phase().Length(); ++k)
                ASSERT_EQ(folded.analyzer.Phase()[k], stepwise.analyzer.Phase()[k]) << k;
            EXPECT_EQ(folded.analyzer.Stats().Averaged(), stepwise.analyzer.Stats().Averaged());
            EXPECT_EQ(folded.analyzer.AmpltMax(), stepwise.analyzer.AmpltMax());
            EXPECT_EQ(folded.analyzer.AmpltMin(), stepwise.analyzer.AmpltMin());
            EXPECT_EQ(folded.analyzer.AmpltMaxIndex(), stepwise.analyzer.AmpltMaxIndex());
            EXPECT_EQ(folded.analyzer.LogReference(), stepwise.analyzer.LogReference());
        }
    }
}

TEST(SpectrumAnalyzer, FrozenAverageWaitsForReset) {
    Fixture f;
    f.analyzer.SetDCDump(false);
    f.analyzer.Stats().SetAveraging(avLinear);
    f.analyzer.Stats().SetAverages(10);
    std::vector<double> in(10, 4.0);
    Feed(f, in);
    EXPECT_EQ(f.analyzer.Stats().Averaged(), 10u);
    Feed(f, {100, 100});
    EXPECT_NEAR(f.Line(0), 4.0, 1e-12);
    EXPECT_EQ(f.analyzer.Stats().Averaged(), 10u);
    f.analyzer.ResetAveraging();
    Feed(f, {100});
    EXPECT_NEAR(f.Line(0), 100.0, 1e-12);
    EXPECT_EQ(f.analyzer.Stats().Averaged(), 1u);
}

// Re-setting the current window or padding keeps the two captures, and so do side-lobe attenuation
// and the logarithmic switch. Every other change listed sets Averaged to 0 at once, before any
// further Update.
TEST(SpectrumAnalyzer, SettingsThatRestartAveraging) {
    struct Case {
        std::string name;
        std::function<void(TSpectrumAnalyzer&)> change;
        bool restarts;
    };
    std::vector<Case> cases = {
        {"same window", [](TSpectrumAnalyzer& a) { a.SetWindow(wtRectangular); }, false},
        {"other window", [](TSpectrumAnalyzer& a) { a.SetWindow(wtHanning); }, true},
        {"same padding", [](TSpectrumAnalyzer& a) { a.SetZeroPadding(1); }, false},
        {"padding", [](TSpectrumAnalyzer& a) { a.SetZeroPadding(2); }, true},
        {"spectrum type", [](TSpectrumAnalyzer& a) { a.SetSpectrumType(spRMS); }, true},
        {"DC dump", [](TSpectrumAnalyzer& a) { a.SetDCDump(true); }, true},
        {"integration", [](TSpectrumAnalyzer& a) { a.SetIntegration(inOnce); }, true},
        {"cepstrum flag", [](TSpectrumAnalyzer& a) { a.SetRealCepstrum(true); }, true},
        {"side-lobe attenuation", [](TSpectrumAnalyzer& a) { a.SetSidelobeAtt(60); }, false},
        {"logarithmic", [](TSpectrumAnalyzer& a) { a.SetLogarithmic(true); }, false},
        {"averaging kind", [](TSpectrumAnalyzer& a) { a.Stats().SetAveraging(avExponentInf); },
         true},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.analyzer.SetDCDump(false);
        f.analyzer.Stats().SetAveraging(avLinearInf);
        Feed(f, {1, 3});
        ASSERT_EQ(f.analyzer.Stats().Averaged(), 2u) << c.name;
        c.change(f.analyzer);
        EXPECT_EQ(f.analyzer.Stats().Averaged() == 0, c.restarts) << c.name;
    }

    // A new input length restarts at the next update (the window is rebuilt).
    Fixture f;
    f.analyzer.SetDCDump(false);
    f.analyzer.SetWindow(wtHanning);
    f.analyzer.Stats().SetAveraging(avLinearInf);
    Feed(f, {1, 3});
    f.Constant(512, 1);
    f.analyzer.Update();
    // Averaged reads 1, not 3: the 512-sample capture starts a new average instead of joining the
    // two before it.
    EXPECT_EQ(f.analyzer.Stats().Averaged(), 1u);
}

// A zero-length input still returns pipeOK and leaves the previous line count and values
// untouched.
TEST(SpectrumAnalyzer, EmptyInputLeavesTheSpectrum) {
    Fixture f;
    f.Sine(256, 4);
    f.analyzer.Update();
    double before = f.Line(4);
    int lines = f.analyzer.Length();
    f.signal.SetLength(0);
    EXPECT_EQ(f.analyzer.Update(), pipeOK);
    EXPECT_EQ(f.analyzer.Length(), lines);
    EXPECT_EQ(f.Line(4), before);
}

TEST(SpectrumAnalyzer, Errors) {
    Fixture f;
    f.Sine(256, 4);
    // ComputeSpectrum throws when the target length (100) is shorter than the 256 input samples.
    EXPECT_EQ(ErrorOf([&] { f.analyzer.ComputeSpectrum(100); }), "TargetLength < Input.Length");

    struct {
        TSpectrumMethod method;
        std::string name;
    } methods[] = {{smYuleWalker, "smYuleWalker"},
                   {smBurg, "smBurg"},
                   {smCov, "smCov"},
                   {smMCov, "smMCov"},
                   {smCZT, "smCZT"},
                   {smRealCepstrum, "smRealCepstrum"}};
    // The thrown text starts with the analyzer's name, set to Analyzer in the Fixture, followed by
    // the method's enum name.
    for (auto m : methods) {
        f.analyzer.SetMethod(m.method);
        EXPECT_EQ(ErrorOf([&] { f.analyzer.Update(); }),
                  "Analyzer: Spectrum method " + m.name + " is not implemented");
    }
    f.analyzer.SetMethod(smFFT);
    f.analyzer.SetUnwrapPhase(true);
    EXPECT_EQ(ErrorOf([&] { f.analyzer.Update(); }),
              "Analyzer: Phase unwrapping (RunningPhase) is not implemented");
    f.analyzer.SetUnwrapPhase(false);
    f.analyzer.SetPhaseMode(pmGroupDelay);
    EXPECT_EQ(ErrorOf([&] { f.analyzer.Update(); }), "Analyzer: Group delay is not implemented");
    f.analyzer.SetPhaseMode(pmIgnore);
    f.analyzer.Peaks().SetActive(true);
    EXPECT_EQ(ErrorOf([&] { f.analyzer.Update(); }), "Analyzer: Peaks analysis is not implemented");
    f.analyzer.Peaks().SetActive(false);
    // Unlike the options above, this window is accepted and Update returns pipeOK.
    f.analyzer.SetWindow(wtCosineTappered);
    EXPECT_EQ(f.analyzer.Update(), pipeOK);

    // With no input attached, Update throws and names the missing Inputs[0].
    TSpectrumAnalyzer lonely;
    lonely.SetName("Lonely");
    EXPECT_EQ(ErrorOf([&] { lonely.Update(); }), "Lonely: Inputs[0] = nil!");
    // ProcessVectors checks the numerator first. With a numerator given and the fourth argument
    // true, a missing denominator throws instead.
    EXPECT_EQ(ErrorOf([&] { lonely.ProcessVectors(nullptr, nullptr, 1, false); }), "Num = nil");
    TVec v(8);
    EXPECT_EQ(ErrorOf([&] { lonely.ProcessVectors(&v, nullptr, 1, true); }), "Den = nil");
}

TEST(SpectrumAnalyzer, RotationIsUndoneAfterTheUpdate) {
    Fixture f;
    f.Sine(64, 3);
    TVec original = f.signal.Data();
    f.analyzer.SetRotation(5);
    f.analyzer.Update();
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(f.signal.Data()[i], original[i]) << i;
    EXPECT_NEAR(f.Line(3), 1.0, 1e-12); // a shift changes no magnitude
}

TEST(SpectrumAnalyzer, PhaseAndRange) {
    Fixture f;
    f.signal.SetLength(64);
    for (int i = 0; i < 64; ++i)
        f.signal.Data()[i] = std::cos(2 * kPi * 4 * i / 64);
    f.analyzer.SetPhaseMode(pm360);
    f.analyzer.Update();
    EXPECT_NEAR(f.analyzer.Phase()[4], 0.0, 1e-9);
    f.analyzer.SetPhaseRange(prZeroTwoPi);
    f.analyzer.Update();
    EXPECT_NEAR(f.analyzer.Phase()[4], 180.0, 1e-9);
    EXPECT_NEAR(f.analyzer.PhaseAt(4 * f.analyzer.HzRes()), 180.0, 1e-9);
}

TEST(SpectrumAnalyzer, PhaseDelayOfAPureDelay) {
    // A delayed impulse has phase -2 pi f d: the phase delay is d at every line.
    Fixture f;
    f.signal.SetSamplingFrequency(1000);
    f.signal.SetLength(256);
    f.signal.Data().SetZero();
    // An impulse at sample 3 at 1000 Hz is a delay of 0.003 s, the value every line must show.
    f.signal.Data()[3] = 1;
    f.analyzer.SetDCDump(false);
    f.analyzer.SetPhaseMode(pmPhaseDelay);
    f.analyzer.Update();
    for (int k : {1, 10, 50, 127})
        EXPECT_NEAR(f.analyzer.Phase()[k], 0.003, 1e-12) << k;
}

TEST(SpectrumAnalyzer, PeakFrequencyClimbs) {
    TSpectrumAnalyzer a;
    a.SetLength(8);
    a.SetSamplingFrequency(16); // HzRes 1
    double v[] = {1, 5, 3, 2, 4, 6, 2, 1};
    for (int i = 0; i < 8; ++i)
        a.Amplt()[i] = v[i];
    struct {
        double from, to;
    } cases[] = {{0, 1}, {2, 1}, {3, 1}, {4, 5}, {6.2, 5}, {50, 5}, {-3, 1}};
    for (auto c : cases)
        EXPECT_EQ(a.PeakFrequency(c.from), c.to) << c.from;
}

TEST(SpectrumAnalyzer, TransferFunctionOfAScaledCopy) {
    TSignal in, out;
    in.SetSamplingFrequency(1000);
    out.SetSamplingFrequency(1000);
    in.SetLength(128);
    out.SetLength(128);
    for (int i = 0; i < 128; ++i) {
        in.Data()[i] = std::sin(0.3 * i) + 0.5 * std::cos(1.1 * i);
        out.Data()[i] = 3 * in.Data()[i];
    }
    TSpectrumAnalyzer a;
    a.SetDCDump(false);
    a.SetInput(&in);
    a.SetOutput(&out);
    a.Update();
    for (int k : {1, 6, 20})
        EXPECT_NEAR(a.Amplt()[k], 3.0, 1e-9) << k;
    a.SetCrossSpectral(true);
    a.Update();
    EXPECT_GT(a.Amplt()[6], 0.0);
    // Clearing the output leaves only the single input in Inputs.
    a.SetOutput(nullptr);
    EXPECT_EQ(a.Inputs()->Count(), 1);
}

TEST(SpectrumAnalyzer, ComplexInputIsTwoSided) {
    Fixture f;
    f.signal.SetLength(2 * 64);
    f.signal.SetComplex(true);
    for (int i = 0; i < 64; ++i)
        f.signal.Data().C(i) = std::polar(1.0, 2 * kPi * 5 * i / 64); // +5 lines
    f.analyzer.Update();
    EXPECT_EQ(f.analyzer.Length(), 64);
    EXPECT_DOUBLE_EQ(f.analyzer.StartFrequency(), -f.signal.BandWidth() / 2);
    // 0 Hz sits at line 32 after the flip.
    EXPECT_NEAR(f.Line(32 + 5), 1.0, 1e-12);
    EXPECT_NEAR(f.Line(32 - 5), 0.0, 1e-12);
}

TEST(SpectrumAnalyzer, VectorEntryPoint) {
    TSpectrumAnalyzer a;
    TVec x(64), amplt, phase;
    for (int i = 0; i < 64; ++i)
        x[i] = std::sin(2 * kPi * 4 * i / 64);
    a.ProcessVectors(&x, nullptr, 64, false, &amplt, &phase);
    EXPECT_NEAR(amplt[4], 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(a.HzRes(), 1.0);
}

// Refresh re-applies the decibel setting to the stored average without taking a capture: 10 turns
// into 20 dB, and Averaged stays 1.
TEST(SpectrumAnalyzer, RefreshReappliesDecibels) {
    Fixture f;
    f.Sine(256, 4, 10);
    f.analyzer.Stats().SetAveraging(avLinearInf);
    f.analyzer.Update();
    EXPECT_NEAR(f.Line(4), 10.0, 1e-12);
    f.analyzer.SetLogarithmic(true);
    f.analyzer.SetLogType(ltRelative);
    f.analyzer.Refresh();
    EXPECT_NEAR(f.Line(4), 20.0, 1e-12);
    EXPECT_EQ(f.analyzer.Stats().Averaged(), 1u);
}

// A fresh analyzer loaded from the saved stream must carry every non-default setting, including
// the averaging kind and count kept in Stats.
TEST(SpectrumAnalyzer, StreamRoundTrip) {
    TSpectrumAnalyzer a;
    a.SetWindow(wtFlatTop);
    a.SetZeroPadding(3);
    a.SetLogarithmic(true);
    a.SetLogType(ltRelative);
    a.SetDCDump(false);
    a.SetSidelobeAtt(70);
    a.Stats().SetAveraging(avPeakHoldInf);
    a.Stats().SetAverages(12);
    std::stringstream s;
    a.SaveToStream(s);
    TSpectrumAnalyzer b;
    b.LoadFromStream(s);
    EXPECT_EQ(b.Window(), wtFlatTop);
    EXPECT_EQ(b.ZeroPadding(), 3);
    EXPECT_TRUE(b.Logarithmic());
    EXPECT_EQ(b.LogType(), ltRelative);
    EXPECT_FALSE(b.DCDump());
    EXPECT_EQ(b.SidelobeAtt(), 70);
    EXPECT_EQ(b.Stats().Averaging(), avPeakHoldInf);
    EXPECT_EQ(b.Stats().Averages(), 12u);
}

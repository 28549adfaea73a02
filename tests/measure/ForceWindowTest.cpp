// Moving the force window re-analyses the last capture in place of its first
// analysis, and switching dB/linear only re-expresses the average: checked
// against a fresh analysis of the same captures for every averaging kind.

#include "SessionRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// An analyser set up as the session sets up its own, fed the given captures
// (percent of full scale), each cut from its index on.
TVec FreshAverage(TAveragingKind kind, int maxAverages, const std::vector<TVec>& captures,
                  const std::vector<int>& cuts) {
    TSignal signal;
    signal.SetSamplingFrequency(44100);
    signal.SetUsesInputs(false);
    TSpectrumAnalyzer a;
    a.SetInput(&signal);
    a.SetLogarithmic(false);
    a.SetScaleFactor(1);
    a.SetDCDump(false);
    a.SetWindow(wtRectangular);
    a.SetPhaseMode(kind == akPeakHold ? pm360 : pmIgnore);
    const TAveraging av[] = {avLinearInf, avLinear, avPeakHoldInf, avNone};
    a.Stats().SetAveraging(av[kind]);
    a.Stats().SetAverages(uint32_t(maxAverages));
    for (size_t i = 0; i < captures.size(); ++i) {
        signal.SetLength(captures[i].Length());
        signal.Data().Copy(captures[i]);
        signal.Data().SetZero(cuts[i], captures[i].Length() - cuts[i]);
        a.Update();
    }
    TVec out;
    out.Copy(a.Amplt());
    return out;
}

// Largest difference relative to the largest value.
double RelativeError(const TVec& x, const TVec& y) {
    if (x.Length() != y.Length()) return INFINITY;
    double d = 0, m = 0;
    for (int i = 0; i < x.Length(); ++i) {
        d = std::max(d, std::fabs(x[i] - y[i]));
        m = std::max(m, std::fabs(y[i]));
    }
    return m > 0 ? d / m : d;
}

struct TCase {
    const char* Name;
    TAveragingKind Kind;
    int MaxAverages;
    int Captures;
};

void PrintTo(const TCase& c, std::ostream* os) {
    *os << c.Name;
}

class ForceWindowMove : public ::testing::TestWithParam<TCase> {};

// Every kept capture is cut again with the new window, as a fresh run with
// that window would cut it.
TEST_P(ForceWindowMove, CutsEveryCaptureOfTheAverageAgain) {
    const TCase& c = GetParam();
    TAcquisitionSettings a;
    a.AveragingKind = c.Kind;
    a.MaxAverages = c.MaxAverages;
    a.ResetMode = rsAuto;
    a.Logarithmic = false;
    a.SigLenSamples = 4096;
    a.ForcePos = 1.0; // past the end: only the last sample is cut
    SessionRig r(Hammer(), a);
    TMeasureSession& s = r.session;
    std::vector<TVec> raw;
    s.OnCapture = [&](const TCaptureResult&) {
        raw.emplace_back();
        raw.back().Copy(s.RawSignal());
    };
    s.Start();
    for (int i = 0; i < c.Captures; ++i) {
        ASSERT_TRUE(r.NextCapture());
        if (s.State() == ssWaitingForReset) s.Rearm();
    }
    ASSERT_EQ(int(raw.size()), c.Captures);
    const uint32_t count = s.AverageCount();
    const int last = 4095;
    std::vector<int> cuts(raw.size(), last);
    TVec first;
    first.Copy(s.SpectrumAnalyzerForce.Amplt());
    ASSERT_LT(RelativeError(first, FreshAverage(c.Kind, c.MaxAverages, raw, cuts)), 1e-12);

    // The marker 60 samples into the capture: the pulse stays, its tail goes.
    const double dt = 1.0 / 44100;
    for (int index : {60, 0, 1000}) {
        SCOPED_TRACE(index);
        s.SetForcePos(index * dt * 4096.0 / 4095.0);
        ASSERT_EQ(s.ForceIndex(), index);
        std::fill(cuts.begin(), cuts.end(), index);
        EXPECT_LT(RelativeError(s.SpectrumAnalyzerForce.Amplt(),
                                FreshAverage(c.Kind, c.MaxAverages, raw, cuts)),
                  1e-12);
        EXPECT_EQ(s.AverageCount(), count);
        EXPECT_EQ(s.SpectrumAnalyzerForce.Stats().Averaged(), c.Kind == akNone ? 0u : count);
    }

    // Back where it was: the first average, bit for bit.
    s.SetForcePos(1.0);
    const TVec& back = s.SpectrumAnalyzerForce.Amplt();
    ASSERT_EQ(back.Length(), first.Length());
    for (int i = 0; i < back.Length(); ++i)
        ASSERT_EQ(back[i], first[i]) << i;
    EXPECT_EQ(s.AverageCount(), count);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForceWindowMove,
                         ::testing::Values(TCase{"linear finite, open", akLinearFinite, 10, 3},
                                           TCase{"linear finite, complete", akLinearFinite, 3, 3},
                                           TCase{"linear infinite", akLinearInfinite, 10, 3},
                                           TCase{"peak hold", akPeakHold, 10, 3},
                                           TCase{"none", akNone, 10, 2}));

TEST(AmplitudeUnits, SwitchingChangesNothingButTheUnits) {
    for (TAveragingKind kind : {akLinearFinite, akLinearInfinite, akPeakHold, akNone}) {
        SCOPED_TRACE(kind);
        TAcquisitionSettings a;
        a.AveragingKind = kind;
        a.ResetMode = rsAuto;
        a.SigLenSamples = 4096;
        SessionRig r(Hammer(), a);
        TMeasureSession& s = r.session;
        s.Start();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(r.NextCapture());
            if (s.State() == ssWaitingForReset) s.Rearm();
        }
        const TSpectrumStats& stats = s.SpectrumAnalyzerForce.Stats();
        TVec avg, shownDb;
        avg.Copy(stats.AveragedSpectrum().Amplt());
        shownDb.Copy(s.SpectrumAnalyzerForce.Amplt());
        const uint32_t count = s.AverageCount(), averaged = stats.Averaged();
        const bool canSave = s.CanSave();

        s.SetLogarithmic(false);
        // In linear units the chart shows the average itself.
        if (kind != akNone) {
            EXPECT_LT(RelativeError(s.SpectrumAnalyzerForce.Amplt(), avg), 1e-15);
        }
        s.SetLogarithmic(true);
        EXPECT_EQ(s.AverageCount(), count);
        EXPECT_EQ(stats.Averaged(), averaged);
        EXPECT_EQ(s.CanSave(), canSave);
        const TVec& after = stats.AveragedSpectrum().Amplt();
        ASSERT_EQ(after.Length(), avg.Length());
        for (int i = 0; i < avg.Length(); ++i)
            ASSERT_EQ(after[i], avg[i]) << i;
        const TVec& shown = s.SpectrumAnalyzerForce.Amplt();
        for (int i = 0; i < shownDb.Length(); ++i)
            ASSERT_EQ(shown[i], shownDb[i]) << i;
    }
}

TEST(ResetAverage, ShowsTheClearedCaptureNotABlend) {
    TAcquisitionSettings a;
    a.SigLenSamples = 4096;
    a.Logarithmic = false;
    SessionRig r(Hammer(), a);
    r.session.Start();
    ASSERT_TRUE(r.NextCapture());
    r.session.ResetAverage();
    // The average starts over from a cleared capture: nothing on show.
    EXPECT_EQ(r.session.SpectrumAnalyzerForce.Amplt().Max(), 0.0);
    EXPECT_EQ(r.session.SpectrumAnalyzerForce.Stats().Averaged(), 0u);
    r.session.Rearm();
    ASSERT_TRUE(r.NextCapture());
    EXPECT_EQ(r.session.AverageCount(), 1u);
}

} // namespace

// A capture that arrives while the measured plan for its length is still
// being found is analysed at once by the estimate plan, and reads the same
// spectrum (to rounding) as it does once the measured plan is in. The plan
// tool is held back behind a gate file, so the order of events is fixed.
#include "common/TempFolder.h"
#include "spectrum/SpectrumAnalyzer.h"
#include "vec/FFT.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <numbers>
#include <string>
#include <vector>

TEST(CaptureWhileMeasuring, IsAnalysedAtOnceAndMatchesTheMeasuredPlan) {
    const char* veto = std::getenv("HARKON_FFT_BACKGROUND");
    if (veto && std::string(veto) == "0") GTEST_SKIP() << "background planning vetoed";
    TTempFolder folder;
    const std::string gate = folder / "go";
    FFTSetWisdomFile(folder / "wisdom");
    FFTSetMeasureCommand({"/bin/sh", "-c",
                          "while [ ! -e \"$0\" ]; do sleep 0.01; done; exec \"$@\"", gate,
                          HARKON_PLAN_TOOL});
    FFTSetBackgroundPlanning(true);

    // A sine of amplitude 0.5 on line 100 of a 4096-sample block, zero padded
    // to 16384: line 400 reads 0.5, lines far from it nothing.
    const int len = 4096, padding = 4, n = len * padding;
    TSignal signal;
    signal.SetSamplingFrequency(44100);
    signal.SetLength(len);
    for (int i = 0; i < len; ++i)
        signal.Data()[i] = 0.5 * std::sin(2 * std::numbers::pi * 100 * i / len) + 0.25;
    TSpectrumAnalyzer analyzer;
    analyzer.SetInput(&signal);
    analyzer.SetZeroPadding(padding);

    auto update = [&] {
        auto done = std::async(std::launch::async, [&] { analyzer.Update(); });
        if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            std::ofstream{gate}; // let the tool go, so the test can end
            done.wait();
            return false;
        }
        done.get();
        return true;
    };
    ASSERT_TRUE(update()) << "the update waited for the measurement";
    ASSERT_EQ(analyzer.FFTLength(), n);
    EXPECT_FALSE(FFTPlanMeasured(fkRealForward, n));
    const std::vector<double> cheap(analyzer.Amplt().Values(),
                                    analyzer.Amplt().Values() + analyzer.Amplt().Length());
    EXPECT_NEAR(cheap[4 * 100], 0.5, 1e-12);
    EXPECT_NEAR(cheap[4 * 1000], 0, 1e-12);

    std::ofstream{gate};
    ASSERT_TRUE(FFTWaitForPlans(300));
    ASSERT_TRUE(update());
    EXPECT_TRUE(FFTPlanMeasured(fkRealForward, n)) << "the measured plan was not taken up";
    const TVec& measured = analyzer.Amplt();
    ASSERT_EQ(measured.Length(), int(cheap.size()));
    double worst = 0;
    for (int k = 0; k < measured.Length(); ++k)
        worst = std::max(worst, std::abs(measured[k] - cheap[k]));
    EXPECT_LT(worst, 1e-14) << "largest difference between the two plans' spectra";

    FFTSetBackgroundPlanning(false);
    FFTSetMeasureCommand({});
    FFTSetWisdomFile("");
}

// Hit screening on generated captures: half-sine hammer pulses, bounces,
// white noise, an AC-coupled input (first-order high-pass) and a ringing
// response. Roll-off points are checked against the analytic spectrum of a
// half-sine, found here by bisection on its closed form.

#include "measure/HitQuality.h"
#include "common/ErrorOf.h"
#include "measure/ChannelTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr int Length = 16384;   // 0.34 s at 48 kHz, 0.37 s at 44.1 kHz
constexpr double HitAt = 0.010; // pulse start, seconds

// Adds amp * sin(pi (t - t0) / width) for t0 <= t <= t0 + width.
void AddHalfSine(std::vector<double>& x, double fs, double t0, double width, double amp) {
    for (int i = 0; i < int(x.size()); ++i) {
        const double t = i / fs - t0;
        if (t >= 0 && t <= width) x[size_t(i)] += amp * std::sin(Pi * t / width);
    }
}

void AddNoise(std::vector<double>& x, double rms, unsigned seed) {
    if (rms <= 0) return;
    std::mt19937 gen(seed);
    std::normal_distribution<double> g(0, rms);
    for (double& v : x)
        v += g(gen);
}

// First-order RC high-pass, as a sound card's input coupling.
void HighPass(std::vector<double>& x, double fs, double corner) {
    if (corner <= 0) return;
    const double a = 1 / (1 + 2 * Pi * corner / fs);
    double prevIn = 0, prevOut = 0;
    for (double& v : x) {
        const double out = a * (prevOut + v - prevIn);
        prevIn = v;
        prevOut = out;
        v = out;
    }
}

// A lightly damped structure's answer from the hit on.
std::vector<double> Ringing(double fs, double amp, double freq, double tau) {
    std::vector<double> r(Length, 0.0);
    for (int i = 0; i < Length; ++i) {
        const double t = i / fs - HitAt;
        if (t >= 0) r[size_t(i)] = amp * std::exp(-t / tau) * std::sin(2 * Pi * freq * t);
    }
    return r;
}

double DbFs(double db) {
    return 100 * std::pow(10, db / 20);
} // RMS in %FS

struct TCapture {
    double Fs;
    double Amp;       // first hit, %FS
    double Width;     // s
    double NoiseDb;   // RMS, dB FS; -999 for none
    double Corner;    // high-pass corner, Hz; 0 for DC coupling
    double Ratio;     // second hit / first; 0 for none
    double Delay;     // second peak after the first peak, s
    double Crosstalk; // ringing response leaking into the force, fraction
};

std::vector<double> Force(const TCapture& c, unsigned seed) {
    std::vector<double> x(Length, 0.0);
    AddHalfSine(x, c.Fs, HitAt, c.Width, c.Amp);
    if (c.Ratio > 0) AddHalfSine(x, c.Fs, HitAt + c.Delay, c.Width, c.Ratio * c.Amp);
    if (c.Crosstalk > 0) {
        const std::vector<double> r = Ringing(c.Fs, 80, 730, 0.05);
        for (int i = 0; i < Length; ++i)
            x[size_t(i)] += c.Crosstalk * r[size_t(i)];
    }
    HighPass(x, c.Fs, c.Corner);
    if (c.NoiseDb > -900) AddNoise(x, DbFs(c.NoiseDb), seed);
    return x;
}

std::string Describe(const TCapture& c) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "fs %.0f amp %.0f width %.2f ms noise %.0f dB corner %.0f Hz second %.2f at "
                  "%.0f ms crosstalk %.3f",
                  c.Fs, c.Amp, 1e3 * c.Width, c.NoiseDb, c.Corner, c.Ratio, 1e3 * c.Delay,
                  c.Crosstalk);
    return buf;
}

} // namespace

// Bounces of 5-50% of hits of 30% FS and more, at 2, 20 and 80 ms, through
// both couplings and with noise up to -50 dB FS: every one is flagged.
TEST(HitQualityTest, SecondHitsAreFlagged) {
    double worst = INFINITY;
    std::string worstCase;
    unsigned seed = 1;
    int cases = 0;
    for (double fs : {48000.0, 44100.0})
        for (double amp : {30.0, 95.0})
            for (double width : {0.0005, 0.001, 0.0015})
                for (double noise : {-999.0, -50.0})
                    for (double corner : {0.0, 20.0})
                        for (double ratio : {0.05, 0.2, 0.5})
                            for (double delay : {0.002, 0.020, 0.080}) {
                                const TCapture c{fs, amp, width, noise, corner, ratio, delay, 0};
                                const std::vector<double> x = Force(c, seed++);
                                const TDoubleHitCheck d = CheckDoubleHit(x.data(), Length, fs);
                                ++cases;
                                EXPECT_TRUE(d.Found) << Describe(c) << ": strength " << d.Strength
                                                     << " threshold " << d.Threshold;
                                // The finding points at the bounce.
                                EXPECT_NEAR(d.DelayS, delay, 0.5 * width) << Describe(c);
                                const double margin = d.Strength / d.Threshold;
                                if (margin < worst) {
                                    worst = margin;
                                    worstCase = Describe(c);
                                }
                            }
    std::printf("double hits: %d cases, smallest strength/threshold %.2f (%s)\n", cases, worst,
                worstCase.c_str());
}

// Single hits of every width, level, noise and coupling, some with the
// structure's ringing leaking into the force: none is flagged.
TEST(HitQualityTest, SingleHitsAreNotFlagged) {
    double worst = 0;
    std::string worstCase;
    unsigned seed = 1000;
    int cases = 0;
    for (double fs : {48000.0, 44100.0})
        for (double amp : {30.0, 60.0, 95.0})
            for (double width : {0.0005, 0.00075, 0.001, 0.00125, 0.0015})
                for (double noise : {-999.0, -70.0, -60.0, -50.0})
                    for (double corner : {0.0, 5.0, 10.0, 20.0})
                        for (double crosstalk : {0.0, 0.001}) {
                            const TCapture c{fs, amp, width, noise, corner, 0, 0, crosstalk};
                            const std::vector<double> x = Force(c, seed++);
                            const TDoubleHitCheck d = CheckDoubleHit(x.data(), Length, fs);
                            ++cases;
                            EXPECT_TRUE(d.PulseFound) << Describe(c);
                            EXPECT_FALSE(d.Found)
                                << Describe(c) << ": strength " << d.Strength << " threshold "
                                << d.Threshold << " at " << d.DelayS;
                            const double margin = d.Strength / d.Threshold;
                            if (margin > worst) {
                                worst = margin;
                                worstCase = Describe(c);
                            }
                        }
    std::printf("single hits: %d cases, largest strength/threshold %.2f (%s)\n", cases, worst,
                worstCase.c_str());
}

// AssessHit bounds the search stretch by stretch and opens the record only
// where a second hit could be: it must flag exactly what the full check
// flags, with the same height and delay, also where ringing leaking into
// the force keeps much of the record open and reads as a bounce.
TEST(HitQualityTest, AssessHitAgreesWithTheFullCheck) {
    unsigned seed = 5000;
    int flagged = 0, cases = 0;
    for (double corner : {0.0, 20.0})
        for (double noise : {-999.0, -50.0})
            for (double crosstalk : {0.0, 0.001, 0.05})
                for (double ratio : {0.0, 0.05, 0.3})
                    for (double delay : {0.002, 0.080}) {
                        const TCapture c{48000, 60, 0.001, noise, corner, ratio, delay, crosstalk};
                        const std::vector<double> x = Force(c, seed++);
                        const TDoubleHitCheck d = CheckDoubleHit(x.data(), Length, c.Fs);
                        const THitQuality q =
                            AssessHit(x.data(), nullptr, Length, c.Fs, 100, 20000);
                        ++cases;
                        flagged += d.Found;
                        EXPECT_EQ(q.DoubleHit, d.Found) << Describe(c);
                        if (!d.Found) continue;
                        EXPECT_EQ(q.SecondHitRatio, d.SecondPeak / d.Peak) << Describe(c);
                        EXPECT_EQ(q.SecondHitDelayS, d.DelayS) << Describe(c);
                    }
    // Both answers occur, or the comparison says little.
    EXPECT_GT(flagged, 0);
    EXPECT_LT(flagged, cases);
}

// A capture longer than the time between strikes: the strike that
// triggered it and a harder one later. The later is the largest pulse, so a
// search after it alone sees nothing; the earlier strike is found before it,
// with the time between them and their ratio, by both checks.
TEST(HitQualityTest, AHarderStrikeLaterInTheCaptureIsADoubleHit) {
    unsigned seed = 7000;
    for (double corner : {0.0, 20.0})
        for (double ratio : {1.2, 3.0})
            for (double delay : {0.02, 0.2}) {
                const TCapture c{48000, 30, 0.001, -50, corner, ratio, delay, 0};
                const std::vector<double> x = Force(c, seed++);
                const TDoubleHitCheck d = CheckDoubleHit(x.data(), Length, c.Fs);
                EXPECT_TRUE(d.Found) << Describe(c);
                EXPECT_NEAR(d.DelayS, delay, 0.5 * c.Width) << Describe(c);
                const THitQuality q = AssessHit(x.data(), nullptr, Length, c.Fs, 100, 20000);
                EXPECT_TRUE(q.DoubleHit) << Describe(c);
                EXPECT_NEAR(q.SecondHitDelayS, delay, 0.5 * c.Width) << Describe(c);
                EXPECT_NEAR(q.SecondHitRatio, ratio, 0.15 * ratio) << Describe(c);
            }
}

// A negative hammer pulse is the same hit; its undershoot is positive, a
// bounce negative.
TEST(HitQualityTest, NegativePolarity) {
    for (double ratio : {0.0, 0.1}) {
        TCapture c{48000, 60, 0.001, -50, 20, ratio, 0.02, 0};
        std::vector<double> x = Force(c, 7);
        for (double& v : x)
            v = -v;
        EXPECT_EQ(CheckDoubleHit(x.data(), Length, c.Fs).Found, ratio > 0) << ratio;
    }
}

// The whole record through AssessHit: a loudly ringing response does not
// make a double hit, and its flags stay its own.
TEST(HitQualityTest, RingingResponseIsNoDoubleHit) {
    for (double fs : {48000.0, 44100.0})
        for (double corner : {0.0, 10.0}) {
            const TCapture c{fs, 50, 0.001, -60, corner, 0, 0, 0};
            const std::vector<double> f = Force(c, 3);
            std::vector<double> r = Ringing(fs, 90, 412, 0.02);
            HighPass(r, fs, corner);
            const THitQuality q = AssessHit(f.data(), r.data(), Length, fs, 100, 1000);
            EXPECT_FALSE(q.DoubleHit);
            EXPECT_FALSE(q.ResponseOverload);
            EXPECT_FALSE(q.ResponseTruncated);
            EXPECT_TRUE(q.Warnings().empty()) << q.Warnings().front();
        }
}

TEST(HitQualityTest, Overload) {
    struct TCase {
        std::vector<double> X;
        bool Expected;
    } cases[] = {
        {{0, 50, 100, 50, 0}, false},          // one sample at full scale
        {{0, 99.9, 99.9, 0}, true},            // two at 99.9%
        {{0, -99.95, -100, -99.91, 0}, true},  // three on the negative rail
        {{0, 99.89, 99.9, 99.89, 0}, false},   // only one reaches 99.9%
        {{0, 99.95, -99.95, 99.95, 0}, false}, // loud, but never held on a rail
        {{99.9, 99.9}, true},                  // at the very start
        {{}, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsOverloaded(c.X.data(), int(c.X.size()), 100), c.Expected)
            << c.X.size() << " samples";
    // Another full scale scales the limit.
    const double raw[] = {32735, 32740, 0};
    EXPECT_TRUE(IsOverloaded(raw, 2, 32767));
    EXPECT_FALSE(IsOverloaded(raw, 3, 32768 * 1.0005));
}

TEST(HitQualityTest, OverloadedResponseIsReported) {
    const TCapture c{48000, 50, 0.001, -60, 0, 0, 0, 0};
    const std::vector<double> f = Force(c, 5);
    std::vector<double> r = Ringing(48000, 150, 300, 0.01);
    for (double& v : r)
        v = std::clamp(v, -100.0, 100.0);
    const THitQuality q = AssessHit(f.data(), r.data(), Length, 48000, 100, 1000);
    EXPECT_TRUE(q.ResponseOverload);
    EXPECT_FALSE(q.DoubleHit);
    ASSERT_EQ(q.Warnings().size(), 1u);
    EXPECT_EQ(q.Warnings()[0], "response overloaded");
}

namespace {
// |F(f)| of a unit half-sine of duration w, relative to |F(0)|:
// |cos(pi f w)| / |1 - (2 f w)^2|.
double HalfSineRelative(double f, double w) {
    const double x = f * w;
    const double den = 1 - 4 * x * x;
    if (std::fabs(den) < 1e-12) return Pi / 4; // the removable point at x = 1/2
    return std::fabs(std::cos(Pi * x) / den);
}
// The first frequency where it falls to `ratio`, by bisection on the main
// lobe (0 .. first zero at 1.5 / w), where it decreases.
double HalfSineCrossing(double ratio, double w) {
    double lo = 0, hi = 1.5 / w;
    for (int k = 0; k < 200; ++k) {
        const double mid = (lo + hi) / 2;
        (HalfSineRelative(mid, w) > ratio ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}
} // namespace

TEST(HitQualityTest, RollOffMatchesHalfSineSpectrum) {
    for (double fs : {48000.0, 44100.0})
        for (double width : {0.0005, 0.001, 0.0015, 0.004}) {
            std::vector<double> x(Length, 0.0);
            AddHalfSine(x, fs, HitAt + 0.3 / fs, width, 70);
            const TRollOff r = ForceRollOff(x.data(), Length, fs);
            const double e10 = HalfSineCrossing(std::pow(10, -10.0 / 20), width);
            const double e20 = HalfSineCrossing(std::pow(10, -20.0 / 20), width);
            EXPECT_NEAR(r.Minus10Hz, e10, 0.003 * e10) << fs << " " << width;
            EXPECT_NEAR(r.Minus20Hz, e20, 0.003 * e20) << fs << " " << width;
            std::printf("width %.2f ms fs %.0f: -10 dB %.2f Hz (analytic %.2f), -20 dB %.2f Hz "
                        "(analytic %.2f)\n",
                        1e3 * width, fs, r.Minus10Hz, e10, r.Minus20Hz, e20);
        }
}

TEST(HitQualityTest, RollOffWarning) {
    // A 1 ms half-sine falls 10 dB at 1019 Hz and 20 dB at 1303 Hz; a top of
    // 1150 Hz lies between the two and is still within the band.
    const TCapture c{48000, 50, 0.001, -60, 0, 0, 0, 0};
    const std::vector<double> f = Force(c, 9);
    struct TCase {
        double Top;
        bool Warned;
    } cases[] = {{500, false}, {1000, false}, {1150, false}, {1400, true}, {20000, true}};
    for (const TCase& k : cases) {
        const THitQuality q = AssessHit(f.data(), nullptr, Length, 48000, 100, k.Top);
        EXPECT_EQ(q.Warnings().size(), k.Warned ? 1u : 0u) << k.Top;
        EXPECT_LT(q.RollOff10Hz, q.RollOff20Hz);
        EXPECT_FALSE(q.ResponseOverload);
        EXPECT_FALSE(q.ResponseTruncated); // no response, no verdict
    }
}

TEST(HitQualityTest, ResponseTruncation) {
    struct TCase {
        const char* Name;
        double Tau;     // decay time constant, s
        double NoiseDb; // on the response
        bool Truncated;
    } cases[] = {
        {"died away", 0.02, -999, false},
        {"died away into -50 dB noise", 0.02, -50, false},
        {"died away into noise above 1% of the peak", 0.02, -40, false},
        {"still ringing", 0.2, -999, true},
        {"still ringing over -50 dB noise", 0.2, -50, true},
        {"ringing just above 1% of the peak at the end", 0.09, -999, true},
        {"ringing just below 1% of the peak at the end", 0.055, -999, false},
    };
    const double fs = 48000;
    const TCapture c{fs, 50, 0.001, -60, 0, 0, 0, 0};
    const std::vector<double> f = Force(c, 11);
    for (const TCase& k : cases) {
        std::vector<double> r = Ringing(fs, 50, 523, k.Tau);
        if (k.NoiseDb > -900) AddNoise(r, DbFs(k.NoiseDb), 12);
        const THitQuality q = AssessHit(f.data(), r.data(), Length, fs, 100, 1000);
        EXPECT_EQ(q.ResponseTruncated, k.Truncated) << k.Name;
    }
}

TEST(HitQualityTest, BadInputIsRefused) {
    const double x[4] = {0, 1, 0, 0};
    EXPECT_THROW(AssessHit(nullptr, nullptr, 4, 48000, 100, 1000), std::invalid_argument);
    EXPECT_THROW(AssessHit(x, nullptr, 0, 48000, 100, 1000), std::invalid_argument);
    EXPECT_THROW(AssessHit(x, nullptr, 4, 0, 100, 1000), std::invalid_argument);
    EXPECT_THROW(AssessHit(x, nullptr, 4, NAN, 100, 1000), std::invalid_argument);
    EXPECT_THROW(AssessHit(x, nullptr, 4, 48000, 0, 1000), std::invalid_argument);
    EXPECT_THROW(IsOverloaded(nullptr, 2, 100), std::invalid_argument);
}

// Nothing to find: silence, a constant, noise alone, a single sample.
TEST(HitQualityTest, NoPulse) {
    std::vector<double> silence(Length, 0.0), constant(Length, 12.5), noise(Length, 0.0);
    AddNoise(noise, DbFs(-50), 13);
    for (const std::vector<double>* x : {&silence, &constant, &noise}) {
        const THitQuality q = AssessHit(x->data(), x->data(), Length, 48000, 100, 1000);
        EXPECT_FALSE(q.DoubleHit);
        EXPECT_TRUE(std::isnan(q.RollOff10Hz));
        EXPECT_TRUE(std::isnan(q.RollOff20Hz));
    }
    const double one = 40;
    const THitQuality q = AssessHit(&one, &one, 1, 48000, 100, 1000);
    EXPECT_FALSE(q.DoubleHit);
}

// Several channels: the overload check on each, the warning naming the
// channel by its row; the force's checks on the force alone.
TEST(HitQualityTest, EveryChannelIsScreenedAndNamed) {
    // Force on channel 2, a triaxial sensor at node 4 on 3..5, a roving
    // response without a node on 1, channel 6 unused.
    TChannelTable table;
    auto row = [](int channel, TChannelRole role, std::optional<int> node, int direction) {
        TChannelRow r;
        r.Channel = channel;
        r.Role = role;
        r.Node = node;
        r.Direction = direction;
        return r;
    };
    table.Rows = {row(2, crForce, 7, 3),     row(3, crResponse, 4, 1),  row(4, crResponse, 4, 2),
                  row(5, crResponse, 4, -3), row(1, crResponse, {}, 1), row(6, crUnused, {}, 3)};
    const TCapture hit{48000, 50, 0.001, -60, 0, 0, 0, 0};
    const TCapture bounce{48000, 50, 0.001, -60, 0, 0.3, 0.02, 0};
    const std::vector<double> ring = Ringing(48000, 40, 300, 0.01);
    std::vector<double> clipped = Ringing(48000, 150, 300, 0.01);
    std::vector<double> clippedForce = Force({48000, 150, 0.001, -60, 0, 0, 0, 0}, 5);
    for (double& v : clipped)
        v = std::clamp(v, -100.0, 100.0);
    for (double& v : clippedForce)
        v = std::clamp(v, -100.0, 100.0);

    struct TCase {
        const char* Name;
        bool Bounce;              // on the force
        std::vector<int> Clipped; // channels whose samples clip
        std::vector<int> Bounced; // response channels that carry a double pulse
        bool ResponseOverload;
        std::vector<std::string> Warnings;
        std::vector<std::string> Unnamed; // without the table
    } cases[] = {
        {"clean", false, {}, {}, false, {}, {}},
        {"one axis",
         false,
         {4},
         {},
         true,
         {"channel 4 (node 4 +Y) clipped"},
         {"channel 4 clipped"}},
        {"two channels, in channel order",
         false,
         {5, 3},
         {},
         true,
         {"channel 3 (node 4 +X) clipped", "channel 5 (node 4 -Z) clipped"},
         {"channel 3 clipped", "channel 5 clipped"}},
        {"the roving response",
         false,
         {1},
         {},
         true,
         {"channel 1 (+X) clipped"},
         {"channel 1 clipped"}},
        {"the force",
         false,
         {2},
         {},
         false,
         {"channel 2 (node 7 +Z) clipped"},
         {"channel 2 clipped"}},
        {"an unused channel is not screened", false, {6}, {}, false, {}, {}},
        // A double hit is a matter of the force only.
        {"a bounce on the force", true, {}, {}, false, {"double hit"}, {"double hit"}},
        {"a double pulse on a response", false, {}, {3}, false, {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::vector<double>> data(6, ring);
        data[1] = Force(c.Bounce ? bounce : hit, 5);
        for (int ch : c.Bounced)
            data[size_t(ch - 1)] = Force(bounce, 6);
        for (int ch : c.Clipped)
            data[size_t(ch - 1)] = ch == 2 ? clippedForce : clipped;
        std::vector<const double*> channels;
        for (const auto& d : data)
            channels.push_back(d.data());
        const THitQuality q = AssessHit(table, channels, Length, 48000, 100, 1000);
        EXPECT_EQ(q.ResponseOverload, c.ResponseOverload);
        EXPECT_EQ(q.DoubleHit, c.Bounce);
        auto starts = [](std::vector<std::string> got, const std::vector<std::string>& want) {
            // A double hit's text goes on with its figures.
            for (size_t i = 0; i < got.size() && i < want.size(); ++i)
                if (want[i] == "double hit") got[i] = got[i].substr(0, 10);
            return got;
        };
        EXPECT_EQ(starts(q.Warnings(&table), c.Warnings), c.Warnings);
        EXPECT_EQ(starts(q.Warnings(), c.Unnamed), c.Unnamed);
    }

    // A table without a force, or a channel without samples, is refused.
    std::vector<double> x = ring;
    const double* four[4] = {x.data(), x.data(), x.data(), x.data()};
    EXPECT_EQ(ErrorOf([&] { AssessHit(table, four, Length, 48000, 100, 1000); }),
              "Hit check: no samples for channel 5");
    const double* gap[5] = {x.data(), nullptr, x.data(), x.data(), x.data()};
    EXPECT_EQ(ErrorOf([&] { AssessHit(table, gap, Length, 48000, 100, 1000); }),
              "Hit check: no samples for channel 2");
    TChannelTable noForce = table;
    noForce.Rows[0].Role = crUnused;
    const double* all[6] = {x.data(), x.data(), x.data(), x.data(), x.data(), x.data()};
    EXPECT_EQ(ErrorOf([&] { AssessHit(noForce, all, Length, 48000, 100, 1000); }),
              "Hit check: the channel table has no force");
}

// The session measuring from a channel table: one force and several
// responses from one trigger on the simulated plate (a hammer, a triaxial
// accelerometer at one corner, a single-axis one at the other), one FRF per
// response, every channel screened, and a table the device cannot take
// refused before anything starts.
#include "SessionRig.h"

#include "common/ErrorOf.h"
#include "common/TempFolder.h"
#include "measure/FileRun.h"
#include "platform/SimulatedPlate.h"
#include "spectrum/ModeFinder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Where the hammer strikes: off every nodal line of the low modes.
constexpr double StrikeX = 0.13, StrikeY = 0.21;

TAcquisitionSettings PlateAcquisition(int averages = 3) {
    TAcquisitionSettings a;
    a.SamplesPerSec = 48000;
    a.BitsPerSample = 24; // the triaxial's X and Y lie near 16 bits' last step
    a.SigLenSamples = 32768;
    a.EndFrequency = 24000;
    a.ForcePos = 32768.0 / 48000;
    a.AveragingKind = akLinearFinite;
    a.MaxAverages = averages;
    a.ResetMode = rsAuto;
    return a;
}

TSimulation Plate() {
    TSimulation s = HammerAndPlate(StrikeX, StrikeY);
    // The triaxial's X and Y see only the face's slope: quiet enough to
    // read them too.
    s.NoiseLevel = 1e-7;
    return s;
}

// Force on 1 at node 1, the triaxial on 2..4 at node 2, the single-axis on
// 5 at node 3: the plate's five inputs as PlateSensors places them.
TChannelTable PlateTable() {
    TChannelTable t;
    t.Rows = {{1, crForce, 1, 3, std::nullopt, cuNewton, 1}};
    TChannelRow triaxial;
    triaxial.Channel = 2;
    triaxial.Node = 2;
    t.AddTriaxial(triaxial, {});
    t.Rows.push_back({5, crResponse, 3, 3, std::nullopt, cuG, 1});
    return t;
}

struct PlateRig : SessionRig {
    explicit PlateRig(const TChannelTable& table, const TSimulation& sim = Plate(),
                      int averages = 3)
        : SessionRig(sim, PlateAcquisition(averages)) {
        session.SetMeasurement(mtFrf);
        session.SetChannelTable(table);
    }
    bool Finish() {
        session.Start();
        return rig.AdvanceUntil([&] { return session.State() == ssFinished; }, 20000);
    }
};

} // namespace

TEST(ChannelSession, EachResponseOfThePlateGetsTheModesOfItsOwnSensor) {
    PlateRig r(PlateTable());
    ASSERT_TRUE(r.Finish());
    EXPECT_EQ(r.session.SignalIn.ChannelCount(), 5);
    ASSERT_EQ(r.session.ResponseCount(), 4);
    ASSERT_EQ(r.session.Frf.ResponseCount(), 4);
    EXPECT_EQ(r.session.Frf.Averaged(), 3);
    // Every channel of every hit is kept for review.
    const int n = r.session.SigLenSamples();
    ASSERT_EQ(r.session.HitStore().Kept().size(), 3u);
    EXPECT_EQ(r.session.HitStore().Kept().back()->Responses.size(), 4u);
    EXPECT_EQ(r.session.HitStore().Bytes(), THitStore::CaptureBytes(n, 4 * n) * 3);

    const TSimulatedPlate plate;
    const std::vector<TPlateSensor> sensors = PlateSensors(plate);
    const double top = 1500; // the bending modes; the in-plane ones lie near 5.4 kHz
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("response " + std::to_string(k + 1));
        EXPECT_EQ(r.session.RawResponse(k).Length(), n);
        const TPlateSensor& s = sensors[size_t(k)];
        const std::vector<TSimulatedMode> model =
            plate.ChannelModes(s.X, s.Y, s.Direction, StrikeX, StrikeY, 3);
        TModeFinder finder;
        finder.Search().MaxFrequency = top;
        TModeSpectrum sp;
        sp.H = &r.session.Frf.H(k);
        sp.Coherence = &r.session.Frf.Coherence(k);
        sp.HzRes = r.session.Frf.HzRes();
        sp.RecordResolution = 48000.0 / n;
        const std::vector<TMode> found = finder.Find(sp);
        ASSERT_GE(found.size(), 3u);
        auto nearest = [&](double hz) {
            double best = INFINITY;
            for (const TSimulatedMode& m : model)
                if (m.Participation != 0)
                    best = std::min(best, std::fabs(m.FrequencyHz - hz) / m.FrequencyHz);
            return best;
        };
        // Every peak is one of this sensor's modes ...
        for (const TMode& m : found)
            EXPECT_LT(nearest(m.Frequency), 0.005) << m.Frequency << " Hz";
        // ... and its strongest mode below the top is among them.
        const TSimulatedMode* strongest = nullptr;
        for (const TSimulatedMode& m : model)
            if (m.FrequencyHz < top &&
                (!strongest || std::fabs(m.Participation) > std::fabs(strongest->Participation)))
                strongest = &m;
        ASSERT_NE(strongest, nullptr);
        EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                                [&](const TMode& m) {
                                    return std::fabs(m.Frequency - strongest->FrequencyHz) <
                                           0.005 * strongest->FrequencyHz;
                                }))
            << strongest->FrequencyHz << " Hz";
    }
}

// A response measured alone, on its own channel of the same recording, reads
// the same bits as it does among the others: the routing of each channel and
// the N = 1 path are one.
TEST(ChannelSession, AResponseAmongOthersReadsAsItDoesAlone) {
    PlateRig all(PlateTable());
    ASSERT_TRUE(all.Finish());
    // The force and the single-axis sensor on 5: the same five channels
    // recorded, the triaxial's left unread.
    TChannelTable table = PlateTable();
    table.Rows.erase(table.Rows.begin() + 1, table.Rows.begin() + 4);
    ASSERT_EQ(table.Rows.back().Channel, 5);
    PlateRig alone(table);
    ASSERT_TRUE(alone.Finish());
    EXPECT_EQ(alone.session.SignalIn.ChannelCount(), 5);
    ASSERT_EQ(alone.session.Frf.ResponseCount(), 1);
    ASSERT_EQ(alone.session.Frf.Averaged(), all.session.Frf.Averaged());
    const TVec& one = alone.session.Frf.H(0);
    const TVec& among = all.session.Frf.H(3);
    ASSERT_EQ(one.Length(), among.Length());
    for (int i = 0; i < one.Length(); ++i)
        ASSERT_EQ(one.C(i), among.C(i)) << "line " << i;
}

TEST(ChannelSession, AHitWhoseResponseClipsIsRejectedNamingTheChannel) {
    TSimulation sim = Plate();
    for (TSimulatedMode& m : sim.ChannelModes[1]) // channel 3, the triaxial's +Y
        m.Participation *= 1e5;
    PlateRig r(PlateTable(), sim);
    r.session.SetAutoReject(true);
    r.session.Start();
    ASSERT_TRUE(r.NextCapture());
    const THitRecord& hit = r.session.Hits().back();
    EXPECT_TRUE(hit.AutoRejected);
    EXPECT_TRUE(hit.Capture.Clipped);
    EXPECT_FALSE(hit.Capture.ForceClipped);
    EXPECT_EQ(hit.Capture.Quality.OverloadedChannels, 1u << 2);
    EXPECT_EQ(r.session.Frf.Averaged(), 0);
    const std::vector<std::string> w = hit.Capture.Quality.Warnings(&r.session.ChannelTable());
    EXPECT_NE(std::find(w.begin(), w.end(), "channel 3 (node 2 +Y) clipped"), w.end())
        << ::testing::PrintToString(w);
}

// The estimator, type or exponential window changed while recording with a
// table: taken with the table in one step, the average starting anew on the
// same inputs; a table of other inputs waits for STOP, and nothing changes.
TEST(ChannelSession, OptionsChangeWhileRecordingKeepTheTable) {
    PlateRig r(PlateTable());
    r.session.Start();
    ASSERT_TRUE(r.rig.AdvanceUntil([&] { return r.session.Frf.Averaged() >= 1; }, 5000));
    TFrfOptions h2 = r.session.FrfOptions();
    h2.Estimate = feH2;
    r.session.SetFrfOptions(h2, PlateTable());
    EXPECT_TRUE(r.session.Recording());
    EXPECT_EQ(r.session.ChannelTable(), PlateTable());
    EXPECT_EQ(r.session.FrfOptions().Estimate, feH2);
    EXPECT_EQ(r.session.Frf.Averaged(), 0u);
    ASSERT_TRUE(r.rig.AdvanceUntil([&] { return r.session.Frf.Averaged() >= 1; }, 5000));
    EXPECT_EQ(r.session.Frf.ResponseCount(), 4);
    EXPECT_EQ(&r.session.Frf.H(3), &r.session.Frf.H2(3));

    TChannelTable fewer = PlateTable();
    fewer.Rows.pop_back();
    TFrfOptions h1 = h2;
    h1.Estimate = feH1;
    EXPECT_EQ(ErrorOf([&] { r.session.SetFrfOptions(h1, fewer); }),
              "Stop the recording before changing the channel table");
    EXPECT_EQ(r.session.ChannelTable(), PlateTable());
    EXPECT_EQ(r.session.FrfOptions().Estimate, feH2);
}

TEST(ChannelSession, ATableTheRecorderCannotTakeIsRefusedAndNothingStarts) {
    // Six inputs asked of a device with five: refused at START, naming the row.
    {
        TChannelTable wide = PlateTable();
        wide.Rows.push_back({6, crResponse, 4, 3, std::nullopt, cuG, 1});
        PlateRig r(wide);
        EXPECT_EQ(ErrorOf([&] { r.session.Start(); }),
                  "Row 6 (channel 6): the device has 5 input channels");
        EXPECT_FALSE(r.session.Recording());
        EXPECT_FALSE(r.session.RecorderRunning());
        EXPECT_EQ(r.session.State(), ssStopped);
        r.rig.Advance(3000);
        EXPECT_TRUE(r.seen.Captures.empty());
        EXPECT_EQ(r.session.ChannelTable(), wide); // kept, for a wider device
    }
    // Refused as it is set, the table in force stays.
    PlateRig r(PlateTable());
    TChannelTable twoForces = PlateTable();
    twoForces.Rows[4].Role = crForce;
    twoForces.Rows[4].Unit = cuNewton;
    EXPECT_EQ(ErrorOf([&] { r.session.SetChannelTable(twoForces); }),
              "Row 5 (channel 5): a second force channel (the first is row 1): one hammer, one "
              "force channel");
    EXPECT_EQ(r.session.ChannelTable(), PlateTable());
    EXPECT_EQ(r.session.SignalIn.ChannelCount(), 5);
    // Not while recording.
    r.session.Start();
    EXPECT_NE(ErrorOf([&] {
                  r.session.SetChannelTable(TChannelTable::FromFrfOptions({}));
              }).find("Stop the recording"),
              std::string::npos);
    EXPECT_EQ(r.session.SignalIn.ChannelCount(), 5);
}

namespace {

// Three strikes a second apart on channel forceChannel of a 16-bit WAV at
// 48 kHz; each other channel in order rings at its own frequency after every
// strike.
void WriteStrikes(const std::string& path, const std::vector<double>& ringHz,
                  int forceChannel = 1) {
    const int rate = 48000, channels = 1 + int(ringHz.size()), frames = 4 * rate;
    std::vector<short> x(size_t(frames) * channels, 0);
    for (int strike = 0; strike < 3; ++strike) {
        const int at = rate / 2 + strike * rate;
        for (int k = 0; k < 24; ++k)
            x[size_t(at + k) * channels + forceChannel - 1] =
                short(12000 * std::sin(M_PI * k / 24));
        for (size_t c = 0; c < ringHz.size(); ++c)
            for (int k = 0; k < rate * 6 / 10; ++k) {
                const double t = double(k) / rate;
                const int column = int(c) + (int(c) + 1 >= forceChannel ? 1 : 0);
                x[size_t(at + k) * channels + column] +=
                    short(8000 * std::exp(-t / 0.05) * std::sin(2 * M_PI * ringHz[c] * t));
            }
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    sf_writef_short(f, x.data(), frames);
    sf_close(f);
}

} // namespace

TEST(ChannelSession, AFileRunReadsEveryChannelOfTheTableAndRefusesAFileWithTooFew) {
    TTempFolder dir;
    const std::vector<double> ring = {300, 500, 700, 900};
    const std::string wide = dir / "five.wav", narrow = dir / "two.wav";
    WriteStrikes(wide, ring);
    WriteStrikes(narrow, {300});

    PlateRig r(PlateTable());
    TFileRun run(r.session);
    EXPECT_EQ(ErrorOf([&] {
                  run.Run({narrow, 48000, 4 * 48000, 2}, 16);
              }),
              "\"" + narrow +
                  "\" has 2 channels, too few for row 3 of the channel table: channel 3 (node 2 "
                  "+Y)");
    EXPECT_TRUE(r.seen.Captures.empty());

    const TFileRun::TResult result = run.Run({wide, 48000, 4 * 48000, 5}, 16);
    ASSERT_EQ(result.Averages, 3u);
    ASSERT_EQ(r.session.Frf.ResponseCount(), 4);
    for (int k = 0; k < 4; ++k) {
        const TVec& h = r.session.Frf.H(k);
        const double res = r.session.Frf.HzRes();
        int peak = 0;
        for (int i = int(100 / res); i < int(2000 / res); ++i)
            if (std::abs(h.C(i)) > std::abs(h.C(peak))) peak = i;
        EXPECT_NEAR(peak * res, ring[size_t(k)], 2 * res) << "response " << k + 1;
    }
}

// The force may be on any input: the same strikes with the hammer moved to
// channel 4 (and the table saying so) read the same bits.
TEST(ChannelSession, TheForceTriggersOnAnyInput) {
    TTempFolder dir;
    const std::vector<double> ring = {300, 500, 700, 900};
    WriteStrikes(dir / "first.wav", ring, 1);
    WriteStrikes(dir / "fourth.wav", ring, 4);
    TChannelTable moved = PlateTable();
    // The hammer on input 4, the triaxial on 1..3, the single-axis sensor
    // still on 5: the responses in the file's order of rings.
    moved.Rows[0].Channel = 4;
    moved.Rows[1].Channel = 1;
    moved.Rows[2].Channel = 2;
    moved.Rows[3].Channel = 3;
    PlateRig first(PlateTable()), fourth(moved);
    TFileRun(first.session).Run({dir / "first.wav", 48000, 4 * 48000, 5}, 16);
    TFileRun(fourth.session).Run({dir / "fourth.wav", 48000, 4 * 48000, 5}, 16);
    EXPECT_EQ(fourth.session.SignalIn.TriggerChannel(), TChannel(3));
    ASSERT_EQ(fourth.session.Frf.Averaged(), 3);
    ASSERT_EQ(first.session.Frf.Averaged(), 3);
    ASSERT_EQ(first.session.Hits().size(), fourth.session.Hits().size());
    for (int k = 0; k < 4; ++k) {
        const TVec& a = first.session.Frf.H(k);
        const TVec& b = fourth.session.Frf.H(k);
        ASSERT_EQ(a.Length(), b.Length());
        for (int i = 0; i < a.Length(); ++i)
            ASSERT_EQ(a.C(i), b.C(i)) << "response " << k + 1 << " line " << i;
    }
}

// Each response is calibrated by its own row: a calibrated table scales
// response r's H by its row's units per percent over the force's, and
// nothing else changes.
TEST(ChannelSession, EachResponseTakesItsOwnRowsCalibration) {
    PlateRig raw(PlateTable(), Plate(), 1);
    TChannelTable table = PlateTable();
    const double sensitivity[] = {2.25, 100, 98.7, 10.2, 51};
    for (size_t i = 0; i < table.Rows.size(); ++i)
        table.Rows[i].Sensitivity = sensitivity[i];
    table.Rows[4].Unit = cuMetrePerSecond2;
    table.Rows[2].VoltsFullScale = 5;
    PlateRig calibrated(table, Plate(), 1);
    ASSERT_TRUE(raw.Finish());
    ASSERT_TRUE(calibrated.Finish());
    const double force = table.Rows[0].UnitsPerPercent();
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("response " + std::to_string(k + 1));
        const double scale = table.Rows[size_t(k) + 1].UnitsPerPercent() / force;
        const TVec& a = raw.session.Frf.H(k);
        const TVec& b = calibrated.session.Frf.H(k);
        ASSERT_EQ(a.Length(), b.Length());
        double worst = 0, top = 0;
        for (int i = 1; i < a.Length(); ++i) {
            worst = std::max(worst, std::abs(b.C(i) - scale * a.C(i)));
            top = std::max(top, std::abs(scale * a.C(i)));
        }
        EXPECT_LE(worst, 1e-12 * top);
    }
}

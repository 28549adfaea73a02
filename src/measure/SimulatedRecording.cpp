/*
 * Produces WAV recordings of the simulated devices, and the plan files of two simulated roving
 * tests. WriteSimulatedRecording builds a simulated wave-in device on a virtual clock and a queue
 * poster, but only asks it for the value of each frame and channel. It scales each value to an
 * integer of the requested depth and writes the result through TSignalWrite to a .part file, which
 * is renamed into place once complete. WriteBeamTestFiles and WritePlateTestFiles write the CSV
 * plan first. They then write one recording per point, each with its own seed and long enough to
 * hold every strike.
 */
#include "measure/SimulatedRecording.h"

#include "files/SignalWrite.h"
#include "platform/QueuePoster.h"
#include "platform/SimulatedBeam.h"
#include "platform/SimulatedPlate.h"
#include "platform/SimulatedWaveIn.h"
#include "platform/VirtualClock.h"
#include "vec/VectorState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

void WriteSimulatedRecording(const std::string& path, const TSimulation& simulation, double seconds,
                             int rate, int bits) {
    // Written as !(seconds > 0) so that a NaN length is refused too.
    if (!(seconds > 0) || rate < 1 || (bits != 16 && bits != 24 && bits != 32))
        throw std::invalid_argument("A simulated recording needs a length, a rate and 16, 24 or "
                                    "32 bits");
    TVirtualClock clock;
    TQueuePoster poster;
    TDeviceFormat format;
    const int channels = simulation.Channels;
    format.Channels = channels;
    format.SamplesPerSec = rate;
    format.BitsPerSample = bits;
    TSimulatedWaveIn device(
        clock, poster, [](TWaveHeader*) {}, format, simulation, nullptr);
    // The frame count is truncated: 1.5 s at 44100 samples/s gives 66150 frames.
    const int64_t frames = int64_t(seconds * rate);
    // At 16 bits full is 32768, so an input of 1.0 becomes 32767 after the clamp and -1.0 becomes
    // -32768.
    const double full = std::ldexp(1.0, bits - 1);
    // Every sample costs a few calls of the maths library: none should pay
    // for AVX state someone else left behind.
    ClearUpperVectorState();
    TVec samples;
    // The samples are interleaved: channel ch of frame k sits at channels*k+ch.
    samples.SetLength(int(channels * frames));
    double* out = samples.Values();
    for (int64_t k = 0; k < frames; ++k)
        for (int ch = 0; ch < channels; ++ch) {
            // As the device stores a sample: rounded, clipped one step short
            // of the positive end.
            const double s = std::nearbyint(device.Value(k, ch) * full);
            out[channels * k + ch] = std::clamp(s, -full, full - 1);
        }
    TSignalWrite w;
    w.SetInput(&w);
    w.SetAutoFileFormat(false);
    w.SetFileFormat(ffWav);
    w.SetRounding(rnRound);
    w.SetAuthorInfo("Simulation");
    w.SetPrecision(bits == 16 ? prSmallInt : bits == 24 ? prInt24 : prInteger);
    w.SetChannelCount(channels);
    w.SetSamplingFrequency(rate);
    w.SetData(&samples);
    // The target path is only ever replaced by a whole file. On any failure the partial file is
    // removed and the error is raised again.
    const std::string temp = path + ".part";
    try {
        w.SetFileName(temp);
        w.OpenFile();
        w.WriteData();
        w.CloseFile();
        std::filesystem::rename(temp, path);
    } catch (const std::exception&) {
        std::remove(temp.c_str());
        throw;
    }
}

void WriteBeamTestFiles(const std::string& dir, int points, int hits) {
    if (points < 2 || hits < 1)
        throw std::invalid_argument("A beam test needs two points or more and a hit or more");
    const TSimulatedBeam beam;
    std::filesystem::create_directories(dir);
    std::ofstream plan(dir + "/points.csv"), lines(dir + "/lines.csv");
    plan << "node,x,y,z,direction,label\n";
    lines << "from,to\n";
    for (int i = 0; i < points; ++i) {
        // Points are evenly spaced from one end to the other. With 5 points they sit at 0, L/4,
        // L/2, 3L/4 and L.
        const double x = beam.Length * i / (points - 1);
        plan << i + 1 << "," << x << ",0,0,+Z,x=" << x << "\n";
        if (i > 0) lines << i << "," << i + 1 << "\n";
        TSimulation sim = HammerAndBeam(x);
        sim.Seed = uint32_t(i + 1);
        // The time of the first strike, plus one interval per further hit, plus 1.5 s after the
        // last strike. The sum is in milliseconds and is converted to seconds.
        const double seconds = (sim.FirstStrikeMs + (hits - 1) * sim.IntervalMs) / 1000 + 1.5;
        WriteSimulatedRecording(dir + "/point" + std::to_string(i + 1) + ".wav", sim, seconds);
    }
    plan.close();
    lines.close();
    // The streams are checked only after every recording has been written.
    if (!plan || !lines) throw std::runtime_error("cannot write the plan into " + dir);
}

void WritePlateTestFiles(const std::string& dir, int hits, const std::vector<int>& nodes,
                         TRovingKind roving) {
    if (hits < 1) throw std::invalid_argument("A plate test needs a hit or more");
    const TSimulatedPlate plate;
    constexpr int Side = 5;
    constexpr int FixedHammer = 7; // of a roving-response test: off every nodal line
    // Nodes are numbered row by row, Side to a row. Node 7 gives i=1 and j=1, which is (A/4, B/4),
    // and node 25 is the corner (A, B).
    auto at = [&](int node) {
        const int i = (node - 1) % Side, j = (node - 1) / Side;
        return std::pair{plate.A * i / (Side - 1), plate.B * j / (Side - 1)};
    };
    std::filesystem::create_directories(dir);
    {
        std::ofstream points(dir + "/points.csv"), lines(dir + "/lines.csv"),
            table(dir + "/channels.csv");
        points << "node,x,y,z,direction,label\n";
        lines << "from,to\n";
        for (int node = 1; node <= Side * Side; ++node) {
            const auto [x, y] = at(node);
            points << node << "," << x << "," << y << ",0,+Z,"
                   << (node == 1                 ? "corner (triaxial accelerometer)"
                       : node == Side * Side ? "corner (single-axis accelerometer)"
                                             : "")
                   << "\n";
            // Each node is joined to its right neighbour unless it ends a row, and to the node
            // below unless it is in the last row. Node 5, for example, has only a downward line.
            if ((node - 1) % Side < Side - 1) lines << node << "," << node + 1 << "\n";
            if (node + Side <= Side * Side) lines << node << "," << node + Side << "\n";
        }
        // Full scale is 1 V: mV per unit = 1000 / (units at full scale).
        const double force = 1000 / plate.ForceFullScale, response = 1000 / plate.ResponseFullScale;
        // With a roving hammer the force row leaves its node for the plan to give, and the
        // triaxial rows name node 1. With a roving response the force is at node 7 and the
        // triaxial rows are left empty.
        const bool hammer = roving != rkResponse;
        const std::string forceNode = hammer ? "" : std::to_string(FixedHammer);
        const std::string triaxial = hammer ? "1" : "";
        table << "channel,role,node,direction,sensitivity,unit,volts\n"
              << "1,force," << forceNode << ",+Z," << force << ",N,1\n"
              << "2,response," << triaxial << ",+X," << response << ",m/s2,1\n"
              << "3,response," << triaxial << ",+Y," << response << ",m/s2,1\n"
              << "4,response," << triaxial << ",+Z," << response << ",m/s2,1\n"
              << "5,response," << Side * Side << ",+Z," << response << ",m/s2,1\n";
        if (!points || !lines || !table)
            throw std::runtime_error("Cannot write the plate test's plan in " + dir);
    }
    std::vector<int> list = nodes;
    if (list.empty())
        for (int node = 1; node <= Side * Side; ++node)
            list.push_back(node);
    // A node outside the range is only caught when the loop reaches it. Recordings for the nodes
    // listed before it are already on disk by then.
    for (int node : list) {
        if (node < 1 || node > Side * Side)
            throw std::invalid_argument("The plate's points are nodes 1 to 25");
        const auto [x, y] = at(node);
        TSimulation sim = HammerAndPlate(x, y);
        if (roving == rkResponse) {
            // The hammer at its node, the triaxial accelerometer at the point.
            std::vector<TPlateSensor> sensors = PlateSensors(plate);
            // The first three sensors follow the point; the header gives channels 2-4 as the
            // triaxial accelerometer.
            for (size_t i = 0; i < 3; ++i) {
                sensors[i].X = x;
                sensors[i].Y = y;
            }
            const auto [hx, hy] = at(FixedHammer);
            StrikePlateAt(sim, hx, hy, 3, plate, sensors);
        }
        // A seed per node makes each recording's noise different from the others and the same on
        // every run.
        sim.Seed = uint32_t(node);
        // Quiet, and three seconds apart: a capture of 2 s (0.5 Hz lines)
        // rings down before the next strike, so the plate's pair 1 % apart
        // is two peaks for the fit.
        sim.NoiseLevel = 1e-6;
        sim.IntervalMs = 3000;
        // The 2.1 s after the last strike leaves room for a full 2 s capture to follow it.
        const double seconds = (sim.FirstStrikeMs + (hits - 1) * sim.IntervalMs) / 1000 + 2.1;
        WriteSimulatedRecording(dir + "/point" + std::to_string(node) + ".wav", sim, seconds,
                                16000, 24);
    }
}

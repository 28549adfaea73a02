#include "files/CaptureWav.h"

#include "files/SignalWrite.h"

#include <algorithm>
#include <stdexcept>

// Gathers the channels into one sample vector, converts percent to raw units, and writes it
// through a WAV-configured signal writer in one open, write and close.
void WriteCaptureWav(const std::string& path, const std::vector<const TVec*>& channels,
                     double scaleFactor, int bits, int rate, bool floatingPoint) {
    if (channels.empty()) throw std::runtime_error("A capture to write has no channel");
    TSignalWrite w;
    w.SetInput(&w);
    // Off first: while it is on the format follows the name, and a
    // temporary name has no ".wav".
    w.SetAutoFileFormat(false);
    w.SetFileFormat(ffWav);
    w.SetRounding(rnRound);
    w.SetAuthorInfo("Acquisition");
    // Floats are taken only at 32 bits. A floating-point request at 16 or 24 bits falls through to
    // the integer case of that width.
    if (floatingPoint && bits == 32) {
        w.SetPrecision(prSingle);
    } else {
        switch (bits) {
        case 16:
            w.SetPrecision(prSmallInt);
            break;
        case 24:
            w.SetPrecision(prInt24);
            break;
        case 32:
            w.SetPrecision(prInteger);
            break;
        // Any other width keeps the writer's default precision.
        default:
            break;
        }
    }
    const int count = static_cast<int>(channels.size());
    w.SetChannelCount(count);
    w.SetSamplingFrequency(rate);
    TVec samples;
    // A single channel is copied whole, with no trimming.
    if (count == 1) {
        samples.Copy(*channels[0]);
    } else {
        // With lengths 5 and 3 and two channels, n is 3 and samples holds 6 values: frame i is
        // channel 0's value, then channel 1's value.
        int n = channels[0]->Length();
        for (const TVec* c : channels)
            n = std::min(n, c->Length());
        samples.SetLength(count * n);
        double* out = samples.Values();
        for (int ch = 0; ch < count; ++ch) {
            const double* in = channels[ch]->Values();
            for (int i = 0; i < n; ++i)
                out[count * i + ch] = in[i];
        }
    }
    samples.Scale(1.0 / scaleFactor); // percent of full scale -> raw units
    w.SetData(&samples);
    // The name is set after the format, so with AutoFileFormat off it cannot change the format.
    w.SetFileName(path);
    w.OpenFile();
    w.WriteData();
    w.CloseFile();
}

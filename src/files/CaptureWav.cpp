#include "files/CaptureWav.h"

#include "files/SignalWrite.h"

#include <algorithm>

void WriteCaptureWav(const std::string& path, const TVec& force, const TVec* response,
                     int forceChannel, double scaleFactor, int bits, int rate) {
    TSignalWrite w;
    w.SetInput(&w);
    // Off first: while it is on the format follows the name, and a
    // temporary name has no ".wav".
    w.SetAutoFileFormat(false);
    w.SetFileFormat(ffWav);
    w.SetRounding(rnRound);
    w.SetAuthorInfo("Acquisition");
    switch (bits) {
    case 16: w.SetPrecision(prSmallInt); break;
    case 24: w.SetPrecision(prInt24); break;
    case 32: w.SetPrecision(prInteger); break;
    default: break;
    }
    w.SetChannelCount(response ? 2 : 1);
    w.SetSamplingFrequency(rate);
    TVec samples;
    if (response) {
        const int n = std::min(force.Length(), response->Length());
        samples.SetLength(2 * n);
        const double* f = force.Values();
        const double* r = response->Values();
        double* out = samples.Values();
        const int at = forceChannel == 1 ? 1 : 0;
        for (int i = 0; i < n; ++i) {
            out[2 * i + at] = f[i];
            out[2 * i + 1 - at] = r[i];
        }
    } else {
        samples.Copy(force);
    }
    samples.Scale(1.0 / scaleFactor); // percent of full scale -> raw units
    w.SetData(&samples);
    w.SetFileName(path);
    w.OpenFile();
    w.WriteData();
    w.CloseFile();
}

// harkon3: until the window exists, prints its version and the spectrum peak
// of a generated strike so that the run command shows the core working.
#include "vec/Vec.h"

#include <cmath>
#include <cstdio>

int main() {
    const int n = 32768;
    const double fs = 44100.0, f = 1000.0;
    TVec x(n);
    for (int i = 0; i < n; ++i) x[i] = std::sin(2 * M_PI * f * i / fs) * std::exp(-i / 4000.0);
    TVec spec;
    spec.FFTFromReal(x);
    TVec amp;
    amp.Mag(spec);
    int k;
    amp.MaxIdx(k);
    std::printf("harkon3 %s\npeak of a generated 1000 Hz strike: %.2f Hz\n", HARKON_VERSION, k * fs / n);
    return 0;
}

// The transform over FFTW. Plans are made once per (kind, length) and reused
// through FFTW's new-array interface; TVec storage is always 64-byte aligned,
// so a plan made on aligned scratch arrays applies to any vector.
//
// Plans are made with FFTW_ESTIMATE, which costs microseconds, so no caller
// ever waits for the planner to measure. If a wisdom file exists in the
// user's cache folder (written by `harkon3 --learn-fft` or the benchmark),
// measured plans from it are used instead.

#include "vec/FFT.h"
#include "vec/Vec.h"

#include <fftw3.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

enum class Kind { Forward, Backward, R2C, C2R };

struct Planner {
    std::mutex Lock;
    std::map<std::pair<Kind, int>, fftw_plan> Plans;
    bool WisdomLoaded = false;

    ~Planner() {
        for (auto& p : Plans) fftw_destroy_plan(p.second);
        fftw_cleanup();
    }

    fftw_plan Get(Kind kind, int n) {
        std::lock_guard<std::mutex> guard(Lock);
        auto key = std::make_pair(kind, n);
        auto it = Plans.find(key);
        if (it != Plans.end()) return it->second;
        if (!WisdomLoaded) {
            WisdomLoaded = true;
            std::string file = FFTWisdomFile();
            if (!file.empty()) fftw_import_wisdom_from_filename(file.c_str());
        }
        fftw_plan p = Make(kind, n, FFTW_MEASURE | FFTW_WISDOM_ONLY);
        if (!p) p = Make(kind, n, FFTW_ESTIMATE);
        if (!p) throw std::runtime_error("TVec.FFT: FFTW could not make a plan for length " + std::to_string(n));
        Plans.emplace(key, p);
        return p;
    }

    static fftw_plan Make(Kind kind, int n, unsigned flags) {
        // Scratch arrays for planning only; with FFTW_ESTIMATE and
        // FFTW_WISDOM_ONLY they are not written.
        fftw_complex* a = fftw_alloc_complex(n);
        fftw_complex* b = fftw_alloc_complex(n / 2 + 1);
        double* r = fftw_alloc_real(n);
        fftw_plan p = nullptr;
        switch (kind) {
        case Kind::Forward: p = fftw_plan_dft_1d(n, a, a, FFTW_FORWARD, flags); break;
        case Kind::Backward: p = fftw_plan_dft_1d(n, a, a, FFTW_BACKWARD, flags); break;
        case Kind::R2C: p = fftw_plan_dft_r2c_1d(n, r, b, flags); break;
        case Kind::C2R: p = fftw_plan_dft_c2r_1d(n, b, r, flags); break;
        }
        fftw_free(a);
        fftw_free(b);
        fftw_free(r);
        return p;
    }
};

Planner& ThePlanner() {
    static Planner planner;
    return planner;
}

void CheckLength(int n) {
    if (n < 2) throw std::runtime_error("TVec.FFT: length " + std::to_string(n) + " is below 2");
}

thread_local TVec tScratch;

} // namespace

std::string FFTWisdomFile() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string dir;
    if (cache && *cache) {
        dir = cache;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) return {};
        dir = std::string(home) + "/.cache";
    }
    return dir + "/harkon3/fftw-wisdom";
}

void TVec::FFT(bool inverse) {
    if (!FComplex) throw std::runtime_error("TVec.FFT: the vector is not complex");
    int n = FLength;
    CheckLength(n);
    fftw_plan p = ThePlanner().Get(inverse ? Kind::Backward : Kind::Forward, n);
    auto* c = reinterpret_cast<fftw_complex*>(FData);
    fftw_execute_dft(p, c, c);
    if (inverse) Scale(1.0 / n);
}

void TVec::FFTFromReal(const TVec& src) {
    if (src.FComplex) throw std::runtime_error("TVec.FFT: the source is not real");
    int n = src.FLength;
    CheckLength(n);
    if (&src == this) {
        tScratch.Copy(src);
        FFTFromReal(tScratch);
        return;
    }
    fftw_plan p = ThePlanner().Get(Kind::R2C, n);
    Size(n / 2 + 1, true);
    fftw_execute_dft_r2c(p, src.FData, reinterpret_cast<fftw_complex*>(FData));
}

void TVec::FFTFromReal(const double* src, int n) {
    CheckLength(n);
    if (!src) throw std::runtime_error("TVec.FFT: no source");
    // Plans are made on arrays from FFTW's allocator; one applies to any
    // array of the same SIMD alignment.
    if (fftw_alignment_of(const_cast<double*>(src)) != 0) {
        tScratch.Size(n, false);
        std::copy(src, src + n, tScratch.FData);
        FFTFromReal(tScratch);
        return;
    }
    fftw_plan p = ThePlanner().Get(Kind::R2C, n);
    Size(n / 2 + 1, true);
    fftw_execute_dft_r2c(p, const_cast<double*>(src), reinterpret_cast<fftw_complex*>(FData));
}

void TVec::FFTFromRealFull(const TVec& src) {
    if (src.FComplex) throw std::runtime_error("TVec.FFT: the source is not real");
    int n = src.FLength;
    CheckLength(n);
    if (&src == this) {
        tScratch.Copy(src);
        FFTFromRealFull(tScratch);
        return;
    }
    fftw_plan p = ThePlanner().Get(Kind::R2C, n);
    Size(n, true);
    fftw_execute_dft_r2c(p, src.FData, reinterpret_cast<fftw_complex*>(FData));
    TCplx* c = CValues();
    for (int k = n / 2 + 1; k < n; ++k) c[k] = std::conj(c[n - k]);
}

void TVec::IFFTToReal(const TVec& src, int n) {
    if (!src.FComplex) throw std::runtime_error("TVec.FFT: the source is not complex");
    CheckLength(n);
    if (src.FLength < n / 2 + 1)
        throw std::runtime_error("TVec.FFT: " + std::to_string(src.FLength) +
                                 " lines are too few for a real inverse of length " + std::to_string(n));
    // The complex-to-real transform overwrites its input; work on a copy.
    tScratch.Size(n / 2 + 1, true);
    for (int k = 0; k < n / 2 + 1; ++k) tScratch.C(k) = src.C(k);
    fftw_plan p = ThePlanner().Get(Kind::C2R, n);
    Size(n, false);
    fftw_execute_dft_c2r(p, reinterpret_cast<fftw_complex*>(tScratch.FData), FData);
    Scale(1.0 / n);
}

bool FFTLearn(const std::vector<int>& lengths) {
    std::string file = FFTWisdomFile();
    if (file.empty()) return false;
    {
        std::lock_guard<std::mutex> guard(ThePlanner().Lock);
        fftw_import_wisdom_from_filename(file.c_str());
        for (int n : lengths) {
            if (n < 2) continue;
            for (Kind k : {Kind::Forward, Kind::Backward, Kind::R2C, Kind::C2R}) {
                fftw_plan p = Planner::Make(k, n, FFTW_MEASURE);
                if (p) fftw_destroy_plan(p);
            }
        }
    }
    std::string dir = file.substr(0, file.rfind('/'));
    std::string parent = dir.substr(0, dir.rfind('/'));
    // Create the folder (two levels); a failure shows up in the export below.
    ::mkdir(parent.c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    std::string tmp = file + ".tmp";
    if (!fftw_export_wisdom_to_filename(tmp.c_str())) return false;
    return std::rename(tmp.c_str(), file.c_str()) == 0;
}

// The transform over FFTW. Plans are made once per (kind, length) and reused
// through FFTW's new-array interface; TVec storage is always 64-byte aligned,
// so a plan made on aligned scratch arrays applies to any vector. The plan
// cache and its background measurement are TFFTPlanner's.

#include "vec/FFT.h"
#include "vec/ExecutableFolder.h"
#include "vec/FFTPlanner.h"
#include "vec/Vec.h"

#include <fftw3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Lengths below 2 are rejected here, before any plan is asked for, so the planner never sees them.
void CheckLength(int n) {
    if (n < 2) throw std::runtime_error("TVec.FFT: length " + std::to_string(n) + " is below 2");
}

// Each thread has its own scratch vector, so transforms running at once on different threads never
// share it. It is reused from call to call, so its storage is grown only when a longer length
// comes.
thread_local TVec tScratch;

} // namespace

std::string FFTWisdomFile() {
    return TFFTPlanner::Instance().WisdomFile();
}

// Runs in place on the vector's own storage. Only the inverse is scaled by 1/n, so a forward
// transform followed by an inverse one gives back the input.
void TVec::FFT(bool inverse) {
    if (!FComplex) throw std::runtime_error("TVec.FFT: the vector is not complex");
    int n = FLength;
    CheckLength(n);
    fftw_plan p = TFFTPlanner::Instance().Get(inverse ? fkBackward : fkForward, n);
    // This cast relies on the complex values being stored as (re, im) pairs of doubles, which is
    // the layout of fftw_complex.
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
    fftw_plan p = TFFTPlanner::Instance().Get(fkRealForward, n);
    Size(n / 2 + 1, true);
    fftw_execute_dft_r2c(p, src.FData, reinterpret_cast<fftw_complex*>(FData));
}

// A raw pointer may have any alignment, unlike TVec storage. When its alignment differs from that
// of the plan's arrays, it is copied into the scratch vector and goes through the TVec overload.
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
    fftw_plan p = TFFTPlanner::Instance().Get(fkRealForward, n);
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
    fftw_plan p = TFFTPlanner::Instance().Get(fkRealForward, n);
    Size(n, true);
    fftw_execute_dft_r2c(p, src.FData, reinterpret_cast<fftw_complex*>(FData));
    TCplx* c = CValues();
    for (int k = n / 2 + 1; k < n; ++k)
        c[k] = std::conj(c[n - k]);
}

// The real length n is passed in because n/2+1 lines fit both an even and an odd length: 5 lines
// serve n = 8 and n = 9 alike. Lines beyond n/2+1 are ignored.
void TVec::IFFTToReal(const TVec& src, int n) {
    if (!src.FComplex) throw std::runtime_error("TVec.FFT: the source is not complex");
    CheckLength(n);
    if (src.FLength < n / 2 + 1)
        throw std::runtime_error("TVec.FFT: " + std::to_string(src.FLength) +
                                 " lines are too few for a real inverse of length " +
                                 std::to_string(n));
    // The complex-to-real transform overwrites its input; work on a copy.
    tScratch.Size(n / 2 + 1, true);
    // The lines are copied before Size(n, false) reshapes this vector, so src may be this vector
    // itself.
    for (int k = 0; k < n / 2 + 1; ++k)
        tScratch.C(k) = src.C(k);
    fftw_plan p = TFFTPlanner::Instance().Get(fkRealBackward, n);
    Size(n, false);
    fftw_execute_dft_c2r(p, reinterpret_cast<fftw_complex*>(tScratch.FData), FData);
    Scale(1.0 / n);
}

// Makes every length into four jobs, one for each kind, and measures them in this process into the
// current wisdom file. This can block other threads' planning for a long time.
void FFTLearn(const std::vector<int>& lengths) {
    const std::string file = TFFTPlanner::Instance().WisdomFile();
    std::vector<std::pair<TFFTKind, int>> plans;
    for (int n : lengths)
        for (TFFTKind k : {fkForward, fkBackward, fkRealForward, fkRealBackward})
            plans.emplace_back(k, n);
    FFTMeasureInto(file, plans);
}

void FFTMeasureInto(const std::string& file, const std::vector<std::pair<TFFTKind, int>>& plans) {
    TFFTPlanner::Instance().MeasureInto(file, plans);
}

const char* FFTKindName(TFFTKind kind) {
    switch (kind) {
    case fkForward:
        return "fwd";
    case fkBackward:
        return "bwd";
    case fkRealForward:
        return "r2c";
    case fkRealBackward:
        return "c2r";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

// Undoes FFTKindName by trying each kind in turn.
TFFTKind FFTKindFromName(const std::string& name) {
    for (TFFTKind k : {fkForward, fkBackward, fkRealForward, fkRealBackward})
        if (name == FFTKindName(k)) return k;
    throw std::runtime_error("Unknown transform kind: " + name);
}

void FFTSetWisdomFile(const std::string& file) {
    TFFTPlanner::Instance().SetWisdomFile(file);
}

void FFTSetBackgroundPlanning(bool on) {
    TFFTPlanner::Instance().SetBackground(on);
}

bool FFTBackgroundPlanning() {
    return TFFTPlanner::Instance().Background();
}

void FFTSetMeasureCommand(const std::vector<std::string>& command) {
    TFFTPlanner::Instance().SetMeasureCommand(command);
}

void FFTSetMeasureTimeout(double seconds) {
    TFFTPlanner::Instance().SetMeasureTimeout(seconds);
}

std::string FFTPlanToolPath() {
    return FindProgramTool("harkon3-plan");
}

bool FFTWaitForPlans(double seconds) {
    return TFFTPlanner::Instance().Wait(seconds);
}

bool FFTPlanMeasured(TFFTKind kind, int n) {
    return TFFTPlanner::Instance().Measured(kind, n);
}

TFFTPlanCounts FFTPlanCounts() {
    return TFFTPlanner::Instance().Counts();
}

#pragma once
// Plan bookkeeping of the transform (the transform itself is on TVec).
//
// Every length is planned cheaply (an estimate, microseconds) at first use.
// With background planning on, the measured plan for that length is then
// found by a low-priority child process (the plan tool, harkon3-plan) that
// adds it to the wisdom file; the next transform of that length picks it up.
// No transform ever waits for a measurement.

#include <string>
#include <utility>
#include <vector>

// The four transforms TVec makes, each planned separately.
enum TFFTKind { fkForward, fkBackward, fkRealForward, fkRealBackward };

// "fwd", "bwd", "r2c", "c2r": the plan tool's names for the kinds.
const char* FFTKindName(TFFTKind kind);
// Raises "Unknown transform kind: NAME" for any other name.
TFFTKind FFTKindFromName(const std::string& name);

// Where measured plans are kept: $XDG_CACHE_HOME/harkon3/fftw-wisdom, or
// ~/.cache/harkon3/fftw-wisdom; empty when no home folder is known. A file
// set with FFTSetWisdomFile takes its place.
std::string FFTWisdomFile();
// Use another wisdom file (tests, benchmarks); empty restores the default.
// Wisdom already imported is forgotten and the new file is read at the next
// plan look-up; plans in use stay.
void FFTSetWisdomFile(const std::string& file);

// Measures plans for the given lengths (all four kinds) and merges them into
// the wisdom file, so later runs use measured plans at no planning cost.
// Takes seconds; never called from a path the operator waits on. Raises an
// exception with the reason when the file cannot be written.
void FFTLearn(const std::vector<int>& lengths);

// Measures the given plans in this process and merges them into `file`
// (the plan tool's work; FFTLearn's too). Raises on failure.
void FFTMeasureInto(const std::string& file, const std::vector<std::pair<TFFTKind, int>>& plans);

// --- background measurement ----------------------------------------------------

// Off unless the program turns it on; HARKON_FFT_BACKGROUND=0 in the
// environment keeps it off whatever the program asks (tests, batch runs).
// Turning it off stops a running measurement and drops the queue.
void FFTSetBackgroundPlanning(bool on);
bool FFTBackgroundPlanning();

// The command that measures one plan; the planner appends three arguments:
// the length, the kind's name and the wisdom file. Empty (the default) means
// the plan tool found by FFTPlanToolPath.
void FFTSetMeasureCommand(const std::vector<std::string>& command);
// A measurement running longer than this is stopped (default 300 s).
void FFTSetMeasureTimeout(double seconds);

// harkon3-plan beside the running program, else in ../libexec/harkon3 from
// it; empty when neither exists.
std::string FFTPlanToolPath();

// Blocks until no measurement runs or waits; false after `seconds`. For
// tests, benchmarks and --learn-fft style tools only, never an update path.
bool FFTWaitForPlans(double seconds);

// Whether the cached plan for (kind, n) came from measured wisdom.
bool FFTPlanMeasured(TFFTKind kind, int n);

struct TFFTPlanCounts {
    int Estimated = 0;  // plans made by estimate
    int FromWisdom = 0; // plans made from wisdom at first use
    int Adopted = 0;    // estimate plans replaced by measured ones
    int Started = 0;    // measurements started
    int Failed = 0;     // measurements that failed, timed out or could not start
};
TFFTPlanCounts FFTPlanCounts();

#pragma once
// Plan bookkeeping of the transform (the transform itself is on TVec).

#include <string>
#include <vector>

// Where measured plans are kept: $XDG_CACHE_HOME/harkon3/fftw-wisdom, or
// ~/.cache/harkon3/fftw-wisdom; empty when no home folder is known.
std::string FFTWisdomFile();

// Measures plans for the given lengths (all four kinds) and stores them in
// the wisdom file, so later runs use measured plans at no planning cost.
// Takes seconds; never called from a path the operator waits on.
bool FFTLearn(const std::vector<int>& lengths);

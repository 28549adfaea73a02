#pragma once
// A capture as a WAV file in raw sample units at the recording's sample
// format: 16, 24 or 32-bit integers, or 32-bit floats (another width keeps
// the writer's own precision). The values come in percent of full scale;
// scaleFactor turns a raw unit into percent. Raises on a failed write.

#include "vec/Vec.h"

#include <string>
#include <vector>

// Every channel of a capture, in the recording's channel order, as
// interleaved frames; the shortest channel sets the length. More than two
// channels make an extensible WAV file.
void WriteCaptureWav(const std::string& path, const std::vector<const TVec*>& channels,
                     double scaleFactor, int bits, int rate, bool floatingPoint = false);


#pragma once
// A capture as a PCM WAV file in raw sample units at the recording's bit
// depth (16, 24 or 32; another keeps the writer's own precision): the force
// alone, or force and response as interleaved frames, each on the channel
// the recording had it on. The values come in percent of full scale;
// scaleFactor turns a raw unit into percent. Raises on a failed write.

#include "vec/Vec.h"

#include <string>

void WriteCaptureWav(const std::string& path, const TVec& force, const TVec* response,
                     int forceChannel, double scaleFactor, int bits, int rate);

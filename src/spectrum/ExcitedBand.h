#pragma once
// The band a hammer excited. A strike's force spectrum is flat up to a
// roll-off the tip sets and falls steeply above it; where the force has
// fallen well below its largest line the response is noise over too little
// force, so every fit of an FRF and every search for its modes stops there.

#include <span>

// How far the force has fallen at the top of that band.
constexpr double ExcitedBandDropDb = 10;

// The first line above the largest of power (a force autospectrum, any
// scale) where it has fallen dropDb below that largest; the last line when it
// never does. power must not be empty.
int ExcitedBandTopLine(std::span<const double> power, double dropDb = ExcitedBandDropDb);

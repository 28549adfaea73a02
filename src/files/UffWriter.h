#pragma once
// The FRF measurement as a universal file (ASCII), the exchange format of
// modal-analysis software: dataset 151 (header), 164 (SI units), then four
// datasets 58 (function at a nodal degree of freedom):
//   1. the FRF H, function type 4, complex double (ordinate type 6);
//   2. the coherence, function type 6, real double (ordinate type 4);
//   3. the force autospectrum and 4. the response autospectrum, function
//      type 2, real double, in EU^2 (as TFrfEstimator gives them).
// Each carries the response and reference node and direction, an evenly
// spaced frequency abscissa from 0 Hz, and the data characteristics: abscissa
// frequency (18); numerator acceleration (12), velocity (11), displacement
// (8) or pressure (15) over force (13); 0 for both when uncalibrated.
// Datasets are framed by "    -1" lines, data written 4E20.12.

#include "spectrum/FrfEstimator.h"

#include <ctime>
#include <string>

struct TUffOptions {
    int ResponseNode = 1;
    int ResponseDirection = 3; // 1, 2, 3 = +X, +Y, +Z; negative for -X, -Y, -Z
    int ReferenceNode = 1;
    int ReferenceDirection = 3;
    std::string Description = "Impact test"; // ID line 2 of each function
    std::time_t Created = 0;                 // local date and time written; 0 = now
};

// "+X", "X", "-Y", "+z" ... as the direction code of a universal file.
// Raises "Unknown direction '<text>': use +X, -X, +Y, -Y, +Z or -Z".
int UffDirection(const std::string& text);

// The whole file as text. Raises on a node below 1 or a direction outside
// -3..3 (0 excluded), and before the first capture.
std::string UffText(const TFrfEstimator& frf, const TUffOptions& options);
// Writes UffText atomically; raises with the path in the message.
void WriteUff(const std::string& path, const TFrfEstimator& frf, const TUffOptions& options);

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

#include "files/UffFields.h"
#include "files/UffHeader.h"
#include "spectrum/FrfEstimator.h"

#include <ctime>
#include <string>
#include <utility>
#include <vector>

struct TUffOptions {
    int ResponseNode = 1;
    int ResponseDirection = 3; // 1, 2, 3 = +X, +Y, +Z; negative for -X, -Y, -Z
    int ReferenceNode = 1;
    int ReferenceDirection = 3;
    std::string Description = "Impact test"; // ID line 2 of each function
    std::time_t Created = 0;                 // local date and time written; 0 = now
    // Dataset 164 (SI units) in the header; false for values in no system
    // of units (not calibrated), which then say their units themselves.
    bool SiUnits = true;
};

// The whole file as text. Raises on a node below 1 or a direction outside
// -3..3 (0 excluded), and before the first capture.
std::string UffText(const TFrfEstimator& frf, const TUffOptions& options);
// Writes UffText atomically; raises with the path in the message.
void WriteUff(const std::string& path, const TFrfEstimator& frf, const TUffOptions& options);

// --- gathering several measurements into one file ---------------------------------------

struct TUffNode {
    int Node = 1;
    double X = 0, Y = 0, Z = 0; // metres, global coordinates
};
// Dataset 15: the nodes' coordinates.
std::string UffNodesText(const std::vector<TUffNode>& nodes);
// Dataset 82: the lines between nodes (from, to), drawn as one pen path.
std::string UffTraceLinesText(const std::vector<std::pair<int, int>>& lines,
                              const std::string& name);

// One dataset of a universal file: its number and its text from the
// leading to the closing "    -1" line.
struct TUffDataset {
    int Number = 0;
    std::string Text;
};
// The datasets of a universal file's text; raises when it ends inside one.
std::vector<TUffDataset> SplitUff(const std::string& text);
// A dataset 58's function type (record 6: 4 FRF, 6 coherence, 2
// autospectrum), or -1.
int UffFunctionType(const TUffDataset& dataset);

#pragma once
// Dataset 55, data at nodes: mode shapes, written as our modes files hold
// them and read as those and the modal programs of the field write them.
// Written: normal modes, real values, six to a line (6E13.5). Read: ASCII,
// real or complex, with any number of values per node. Fields that run
// together, "D" exponents and CR LF line ends are read as the FRF reader
// reads them; every other dataset is passed over.

#include <complex>
#include <ctime>
#include <istream>
#include <string>
#include <vector>

struct TUffModeShape {
    std::string Name;           // ID line 1
    std::string Description;    // ID line 2: how the shapes are scaled
    int AnalysisType = 0;       // 2 normal mode, 3 and 7 complex eigenvalue
    int DataCharacteristic = 0; // 2 three translations per node, 3 and three rotations
    int SpecificDataType = 0;   // 8 displacement, 11 velocity, 12 acceleration
    int ModeNumber = 0;         // record 7's second integer (load case first)
    // Normal mode: record 8's frequency, modal mass and viscous damping
    // ratio. Complex eigenvalue: |lambda| / 2 pi and -Re lambda / |lambda|,
    // modal mass 0.
    double Frequency = 0, ModalMass = 0, DampingRatio = 0;
    int ValuesPerNode = 0;
    std::vector<int> Nodes;
    std::vector<std::complex<double>> Values; // ValuesPerNode per node; imaginary 0 for real data
};

// The datasets 55 of the stream in file order. Raises "Universal file:
// dataset 55: ..." on one that is malformed or cut short.
std::vector<TUffModeShape> ReadUffModeShapes(std::istream& in);

// The datasets 55 of normal modes (analysis type 2): per mode its name and
// description, the date and time of created (0: now), record 6's data
// characteristic, specific data type and values per node, record 7's load
// case 1 and mode number, record 8's frequency, modal mass and viscous
// damping ratio (hysteretic 0), then each node and its values' real parts.
std::string UffModeShapesText(const std::vector<TUffModeShape>& modes, std::time_t created = 0);

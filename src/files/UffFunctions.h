#pragma once
// Dataset 58, a function at a nodal degree of freedom: our FRF measurement
// written as a universal file, and the functions that instruments and modal
// programs of the field write, read back.
//
// Written (ASCII): dataset 151 (header), 164 (SI units), then datasets 58:
//   1. the FRF H, function type 4, complex double (ordinate type 6);
//   2. the coherence, function type 6, real double (ordinate type 4);
//   (1 and 2 for each response in turn when a capture holds several)
//   3. the force autospectrum, then 4. each response's autospectrum,
//      function type 2, real double, in EU^2 (as TFrfEstimator gives them).
// Function ids count from 1 in that order, so one response gives the ids
// 1 to 4. Each carries its response's and the reference's node and
// direction (the force autospectrum the first response's), an evenly
// spaced frequency abscissa from 0 Hz, and the data characteristics: abscissa
// frequency (18); numerator acceleration (12), velocity (11), displacement
// (8) or pressure (15) over force (13); 0 for both when uncalibrated.
// Datasets are framed by "    -1" lines, data written 4E20.12.
//
// Read: ASCII and binary (58b: either byte order, single or double
// precision), real or complex ordinates, even or uneven abscissa.
//
// Real files stray from the layout, and these deviations are read:
//  - values written with no space between them (a negative sign or a long
//    exponent filling the field): a line whose words are not all numbers is
//    read again by the fixed columns of its format (E13.5 or E20.12);
//  - Fortran "D" exponents, lower-case letters ("58b", "e-03");
//  - CR LF line ends, and a stray CR or LF before the closing "    -1";
//  - other datasets (151, 164, 15, 18, 82, 55 or any number, ASCII or
//    binary with its byte count) are passed over, on the walk of
//    UffScan.h.
// The reader is bounded: a record is refused before anything is allocated
// when it claims more values than the rest of the file could hold.
// Failures raise std::runtime_error naming the dataset.

#include "files/UffScan.h"

#include <complex>
#include <cstdint>
#include <ctime>
#include <istream>
#include <string>
#include <vector>

class TFrfEstimator;

struct TUffDof {
    int Node = 1;
    int Direction = 3; // 1, 2, 3 = +X, +Y, +Z; negative for -X, -Y, -Z
};

struct TUffOptions {
    int ResponseNode = 1;
    int ResponseDirection = 3; // 1, 2, 3 = +X, +Y, +Z; negative for -X, -Y, -Z
    // With several responses, each one's node and direction in the
    // estimator's order (their count must be its ResponseCount()); empty:
    // the one response at ResponseNode, ResponseDirection.
    std::vector<TUffDof> Responses;
    int ReferenceNode = 1;
    int ReferenceDirection = 3;
    std::string Description = "Impact test"; // ID line 2 of each function
    std::time_t Created = 0;                 // local date and time written; 0 = now
    // Dataset 164 (SI units) in the header; false for values in no system
    // of units (not calibrated), which then say their units themselves.
    bool SiUnits = true;
};

// The whole file as text. Raises on a node below 1 or a direction outside
// -3..3 (0 excluded), on a count of Responses other than the estimator's,
// and before the first capture.
std::string UffText(const TFrfEstimator& frf, const TUffOptions& options);
// Writes UffText atomically; raises with the path in the message.
void WriteUff(const std::string& path, const TFrfEstimator& frf, const TUffOptions& options);

// A dataset 58's function type (record 6: 4 FRF, 6 coherence, 2
// autospectrum), or -1.
int UffFunctionType(const TUffDataset& dataset);

struct TUffFunction {
    std::string Name;     // ID line 1
    int FunctionType = 0; // 1 time, 2 autospectrum, 4 FRF, 6 coherence ...
    int ResponseNode = 0, ResponseDirection = 0;
    int ReferenceNode = 0, ReferenceDirection = 0;
    int NumeratorType = 0;   // specific data type: 8 displacement, 11 velocity, 12 acceleration
    int DenominatorType = 0; // 13 force
    bool Even = true;        // abscissa Start + k * Step; otherwise Abscissa holds it
    double Start = 0, Step = 0;
    std::vector<double> Abscissa;             // uneven abscissa only
    std::vector<std::complex<double>> Values; // imaginary 0 for real ordinates

    std::size_t Points() const { return Values.size(); }
    double X(std::size_t k) const { return Even ? Start + Step * double(k) : Abscissa[k]; }
};

// The dataset-58 functions of the stream in file order, with FunctionType
// equal to functionType (0: every type). Others are read over and dropped,
// so a file of FRFs with their coherences and autospectra keeps only what
// is asked for in memory. Raises on a malformed dataset 58 or a stream
// that ends inside a dataset.
std::vector<TUffFunction> ReadUffFunctions(std::istream& in, int functionType = 0);

#pragma once
// Reading functions at nodal degrees of freedom (dataset 58) from universal
// files as the instruments and modal programs of the field write them: ASCII
// and binary (58b: either byte order, single or double precision), real or
// complex ordinates, even or uneven abscissa.
//
// Real files stray from the layout, and these deviations are read:
//  - values written with no space between them (a negative sign or a long
//    exponent filling the field): a line whose words are not all numbers is
//    read again by the fixed columns of its format (E13.5 or E20.12);
//  - Fortran "D" exponents, lower-case letters ("58b", "e-03");
//  - CR LF line ends, and a stray CR or LF before the closing "    -1";
//  - other datasets (151, 164, 15, 18, 82, 55 or any number, ASCII or
//    binary with its byte count) are passed over. (The mode shapes of
//    dataset 55 and the geometry of 15, 2411 and 82 have readers of their
//    own, UffModeShapes.h and UffGeometry.h, on the same walk: UffScan.h.)
// The reader is bounded: a record is refused before anything is allocated
// when it claims more values than the rest of the file could hold.
// Failures raise std::runtime_error naming the dataset.

#include <complex>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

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

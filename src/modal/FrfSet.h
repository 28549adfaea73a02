#pragma once
// TFrfSet: the FRFs one fit works on, all on one frequency axis, each with
// the point it was measured at. Built from our FRF CSV files and from the
// FRF records (function type 4) of universal files.

#include "files/UffFunctions.h"
#include "modal/FrfType.h"
#include "modal/RovingKind.h"

#include <complex>
#include <optional>
#include <string>
#include <vector>

struct TFrf {
    std::string Source; // file, and the record's name for universal files
    int ResponseNode = 0, ResponseDirection = 0;
    int ReferenceNode = 0, ReferenceDirection = 0; // 0: not known (CSV)
    std::optional<TFrfType> Type;                  // from the file's data types
    std::vector<std::complex<double>> H;           // one value per line of the axis

    // Response and reference at the same node in the same direction.
    bool DrivingPoint() const {
        return ReferenceNode != 0 && ResponseNode == ReferenceNode &&
               ResponseDirection == ReferenceDirection;
    }
};

// Lines [First, First + Count) of a set: what a fit sees.
struct TFrfBand {
    const double* Frequency = nullptr; // Hz
    int Lines = 0;
    std::vector<const std::complex<double>*> H; // each at the band's first line
};

class TFrfSet {
public:
    const std::vector<double>& Frequency() const { return FFrequency; }
    const std::vector<TFrf>& Frfs() const { return FFrfs; }
    int Lines() const { return static_cast<int>(FFrequency.size()); }

    // Adds an FRF on the given axis. The first sets the set's axis; a later
    // one must have as many lines at the same frequencies (to a hundred-
    // thousandth of a line, the precision universal files keep), else raises
    // "<source>: its frequency axis differs from <first source>'s ...".
    // Raises on a value that is not finite.
    void Add(TFrf frf, const std::vector<double>& frequency);

    // Which end of the FRFs roves, so where the shapes are drawn: the end
    // set (a test's, or the one the command line names), else a guess from
    // the node pattern: the end with fewer distinct node-direction pairs is
    // fixed, and the response roves when both have as many (one FRF, or
    // files that name no nodes). Never rkNone.
    TRovingKind Roving() const;
    // rkNone leaves it to the guess.
    void SetRoving(TRovingKind roving) { FRoving = roving; }

    // The FRF type: the override, else the one the files agree on, else
    // accelerance. Raises when the files give different types.
    TFrfType Type(std::optional<TFrfType> override) const;

    // The lines from lo to hi Hz inclusive, above 0 Hz. Raises when fewer
    // than 8 lines lie there.
    TFrfBand Band(double lo, double hi) const;

    // The top of the band the hammer excited: the first line above the
    // largest line of the files' force autospectra (summed) where they have
    // fallen dropDb below it, or the last line when they never do. 0 when
    // the files hold no force autospectrum on the set's axis.
    double ExcitedBandTop(double dropDb) const;
    // The force autospectrum on the set's axis, one value per line (Load
    // takes it from the files). Raises on another number of values.
    void SetForcePower(std::vector<double> power);

    // Reads each file (FRF CSV when it starts with "frequency_Hz", else a
    // universal file) into one set. Raises "<path>: <reason>" for a file
    // that cannot be read or holds no FRF.
    static TFrfSet Load(const std::vector<std::string>& paths);

private:
    std::vector<double> FFrequency;
    std::vector<TFrf> FFrfs;
    std::vector<double> FForcePower; // summed force autospectra, empty when none
    TRovingKind FRoving = rkNone;
};

// The FRF of our CSV text (header "frequency_Hz,real,imag,coherence"),
// with its axis. Raises on a malformed row.
TFrf ReadFrfCsv(std::istream& in, std::vector<double>& frequency);

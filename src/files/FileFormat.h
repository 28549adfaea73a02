#pragma once
// File formats and sample precisions of the signal writer, with the small
// tables that go with them.

#include <string>

enum TFileFormat { ffDat, ffSgl, ffBin, ffWav, ffSfs, ffAsc, ffDbn, ffDbl, ffRaw, ffPCM, ffTxt };

enum TPrecision {
    prDouble,
    prSingle,
    prInteger,
    prCardinal,
    prSmallInt,
    prWord,
    prShortInt,
    prByte,
    prMuLaw,
    prALaw,
    prInt24
};

// Format for the extension of fileName (compared lower-cased, with its dot).
// Any other extension, or none, raises
// "Unknown file file format extension: " + extension.
TFileFormat FileFormatFromName(const std::string& fileName);

// Bytes one value takes in a file at precision p.
int PrecisionBytes(TPrecision p);

// The precisions a WAV file can hold.
bool IsWavPrecision(TPrecision p);

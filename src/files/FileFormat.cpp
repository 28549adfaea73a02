/*
 * Maps file names to writer formats by a fixed extension table. It also answers two questions
 * about precisions: the bytes one value takes, and whether WAV can hold it.
 */
#include "files/FileFormat.h"

#include <cctype>
#include <stdexcept>

namespace {

struct TExtension {
    const char* Text;
    TFileFormat Format;
};

// Only these eleven extensions are known. The match is exact after lower-casing, dot included.
constexpr TExtension kExtensions[] = {
    {".dat", ffDat}, {".sgl", ffSgl}, {".bin", ffBin}, {".wav", ffWav},
    {".sfs", ffSfs}, {".asc", ffAsc}, {".dbn", ffDbn}, {".dbl", ffDbl},
    {".raw", ffRaw}, {".pcm", ffPCM}, {".txt", ffTxt},
};

// The extension as the user wrote it: from the last dot of the last path
// component, empty when there is none.
std::string Extension(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.find_last_of('.');
    // A dot before the last slash belongs to a folder. "run.v2/data" has no extension, so it gives
    // empty.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return fileName.substr(dot);
}

} // namespace

TFileFormat FileFormatFromName(const std::string& fileName) {
    const std::string ext = Extension(fileName);
    std::string lower = ext;
    // "SHOT.WAV" lowers to ".wav" and gives ffWav. The message quotes the extension as written.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const TExtension& e : kExtensions)
        if (lower == e.Text) return e.Format;
    // A name with no extension reaches here with an empty ext.
    throw std::runtime_error("Unknown file file format extension: " + ext);
}

int PrecisionBytes(TPrecision p) {
    // No default, so a value outside the enum leaves the switch and raises below.
    switch (p) {
    case prDouble:
        return 8;
    case prSingle:
    case prInteger:
    case prCardinal:
        return 4;
    case prSmallInt:
    case prWord:
        return 2;
    // Packed 24-bit samples take three bytes.
    case prInt24:
        return 3;
    case prShortInt:
    case prByte:
    case prMuLaw:
    case prALaw:
        return 1;
    }
    throw std::runtime_error("Unknown precision " + std::to_string(int(p)));
}

bool IsWavPrecision(TPrecision p) {
    // Unsigned 16/32-bit, signed 8-bit and the companded laws are not offered for WAV.
    switch (p) {
    case prDouble:
    case prSingle:
    case prInteger:
    case prSmallInt:
    case prByte:
    case prInt24:
        return true;
    default:
        return false;
    }
}

/*
 * Reads the function records of a universal file (dataset 58, ASCII or binary 58b) into
 * TUffFunction values, optionally only those of one function type. ScanDatasets hands each dataset
 * to ReadUffFunctions. For each dataset 58 it first decides whether to keep the values, by peeking
 * at record 6 and seeking back when the stream allows. Read58 then parses the eleven header
 * records, sets up the data layout from record 7, and reads or skips the value block. It finally
 * splits the values into abscissa, real and imaginary parts.
 */
#include "modal/UffReader.h"

#include "files/UffScan.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

using namespace uff;

// Narrows a header field to int, raising a dataset 58 error that names the field instead of
// letting it wrap.
int ToInt(long long v, const char* what) {
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        Fail(std::string("dataset 58: ") + what + " out of range");
    return static_cast<int>(v);
}

struct TDataLayout {
    bool Complex = false, Double = false, Even = true;
    // Values stored per point: an uneven abscissa adds one value before the ordinate, so complex
    // uneven data takes 3 and real even data takes 1.
    int PerPoint() const { return (Complex ? 2 : 1) + (Even ? 0 : 1); }
    // Field widths of one line of ASCII values, repeated along the line.
    std::vector<int> Widths() const {
        // Single precision is all E13.5 fields; double uneven data has a 13-wide abscissa before
        // each 20-wide ordinate, so real data has two such pairs per line.
        if (!Double) return {13};
        if (Even) return {20};
        return Complex ? std::vector<int>{13, 20, 20} : std::vector<int>{13, 20, 13, 20};
    }
};

// The values of one ASCII data line: by words, or by the format's fixed
// columns when its fields run together.
void ParseValues(const std::string& line, const std::vector<int>& widths, std::vector<double>& out,
                 std::size_t limit) {
    LineNumbers(line, widths, out, limit, "dataset 58", "more values than its record 7 gives");
}

// size is 4 or 8. The bytes are reversed when the file's order (little: ordering 1) differs from
// the machine's, then reinterpreted as float or double.
double FromBytes(const unsigned char* p, int size, bool little) {
    unsigned char b[8];
    std::memcpy(b, p, size);
    if (little != (std::endian::native == std::endian::little)) std::reverse(b, b + size);
    if (size == 4) {
        float f;
        std::memcpy(&f, b, 4);
        return f;
    }
    double d;
    std::memcpy(&d, b, 8);
    return d;
}

// With keep false, the values are still read up to the closing delimiter so the stream ends after
// the dataset, but only the header fields are returned.
TUffFunction Read58(std::istream& in, const TDatasetHead& bin, bool keep) {
    std::string line;
    std::string records[11];
    const int asciiLines = 11;
    for (int i = 0; i < asciiLines; ++i)
        if (!GetLine(in, records[i])) Fail("dataset 58: the file ends inside its header");
    TUffFunction f;
    f.Name = Trim(records[0]);
    // Record 6: 2(I5,I10),2(1X,10A1,I10,I4)
    const auto r6 = IntFields(records[5], {5, 10, 5, 10, 1, 10, 10, 4, 1, 10, 10, 4},
                              {0, 6, 7, 10, 11}, "dataset 58: cannot read record 6");
    // By words the entity names count as words: type id version case name
    // node direction name node direction.
    f.FunctionType = ToInt(r6[0], "function type");
    // The five kept fields of record 6 are the function type and, for response and reference, the
    // I10 node and I4 direction that follow each ten-letter entity name.
    f.ResponseNode = ToInt(r6[1], "response node");
    f.ResponseDirection = ToInt(r6[2], "response direction");
    f.ReferenceNode = ToInt(r6[3], "reference node");
    f.ReferenceDirection = ToInt(r6[4], "reference direction");
    // Record 7: 3I10,3E13.5
    const auto r7 = IntFields(records[6], {10, 10, 10, 13, 13, 13}, {0, 1, 2},
                              "dataset 58: cannot read record 7");
    TDataLayout layout;
    // Ordinate type: 2 real single, 4 real double, 5 complex single, 6 complex double; any other
    // type raises.
    switch (r7[0]) {
    case 2:
        break;
    case 4:
        layout.Double = true;
        break;
    case 5:
        layout.Complex = true;
        break;
    case 6:
        layout.Complex = layout.Double = true;
        break;
    default:
        Fail("dataset 58: unknown ordinate data type " + std::to_string(r7[0]));
    }
    if (r7[1] < 1) Fail("dataset 58: no data points");
    // Spacing 1 is even (start and step). Spacing 0 stores an abscissa value with every point.
    if (r7[2] != 0 && r7[2] != 1)
        Fail("dataset 58: abscissa spacing must be 0 or 1, not " + std::to_string(r7[2]));
    layout.Even = r7[2] == 1;
    f.Even = layout.Even;
    if (layout.Even) {
        std::vector<std::string> w = Words(records[6]);
        // Start and step are words 4 and 5 when the line splits into words. Otherwise they are
        // read from the E13.5 columns after 3I10, at offsets 30 and 43.
        bool ok = w.size() >= 5 && ParseReal(w[3], f.Start) && ParseReal(w[4], f.Step);
        if (!ok)
            ok = ParseReal(Column(records[6], 30, 13), f.Start) &&
                 ParseReal(Column(records[6], 43, 13), f.Step);
        if (!ok) Fail("dataset 58: cannot read the abscissa minimum and increment");
        if (!std::isfinite(f.Start) || !std::isfinite(f.Step) || f.Step <= 0)
            Fail("dataset 58: the abscissa increment must be a positive number");
    }
    long long t;
    // The numerator and denominator data types come from the first I10 column or first word of
    // records 9 and 10. They stay at their defaults when neither parses.
    if (ParseInt(Column(records[8], 0, 10), t) ||
        (!Words(records[8]).empty() && ParseInt(Words(records[8])[0], t)))
        f.NumeratorType = ToInt(t, "data type");
    if (ParseInt(Column(records[9], 0, 10), t) ||
        (!Words(records[9]).empty() && ParseInt(Words(records[9])[0], t)))
        f.DenominatorType = ToInt(t, "data type");

    const long long points = r7[1];
    const std::size_t perPoint = layout.PerPoint();
    const std::size_t left = Remaining(in);
    const int valueSize = layout.Double ? 8 : 4;
    // Every value takes at least one character or valueSize bytes.
    const std::size_t minBytes = bin.Binary ? valueSize : 1;
    // Dividing rather than multiplying keeps the bound from overflowing on a huge point count. For
    // example, 1000 complex single binary points need at least 8000 bytes left.
    if (static_cast<unsigned long long>(points) > left / (perPoint * minBytes))
        Fail("dataset 58 claims " + std::to_string(points) +
             " points, more than the rest of the file holds");
    const std::size_t count = static_cast<std::size_t>(points) * perPoint;

    std::vector<double> raw;
    if (bin.Binary) {
        if (bin.FloatFormat != 2) Fail("dataset 58b: only IEEE 754 numbers are read");
        if (bin.ByteOrder != 1 && bin.ByteOrder != 2)
            Fail("dataset 58b: byte ordering must be 1 or 2");
        if (bin.Bytes < 0 || static_cast<unsigned long long>(bin.Bytes) > left)
            Fail("dataset 58b: its byte count runs past the end of the file");
        const std::size_t need = count * valueSize;
        std::size_t bytes = static_cast<std::size_t>(bin.Bytes);
        // A widely used writer counts a complex value once: half the bytes
        // its points take, with all of them written. Read that when the data
        // up to the closing -1 holds them in full; any other short count is
        // a damaged file.
        const bool halfCounted = bytes < need && 2 * bytes == need && need <= left;
        if (bytes < need && !halfCounted)
            Fail("dataset 58b: its byte count is too small for its points");
        if (halfCounted) bytes = need;
        std::vector<unsigned char> block(bytes);
        if (!in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(bytes)))
            Fail(halfCounted ? "dataset 58b: its byte count is too small for its points"
                             : "dataset 58b: the file ends inside the data");
        if (keep) {
            raw.resize(count);
            for (std::size_t i = 0; i < count; ++i)
                raw[i] = FromBytes(block.data() + i * valueSize, valueSize, bin.ByteOrder == 1);
        }
        // For a half-counted block, a missing closing delimiter means the full block was not
        // really there, so it is reported as a short count.
        if (halfCounted) {
            try {
                ExpectEnd(in, line, "dataset 58b");
            } catch (const std::runtime_error&) {
                Fail("dataset 58b: its byte count is too small for its points");
            }
        } else {
            ExpectEnd(in, line, "dataset 58b");
        }
    } else {
        raw.reserve(keep ? count : 0);
        std::vector<double> scratch;
        const std::vector<int> widths = layout.Widths();
        bool closed = false;
        std::size_t seen = 0;
        while (GetLine(in, line)) {
            if (IsDelimiter(line)) {
                closed = true;
                break;
            }
            // When not keeping, scratch is cleared each line and the limit shrinks to count -
            // seen, so surplus values across lines still raise. When keeping, raw itself carries
            // the running total against count.
            std::vector<double>& to = keep ? raw : scratch;
            if (!keep) scratch.clear();
            const std::size_t before = to.size();
            ParseValues(line, widths, to, keep ? count : count - seen);
            seen += to.size() - before;
        }
        if (!closed) Fail("dataset 58: the file ends inside the data");
        if (seen != count)
            Fail("dataset 58: " + std::to_string(seen) + " values where its record 7 gives " +
                 std::to_string(count));
    }
    if (!keep) return f;

    // Values are interleaved per point as abscissa (uneven only), real part, then imaginary part
    // (complex only).
    f.Values.resize(static_cast<std::size_t>(points));
    if (!layout.Even) f.Abscissa.resize(static_cast<std::size_t>(points));
    for (std::size_t k = 0, i = 0; k < static_cast<std::size_t>(points); ++k) {
        if (!layout.Even) f.Abscissa[k] = raw[i++];
        const double re = raw[i++];
        const double im = layout.Complex ? raw[i++] : 0.0;
        f.Values[k] = {re, im};
    }
    if (!layout.Even)
        for (std::size_t k = 1; k < f.Abscissa.size(); ++k)
            if (!(f.Abscissa[k] > f.Abscissa[k - 1]))
                Fail("dataset 58: the abscissa does not increase");
    return f;
}

} // namespace

std::vector<TUffFunction> ReadUffFunctions(std::istream& in, int functionType) {
    std::vector<TUffFunction> out;
    ScanDatasets(in, [&](const TDatasetHead& head, std::istream& data) {
        if (head.Number != 58) return false;
        // Read58 reads exactly eleven header lines, so a binary header stating any other count
        // raises.
        if (head.Binary && head.AsciiLines != 11)
            Fail("dataset 58b: 11 header lines expected, not " + std::to_string(head.AsciiLines));
        // The header is read before deciding whether the values are kept.
        const std::streampos start = data.tellg();
        std::string rec6;
        bool keep = functionType == 0;
        // tellg below 0 means the stream cannot seek. Otherwise the sixth line is read for the
        // function type (I5 column or first word), then the state is cleared and the stream
        // rewound so Read58 sees the header from its start.
        if (!keep && start >= 0) {
            for (int i = 0; i < 6 && GetLine(data, rec6);)
                ++i;
            long long type;
            keep = ParseInt(Column(rec6, 0, 5), type)
                       ? type == functionType
                       : !Words(rec6).empty() && ParseInt(Words(rec6)[0], type) &&
                             type == functionType;
            data.clear();
            data.seekg(start);
        } else if (!keep) {
            keep = true; // an unseekable stream: read, then filter
        }
        TUffFunction f = Read58(data, head, keep);
        // Filtering again here covers the unseekable case, where every dataset was read in full.
        if (functionType == 0 || f.FunctionType == functionType) out.push_back(std::move(f));
        return true;
    });
    return out;
}

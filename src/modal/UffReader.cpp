#include "modal/UffReader.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("Universal file: " + what);
}

bool GetLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::string Trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

bool IsDelimiter(const std::string& line) {
    return Trim(line) == "-1";
}

// A Fortran number: "D" or "d" exponents and a leading "+" allowed.
bool ParseReal(std::string s, double& v) {
    s = Trim(s);
    if (s.empty()) return false;
    for (char& c : s)
        if (c == 'D' || c == 'd') c = 'E';
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') ++b;
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e;
}

bool ParseInt(const std::string& text, long long& v) {
    std::string s = Trim(text);
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') ++b;
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> w;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        std::size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])))
            ++j;
        if (j > i) w.push_back(line.substr(i, j - i));
        i = j;
    }
    return w;
}

std::string Column(const std::string& line, std::size_t from, std::size_t width) {
    return from < line.size() ? line.substr(from, width) : std::string();
}

int ToInt(long long v, const char* what) {
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        Fail(std::string("dataset 58: ") + what + " out of range");
    return static_cast<int>(v);
}

// Integer fields of a header record: by fixed columns when they all read as
// integers there, else by words (writers that separate fields by one space).
std::vector<long long> IntFields(const std::string& line, const std::vector<int>& widths,
                                 const std::vector<int>& wanted, const char* record) {
    std::vector<long long> out;
    std::size_t at = 0;
    bool ok = true;
    std::vector<std::size_t> starts;
    for (int w : widths) {
        starts.push_back(at);
        at += w;
    }
    for (int i : wanted) {
        long long v;
        if (!ParseInt(Column(line, starts[i], widths[i]), v)) {
            ok = false;
            break;
        }
        out.push_back(v);
    }
    if (ok) return out;
    out.clear();
    const std::vector<std::string> words = Words(line);
    for (int i : wanted) {
        long long v;
        if (i >= static_cast<int>(words.size()) || !ParseInt(words[i], v))
            Fail(std::string("dataset 58: cannot read record ") + record + ": \"" +
                 Trim(line).substr(0, 60) + "\"");
        out.push_back(v);
    }
    return out;
}

struct TDataLayout {
    bool Complex = false, Double = false, Even = true;
    int PerPoint() const { return (Complex ? 2 : 1) + (Even ? 0 : 1); }
    // Field widths of one line of ASCII values, repeated along the line.
    std::vector<int> Widths() const {
        if (!Double) return {13};
        if (Even) return {20};
        return Complex ? std::vector<int>{13, 20, 20} : std::vector<int>{13, 20, 13, 20};
    }
};

// The values of one ASCII data line: by words, or, when a word is not a
// number (fields run together), by the format's fixed columns.
void ParseValues(const std::string& line, const TDataLayout& layout, std::vector<double>& out,
                 std::size_t limit) {
    const std::size_t before = out.size();
    bool ok = true;
    for (const std::string& w : Words(line)) {
        double v;
        if (!ParseReal(w, v)) {
            ok = false;
            break;
        }
        if (out.size() >= limit) Fail("dataset 58: more values than its record 7 gives");
        out.push_back(v);
    }
    if (ok) return;
    out.resize(before);
    const std::vector<int> widths = layout.Widths();
    std::size_t at = 0;
    for (std::size_t i = 0; at < line.size(); ++i) {
        const int w = widths[i % widths.size()];
        const std::string field = line.substr(at, w);
        at += w;
        if (Trim(field).empty()) continue;
        double v;
        if (!ParseReal(field, v))
            Fail("dataset 58: not a number: \"" + Trim(field).substr(0, 40) + "\"");
        if (out.size() >= limit) Fail("dataset 58: more values than its record 7 gives");
        out.push_back(v);
    }
}

// Bytes left in the stream, or the largest size_t when it cannot tell.
std::size_t Remaining(std::istream& in) {
    const auto here = in.tellg();
    if (here < 0) return std::numeric_limits<std::size_t>::max();
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    in.seekg(here);
    if (end < here) return 0;
    return static_cast<std::size_t>(end - here);
}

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

// After a dataset's last record: blank lines (a stray CR or LF) and then
// the closing delimiter.
void ExpectEnd(std::istream& in, std::string& line, const char* what) {
    while (GetLine(in, line)) {
        if (IsDelimiter(line)) return;
        if (!Trim(line).empty())
            Fail(std::string(what) + ": unexpected text before the closing -1: \"" +
                 Trim(line).substr(0, 40) + "\"");
    }
    Fail(std::string(what) + ": the file ends inside the dataset");
}

struct TBinaryHeader {
    bool Binary = false;
    int ByteOrder = 1, FloatFormat = 2;
    long long AsciiLines = 0, Bytes = 0;
};

TUffFunction Read58(std::istream& in, const TBinaryHeader& bin, bool keep) {
    std::string line;
    std::string records[11];
    const int asciiLines = 11;
    for (int i = 0; i < asciiLines; ++i)
        if (!GetLine(in, records[i])) Fail("dataset 58: the file ends inside its header");
    TUffFunction f;
    f.Name = Trim(records[0]);
    // Record 6: 2(I5,I10),2(1X,10A1,I10,I4)
    const auto r6 =
        IntFields(records[5], {5, 10, 5, 10, 1, 10, 10, 4, 1, 10, 10, 4}, {0, 6, 7, 10, 11}, "6");
    // By words the entity names count as words: type id version case name
    // node direction name node direction.
    f.FunctionType = ToInt(r6[0], "function type");
    f.ResponseNode = ToInt(r6[1], "response node");
    f.ResponseDirection = ToInt(r6[2], "response direction");
    f.ReferenceNode = ToInt(r6[3], "reference node");
    f.ReferenceDirection = ToInt(r6[4], "reference direction");
    // Record 7: 3I10,3E13.5
    const auto r7 = IntFields(records[6], {10, 10, 10, 13, 13, 13}, {0, 1, 2}, "7");
    TDataLayout layout;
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
    if (r7[2] != 0 && r7[2] != 1)
        Fail("dataset 58: abscissa spacing must be 0 or 1, not " + std::to_string(r7[2]));
    layout.Even = r7[2] == 1;
    f.Even = layout.Even;
    if (layout.Even) {
        std::vector<std::string> w = Words(records[6]);
        bool ok = w.size() >= 5 && ParseReal(w[3], f.Start) && ParseReal(w[4], f.Step);
        if (!ok)
            ok = ParseReal(Column(records[6], 30, 13), f.Start) &&
                 ParseReal(Column(records[6], 43, 13), f.Step);
        if (!ok) Fail("dataset 58: cannot read the abscissa minimum and increment");
        if (!std::isfinite(f.Start) || !std::isfinite(f.Step) || f.Step <= 0)
            Fail("dataset 58: the abscissa increment must be a positive number");
    }
    long long t;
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
        if (static_cast<unsigned long long>(bin.Bytes) < count * valueSize)
            Fail("dataset 58b: its byte count is too small for its points");
        std::vector<unsigned char> block(static_cast<std::size_t>(bin.Bytes));
        if (!in.read(reinterpret_cast<char*>(block.data()), bin.Bytes))
            Fail("dataset 58b: the file ends inside the data");
        if (keep) {
            raw.resize(count);
            for (std::size_t i = 0; i < count; ++i)
                raw[i] = FromBytes(block.data() + i * valueSize, valueSize, bin.ByteOrder == 1);
        }
        ExpectEnd(in, line, "dataset 58b");
    } else {
        raw.reserve(keep ? count : 0);
        std::vector<double> scratch;
        bool closed = false;
        std::size_t seen = 0;
        while (GetLine(in, line)) {
            if (IsDelimiter(line)) {
                closed = true;
                break;
            }
            std::vector<double>& to = keep ? raw : scratch;
            if (!keep) scratch.clear();
            const std::size_t before = to.size();
            ParseValues(line, layout, to, keep ? count : count - seen);
            seen += to.size() - before;
        }
        if (!closed) Fail("dataset 58: the file ends inside the data");
        if (seen != count)
            Fail("dataset 58: " + std::to_string(seen) + " values where its record 7 gives " +
                 std::to_string(count));
    }
    if (!keep) return f;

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
    std::string line;
    while (GetLine(in, line)) {
        if (!IsDelimiter(line)) continue; // text between datasets
        // The dataset number, possibly with "b" and the binary fields:
        // I6,A1,I6,I6,I12,I12,...
        if (!GetLine(in, line)) break;
        while (Trim(line).empty())
            if (!GetLine(in, line)) return out;
        std::string head = Trim(line);
        std::size_t digits = 0;
        while (digits < head.size() && std::isdigit(static_cast<unsigned char>(head[digits])))
            ++digits;
        long long number = -1;
        if (digits > 0 && digits < 10) number = std::stoll(head.substr(0, digits));
        TBinaryHeader bin;
        if (digits < head.size() && (head[digits] == 'b' || head[digits] == 'B')) {
            // By the columns I6,A1,I6,I6,I12,I12 first, else by words.
            long long v[4];
            const std::size_t from[4] = {7, 13, 19, 31}, width[4] = {6, 6, 12, 12};
            bool ok = line.size() > 6 && (line[6] == 'b' || line[6] == 'B');
            for (int i = 0; ok && i < 4; ++i)
                ok = ParseInt(Column(line, from[i], width[i]), v[i]);
            if (!ok) {
                const std::vector<std::string> w = Words(head.substr(digits + 1));
                ok = w.size() >= 4;
                for (int i = 0; ok && i < 4; ++i)
                    ok = ParseInt(w[i], v[i]);
            }
            if (ok) {
                bin.Binary = true;
                bin.ByteOrder = static_cast<int>(std::clamp(v[0], -1LL, 99LL));
                bin.FloatFormat = static_cast<int>(std::clamp(v[1], -1LL, 99LL));
                bin.AsciiLines = v[2];
                bin.Bytes = v[3];
            }
        }
        if (number == 58) {
            if (bin.Binary && bin.AsciiLines != 11)
                Fail("dataset 58b: 11 header lines expected, not " +
                     std::to_string(bin.AsciiLines));
            // The header is read before deciding whether the values are kept.
            const std::streampos start = in.tellg();
            std::string rec6;
            bool keep = functionType == 0;
            if (!keep && start >= 0) {
                for (int i = 0; i < 6 && GetLine(in, rec6);)
                    ++i;
                long long type;
                keep = ParseInt(Column(rec6, 0, 5), type)
                           ? type == functionType
                           : !Words(rec6).empty() && ParseInt(Words(rec6)[0], type) &&
                                 type == functionType;
                in.clear();
                in.seekg(start);
            } else if (!keep) {
                keep = true; // an unseekable stream: read, then filter
            }
            TUffFunction f = Read58(in, bin, keep);
            if (functionType == 0 || f.FunctionType == functionType) out.push_back(std::move(f));
        } else if (bin.Binary) {
            // Another binary dataset: its ASCII lines, its bytes, the end.
            for (long long i = 0; i < bin.AsciiLines; ++i)
                if (!GetLine(in, line)) Fail("the file ends inside dataset " + head.substr(0, 12));
            const std::size_t left = Remaining(in);
            if (bin.Bytes < 0 || static_cast<unsigned long long>(bin.Bytes) > left)
                Fail("dataset " + std::to_string(number) + "b: its byte count runs past the end");
            in.ignore(bin.Bytes);
            ExpectEnd(in, line, "binary dataset");
        } else {
            // Any other dataset: up to its closing delimiter.
            bool closed = false;
            while (GetLine(in, line))
                if (IsDelimiter(line)) {
                    closed = true;
                    break;
                }
            if (!closed) Fail("dataset " + head.substr(0, 12) + ": the file ends inside it");
        }
    }
    return out;
}

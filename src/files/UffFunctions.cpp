/*
 * Writes an FRF estimate as a universal file made of dataset 58 functions after a shared header,
 * and reads dataset 58 functions back. UffText checks the named responses and reference, then
 * builds one TFunction per curve: the FRF, coherence and response autospectrum of each response,
 * plus the force autospectrum. Dataset58 formats each curve into records 1 to 12. For reading,
 * ScanDatasets hands each dataset to a callback. Read58 parses the header records, then the ASCII
 * or binary values, and checks their count against record 7.
 */
#include "files/UffFunctions.h"

#include "files/AtomicWrite.h"
#include "files/FileTime.h"
#include "files/UffFields.h"
#include "files/UffHeader.h"
#include "spectrum/FrfEstimator.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

using namespace uff;

// Record 8, 9, 10 or 11: data characteristics of one axis.
struct TAxis {
    int Type = 0; // specific data type
    int Length = 0, Force = 0, Temperature = 0;
    std::string Label = "NONE", Units = "NONE";
};

// Layout is I10, 3I5, 1X, A20, 1X, A20: the type, the exponents of length, force and temperature,
// the label and the units.
void Axis(std::string& out, const TAxis& a) {
    Int(out, a.Type, 10);
    Int(out, a.Length, 5);
    Int(out, a.Force, 5);
    Int(out, a.Temperature, 5);
    out += ' ';
    Text(out, a.Label, 20);
    out += ' ';
    Text(out, a.Units, 20);
    out += '\n';
}

struct TFunction {
    int Type; // 2 autospectrum, 4 FRF, 6 coherence
    int Id;
    std::string Name;
    TAxis Numerator, Denominator;
    // Points into vectors owned by the estimator or by gx and gf in UffText, which must outlive
    // the formatting.
    const double* Values;
    int Count; // values: points, or 2 * points when complex
    bool Complex;
    int Response; // whose node and direction it carries
};

void Dataset58(std::string& out, const TFunction& f, const TFrfEstimator& frf, const TUffOptions& o,
               const TUffDof& response, const TDateTime& when, const std::string& about) {
    out += kDelimiter;
    // Records 1 to 5 are the name, description, creation time, estimator summary and a NONE line,
    // each cut to 80 characters.
    out += "    58\n";
    Line(out, f.Name);
    Line(out, o.Description.empty() ? "NONE" : o.Description);
    Line(out, when.Date + " " + when.Time);
    Line(out, about);
    Line(out, "NONE");
    // Record 6: 2(I5,I10),2(1X,10A1,I10,I4)
    Int(out, f.Type, 5);
    Int(out, f.Id, 10);
    Int(out, 0, 5);  // version
    Int(out, 0, 10); // load case
    out += ' ';
    Text(out, "NONE", 10);
    Int(out, response.Node, 10);
    Int(out, response.Direction, 4);
    out += ' ';
    Text(out, "NONE", 10);
    Int(out, o.ReferenceNode, 10);
    Int(out, o.ReferenceDirection, 4);
    out += '\n';
    // Record 7: 3I10,3E13.5 -- ordinate type, points, even spacing, minimum,
    // increment, z value.
    const int points = f.Complex ? f.Count / 2 : f.Count;
    // Ordinate type 6 is complex double and 4 is real double, the same codes Read58 maps. The
    // abscissa is even, starting at 0 Hz in steps of HzRes.
    Int(out, f.Complex ? 6 : 4, 10);
    Int(out, points, 10);
    Int(out, 1, 10);
    Real(out, 0.0, 13, 5);
    Real(out, frf.HzRes(), 13, 5);
    Real(out, 0.0, 13, 5);
    out += '\n';
    // Records 8-11: abscissa, numerator, denominator, z axis.
    TAxis abscissa;
    abscissa.Type = 18;
    abscissa.Label = "Frequency";
    abscissa.Units = "Hz";
    Axis(out, abscissa);
    Axis(out, f.Numerator);
    Axis(out, f.Denominator);
    Axis(out, TAxis{});
    // Record 12: 4E20.12
    for (int i = 0; i < f.Count; ++i) {
        Real(out, f.Values[i], 20, 12);
        if (i % 4 == 3 || i == f.Count - 1) out += '\n';
    }
    out += kDelimiter;
}

void CheckPoint(int node, int direction, const char* what) {
    // The node range fits the I10 field; direction codes are ±1 to ±3.
    if (node < 1 || node > 999999999)
        throw std::runtime_error(std::string("The ") + what +
                                 " node must be from 1 to 999999999, not " + std::to_string(node));
    if (direction == 0 || direction < -3 || direction > 3)
        throw std::runtime_error(std::string("The ") + what +
                                 " direction must be +X, -X, +Y, -Y, +Z or -Z");
}

} // namespace

std::string UffText(const TFrfEstimator& frf, const TUffOptions& o) {
    std::vector<TUffDof> responses = o.Responses;
    // Without a Responses list the single ResponseNode/ResponseDirection pair is used, so an FRF
    // with one response needs no list.
    if (responses.empty()) responses.push_back({o.ResponseNode, o.ResponseDirection});
    if (int(responses.size()) != frf.ResponseCount())
        throw std::runtime_error("The FRF has " + std::to_string(frf.ResponseCount()) +
                                 " responses but " + std::to_string(responses.size()) +
                                 " were named for the universal file");
    for (const TUffDof& r : responses)
        CheckPoint(r.Node, r.Direction, "response");
    CheckPoint(o.ReferenceNode, o.ReferenceDirection, "reference");
    if (frf.Averaged() == 0)
        throw std::runtime_error("There is no FRF to write: no capture was counted");
    const TFrfSettings& s = frf.Settings();
    // One time for the header and every function.
    const std::time_t created = o.Created ? o.Created : FileTime();
    const TDateTime when = DateTimeOf(created);

    const TAxis force{13, 0, 1, 0, "Force", "N"};
    const TAxis uncal{0, 0, 0, 0, "Response", "FS"};
    const TAxis none;
    // Squares an axis for an autospectrum by doubling its exponents and squaring its units,
    // bracketing compound units. m/s^2 becomes (m/s^2)^2 and N becomes N^2.
    auto squared = [](TAxis a) {
        a.Length *= 2;
        a.Force *= 2;
        a.Units = a.Units.find('/') != std::string::npos ? "(" + a.Units + ")^2" : a.Units + "^2";
        return a;
    };
    const char* estimate = s.Estimate == feH2 ? "H2" : "H1";
    const int lines = frf.Lines();
    const int count = frf.ResponseCount();

    // Per response: the FRF and its coherence, then its autospectrum after
    // the force's; each with that response's calibration.
    std::vector<TVec> gx(count);
    std::vector<TFunction> fronts, backs;
    int id = 1;
    for (int r = 0; r < count; ++r) {
        const TFrfCalibration& cal = s.ResponseCalibration(r);
        const bool calibrated = cal.Calibrated();
        // Data characteristics by quantity; all 0 when uncalibrated.
        const bool pressure = cal.ResponseUnit == ruPascal;
        TAxis response; // of the FRF's numerator
        if (pressure) {
            response = {15, -2, 1, 0, "Pressure", "Pa"};
        } else if (s.Type == ftMobility) {
            response = {11, 1, 0, 0, "Velocity", "m/s"};
        } else if (s.Type == ftReceptance) {
            response = {8, 1, 0, 0, "Displacement", "m"};
        } else {
            response = {12, 1, 0, 0, "Acceleration", "m/s^2"};
        }
        // The autospectrum describes the measured quantity itself, so it is pressure or
        // acceleration whatever the FRF type.
        const TAxis measured = pressure ? TAxis{15, -2, 1, 0, "Pressure", "Pa"}
                                        : TAxis{12, 1, 0, 0, "Acceleration", "m/s^2"};
        const char* type = pressure || s.Type == ftAccelerance ? "accelerance"
                           : s.Type == ftMobility              ? "mobility"
                                                               : "receptance";
        // Ids run in file order: the FRF and coherence of each response, then the force
        // autospectrum, then the response autospectra, which are numbered only when moved to the
        // end.
        fronts.push_back({4, id++,
                          std::string(estimate) + " " + (pressure ? "pressure/force" : type) +
                              " " + frf.Unit(r),
                          calibrated ? response : uncal,
                          calibrated ? force : TAxis{0, 0, 0, 0, "Force", "FS"},
                          frf.H(r).Values(), 2 * lines, true, r});
        fronts.push_back({6, id++, "Coherence", TAxis{0, 0, 0, 0, "Coherence", "NONE"}, none,
                          frf.Coherence(r).Values(), lines, false, r});
        // gx was sized before the loop, so its elements never move and the stored Values pointers
        // stay valid until the text is built.
        frf.ResponseAutoSpectrum(gx[r], r);
        backs.push_back({2, 0, "Response autospectrum " + ResponseUnitText(cal) + "^2",
                         calibrated ? squared(measured) : TAxis{0, 0, 0, 0, "Response", "FS^2"},
                         none, gx[r].Values(), lines, false, r});
    }
    const TFrfCalibration& cal = s.Calibration;
    TVec gf;
    frf.ForceAutoSpectrum(gf);
    fronts.push_back({2, id++, "Force autospectrum " + ForceUnitText(cal) + "^2",
                      cal.Calibrated() ? squared(force) : TAxis{0, 0, 0, 0, "Force", "FS^2"}, none,
                      gf.Values(), lines, false, 0});
    for (TFunction& f : backs) {
        f.Id = id++;
        fronts.push_back(std::move(f));
    }
    std::string about = std::string("Estimator ") + estimate + ", " +
                        std::to_string(frf.Averaged()) +
                        (frf.Averaged() == 1 ? " average" : " averages");
    // The window percentage uses the shortest to_chars form, independent of the locale.
    if (s.ExpWindowEnd) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, *s.ExpWindowEnd);
        about += ", exponential window " + std::string(buf, r.ptr) + " %";
    }

    std::string out;
    // Reserves about 21 characters per value field for every curve line, plus room for the
    // headers.
    out.reserve(static_cast<std::size_t>(lines) * (4 * count + 2) * 21 + 4096);
    TUffHeader header;
    header.Description = o.Description;
    header.Created = created;
    header.SiUnits = o.SiUnits;
    out += UffHeaderText(header);
    for (const TFunction& f : fronts)
        Dataset58(out, f, frf, o, responses[f.Response], when, about);
    return out;
}

int UffFunctionType(const TUffDataset& d) {
    if (d.Number != 58) return -1;
    // Record 6 is the seventh line after the leading delimiter.
    size_t pos = 0;
    for (int i = 0; i < 7; ++i) {
        pos = d.Text.find('\n', pos);
        if (pos == std::string::npos) return -1;
        ++pos;
    }
    // from_chars leaves type at -1 when no digits follow, so an unreadable record 6 reads as no
    // type.
    int type = -1;
    const size_t a = d.Text.find_first_not_of(' ', pos);
    if (a != std::string::npos)
        std::from_chars(d.Text.data() + a, d.Text.data() + d.Text.size(), type);
    return type;
}

void WriteUff(const std::string& path, const TFrfEstimator& frf, const TUffOptions& options) {
    // UffText raises before anything is written, so a validation error leaves no output at all.
    WriteFileAtomically(path, UffText(frf, options), "universal file");
}

// --- reading ----------------------------------------------------------------------------

namespace {

int ToInt(long long v, const char* what) {
    // A value that does not fit in int raises instead of being truncated.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        Fail(std::string("dataset 58: ") + what + " out of range");
    return static_cast<int>(v);
}

struct TDataLayout {
    bool Complex = false, Double = false, Even = true;
    // Doubles per point: 1 for real or 2 for complex, plus 1 for the abscissa when spacing is
    // uneven. Uneven complex data gives 3.
    int PerPoint() const { return (Complex ? 2 : 1) + (Even ? 0 : 1); }
    // Field widths of one line of ASCII values, repeated along the line.
    std::vector<int> Widths() const {
        if (!Double) return {13};
        if (Even) return {20};
        // Single precision uses 13-wide fields throughout, and even double data uses 20. Uneven
        // double data mixes an E13 abscissa with D20 values, so real data fits two points per
        // line.
        return Complex ? std::vector<int>{13, 20, 20} : std::vector<int>{13, 20, 13, 20};
    }
};

// The values of one ASCII data line: by words, or by the format's fixed
// columns when its fields run together.
void ParseValues(const std::string& line, const std::vector<int>& widths, std::vector<double>& out,
                 std::size_t limit) {
    LineNumbers(line, widths, out, limit, "dataset 58", "more values than its record 7 gives");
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

TUffFunction Read58(std::istream& in, const TDatasetHead& bin, bool keep) {
    std::string line;
    std::string records[11];
    const int asciiLines = 11;
    // records[5] holds record 6 and records[6] holds record 7.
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
    f.ResponseNode = ToInt(r6[1], "response node");
    f.ResponseDirection = ToInt(r6[2], "response direction");
    f.ReferenceNode = ToInt(r6[3], "reference node");
    f.ReferenceDirection = ToInt(r6[4], "reference direction");
    // Record 7: 3I10,3E13.5
    const auto r7 = IntFields(records[6], {10, 10, 10, 13, 13, 13}, {0, 1, 2},
                              "dataset 58: cannot read record 7");
    TDataLayout layout;
    // Ordinate type 2 is real single, 4 real double, 5 complex single and 6 complex double.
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
    // Spacing 1 means even: start and step come from record 7, and no abscissa values are stored.
    // Spacing 0 puts an abscissa before each point.
    layout.Even = r7[2] == 1;
    f.Even = layout.Even;
    if (layout.Even) {
        // Tries words first, then the fixed E13 columns at 30 and 43 for numbers that run
        // together.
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
    // The types in records 9 and 10 are optional. An unreadable one leaves the field as it was.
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
    // Rejects a point count that the remaining bytes cannot hold before anything is allocated.
    // Dividing left rather than multiplying points cannot overflow. Example: 1000 complex double
    // binary points need 16000 bytes.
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
        // Example: 100 complex float points need 800 bytes, so a count of 400 is accepted when 800
        // bytes remain.
        if (halfCounted) bytes = need;
        std::vector<unsigned char> block(bytes);
        if (!in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(bytes)))
            Fail(halfCounted ? "dataset 58b: its byte count is too small for its points"
                             : "dataset 58b: the file ends inside the data");
        // With keep false the block is read only to skip it.
        if (keep) {
            raw.resize(count);
            for (std::size_t i = 0; i < count; ++i)
                raw[i] = FromBytes(block.data() + i * valueSize, valueSize, bin.ByteOrder == 1);
        }
        if (halfCounted) {
            // If the closing -1 is missing here, the doubled count was wrong, so the error is
            // reported as a short byte count.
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
            // When values are not kept, scratch holds one line at a time. The limit count - seen
            // still catches surplus values.
            std::vector<double>& to = keep ? raw : scratch;
            if (!keep) scratch.clear();
            const std::size_t before = to.size();
            ParseValues(line, widths, to, keep ? count : count - seen);
            seen += to.size() - before;
        }
        if (!closed) Fail("dataset 58: the file ends inside the data");
        // Every line up to the closing -1 is data, and their total must equal the record 7 count
        // exactly.
        if (seen != count)
            Fail("dataset 58: " + std::to_string(seen) + " values where its record 7 gives " +
                 std::to_string(count));
    }
    if (!keep) return f;

    f.Values.resize(static_cast<std::size_t>(points));
    if (!layout.Even) f.Abscissa.resize(static_cast<std::size_t>(points));
    // raw holds, for each point, an optional abscissa, then re, then an optional im; i walks
    // through them in that order.
    for (std::size_t k = 0, i = 0; k < static_cast<std::size_t>(points); ++k) {
        if (!layout.Even) f.Abscissa[k] = raw[i++];
        const double re = raw[i++];
        const double im = layout.Complex ? raw[i++] : 0.0;
        f.Values[k] = {re, im};
    }
    // The abscissa must rise strictly. NaN fails the > test, so it is rejected too.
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
        if (head.Binary && head.AsciiLines != 11)
            Fail("dataset 58b: 11 header lines expected, not " + std::to_string(head.AsciiLines));
        // The header is read before deciding whether the values are kept.
        const std::streampos start = data.tellg();
        std::string rec6;
        bool keep = functionType == 0;
        if (!keep && start >= 0) {
            // After six lines, rec6 holds record 6.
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
        // The filter is applied again because an unseekable stream read every function together
        // with its values.
        if (functionType == 0 || f.FunctionType == functionType) out.push_back(std::move(f));
        return true;
    });
    return out;
}

/*
 * Builds universal-file text from an FRF measurement and from node and trace-line lists, and
 * splits such text back into datasets. UffText checks the options and takes one creation time. It
 * then appends the header text and one dataset 58 for each entry of a four-function table, each
 * built by Dataset58, with Axis writing its records 8 to 11. The field writers Int, Real, Text and
 * Line append fixed-width fields to one growing string, so the order of calls is the order of the
 * file. SplitUff and UffFunctionType read text of the shape these writers produce, with CR LF line
 * ends reduced to LF.
 */
#include "files/UffWriter.h"

#include "files/AtomicWrite.h"
#include "files/FileTime.h"
#include "files/UffFields.h"
#include "files/UffHeader.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {

using namespace uff;

// Record 8, 9, 10 or 11: data characteristics of one axis.
struct TAxis {
    // By default all zero with NONE labels; this is what the z axis and an unused denominator
    // write.
    int Type = 0; // specific data type
    // Exponents of length, force and temperature in the axis's units; the squared lambda in
    // UffText doubles the first two, so acceleration's length exponent 1 becomes 2.
    int Length = 0, Force = 0, Temperature = 0;
    std::string Label = "NONE", Units = "NONE";
};

// Writes one record as I10, 3I5, then a blank and a 20-character label, then a blank and
// 20-character units.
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

// One dataset 58 to write. Values is borrowed: the arrays it points to must outlive the Dataset58
// call, which UffText's locals gf and gx do.
struct TFunction {
    int Type; // 2 autospectrum, 4 FRF, 6 coherence
    int Id;
    std::string Name;
    TAxis Numerator, Denominator;
    const double* Values;
    int Count; // values: points, or 2 * points when complex
    bool Complex;
};

// Appends one dataset 58 between delimiters: five ID lines, record 6 naming the function and both
// points, record 7 with the spacing, the four axis records, then the values. Every function of one
// file shares when and about.
void Dataset58(std::string& out, const TFunction& f, const TFrfEstimator& frf, const TUffOptions& o,
               const TDateTime& when, const std::string& about) {
    out += kDelimiter;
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
    Int(out, o.ResponseNode, 10);
    Int(out, o.ResponseDirection, 4);
    out += ' ';
    Text(out, "NONE", 10);
    Int(out, o.ReferenceNode, 10);
    Int(out, o.ReferenceDirection, 4);
    out += '\n';
    // Record 7: 3I10,3E13.5 -- ordinate type, points, even spacing, minimum,
    // increment, z value.
    const int points = f.Complex ? f.Count / 2 : f.Count;
    Int(out, f.Complex ? 6 : 4, 10);
    Int(out, points, 10);
    Int(out, 1, 10);
    Real(out, 0.0, 13, 5);
    // The abscissa runs 0, HzRes, 2 * HzRes, ..., with even spacing flagged by the 1 above.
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
    // The z axis carries no quantity: the default TAxis.
    Axis(out, TAxis{});
    // Record 12: 4E20.12
    for (int i = 0; i < f.Count; ++i) {
        Real(out, f.Values[i], 20, 12);
        if (i % 4 == 3 || i == f.Count - 1) out += '\n';
    }
    out += kDelimiter;
}

// A node from 1 to 999999999 fits record 6's I10 field; a direction must be 1 to 3 or -1 to -3,
// and 0 is refused.
void CheckPoint(int node, int direction, const char* what) {
    if (node < 1 || node > 999999999)
        throw std::runtime_error(std::string("The ") + what +
                                 " node must be from 1 to 999999999, not " + std::to_string(node));
    if (direction == 0 || direction < -3 || direction > 3)
        throw std::runtime_error(std::string("The ") + what +
                                 " direction must be +X, -X, +Y, -Y, +Z or -Z");
}

} // namespace

std::string UffText(const TFrfEstimator& frf, const TUffOptions& o) {
    // Checked before anything is built, so bad options raise before any work.
    CheckPoint(o.ResponseNode, o.ResponseDirection, "response");
    CheckPoint(o.ReferenceNode, o.ReferenceDirection, "reference");
    if (frf.Averaged() == 0)
        throw std::runtime_error("There is no FRF to write: no capture was counted");
    const TFrfSettings& s = frf.Settings();
    const TFrfCalibration& cal = s.Calibration;
    const bool calibrated = cal.Calibrated();
    // One time for the header and every function.
    const std::time_t created = o.Created ? o.Created : FileTime();
    const TDateTime when = DateTimeOf(created);

    // Data characteristics by quantity; all 0 when uncalibrated.
    const bool pressure = cal.ResponseUnit == ruPascal;
    TAxis force{13, 0, 1, 0, "Force", "N"};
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
    // The response autospectrum is of the measured quantity, acceleration or pressure, not of the
    // FRF's numerator, from which mobility and receptance differ.
    TAxis measured = pressure ? TAxis{15, -2, 1, 0, "Pressure", "Pa"}
                              : TAxis{12, 1, 0, 0, "Acceleration", "m/s^2"};
    // Squares an axis for an autospectrum: exponents doubled and units raised, bracketed first
    // when they hold a '/'. So m/s^2 becomes (m/s^2)^2 and N becomes N^2.
    auto squared = [](TAxis a) {
        a.Length *= 2;
        a.Force *= 2;
        a.Units = a.Units.find('/') != std::string::npos ? "(" + a.Units + ")^2" : a.Units + "^2";
        return a;
    };
    // Uncalibrated values are in FS, written with type 0 and zero exponents.
    TAxis uncal{0, 0, 0, 0, "Response", "FS"};
    TAxis none;

    // gf and gx hold the autospectra that functions 3 and 4 point into, so they must live until
    // the loop over functions ends.
    TVec gf, gx;
    frf.ForceAutoSpectrum(gf);
    frf.ResponseAutoSpectrum(gx);
    const int lines = frf.Lines();
    const char* estimate = s.Estimate == feH2 ? "H2" : "H1";
    const char* type = pressure || s.Type == ftAccelerance ? "accelerance"
                       : s.Type == ftMobility              ? "mobility"
                                                           : "receptance";
    // The order here sets the ids 1 to 4 and the order of the datasets; the FRF passes 2 * lines
    // doubles as complex.
    TFunction functions[] = {
        {4, 1,
         std::string(estimate) + " " + (pressure ? "pressure/force" : type) + " " + frf.Unit(),
         calibrated ? response : uncal, calibrated ? force : TAxis{0, 0, 0, 0, "Force", "FS"},
         frf.H().Values(), 2 * lines, true},
        {6, 2, "Coherence", TAxis{0, 0, 0, 0, "Coherence", "NONE"}, none, frf.Coherence().Values(),
         lines, false},
        {2, 3, "Force autospectrum " + ForceUnitText(cal) + "^2",
         calibrated ? squared(force) : TAxis{0, 0, 0, 0, "Force", "FS^2"}, none, gf.Values(), lines,
         false},
        {2, 4, "Response autospectrum " + ResponseUnitText(cal) + "^2",
         calibrated ? squared(measured) : TAxis{0, 0, 0, 0, "Response", "FS^2"}, none, gx.Values(),
         lines, false},
    };
    std::string about = std::string("Estimator ") + estimate + ", " +
                        std::to_string(frf.Averaged()) +
                        (frf.Averaged() == 1 ? " average" : " averages");
    // For example, an end of 5 appends ", exponential window 5 %".
    if (s.ExpWindowEnd) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, *s.ExpWindowEnd);
        about += ", exponential window " + std::string(buf, r.ptr) + " %";
    }

    std::string out;
    // Five 20-character values per spectral line (two for the FRF, one for each other function)
    // plus line breaks, rounded up, and room for the text records. This is only a hint; the string
    // grows past it.
    out.reserve(static_cast<std::size_t>(lines) * 6 * 21 + 4096);
    TUffHeader header;
    header.Description = o.Description;
    header.Created = created;
    header.SiUnits = o.SiUnits;
    out += UffHeaderText(header);
    for (const TFunction& f : functions)
        Dataset58(out, f, frf, o, when, about);
    return out;
}

// Each node line is 4 × 10 + 3 × 13 characters plus a break, 80 bytes, which the reserve counts.
std::string UffNodesText(const std::vector<TUffNode>& nodes) {
    std::string out;
    out.reserve(nodes.size() * 80 + 32);
    out += kDelimiter;
    out += "    15\n";
    // Record 1: 4I10,1P3E13.5 -- label, definition and displacement
    // coordinate systems (0: global), colour, then x, y, z.
    for (const TUffNode& n : nodes) {
        Int(out, n.Node, 10);
        Int(out, 0, 10);
        Int(out, 0, 10);
        Int(out, 11, 10);
        Real(out, n.X, 13, 5);
        Real(out, n.Y, 13, 5);
        Real(out, n.Z, 13, 5);
        out += '\n';
    }
    out += kDelimiter;
    return out;
}

// For example, lines (1,2), (2,3), (5,6) give the path 1 2 3 0 5 6, one trace of six entries.
std::string UffTraceLinesText(const std::vector<std::pair<int, int>>& lines,
                              const std::string& name) {
    // One pen path through all lines: a line that does not start where the
    // last one ended begins with a 0 (pen up). A trace holds at most 250
    // entries; longer paths go on in further traces.
    std::vector<int> path;
    for (const auto& [from, to] : lines) {
        // Only a line that does not start at the last node lifts the pen; a line continuing from
        // it adds just its end.
        if (path.empty() || path.back() != from) {
            if (!path.empty()) path.push_back(0);
            path.push_back(from);
        }
        path.push_back(to);
    }
    std::string out;
    int trace = 0;
    for (size_t first = 0; first < path.size();) {
        size_t end = std::min(path.size(), first + 250);
        size_t next = end;
        if (end < path.size()) {
            // Break at the last pen-up, so no line is cut in two; a stroke
            // longer than a whole trace goes on from its last node.
            size_t up = end;
            while (up > first && path[up] != 0)
                --up;
            if (up > first) {
                end = up;
                next = up + 1;
            } else {
                // With no pen-up in range, the next trace starts on entry end - 1 again, repeating
                // that node so the line from it to the following node is still drawn.
                next = end - 1;
            }
        }
        out += kDelimiter;
        out += "    82\n";
        Int(out, ++trace, 10);
        // This trace's node count, then colour 2, each in I10.
        Int(out, int(end - first), 10);
        Int(out, 2, 10);
        out += '\n';
        Line(out, name.empty() ? "NONE" : name);
        for (size_t i = first; i < end; ++i) {
            Int(out, path[i], 10);
            // Eight nodes to a line (8I10), with a break after the trace's last node.
            if ((i - first) % 8 == 7 || i + 1 == end) out += '\n';
        }
        out += kDelimiter;
        first = next;
    }
    return out;
}

// Each dataset's text is rebuilt with LF line ends and kDelimiter as both of its delimiters.
std::vector<TUffDataset> SplitUff(const std::string& text) {
    // Datasets sit between "    -1" lines; whatever lies outside them (a
    // blank line a tool appended) belongs to none.
    std::vector<TUffDataset> out;
    // A delimiter is "-1" after at most six blanks with nothing after it: "    -1" and "-1" match,
    // "    -1 x" does not.
    auto isDelimiter = [](const std::string& line) {
        size_t a = line.find_first_not_of(' ');
        return a != std::string::npos && line.compare(a, std::string::npos, "-1") == 0 && a <= 6;
    };
    size_t pos = 0;
    bool inside = false;
    TUffDataset current;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // The CR of a CR LF end is stripped, so the delimiter test and the number read see the
        // bare line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t next = std::min(text.size(), end + 1);
        // Delimiters alternately open and close. An empty pair yields a dataset of two delimiters
        // whose Number stays -1.
        if (isDelimiter(line)) {
            if (inside) {
                current.Text += kDelimiter;
                out.push_back(std::move(current));
                current = {};
                inside = false;
            } else {
                inside = true;
                current.Text = kDelimiter;
                current.Number = -1;
            }
        } else if (inside) {
            // The first line inside gives the number: from_chars reads its leading digits, so "
            // 58b" gives 58, and a line without digits leaves 0.
            if (current.Number < 0) {
                const size_t a = line.find_first_not_of(' ');
                int n = 0;
                if (a != std::string::npos)
                    std::from_chars(line.data() + a, line.data() + line.size(), n);
                current.Number = n;
            }
            current.Text += line;
            current.Text += '\n';
        }
        pos = next;
    }
    // Text that ends with a delimiter still open holds a cut-off dataset.
    if (inside) throw std::runtime_error("A universal file ends inside a dataset");
    return out;
}

int UffFunctionType(const TUffDataset& d) {
    // Only dataset 58 has a function type; any other number gives -1.
    if (d.Number != 58) return -1;
    // Record 6 is the seventh line after the leading delimiter.
    size_t pos = 0;
    for (int i = 0; i < 7; ++i) {
        pos = d.Text.find('\n', pos);
        if (pos == std::string::npos) return -1;
        ++pos;
    }
    // from_chars leaves type at -1 when the line does not start with a number.
    int type = -1;
    const size_t a = d.Text.find_first_not_of(' ', pos);
    if (a != std::string::npos)
        std::from_chars(d.Text.data() + a, d.Text.data() + d.Text.size(), type);
    return type;
}

void WriteUff(const std::string& path, const TFrfEstimator& frf, const TUffOptions& options) {
    // The whole text is built first, so option or estimator errors raise before the file is
    // touched.
    WriteFileAtomically(path, UffText(frf, options), "universal file");
}

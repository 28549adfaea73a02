/*
 * Line-level tools for reading universal files and the walk over their datasets. GetLine, the
 * trimming helpers and IsDelimiter make CR LF files read like LF ones and find the "-1" lines.
 * ParseReal, ParseInt, LineNumbers and IntFields take numbers by words first and fall back to
 * fixed Fortran columns when fields ran together. ScanDatasets reads each dataset's head,
 * including the binary "b" fields, and hands it to a callback; when the callback declines, it
 * skips the dataset itself. SplitUff cuts a whole text into its datasets, each tagged with its
 * number.
 */
#include "files/UffScan.h"

#include "files/UffFields.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace uff {

// The throw is unconditional, so callers can treat a call here as ending their path.
void Fail(const std::string& what) {
    throw std::runtime_error("Universal file: " + what);
}

bool GetLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    // Only one trailing CR is removed, the one a CR LF line end leaves; without this it would
    // stick to the last field of the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::string_view TrimView(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && IsSpace(s[a]))
        ++a;
    while (b > a && IsSpace(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

std::string Trim(std::string_view s) {
    return std::string(TrimView(s));
}

// Any spacing around "-1" is accepted here, unlike the stricter test in SplitUff.
bool IsDelimiter(std::string_view line) {
    return TrimView(line) == "-1";
}

// A Fortran "D" exponent is respelt before parsing, e.g. "1.5D+03" becomes "1.5E+03", which gives
// 1500; any text left after the number makes the parse fail.
bool ParseReal(std::string_view text, double& v, bool overflowIsInfinite) {
    const std::string_view t = TrimView(text);
    if (t.empty()) return false;
    // Fortran exponents are rare: only then is the number copied to spell
    // its exponent as from_chars reads it.
    std::string spelt;
    std::string_view s = t;
    if (std::any_of(t.begin(), t.end(), [](char c) { return c == 'D' || c == 'd'; })) {
        spelt.assign(t);
        for (char& c : spelt)
            if (c == 'D' || c == 'd') c = 'E';
        s = spelt;
    }
    const char* b = s.data();
    const char* e = b + s.size();
    // from_chars rejects a leading plus, so it is stepped over here; a lone "+" then fails as an
    // empty number.
    if (*b == '+') ++b;
    auto r = std::from_chars(b, e, v);
    if (r.ptr != e) return false;
    // The exponent decides the overflow case: "1E400" becomes +infinity ("-1E400" -infinity),
    // while "1E-400" becomes 0.
    if (r.ec == std::errc::result_out_of_range && overflowIsInfinite) {
        // from_chars leaves v alone here; only a huge exponent overflows (a
        // tiny one is as good as zero).
        const std::size_t x = s.find_first_of("eE");
        const bool huge = x != std::string_view::npos && (x + 1 >= s.size() || s[x + 1] != '-');
        const double big = std::numeric_limits<double>::infinity();
        v = huge ? (s[0] == '-' ? -big : big) : 0.0;
        return true;
    }
    return r.ec == std::errc();
}

// The whole trimmed text must be one integer: "+7" gives 7, while "12a" and "" give false and
// leave v untouched.
bool ParseInt(std::string_view text, long long& v) {
    const std::string_view s = TrimView(text);
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') ++b;
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e;
}

// Runs of IsSpace separate the words; a blank line gives no words.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> w;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        std::size_t j = i;
        while (j < line.size() && !IsSpace(line[j]))
            ++j;
        if (j > i) w.push_back(line.substr(i, j - i));
        i = j;
    }
    return w;
}

// A line that ends inside the field yields only its tail, and one shorter than from yields "",
// which ParseInt rejects.
std::string Column(const std::string& line, std::size_t from, std::size_t width) {
    return from < line.size() ? line.substr(from, width) : std::string();
}

// Used for a record that must follow, so reaching the end of the file or a "-1" here is an error
// naming due.
std::string Next(std::istream& in, const std::string& what, const std::string& due) {
    std::string line;
    if (!GetLine(in, line)) Fail(what + ": the file ends inside " + due);
    if (IsDelimiter(line)) Fail(what + ": the dataset ends inside " + due);
    return line;
}

// The read position is restored after measuring. On a stream that cannot tell its position, the
// maximum is returned, so byte-count checks against it always pass.
std::size_t Remaining(std::istream& in) {
    // At the end (a last line without its line feed) nothing is left; and
    // tellg could not say so: it fails there, which reads as "cannot tell".
    if (in.eof()) return 0;
    const auto here = in.tellg();
    if (here < 0) return std::numeric_limits<std::size_t>::max();
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    in.seekg(here);
    if (end < here) return 0;
    return static_cast<std::size_t>(end - here);
}

// Blank lines are allowed before the closing "-1"; any other text, or the end of the file, fails.
void ExpectEnd(std::istream& in, std::string& line, const std::string& what) {
    while (GetLine(in, line)) {
        if (IsDelimiter(line)) return;
        if (!Trim(line).empty())
            Fail(what + ": unexpected text before the closing -1: \"" + Trim(line).substr(0, 40) +
                 "\"");
    }
    Fail(what + ": the file ends inside the dataset");
}

// limit counts everything already in out, so a caller can collect across lines: Read18 passes 9
// and calls this once per line.
void LineNumbers(const std::string& line, const std::vector<int>& widths, std::vector<double>& out,
                 std::size_t limit, const std::string& what, const std::string& tooMany,
                 bool overflowIsInfinite) {
    // By words first; the words are views into the line, so that a line of
    // numbers costs no allocation.
    const std::size_t before = out.size();
    const std::string_view text(line);
    bool ok = true;
    for (std::size_t i = 0; ok && i < text.size();) {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        std::size_t j = i;
        while (j < text.size() && !IsSpace(text[j]))
            ++j;
        if (j == i) break;
        double v;
        if (!ParseReal(text.substr(i, j - i), v, overflowIsInfinite)) {
            ok = false;
            break;
        }
        if (out.size() >= limit) Fail(what + ": " + tooMany);
        out.push_back(v);
        i = j;
    }
    if (ok) return;
    // At least one word did not parse (fields ran together), so any values taken by words are
    // dropped. The line is then read again from its start, field by field, cycling through widths,
    // and blank fields are skipped.
    out.resize(before);
    std::size_t at = 0;
    for (std::size_t i = 0; at < text.size(); ++i) {
        const int w = widths[i % widths.size()];
        const std::string_view field = text.substr(at, w);
        at += w;
        if (TrimView(field).empty()) continue;
        double v;
        if (!ParseReal(field, v, overflowIsInfinite))
            Fail(what + ": not a number: \"" + Trim(field).substr(0, 40) + "\"");
        if (out.size() >= limit) Fail(what + ": " + tooMany);
        out.push_back(v);
    }
}

// Start columns add up the widths: {10,10,10,10,10} gives starts 0, 10, 20, 30, 40, so wanted
// {0,1,2} reads columns 0-9, 10-19 and 20-29.
std::vector<long long> IntFields(const std::string& line, const std::vector<int>& widths,
                                 const std::vector<int>& wanted, const std::string& what) {
    std::vector<long long> out;
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    for (int w : widths) {
        starts.push_back(at);
        at += w;
    }
    bool ok = true;
    for (int i : wanted) {
        long long v;
        if (!ParseInt(Column(line, starts[i], widths[i]), v)) {
            ok = false;
            break;
        }
        out.push_back(v);
    }
    if (ok) return out;
    // One bad column makes every wanted field be taken again by word index instead; a missing or
    // non-integer word fails.
    out.clear();
    const std::vector<std::string> words = Words(line);
    for (int i : wanted) {
        long long v;
        if (i >= static_cast<int>(words.size()) || !ParseInt(words[i], v))
            Fail(what + ": \"" + Trim(line).substr(0, 60) + "\"");
        out.push_back(v);
    }
    return out;
}

// The file is scanned one dataset at a time. Text outside datasets is skipped up to the next "-1",
// and the line after it (blank lines aside) is the head.
void ScanDatasets(std::istream& in,
                  const std::function<bool(const TDatasetHead&, std::istream&)>& read) {
    std::string line;
    while (GetLine(in, line)) {
        if (!IsDelimiter(line)) continue; // text between datasets
        // The dataset number, possibly with "b" and the binary fields:
        // I6,A1,I6,I6,I12,I12,...
        if (!GetLine(in, line)) break;
        // Reaching the end of the file after a delimiter ends the scan without an error.
        while (Trim(line).empty())
            if (!GetLine(in, line)) return;
        TDatasetHead h;
        h.Text = Trim(line);
        const std::string& head = h.Text;
        std::size_t digits = 0;
        while (digits < head.size() && std::isdigit(static_cast<unsigned char>(head[digits])))
            ++digits;
        // Fewer than ten digits keep stoll within the range of long long; a longer or missing
        // number leaves h.Number at its default.
        if (digits > 0 && digits < 10) h.Number = std::stoll(head.substr(0, digits));
        if (digits < head.size() && (head[digits] == 'b' || head[digits] == 'B')) {
            // By the columns I6,A1,I6,I6,I12,I12 first, else by words.
            long long v[4];
            // In the I6,A1,I6,I6,I12,I12 layout, the number fills columns 0-5 and the "b" sits at
            // column 6, so the four fields start at 7, 13, 19 and 31.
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
                h.Binary = true;
                // Clamping keeps the int casts in range however large the file's values are.
                h.ByteOrder = static_cast<int>(std::clamp(v[0], -1LL, 99LL));
                h.FloatFormat = static_cast<int>(std::clamp(v[1], -1LL, 99LL));
                h.AsciiLines = v[2];
                h.Bytes = v[3];
            }
        }
        // On a true return the reader has taken the dataset, and the loop goes back to skipping
        // text up to the next "-1".
        if (read(h, in)) continue;
        if (h.Binary) {
            // Its ASCII lines, its bytes, the end.
            for (long long i = 0; i < h.AsciiLines; ++i)
                if (!GetLine(in, line)) Fail("the file ends inside dataset " + head.substr(0, 12));
            const std::size_t left = Remaining(in);
            // Checking the count against what is left turns a byte count that runs past the end
            // into an error rather than a short ignore.
            if (h.Bytes < 0 || static_cast<unsigned long long>(h.Bytes) > left)
                Fail("dataset " + std::to_string(h.Number) + "b: its byte count runs past the end");
            in.ignore(h.Bytes);
            // A function (58) whose writer counted each complex value once
            // holds as many bytes again before its end.
            const std::streampos after = in.tellg();
            // This is tried only when the bytes just skipped are at most half of what was left. If
            // the next non-blank line is not the delimiter, the stream rewinds and skips the same
            // count again.
            if (h.Number == 58 && after >= 0 && static_cast<unsigned long long>(h.Bytes) <= left / 2) {
                std::string next;
                bool ended = false;
                while (GetLine(in, next))
                    if (!Trim(next).empty()) {
                        ended = IsDelimiter(next);
                        break;
                    }
                // A GetLine that reached the end sets failbit, which would make the seekg back
                // fail.
                in.clear();
                in.seekg(after);
                if (!ended) in.ignore(h.Bytes);
            }
            ExpectEnd(in, line, "binary dataset");
        } else {
            // Up to its closing delimiter.
            bool closed = false;
            while (GetLine(in, line))
                if (IsDelimiter(line)) {
                    closed = true;
                    break;
                }
            if (!closed) Fail("dataset " + head.substr(0, 12) + ": the file ends inside it");
        }
    }
}

} // namespace uff

std::vector<TUffDataset> SplitUff(const std::string& text) {
    // Datasets sit between "    -1" lines; whatever lies outside them (a
    // blank line a tool appended) belongs to none.
    std::vector<TUffDataset> out;
    // A delimiter here must be exactly "-1" after spaces only, starting within the first seven
    // columns, with nothing after it, not even spaces.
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
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A last line without a line feed still ends the loop, since next stops at the end of the
        // text.
        const size_t next = std::min(text.size(), end + 1);
        if (isDelimiter(line)) {
            if (inside) {
                current.Text += uff::kDelimiter;
                out.push_back(std::move(current));
                current = {};
                inside = false;
            } else {
                inside = true;
                current.Text = uff::kDelimiter;
                current.Number = -1;
            }
        } else if (inside) {
            // The first line inside a dataset gives its number; a line that does not start with an
            // integer leaves it 0.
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
    // An opening delimiter without its closing one makes the whole split fail, and no datasets are
    // returned.
    if (inside) throw std::runtime_error("A universal file ends inside a dataset");
    return out;
}

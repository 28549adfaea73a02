#pragma once
// What every reader of universal files shares: the lines and numbers of the
// format as real files write them (Fortran "D" exponents, a leading "+",
// CR LF line ends, fields that run together), and the walk over a file's
// datasets, so each reader handles its own datasets and the walk passes
// over the rest (ASCII up to the closing "    -1", binary by its byte
// count). Failures raise std::runtime_error("Universal file: ...").
// Below them, the split of a file's text into its datasets.

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace uff {

[[noreturn]] void Fail(const std::string& what);

// A line without its CR; false at the end of the stream.
bool GetLine(std::istream& in, std::string& line);
// The blanks of the format: the C locale's white space, whatever locale the
// program runs in.
inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
std::string_view TrimView(std::string_view s);
std::string Trim(std::string_view s);
// "    -1", the line around every dataset.
bool IsDelimiter(std::string_view line);
// A Fortran number: "D" or "d" exponents and a leading "+" allowed. One too
// large for a double is refused, or read as an infinity with
// overflowIsInfinite (for a caller that refuses what is not finite with a
// message of its own).
bool ParseReal(std::string_view s, double& v, bool overflowIsInfinite = false);
bool ParseInt(std::string_view text, long long& v);
std::vector<std::string> Words(const std::string& line);
// Characters [from, from + width) of line, or what of them it has.
std::string Column(const std::string& line, std::size_t from, std::size_t width);
// The next line of a dataset; the file's or the dataset's end there raises
// "<what>: the file ends inside <due>" or "... the dataset ends inside ...".
std::string Next(std::istream& in, const std::string& what, const std::string& due);
// Bytes left in the stream (0 at its end), or the largest size_t when it
// cannot tell.
std::size_t Remaining(std::istream& in);
// After a dataset's last record: blank lines (a stray CR or LF) and then
// the closing delimiter; anything else raises, naming `what`.
void ExpectEnd(std::istream& in, std::string& line, const std::string& what);

// The numbers of one line: by words, or, when a word is not a number (the
// fields ran together), by the fixed columns `widths` (repeated along the
// line). Appended to out; raises "<what>: not a number ..." for a field that
// is not one, and "<what>: <tooMany>" when out would pass limit.
void LineNumbers(const std::string& line, const std::vector<int>& widths, std::vector<double>& out,
                 std::size_t limit, const std::string& what, const std::string& tooMany,
                 bool overflowIsInfinite = false);

// Integer fields `wanted` (indices into widths) of a header record: by
// fixed columns when they all read as integers there, else by words
// (writers that separate fields by one space). Raises "<what>: \"<line>\""
// when neither reads.
std::vector<long long> IntFields(const std::string& line, const std::vector<int>& widths,
                                 const std::vector<int>& wanted, const std::string& what);

// The line that opens a dataset: its number, and for a binary one ("58b")
// the fields of the binary header.
struct TDatasetHead {
    long long Number = -1;
    std::string Text; // the line, trimmed
    bool Binary = false;
    int ByteOrder = 1, FloatFormat = 2;
    long long AsciiLines = 0, Bytes = 0;
};

// Walks the datasets of the stream in file order. For each, read(head, in)
// is called with the stream after the dataset's number line: it returns
// true when it has read the dataset up to and including its closing
// delimiter, false to have the walk pass over it. Raises when the stream
// ends inside a dataset it passes over.
void ScanDatasets(std::istream& in,
                  const std::function<bool(const TDatasetHead&, std::istream&)>& read);

} // namespace uff

// One dataset of a universal file: its number and its text from the
// leading to the closing "    -1" line.
struct TUffDataset {
    int Number = 0;
    std::string Text;
};
// The datasets of a universal file's text, for gathering datasets of
// several files into one; raises when it ends inside one.
std::vector<TUffDataset> SplitUff(const std::string& text);

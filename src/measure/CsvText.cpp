/*
 * Reads the small CSV files that the channel table and the test plan share. CsvLines splits the
 * text into numbered non-blank lines. CsvFields splits one line into fields, and CsvHeader maps
 * the header's lower-cased names to column positions so rows can be read by name. CsvWhole and
 * CsvNumber convert single cells. Every refusal goes through CsvFail, with the place built by
 * CsvAt as "<name> line <n>".
 */
#include "measure/CsvText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

void CsvFail(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}

std::string CsvAt(const std::string& name, int line) {
    return name + " line " + std::to_string(line);
}

std::string CsvTrim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

std::string CsvLower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Returns at least one field: an empty line gives one empty field, and "a," gives "a" and "".
std::vector<std::string> CsvFields(const std::string& line, const std::string& where) {
    std::vector<std::string> out;
    std::string field;
    bool quoted = false, wasQuoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes, "" stands for one quote character, and the second quote is skipped.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && CsvTrim(field).empty()) {
            quoted = wasQuoted = true;
            field.clear();
        } else if (c == ',') {
            // A quoted field is kept exactly as written, spaces included, so " 7 " stays " 7 ".
            out.push_back(wasQuoted ? field : CsvTrim(field));
            field.clear();
            wasQuoted = false;
        } else {
            field += c;
        }
    }
    if (quoted) CsvFail(where, "a quoted field is not closed");
    out.push_back(wasQuoted ? field : CsvTrim(field));
    return out;
}

std::vector<std::pair<int, std::string>> CsvLines(const std::string& text) {
    std::vector<std::pair<int, std::string>> out;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // Only the first line can start with the UTF-8 byte-order mark, and only there is it
        // removed.
        if (n == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        // getline splits on '\n' only, so a CRLF line keeps its '\r' until here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines are numbered before blank lines are dropped, so messages give the number the line
        // has in the file.
        if (!CsvTrim(line).empty()) out.emplace_back(n, line);
    }
    return out;
}

// Names are compared lower-cased, so the required and optional names must be given in lower case
// to match.
std::map<std::string, size_t> CsvHeader(const std::vector<std::string>& fields,
                                        std::initializer_list<const char*> required,
                                        std::initializer_list<const char*> optional,
                                        const std::string& where) {
    std::map<std::string, size_t> columns;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string name = CsvLower(fields[i]);
        const auto is = [&](const char* c) { return name == c; };
        const bool known = std::any_of(required.begin(), required.end(), is) ||
                           std::any_of(optional.begin(), optional.end(), is);
        if (!known) CsvFail(where, "unknown column \"" + fields[i] + "\"");
        if (!columns.emplace(name, i).second)
            CsvFail(where, "column \"" + name + "\" appears twice");
    }
    for (const char* c : required)
        if (!columns.count(c)) CsvFail(where, std::string("missing column \"") + c + "\"");
    return columns;
}

int CsvWhole(const std::string& v, const std::string& where, const char* column) {
    int n = 0;
    // from_chars takes no leading spaces or plus sign, and the whole cell must be read: "3.0",
    // "3x" and a value outside int are refused.
    const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size())
        CsvFail(where, std::string(column) + " \"" + v + "\" is not a whole number");
    return n;
}

double CsvNumber(const std::string& v, const std::string& where, const char* column) {
    double x = 0;
    const char* b = v.data();
    if (!v.empty() && *b == '+') ++b; // from_chars takes no plus sign
    const auto r = std::from_chars(b, v.data() + v.size(), x);
    // An out-of-range result passes this test so that the next one can call it "not a finite
    // number".
    if (v.empty() || r.ptr != v.data() + v.size() ||
        (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
        CsvFail(where, std::string(column) + " \"" + v + "\" is not a number");
    // from_chars reads "inf" and "nan", which isfinite refuses here.
    if (r.ec == std::errc::result_out_of_range || !std::isfinite(x))
        CsvFail(where, std::string(column) + " \"" + v + "\" is not a finite number");
    return x;
}

std::string ReadTextFile(const std::string& path) {
    // Read in binary, so CR bytes reach CsvLines unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read " + path + ": no such file or not readable");
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) throw std::runtime_error("Cannot read " + path);
    return s.str();
}

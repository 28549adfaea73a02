#pragma once
// The small CSV reader the test plan and the channel table share: what a
// spreadsheet writes (a byte-order mark, CRLF, blank lines, quoted fields,
// spaces around a field) is taken, and every refusal reads
// "<file> line <n>: <what>" so a person finds the place at once.

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Raises "<where>: <what>".
[[noreturn]] void CsvFail(const std::string& where, const std::string& what);
// "<name> line <line>".
std::string CsvAt(const std::string& name, int line);
std::string CsvTrim(const std::string& s);
std::string CsvLower(std::string s);

// One record: fields separated by commas, a field in double quotes may hold
// commas and "" for a quote; unquoted fields are trimmed. Raises on an
// unclosed quote.
std::vector<std::string> CsvFields(const std::string& line, const std::string& where);
// The text's lines with their numbers, without a byte-order mark, carriage
// returns or blank lines.
std::vector<std::pair<int, std::string>> CsvLines(const std::string& text);
// Column positions by lower-cased name; every required column present,
// nothing unknown, nothing twice.
std::map<std::string, size_t> CsvHeader(const std::vector<std::string>& fields,
                                        std::initializer_list<const char*> required,
                                        std::initializer_list<const char*> optional,
                                        const std::string& where);
// A whole number, or raises "<column> "<v>" is not a whole number".
int CsvWhole(const std::string& v, const std::string& where, const char* column);
// A finite number (a leading plus sign allowed), or raises naming the column.
double CsvNumber(const std::string& v, const std::string& where, const char* column);
// The whole file; raises "Cannot read <path>..." when it cannot.
std::string ReadTextFile(const std::string& path);

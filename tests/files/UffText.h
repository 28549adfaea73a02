#pragma once
// Universal-file text for the reader tests, written here by the layout (not
// by the program's own writer): dataset 58 in ASCII and binary.

#include <bit>
#include <complex>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ufftext {

inline std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Printf(const char* format, ...) {
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

struct TPoint {
    int ResponseNode = 1, ResponseDirection = 3, ReferenceNode = 1, ReferenceDirection = 3;
};

// Records 1 to 11 of a dataset 58 (the line after the "58" header).
inline std::string Header(int ordinateType, long long points, int even, double start, double step,
                          const TPoint& p = {}, int functionType = 4, int numerator = 12) {
    std::string s = "FRF\nNONE\nNONE\nNONE\nNONE\n";
    s += Printf("%5d%10d%5d%10d %-10s%10d%4d %-10s%10d%4d\n", functionType, 1, 0, 0, "NONE",
                p.ResponseNode, p.ResponseDirection, "NONE", p.ReferenceNode, p.ReferenceDirection);
    s += Printf("%10d%10lld%10d%13.5E%13.5E%13.5E\n", ordinateType, points, even, start, step, 0.0);
    s += Printf("%10d%5d%5d%5d %-20s %-20s\n", 18, 0, 0, 0, "Frequency", "Hz");
    s += Printf("%10d%5d%5d%5d %-20s %-20s\n", numerator, 1, 0, 0, "Acceleration", "m/s^2");
    s += Printf("%10d%5d%5d%5d %-20s %-20s\n", 13, 0, 1, 0, "Force", "N");
    s += Printf("%10d%5d%5d%5d %-20s %-20s\n", 0, 0, 0, 0, "NONE", "NONE");
    return s;
}

// Complex double, even abscissa from 0 Hz, 4E20.12.
inline std::string Ascii58(const std::vector<std::complex<double>>& h, double step,
                           const TPoint& p = {}) {
    std::string s = "    -1\n    58\n" + Header(6, static_cast<long long>(h.size()), 1, 0, step, p);
    std::vector<double> v;
    for (const auto& c : h) {
        v.push_back(c.real());
        v.push_back(c.imag());
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
        s += Printf("%20.12E", v[i]);
        if (i % 4 == 3 || i + 1 == v.size()) s += "\n";
    }
    return s + "    -1\n";
}

// Raw values in the given byte order and size (4 or 8).
inline std::string Bytes(const std::vector<double>& v, bool little, int size) {
    std::string out;
    for (double x : v) {
        unsigned char b[8];
        if (size == 4) {
            const float f = static_cast<float>(x);
            std::memcpy(b, &f, 4);
        } else {
            std::memcpy(b, &x, 8);
        }
        if (little != (std::endian::native == std::endian::little))
            for (int i = 0; i < size / 2; ++i)
                std::swap(b[i], b[size - 1 - i]);
        out.append(reinterpret_cast<char*>(b), size);
    }
    return out;
}

// Dataset 58b with the given record-1..11 header and raw data; its byte
// count is the data's size unless `counted` gives another.
inline std::string Binary58(const std::string& header, const std::string& data, bool little,
                            long long counted = -1) {
    return "    -1\n" +
           Printf("%6d%c%6d%6d%12d%12lld%6d%6d%12d%12d\n", 58, 'b', little ? 1 : 2, 2, 11,
                  counted < 0 ? static_cast<long long>(data.size()) : counted, 0, 0, 0, 0) +
           header + data + "    -1\n";
}

// Complex double, even abscissa from 0 Hz.
inline std::string Binary58(const std::vector<std::complex<double>>& h, double step, bool little,
                            const TPoint& p = {}) {
    std::vector<double> v;
    for (const auto& c : h) {
        v.push_back(c.real());
        v.push_back(c.imag());
    }
    return Binary58(Header(6, static_cast<long long>(h.size()), 1, 0, step, p), Bytes(v, little, 8),
                    little);
}

} // namespace ufftext

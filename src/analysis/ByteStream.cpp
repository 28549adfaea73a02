/*
 * Writers append fixed-size values as raw memory to a growing string, and strings as a UInt32
 * length followed by their bytes. Readers walk a borrowed buffer with a cursor and check each
 * request against the bytes left before copying, so a short buffer throws instead of reading past
 * its end. The stream helpers turn short reads and failed writes into exceptions, and ReadBytes
 * grows its destination in 64 KiB steps.
 */
#include "analysis/ByteStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

// Values are copied as raw memory, so the encoding is little-endian only because the host is.
static_assert(std::endian::native == std::endian::little, "byte order");

namespace {
const char* const kReadError = "Stream read error";
}

void TByteWriter::Int32(int32_t v) {
    Raw(&v, sizeof v);
}
void TByteWriter::UInt32(uint32_t v) {
    Raw(&v, sizeof v);
}
void TByteWriter::Int64(int64_t v) {
    Raw(&v, sizeof v);
}
void TByteWriter::Double(double v) {
    Raw(&v, sizeof v);
}
void TByteWriter::String(const std::string& s) {
    UInt32(static_cast<uint32_t>(s.size()));
    FBytes.append(s);
}

void TByteReader::Need(size_t n) const {
    // Compares against FSize - FPos rather than computing FPos + n, so a huge n cannot wrap around
    // and pass the check.
    if (n > FSize - FPos) throw std::runtime_error(kReadError);
}

void TByteReader::Raw(void* p, size_t n) {
    Need(n);
    // A zero-length request copies nothing and leaves the cursor where it is.
    if (n) std::memcpy(p, FData + FPos, n);
    FPos += n;
}

uint8_t TByteReader::UInt8() {
    uint8_t v;
    Raw(&v, 1);
    return v;
}
int32_t TByteReader::Int32() {
    int32_t v;
    Raw(&v, sizeof v);
    return v;
}
uint32_t TByteReader::UInt32() {
    uint32_t v;
    Raw(&v, sizeof v);
    return v;
}
int64_t TByteReader::Int64() {
    int64_t v;
    Raw(&v, sizeof v);
    return v;
}
double TByteReader::Double() {
    double v;
    Raw(&v, sizeof v);
    return v;
}
std::string TByteReader::String() {
    uint32_t n = UInt32();
    // The length prefix is checked against the bytes left before the string is built, so a corrupt
    // length throws instead of allocating.
    Need(n);
    std::string s(FData + FPos, n);
    FPos += n;
    return s;
}

void WriteExact(std::ostream& s, const void* p, size_t n) {
    s.write(static_cast<const char*>(p), static_cast<std::streamsize>(n));
    if (!s) throw std::runtime_error("Stream write error");
}

void ReadExact(std::istream& s, void* p, size_t n) {
    s.read(static_cast<char*>(p), static_cast<std::streamsize>(n));
    // gcount counts the bytes actually read, so a stream that ends early throws.
    if (static_cast<size_t>(s.gcount()) != n) throw std::runtime_error(kReadError);
}

void ReadBytes(std::istream& s, std::string& dst, size_t n) {
    dst.clear();
    const size_t chunk = 1 << 16;
    // Example: n = 150000 reads 65536, then 65536, then 18928 bytes, so memory grows only as data
    // arrives.
    while (dst.size() < n) {
        size_t part = std::min(chunk, n - dst.size());
        size_t old = dst.size();
        dst.resize(old + part);
        ReadExact(s, dst.data() + old, part);
    }
}

#pragma once
// TByteWriter / TByteReader: little-endian binary encoding used by component
// streaming and by the binary properties (marks, vector data).
// The reader never reads past its buffer: running short raises "Stream read error".

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

class TByteWriter {
public:
    void UInt8(uint8_t v) { FBytes.push_back(static_cast<char>(v)); }
    void Int32(int32_t v);
    void UInt32(uint32_t v);
    void Int64(int64_t v);
    void Double(double v);
    void Raw(const void* p, size_t n) { FBytes.append(static_cast<const char*>(p), n); }
    void String(const std::string& s); // UInt32 length, then the bytes

    const std::string& Bytes() const { return FBytes; }
    std::string& Bytes() { return FBytes; }
    size_t Size() const { return FBytes.size(); }

private:
    std::string FBytes;
};

class TByteReader {
public:
    TByteReader(const char* data, size_t size) : FData(data), FSize(size) {}
    explicit TByteReader(const std::string& s) : FData(s.data()), FSize(s.size()) {}

    uint8_t UInt8();
    int32_t Int32();
    uint32_t UInt32();
    int64_t Int64();
    double Double();
    void Raw(void* p, size_t n);
    std::string String();

    size_t Remaining() const { return FSize - FPos; }
    bool AtEnd() const { return FPos >= FSize; }

private:
    void Need(size_t n) const;

    const char* FData;
    size_t FSize;
    size_t FPos = 0;
};

// Stream helpers for the outer layer of component streaming.
void WriteExact(std::ostream& s, const void* p, size_t n);
void ReadExact(std::istream& s, void* p, size_t n);
// Reads n bytes without trusting n for the allocation (a corrupt length fails
// at the end of the stream instead of allocating gigabytes).
void ReadBytes(std::istream& s, std::string& dst, size_t n);

#pragma once
// Writes RIFF files chunk by chunk. A chunk is created with its size left
// open, filled, and left again ("ascended"): leaving it writes the exact
// number of data bytes into its size field and adds one zero pad byte when
// that number is odd (the pad counts for the enclosing chunk only). Every
// failure of the underlying file raises; the caller decides what to report.

#include "files/BinaryFile.h"

#include <cstdint>
#include <string>

constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

struct TRiffChunk {
    uint32_t Id = 0;
    uint32_t Size = 0;
    uint32_t FormType = 0;  // "RIFF" and "LIST" chunks only
    int64_t DataOffset = 0; // file offset of the chunk's data (its form type for lists)
    bool Dirty = false;     // size not yet written
};

class TRiffWriter {
public:
    void Create(const std::string& path) { FFile.Create(path); }
    bool IsOpen() const { return FFile.IsOpen(); }

    // Starts a chunk at the current position. For ck.Id "RIFF" or "LIST" the
    // form type follows the head and belongs to the chunk's data.
    void CreateChunk(TRiffChunk& ck);
    void Write(const void* data, std::size_t bytes);
    // Patches the size of ck and pads it to an even length.
    void Ascend(TRiffChunk& ck);

    void Close() { FFile.Close(); }
    void Abort() noexcept { FFile.Abort(); }

private:
    TBinaryFile FFile;
};

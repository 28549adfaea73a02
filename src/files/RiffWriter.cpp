/*
 * Writes RIFF chunks by putting down each head with a zero size, letting the data follow through
 * Write, and then patching the real size in Ascend. Ascend seeks back four bytes before the
 * recorded data offset to do this. Nested chunks work because an outer chunk's size is taken from
 * the file position when it is ascended, which is after its inner chunks and their pad bytes.
 */
#include "files/RiffWriter.h"

#include <stdexcept>

namespace {

// A RIFF size field has 32 bits; the whole file may not exceed 4 GiB + 8.
constexpr int64_t kMaxFileSize = int64_t(0xFFFFFFFFu) + 8;

void PutLE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

} // namespace

void TRiffWriter::CreateChunk(TRiffChunk& ck) {
    const bool isList = ck.Id == FourCC("RIFF") || ck.Id == FourCC("LIST");
    uint8_t head[12];
    PutLE32(head, ck.Id);
    PutLE32(head + 4, 0);
    PutLE32(head + 8, ck.FormType);
    ck.Size = 0;
    // Data starts after the 8-byte id and size. For RIFF and LIST the form type counts as data, so
    // the 12-byte head still gives +8.
    ck.DataOffset = FFile.Position() + 8;
    ck.Dirty = true;
    Write(head, isList ? 12 : 8);
}

void TRiffWriter::Write(const void* data, std::size_t bytes) {
    if (FFile.Position() + static_cast<int64_t>(bytes) > kMaxFileSize)
        throw std::runtime_error("RIFF file would exceed 4 GiB");
    FFile.Write(data, bytes);
}

void TRiffWriter::Ascend(TRiffChunk& ck) {
    const int64_t end = FFile.Position();
    const int64_t size = end - ck.DataOffset;
    if (size < 0 || size > int64_t(0xFFFFFFFFu))
        throw std::runtime_error("RIFF chunk size out of range");
    ck.Size = static_cast<uint32_t>(size);
    if (ck.Dirty) {
        uint8_t field[4];
        PutLE32(field, ck.Size);
        FFile.Seek(ck.DataOffset - 4);
        FFile.Write(field, 4);
        FFile.Seek(end);
        ck.Dirty = false;
    }
    if (size % 2 != 0) {
        const uint8_t pad = 0;
        Write(&pad, 1);
    }
}

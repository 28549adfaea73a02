#pragma once
// What a crash-safe folder of files needs beyond an atomic rename: the data
// of a written file and the names in a folder forced to the disk, and a
// checksum to notice a file damaged or changed behind the program's back.
// A renamed file is only durable once its folder is synced as well.

#include <cstdint>
#include <string>

// Flushes a written file's data to the disk; raises "Cannot write <path>:
// <reason>".
void SyncFile(const std::string& path);
// Flushes a folder's entries (new, renamed and removed names); raises
// "Cannot write <path>: <reason>".
void SyncFolder(const std::string& path);
// WriteFileAtomically, then the folder holding path synced: when this
// returns the new text survives a power cut.
void WriteFileDurably(const std::string& path, const std::string& text, const std::string& what);

// CRC-32 (the polynomial of zip and PNG) of bytes, continuing from crc.
uint32_t Crc32(const void* data, std::size_t bytes, uint32_t crc = 0);

struct TFileCheck {
    uint64_t Size = 0;
    uint32_t Crc = 0;
    bool operator==(const TFileCheck&) const = default;
};
// The size and CRC-32 of a file; raises "Cannot read <path>: <reason>".
TFileCheck CheckFile(const std::string& path);

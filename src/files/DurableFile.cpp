/*
 * Durability helpers on POSIX descriptors. An atomic write is made lasting by syncing the folder
 * that holds the renamed name. Crc32 runs one table-driven CRC-32 over a buffer. CheckFile feeds a
 * whole file through it in chunks, chaining each call's result into the next.
 */
#include "files/DurableFile.h"

#include "files/AtomicWrite.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const char* verb, const std::string& path, int err) {
    throw std::runtime_error(std::string("Cannot ") + verb + " " + path + ": " +
                             std::strerror(err));
}

void Sync(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    // Failing to open the path is reported as failing to write it, like a failed sync.
    if (fd < 0) Fail("write", path, errno);
    // EINVAL: a file system that cannot sync (nothing more to wait for).
    const int err = ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
    ::close(fd);
    if (err) Fail("write", path, err);
}

// Builds the 256-entry lookup table: entry n is byte n run through eight shift-and-xor steps with
// the polynomial.
std::array<uint32_t, 256> CrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

} // namespace

void SyncFile(const std::string& path) {
    Sync(path, O_RDONLY);
}

void SyncFolder(const std::string& path) {
    // An empty folder means the current one. A bare file name has an empty parent_path, which
    // opening could not take.
    Sync(path.empty() ? "." : path, O_RDONLY | O_DIRECTORY);
}

void WriteFileDurably(const std::string& path, const std::string& text, const std::string& what) {
    WriteFileAtomically(path, text, what);
    // Without this sync the rename itself could be lost after a crash, leaving the old text.
    SyncFolder(std::filesystem::path(path).parent_path().string());
}

uint32_t Crc32(const void* data, std::size_t bytes, uint32_t crc) {
    static const std::array<uint32_t, 256> table = CrcTable();
    const auto* p = static_cast<const unsigned char*>(data);
    // The input and output are both inverted, so calls chain. Crc32(b, nb, Crc32(a, na)) equals
    // the CRC of a followed by b, which CheckFile relies on.
    crc = ~crc;
    for (std::size_t i = 0; i < bytes; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

TFileCheck CheckFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing or unreadable file raises; it never yields a zero check.
    if (fd < 0) Fail("read", path, errno);
    TFileCheck c;
    // Read in 64 KiB chunks. An empty file returns Size 0 and Crc 0.
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // errno is saved before close can change it.
            const int err = errno;
            ::close(fd);
            Fail("read", path, err);
        }
        if (n == 0) break;
        c.Crc = Crc32(buf, std::size_t(n), c.Crc);
        c.Size += uint64_t(n);
    }
    ::close(fd);
    return c;
}

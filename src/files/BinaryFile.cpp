/*
 * Unbuffered output file over a raw descriptor. Create or OpenAppend drops any handle still held
 * and opens the path. Write and Seek then move FPosition along with the descriptor's offset. Close
 * reports a failing close, and Abort releases silently. Each failure is raised through Fail with
 * the path.
 */
#include "files/BinaryFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

// Message is "<what> <path>: <system reason>", e.g. "Cannot write out.dat: No space left on
// device".
void TBinaryFile::Fail(const char* what, int err) {
    throw std::runtime_error(std::string(what) + " " + FPath + ": " + std::strerror(err));
}

void TBinaryFile::Create(const std::string& path) {
    Abort();
    FPath = path;
    FHandle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0) Fail("Cannot create", errno);
    FPosition = 0;
}

void TBinaryFile::OpenAppend(const std::string& path) {
    Abort();
    FPath = path;
    // Read-write and without O_TRUNC, so existing bytes stay and later Seek calls can rewrite a
    // head written earlier.
    FHandle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (FHandle < 0) Fail("Cannot open", errno);
    const off_t end = ::lseek(FHandle, 0, SEEK_END);
    if (end < 0) {
        // errno is kept before Abort, whose close may overwrite it.
        const int err = errno;
        Abort();
        Fail("Cannot seek in", err);
    }
    FPosition = end;
}

void TBinaryFile::Write(const void* data, std::size_t bytes) {
    if (FHandle < 0) throw std::runtime_error("File is not open");
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::write(FHandle, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        // A write returning 0 bytes would loop forever, so it is reported as a full disk.
        if (n <= 0) Fail("Cannot write", n < 0 ? errno : ENOSPC);
        p += n;
        bytes -= static_cast<std::size_t>(n);
        FPosition += n;
    }
}

void TBinaryFile::Seek(int64_t position) {
    if (FHandle < 0) throw std::runtime_error("File is not open");
    if (::lseek(FHandle, static_cast<off_t>(position), SEEK_SET) < 0) Fail("Cannot seek in", errno);
    FPosition = position;
}

void TBinaryFile::Close() {
    if (FHandle < 0) return;
    const int h = FHandle;
    // The handle is cleared before close, so the file counts as closed even when Fail throws.
    FHandle = -1;
    if (::close(h) != 0 && errno != EINTR) Fail("Cannot close", errno);
}

void TBinaryFile::Abort() noexcept {
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
}

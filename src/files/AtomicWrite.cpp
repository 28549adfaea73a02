#include "files/AtomicWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process's file creation mask, read without changing it (umask() can
// only be read by setting it, which would race with other threads).
mode_t CreationMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

} // namespace

namespace {

// Writes all of text to fd; 0 or the error number.
int WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

void WriteFileAtomically(const std::string& given, const std::string& text,
                         const std::string& what) {
    auto fail = [&](int err) {
        throw std::runtime_error("Cannot write " + what + " " + given + ": " + std::strerror(err));
    };
    if (given.empty()) throw std::runtime_error("Cannot write " + what + ": no file name");
    // A link is followed, so the file it names is replaced, not the link.
    std::string path = given;
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
        if (!ec) path = target.string();
    }
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) fail(EISDIR);
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe cannot be replaced by renaming (and must not
            // be): write into it.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) fail(errno);
            int err = WriteAll(fd, text);
            if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
            if (err) fail(err);
            return;
        }
    }
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) fail(errno);
    int err = WriteAll(fd, text);
    // A full disk may only show at fsync or close.
    if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    // mkstemp makes the file private; give it the permissions a plain
    // create would have.
    if (err == 0) ::chmod(tmp.c_str(), 0666 & ~CreationMask());
    if (err == 0 && std::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        fail(err);
    }
}

void WriteFilesAtomically(const std::vector<TFileText>& files) {
    for (const TFileText& f : files) {
        const std::filesystem::path folder =
            std::filesystem::absolute(std::filesystem::path(f.Path)).parent_path();
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec))
            throw std::runtime_error("Cannot write " + f.Path + ": no folder " + folder.string());
    }
    for (const TFileText& f : files)
        WriteFileAtomically(f.Path, f.Text, f.What);
}

#include "vec/WisdomFile.h"

#include <fftw3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

std::string Reason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Creates every missing folder of `dir` (mode 0700: plans are per user).
void MakeFolders(const std::string& dir) {
    for (std::size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/') continue;
        std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error(Reason("Cannot create the folder", part));
    }
}

struct TFd {
    int Fd;
    ~TFd() {
        if (Fd >= 0) ::close(Fd);
    }
};

void WriteAll(int fd, const char* p, std::size_t n, const std::string& path) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) throw std::runtime_error(Reason("Cannot write", path));
        p += w;
        n -= std::size_t(w);
    }
}

// Temporary files are only made by a writer holding the lock, so any found
// by the holder were left by a writer that was killed mid-write.
void RemoveLeftovers(const std::string& dir, const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string f = entry.path().filename().string();
        if (f.size() == name.size() + 7 && f.compare(0, name.size() + 1, name + ".") == 0 &&
            f != name + ".lock")
            std::filesystem::remove(entry.path(), ec);
    }
}

} // namespace

bool TWisdomFile::Import() const {
    if (FPath.empty()) return false;
    return fftw_import_wisdom_from_filename(FPath.c_str()) != 0;
}

void TWisdomFile::Store() const {
    if (FPath.empty()) throw std::runtime_error("No folder for transform plans (HOME is not set)");
    const std::size_t slash = FPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : FPath.substr(0, slash);
    if (slash != std::string::npos && slash > 0) MakeFolders(dir);

    const std::string lockPath = FPath + ".lock";
    TFd lock{::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)};
    if (lock.Fd < 0) throw std::runtime_error(Reason("Cannot open", lockPath));
    while (::flock(lock.Fd, LOCK_EX) != 0)
        if (errno != EINTR) throw std::runtime_error(Reason("Cannot lock", lockPath));

    RemoveLeftovers(dir, FPath);
    // What others stored since this process last read the file. A file that
    // is not wisdom (damaged, another FFTW) is replaced.
    Import();
    char* text = fftw_export_wisdom_to_string();
    if (!text) throw std::runtime_error("FFTW could not export its plans");
    std::string tmp = FPath + ".XXXXXX";
    TFd out{::mkstemp(tmp.data())};
    if (out.Fd < 0) {
        std::free(text);
        throw std::runtime_error(Reason("Cannot create", tmp));
    }
    try {
        WriteAll(out.Fd, text, std::strlen(text), tmp);
        std::free(text);
        text = nullptr;
        if (::fsync(out.Fd) != 0) throw std::runtime_error(Reason("Cannot sync", tmp));
        if (::rename(tmp.c_str(), FPath.c_str()) != 0)
            throw std::runtime_error(Reason("Cannot replace", FPath));
    } catch (...) {
        std::free(text);
        ::unlink(tmp.c_str());
        throw;
    }
    // The rename itself lasts once the folder is synced.
    TFd folder{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.Fd >= 0) ::fsync(folder.Fd);
}

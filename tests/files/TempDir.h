#pragma once
// A scratch directory for one test, removed with its files afterwards, and a
// few helpers to run the command-line audio tools and read files back.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TTempDir {
public:
    TTempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "hkfilesXXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        FPath = templ;
    }
    ~TTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    std::string Path() const { return FPath.string(); }
    std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a shell command and returns its standard output; exitCode gets its status.
inline std::string RunCommand(const std::string& cmd, int& exitCode) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        exitCode = -1;
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    exitCode = pclose(p);
    return out;
}

inline uint32_t LE32(const std::vector<uint8_t>& b, std::size_t at) {
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}
inline uint16_t LE16(const std::vector<uint8_t>& b, std::size_t at) {
    return uint16_t(b.at(at) | b.at(at + 1) << 8);
}
inline std::string Tag(const std::vector<uint8_t>& b, std::size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}

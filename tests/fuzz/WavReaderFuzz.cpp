// Bytes as a WAV file through the reader: the header checks, libsndfile's
// opening of what passed them, and block reading to the end and back.

#include "FuzzCheck.h"
#include "files/WavReader.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string ScratchPath() {
    std::error_code ec;
    const std::filesystem::path dir =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm"
                                                       : std::filesystem::temp_directory_path();
    return (dir / ("hk-fuzz-" + std::to_string(getpid()) + ".wav")).string();
}

const std::string& Path() {
    static const std::string path = [] {
        std::string p = ScratchPath();
        std::atexit([] { std::remove(Path().c_str()); });
        return p;
    }();
    return path;
}

// Reads from the current position to the end in blocks of an odd size, alternating the two forms.
int64_t ReadAll(TWavReader& r) {
    constexpr int64_t block = 257;
    std::vector<double> d(size_t(block) * r.Channels());
    std::vector<int32_t> i(size_t(block) * r.Channels());
    const int64_t start = r.Position();
    int64_t total = 0;
    for (bool ints = false;; ints = !ints) {
        const int64_t n =
            ints ? r.ReadFramesInt32(i.data(), block) : r.ReadFrames(d.data(), block);
        FUZZ_CHECK(n >= 0 && n <= block);
        if (n == 0) break;
        if (!ints && !r.FloatingPoint())
            for (int64_t k = 0; k < n * r.Channels(); ++k)
                FUZZ_CHECK(d[k] >= -1.0 && d[k] < 1.0);
        total += n;
        FUZZ_CHECK(r.Position() == start + total);
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = Path();
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        FUZZ_CHECK(f);
        FUZZ_CHECK(std::fwrite(data, 1, size, f) == size);
        std::fclose(f);
    }
    TWavReader r;
    try {
        r.Open(path);
    } catch (const std::runtime_error& e) {
        const std::string m = e.what();
        FUZZ_CHECK(m.find('\n') == std::string::npos);
        FUZZ_CHECK(m.find("\"" + path + "\"") != std::string::npos);
        FUZZ_CHECK(!r.IsOpen());
        return 0;
    }
    FUZZ_CHECK(r.SampleRate() >= 1 && r.SampleRate() <= TWavReader::MaxSampleRate);
    FUZZ_CHECK(r.Channels() >= 1 && r.Channels() <= TWavReader::MaxChannels);
    FUZZ_CHECK(r.Frames() >= 1);
    // The audio the header announces lies inside the file.
    FUZZ_CHECK(uint64_t(r.Frames()) * r.Channels() * (r.BitsPerSample() / 8) <= size);
    try {
        FUZZ_CHECK(ReadAll(r) == r.Frames());
        r.Seek(r.Frames() / 2);
        FUZZ_CHECK(ReadAll(r) == r.Frames() - r.Frames() / 2);
    } catch (const std::runtime_error& e) {
        // A read error is reported, one line naming the file.
        const std::string m = e.what();
        FUZZ_CHECK(m.find('\n') == std::string::npos);
        FUZZ_CHECK(m.find("\"" + path + "\"") != std::string::npos);
    }
    return 0;
}

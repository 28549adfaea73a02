/*
 * Wraps a libsndfile handle with a cache of one chunk. Open checks the file and loads the first
 * chunk; Load refills the cache at any frame, converts float samples by value to 32-bit integers
 * at full scale 2^31, and zero-fills frames the file cannot deliver.
 */
#include "platform/WavFrameSource.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

std::unique_ptr<TWavFrameSource> TWavFrameSource::Open(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return nullptr;
    if (info.channels < 1 || info.frames < 1) {
        sf_close(f);
        return nullptr;
    }
    std::unique_ptr<TWavFrameSource> s(new TWavFrameSource);
    s->FFile = f;
    s->FChannels = info.channels;
    s->FFrames = info.frames;
    const int sub = info.format & SF_FORMAT_SUBMASK;
    s->FFloat = sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
    s->FChunk.resize(size_t(ChunkFrames) * info.channels);
    if (s->FFloat) s->FDoubles.resize(s->FChunk.size());
    // The first chunk now, so that a file that delivers nothing is refused
    // at once.
    s->Load(0);
    // The first Load reads from frame 0 without seeking, so FFilePos is the number of frames read;
    // when it is 0 the file is refused, and destroying s closes it.
    if (s->FFilePos <= 0) return nullptr;
    return s;
}

TWavFrameSource::~TWavFrameSource() {
    if (FFile) sf_close(FFile);
}

void TWavFrameSource::Load(int64_t k) {
    // Clamping keeps the seek inside the file, and the seek is skipped when reading on from where
    // the last read ended.
    k = std::clamp<int64_t>(k, 0, std::max<int64_t>(FFrames - 1, 0));
    if (k != FFilePos && sf_seek(FFile, k, SEEK_SET) < 0) {
        // After a failed seek the cache holds one zero frame at k, and FFilePos -1 forces a seek
        // on the next load.
        FStart = k;
        FCount = 1;
        std::fill(FChunk.begin(), FChunk.end(), 0);
        FFilePos = -1;
        return;
    }
    const int64_t want = std::min(ChunkFrames, FFrames - k);
    sf_count_t got;
    if (FFloat) {
        got = sf_readf_double(FFile, FDoubles.data(), want);
        for (sf_count_t i = 0; i < std::max<sf_count_t>(got, 0) * FChannels; ++i) {
            // Scaling by 2^31 maps 1.0 to 2147483648, which the clamp brings down to 2147483647;
            // -1.0 maps exactly.
            double v = std::nearbyint(FDoubles[i] * 2147483648.0);
            v = std::clamp(v, -2147483648.0, 2147483647.0);
            FChunk[i] = static_cast<int32_t>(v);
        }
    } else {
        got = sf_readf_int(FFile, FChunk.data(), want);
    }
    got = std::max<sf_count_t>(got, 0);
    // A file cut short ends where its frames end, not where its header says.
    if (got < want && k + got > 0) FFrames = k + got;
    std::fill(FChunk.begin() + got * FChannels, FChunk.begin() + want * FChannels, 0);
    FStart = k;
    // At least one frame is held, so At and Span find frame k in the cache after a load.
    FCount = std::max<int64_t>(want, 1);
    FFilePos = k + got;
}

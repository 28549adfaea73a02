// Bytes as a component stream (properties, vectors and marks), loaded into
// each kind of component the program streams. A stream that is refused must
// leave the component as it was; one that loads must save and load again to
// the same bytes once a first save has settled what the setters derive from
// each other (a sampling frequency of 1e-310 Hz makes an infinite sampling
// time, which reads back as 0 Hz).

#include "FuzzCheck.h"
#include "analysis/MarkList.h"
#include "analysis/Signal.h"
#include "audio/SignalIn.h"
#include "audio/SignalTimer.h"
#include "files/SignalWrite.h"
#include "spectrum/Spectrum.h"
#include "spectrum/SpectrumAnalyzer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::unique_ptr<TBaseComponent> Make(int kind) {
    switch (kind) {
    case 0: return std::make_unique<TSignal>();
    case 1: return std::make_unique<TSpectrum>();
    case 2: return std::make_unique<TSpectrumAnalyzer>();
    case 3: return std::make_unique<TSignalIn>();
    case 4: return std::make_unique<TSignalWrite>();
    default: return std::make_unique<TSignalTimer>();
    }
}

std::string Save(TBaseComponent& c, bool asTemplate) {
    std::ostringstream s(std::ios::binary);
    if (asTemplate)
        c.SaveTemplateToStream(s);
    else
        c.SaveToStream(s);
    return s.str();
}

void Load(TBaseComponent& c, const std::string& bytes, bool asTemplate) {
    std::istringstream s(bytes, std::ios::binary);
    if (asTemplate)
        c.LoadTemplateFromStream(s);
    else
        c.LoadFromStream(s);
}

// True when the stream sizes a vector or the recorder's ring to a legitimate
// but large size: millions of values are allowed, and allocating and copying
// them makes a run a hundred times slower without parsing anything new.
// Values beyond the limits still go through, since their refusal is cheap.
// Both streams of a broken check, for finding the property that differs.
void Dump(const std::string& a, const std::string& b) {
    const char* to = std::getenv("HK_FUZZ_DUMP");
    if (!to) return;
    std::ofstream(std::string(to) + ".1", std::ios::binary) << a;
    std::ofstream(std::string(to) + ".2", std::ios::binary) << b;
}

bool LargeButAllowed(const std::string& b) {
    if (b.size() < 4) return false;
    uint32_t len;
    std::memcpy(&len, b.data(), 4);
    size_t pos = 4 + std::min<uint32_t>(len, 254);
    while (pos + 1 < b.size()) {
        const uint8_t n = uint8_t(b[pos]);
        if (n == 0 || pos + 1 + n + 5 > b.size()) break;
        const std::string name = b.substr(pos + 1, n);
        pos += 1 + n + 1;
        uint32_t size;
        std::memcpy(&size, &b[pos], 4);
        pos += 4;
        if (size == 8 && pos + 8 <= b.size()) {
            int64_t v;
            std::memcpy(&v, &b[pos], 8);
            if (name == "Length" && v > 65536 && v <= MaxStreamedLength) return true;
            if (name == "BufferSize" && v > (1 << 20) && v <= TAudioSignal::MaxStreamedBufferSize)
                return true;
        }
        if (size > b.size() - pos) break;
        pos += size;
    }
    return false;
}

void FuzzMarks(const std::string& bytes) {
    TMarkList marks;
    marks.Add({1, 2, 3, 4});
    TByteReader r(bytes);
    try {
        marks.ReadBinary(r);
    } catch (const std::runtime_error&) {
        FUZZ_CHECK(marks.Count() == 1 && marks[0]->Time == 4);
        return;
    }
    TByteWriter w;
    marks.WriteBinary(w);
    TMarkList again;
    TByteReader r2(w.Bytes());
    again.ReadBinary(r2);
    FUZZ_CHECK(again.Count() == marks.Count());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // First byte: which component, and whether as a template.
    const int kind = data[0] % 7;
    const bool asTemplate = (data[0] & 0x80) != 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (kind == 6) {
        FuzzMarks(bytes);
        return 0;
    }
    if (LargeButAllowed(bytes)) return 0;
    std::unique_ptr<TBaseComponent> c = Make(kind);
    const std::string before = Save(*c, false);
    try {
        Load(*c, bytes, asTemplate);
    } catch (const std::exception& e) {
        const std::string after = Save(*c, false);
        if (after != before) {
            std::fprintf(stderr, "refused with: %s\n", e.what());
            Dump(before, after);
        }
        FUZZ_CHECK(after == before);
        return 0;
    }
    const std::string first = Save(*c, false);
    // A legitimate length of millions of values makes every copy slow; their
    // round trip is the unit tests' business, the fuzzer's is the parsing.
    if (first.size() > (size_t(1) << 20)) return 0;
    std::unique_ptr<TBaseComponent> d = Make(kind);
    Load(*d, first, false);
    const std::string saved = Save(*d, false);
    std::unique_ptr<TBaseComponent> e = Make(kind);
    Load(*e, saved, false);
    const std::string again = Save(*e, false);
    if (again != saved) Dump(saved, again);
    FUZZ_CHECK(again == saved);
    return 0;
}

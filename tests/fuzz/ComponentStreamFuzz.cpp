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

#include <cstdint>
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
    std::unique_ptr<TBaseComponent> c = Make(kind);
    const std::string before = Save(*c, false);
    try {
        Load(*c, bytes, asTemplate);
    } catch (const std::exception&) {
        FUZZ_CHECK(Save(*c, false) == before);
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
    if (again != saved && std::getenv("HK_FUZZ_DUMP")) {
        // Both streams, for finding the property that does not come back.
        std::ofstream(std::string(std::getenv("HK_FUZZ_DUMP")) + ".1", std::ios::binary) << saved;
        std::ofstream(std::string(std::getenv("HK_FUZZ_DUMP")) + ".2", std::ios::binary) << again;
    }
    FUZZ_CHECK(again == saved);
    return 0;
}

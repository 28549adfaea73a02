// Bytes as the data files beside the program: the sample-rate and
// signal-length lists and the trigger settings. A file that is refused leaves
// the caller's values alone; one that is read gives back what it holds.

#include "FuzzCheck.h"
#include "app/DataFiles.h"

#include <QByteArray>
#include <cstdint>
#include <cstring>

namespace {

int32_t Int32At(const QByteArray& b, int at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(uint8_t(b[at + i])) << (8 * i);
    return int32_t(u);
}

void FuzzList(const QByteArray& bytes, TListKind kind) {
    TMenuList list;
    list.Add(7, "kept");
    if (!TDataFiles::ParseList(bytes, kind, list)) {
        FUZZ_CHECK(list.Count() == 1 && list[0].Value == 7);
        return;
    }
    const int n = list.Count() - 1;
    FUZZ_CHECK(n >= 0 && n <= TDataFiles::MaxListEntries);
    for (int i = 0; i < n; ++i) {
        const TMenuData& e = list[i + 1];
        FUZZ_CHECK(e.Value > 0);
        FUZZ_CHECK(e.Value == Int32At(bytes, TDataFiles::HeaderSize + 4 + 4 * i));
        FUZZ_CHECK(e.Caption == TMenuList::StandardCaption(e.Value, kind));
    }
}

void FuzzTrigger(const QByteArray& bytes) {
    TTriggerSettings s = TTriggerSettings::StartDefaults();
    if (!TDataFiles::ParseTriggerSettings(bytes, s)) {
        FUZZ_CHECK(s == TTriggerSettings::StartDefaults());
        return;
    }
    FUZZ_CHECK(s.LevelPos >= -100 && s.LevelPos <= 100);
    FUZZ_CHECK(s.LevelNeg >= -100 && s.LevelNeg <= 100);
    // The record's 28 bytes, written back, are the ones read.
    const QByteArray again = TDataFiles::TriggerBytes(s);
    FUZZ_CHECK(std::memcmp(again.constData() + TDataFiles::HeaderSize,
                           bytes.constData() + TDataFiles::HeaderSize,
                           TTriggerSettings::ByteSize) == 0 ||
               s.DelayMs != s.DelayMs); // a NaN's payload may differ
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    FuzzList(bytes, lkSampleRate);
    FuzzList(bytes, lkSignalLength);
    FuzzTrigger(bytes);
    return 0;
}

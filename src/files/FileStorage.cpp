#include "files/FileStorage.h"

#include "vec/Vec.h"

#include <cstring>
#include <stdexcept>

namespace {

void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    Put16(p, uint16_t(v));
    Put16(p + 2, uint16_t(v >> 16));
}

} // namespace

void TFmtChunk::ToBytes(uint8_t* dst) const {
    std::memset(dst, 0, kSize);
    Put16(dst, wFormatTag);
    Put16(dst + 2, nChannels);
    Put32(dst + 4, nSamplesPerSec);
    Put32(dst + 8, nAvgBytesPerSec);
    Put16(dst + 12, nBlockAlign);
    Put16(dst + 14, wBitsPerSample);
    Put16(dst + 16, cbSize);
    if (wFormatTag != TagExtensible) return;
    // KSDATAFORMAT_SUBTYPE_PCM / _IEEE_FLOAT: the tag, then a fixed tail.
    static const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    Put16(dst + 18, wValidBitsPerSample);
    Put32(dst + 20, dwChannelMask);
    Put16(dst + 24, SubFormat);
    std::memcpy(dst + 26, guidTail, sizeof guidTail);
}

TFileStorage::TFileStorage() = default;

// The derived writer finishes an open file in its own destructor; anything
// still open here is only released.
TFileStorage::~TFileStorage() {
    AbortFile();
}

void TFileStorage::SetFileName(const std::string& value) {
    if (value == FFileName) return;
    CloseFile();
    if (FAutoFileFormat && !value.empty()) FFileFormat = FileFormatFromName(value);
    FOpen = false;
    FFileName = value;
}

void TFileStorage::SetFileFormat(TFileFormat value) {
    value = CheckedEnum(value, ffTxt, "FileFormat");
    if (!FAutoFileFormat) FFileFormat = value;
}

void TFileStorage::SetAutoFileFormat(bool value) {
    if (value && !FFileName.empty()) FFileFormat = FileFormatFromName(FFileName);
    FAutoFileFormat = value;
}

void TFileStorage::OpenFile() {
    CloseFile();
    if (FFileName.empty()) throw std::runtime_error("FileName is not defined!");
    switch (FFileFormat) {
    case ffWav:
        OpenWave();
        break;
    case ffSgl:
    case ffSfs:
        break; // built in memory, written by CloseFile
    default:
        if (FAppendFile)
            FFileStream.OpenAppend(FFileName);
        else
            FFileStream.Create(FFileName);
        break;
    }
    FOpen = true;
}

void TFileStorage::OpenWave() {
    TFmtChunk& f = FWaveFormat;
    f = TFmtChunk{};
    const uint16_t tag = (FPrecision == prDouble || FPrecision == prSingle) ? TFmtChunk::TagFloat
                                                                            : TFmtChunk::TagPcm;
    f.wFormatTag = tag;
    const double rate = RoundValue(SamplingFrequency(), rnRound);
    f.wBitsPerSample = static_cast<uint16_t>(8 * PrecisionBytes(FPrecision));
    if (!IsWavPrecision(FPrecision))
        throw std::runtime_error("Unsupported wav format: Precision <> prDouble (64), prInteger "
                                 "(32), prSingle(32), prInt24 (24), prSmallInt (16),  prByte (8)!");
    // A rate or channel count the header cannot hold would give a file no
    // reader accepts.
    if (!(rate >= 1.0 && rate <= 4294967295.0) || ChannelCount() > 65535)
        throw std::runtime_error("Sampling frequency or channel count out of range for a wave "
                                 "file!");
    f.nSamplesPerSec = static_cast<uint32_t>(rate);
    f.nChannels = static_cast<uint16_t>(ChannelCount());
    const uint64_t avg = uint64_t(f.wBitsPerSample / 8) * f.nChannels * f.nSamplesPerSec;
    f.nAvgBytesPerSec = avg > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(avg);
    f.nBlockAlign = static_cast<uint16_t>(f.nChannels * (f.wBitsPerSample / 8));
    f.cbSize = 0;
    if (f.nChannels > 2) {
        f.wFormatTag = TFmtChunk::TagExtensible;
        f.cbSize = 22;
        f.wValidBitsPerSample = f.wBitsPerSample;
        f.dwChannelMask = TFmtChunk::DirectOut;
        f.SubFormat = tag;
    }
    FWavePrecision = FPrecision;

    try {
        FRiff.Create(FFileName);
        FRiffChunk = TRiffChunk{FourCC("RIFF"), 0, FourCC("WAVE")};
        FRiff.CreateChunk(FRiffChunk);
        TRiffChunk fmt{FourCC("fmt ")};
        FRiff.CreateChunk(fmt);
        uint8_t bytes[TFmtChunk::kSize];
        f.ToBytes(bytes);
        FRiff.Write(bytes, sizeof bytes);
        FRiff.Ascend(fmt);
        FDataChunk = TRiffChunk{FourCC("data")};
        FRiff.CreateChunk(FDataChunk);
    } catch (const std::exception&) {
        FRiff.Abort();
        throw std::runtime_error("Error creating wave file!");
    }
}

void TFileStorage::AbortFile() noexcept {
    FRiff.Abort();
    FFileStream.Abort();
}

void TFileStorage::DefineProperties(TPropertyList& props) {
    TSignal::DefineProperties(props);
    // AutoFileFormat first. The stored format is taken as it was saved, even
    // with AutoFileFormat set (SetFileFormat would ignore it): a stream must
    // give back exactly the state it was saved from, also when a refused
    // stream puts the old state back. The name, which comes next, derives the
    // format again where it has an extension.
    props.Boolean(
        "AutoFileFormat", [this] { return AutoFileFormat(); },
        [this](bool v) { SetAutoFileFormat(v); }, true);
    props.Enum<TFileFormat>(
        "FileFormat", [this] { return FileFormat(); }, [this](TFileFormat v) { FFileFormat = v; },
        ffTxt, ffDat);
    props.String(
        "FileName", [this] { return FileName(); },
        [this](const std::string& v) { SetFileName(v); });
    props.Enum<TPrecision>(
        "Precision", [this] { return Precision(); }, [this](TPrecision v) { SetPrecision(v); },
        prInt24, prDouble);
    props.Boolean(
        "AppendFile", [this] { return AppendFile(); }, [this](bool v) { SetAppendFile(v); }, false);
}

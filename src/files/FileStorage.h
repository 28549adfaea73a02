#pragma once
// TFileStorage: a signal that owns an output file. It keeps the file name,
// the format (chosen by hand or from the name's extension), the sample
// precision, and the open file itself: a RIFF writer for WAV, a plain stream
// for the other binary and text formats, or lines of text kept in memory for
// the formats that are saved whole when the file is closed.

#include "analysis/Signal.h"
#include "files/BinaryFile.h"
#include "files/FileFormat.h"
#include "files/RiffWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// The 40 bytes of a WAV file's "fmt " chunk. One or two channels are plain
// PCM or float (tag 1 or 3, cbSize 0, the extension left zero), as these
// files always were; more channels are WAVE_FORMAT_EXTENSIBLE (tag 0xFFFE,
// cbSize 22), which readers need to take a third channel as meant.
struct TFmtChunk {
    static constexpr uint16_t TagPcm = 1, TagFloat = 3, TagExtensible = 0xFFFE;
    // Channels that are sensors, not loudspeakers: no speaker position.
    static constexpr uint32_t DirectOut = 0;

    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
    // The extension (all zero unless the tag is TagExtensible).
    uint16_t wValidBitsPerSample = 0;
    uint32_t dwChannelMask = 0;
    uint16_t SubFormat = 0; // TagPcm or TagFloat: the first two bytes of its GUID

    static constexpr int kSize = 40;
    void ToBytes(uint8_t* dst) const;
};

class TFileStorage : public TSignal {
public:
    HK_COMPONENT_CLASS(TFileStorage, TSignal)

    TFileStorage();
    ~TFileStorage() override;

    const std::string& FileName() const { return FFileName; }
    // A new name closes an open file first. With AutoFileFormat the format
    // follows the extension; an unknown one raises
    // "Unknown file file format extension: <ext>" and keeps the old name.
    void SetFileName(const std::string& value);

    TFileFormat FileFormat() const { return FFileFormat; }
    // Ignored while AutoFileFormat is set.
    void SetFileFormat(TFileFormat value);
    bool AutoFileFormat() const { return FAutoFileFormat; }
    // Turning it on derives the format from the current name again.
    void SetAutoFileFormat(bool value);

    TPrecision Precision() const { return FPrecision; }
    void SetPrecision(TPrecision value) { FPrecision = CheckedEnum(value, prInt24, "Precision"); }

    // Stream formats only: open an existing file and write at its end.
    bool AppendFile() const { return FAppendFile; }
    void SetAppendFile(bool value) { FAppendFile = value; }

    // True between OpenFile and CloseFile.
    bool IsOpen() const { return FOpen; }

    // Creates the file and writes everything that comes before the samples
    // (for WAV, the RIFF head, the "fmt " chunk and the head of "data").
    // An open file is finished first. Errors: "FileName is not defined!",
    // the unsupported-precision message for WAV, "Error creating wave file!",
    // or the system's reason for the other formats. A failed open leaves the
    // storage closed.
    virtual void OpenFile();
    // Finishes the file (sizes patched, trailing chunks written) and closes it.
    virtual void CloseFile() = 0;

protected:
    void DefineProperties(TPropertyList& props) override;
    // Drops any open handle without finishing the file (after a failure).
    void AbortFile() noexcept;

    TFileFormat FFileFormat = ffDat;
    TPrecision FPrecision = prDouble;
    bool FOpen = false;
    TBinaryFile FFileStream; // stream formats
    TRiffWriter FRiff;       // ffWav
    TRiffChunk FRiffChunk;   // the outer "RIFF"
    TRiffChunk FDataChunk;   // "data"
    TFmtChunk FWaveFormat;
    TPrecision FWavePrecision = prDouble; // the precision the WAV header was written for
    std::vector<std::string> FLines;      // text formats saved at close

private:
    void OpenWave();

    std::string FFileName;
    bool FAutoFileFormat = true;
    bool FAppendFile = false;
};

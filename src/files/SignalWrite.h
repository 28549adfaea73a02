#pragma once
// TSignalWrite: writes the Data of its Input signal to a file, block by block.
// Input may be the writer itself, so the usual way to save a WAV file is:
//
//   TSignalWrite w;                    // w.SetInput(&w) makes it write its own Data
//   w.SetAutoFileFormat(false);        // (or leave it on and use a ".wav" name)
//   w.SetFileFormat(ffWav);
//   w.SetPrecision(prSmallInt);        // 16 bits; prInt24, prInteger for 24, 32
//   w.SetRounding(rnRound);
//   w.SetChannelCount(1);
//   w.SetSamplingFrequency(44100);
//   w.SetData(&samples);               // already in integer sample units
//   w.SetFileName(path);
//   w.OpenFile(); w.WriteData(); w.CloseFile();
//
// The file is complete when CloseFile returns. Every failure raises; after a
// failed write the writer is closed and the partial file is left as it is.
//
// Formats: ffWav (RIFF/WAVE, "fmt " chunk of 40 bytes, extensible with no
// speaker positions for more than two channels, "data", then a
// "LIST"/"INFO" chunk with the date in "ICRD" and AuthorInfo in "ISFT");
// binary ffDat, ffBin, ffDbn (with a record header patched on close), ffDbl,
// ffRaw, ffPCM (bare values); text ffAsc, ffTxt (appended per block) and
// ffSgl, ffSfs (kept in memory, saved on close).

#include "analysis/Signal.h"
#include "files/FileStorage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TSignalWrite : public TFileStorage {
public:
    HK_COMPONENT_CLASS(TSignalWrite, TFileStorage)

    TSignalWrite();
    // Finishes an open file; a failure at that point cannot be reported and
    // is dropped.
    ~TSignalWrite() override;

    TRounding Rounding() const { return FRounding; }
    void SetRounding(TRounding value) { FRounding = CheckedEnum(value, rnRound, "Rounding"); }
    // Kept for multi-record files; records are always written at the end.
    int RecordNumber() const { return FRecordNumber; }
    void SetRecordNumber(int value) { FRecordNumber = value; }
    // Text of the WAV "ISFT" chunk; empty means "Unknown".
    const std::string& AuthorInfo() const { return FAuthorInfo; }
    void SetAuthorInfo(const std::string& value) {
        FAuthorInfo = value.empty() ? "Unknown" : value;
    }
    // Number patterns of real and imaginary parts in the text formats.
    const std::string& ReFormat() const { return FReFormat; }
    void SetReFormat(const std::string& value) { FReFormat = value; }
    const std::string& ImFormat() const { return FImFormat; }
    void SetImFormat(const std::string& value) { FImFormat = value; }

    // Values written since the file was opened, and in frames and seconds.
    int64_t TotalRecordLength() const { return FTotalRecordLength; }
    int64_t RecordLength() const { return FTotalRecordLength / ChannelCount(); }
    double RecordTime() const { return double(RecordLength()) / SamplingFrequency(); }

    // Text stored in the WAV "ICRD" chunk. Unset: the local date as YYYY-MM-DD.
    std::function<std::string()> OnGetDateText;

    // Appends all of Input's Data as one block, opening the file and writing
    // the record header first when needed. Does nothing while not Active.
    // Errors: "Input = nil!", "Input.Data.Length must be divisable with
    // Input.ChannelCount!", "Block save not supported for this FileFormat!",
    // "FIOHandle = nil", "Dynamics not supported WaveFormat.wBitsPerSample = <bits>",
    // "FileStream = nil", "Error writing wave file!", or the system's reason.
    void WriteData();
    // Starts a record: patches the previous record header, writes a new one.
    void WriteHeader();
    // Writes one whole record (header and Input's Data).
    void WriteRecord();
    // Patches the length (and duration) of the current record header.
    void UpdateHeader();
    // Finishes and closes; with no file open it only resets the counters.
    // Error: "Error closing wav file!" (WAV) or the system's reason.
    void CloseFile() override;

protected:
    // Takes timing from Input, writes its Data, closes at the end of the input.
    TPipeState InternalUpdate() override;
    TPipeState Pull() override;
    void DefineProperties(TPropertyList& props) override;

private:
    // Checks shared by WriteData and WriteRecord; null when not Active.
    TSignal* PrepareWrite();
    void StartRecord(const TSignal& in);
    void WriteValues(const TSignal& in);
    void WriteWaveBlock(const TSignal& in);
    void WriteStream(const void* data, std::size_t bytes);
    void FinishWave();
    void SaveLines();
    std::string FormatValue(double value, bool imaginary) const;
    // Closes after a failure and raises message.
    [[noreturn]] void Fail(const std::string& message);

    TRounding FRounding = rnTrunc;
    int FRecordNumber = 0;
    int64_t FTotalRecordLength = 0;
    std::string FAuthorInfo = "Unknown";
    std::string FReFormat, FImFormat;

    bool FHeaderWritten = false;
    int FValueWidth = 0;          // bytes per value of ffBin (4) and ffDbn (8)
    int64_t FHeaderPosition = 0;  // file offset of the current record header
    double FHeaderFrequency = 0;  // sampling frequency of the current record
    std::size_t FHeaderLine = 0;  // first line of the current ffSfs record
    std::vector<uint8_t> FBuffer; // one converted block
};

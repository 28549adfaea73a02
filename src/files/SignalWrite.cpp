/*
 * Writes the Input signal's data to a file in one of several binary or text layouts, one block at
 * a time. StartRecord writes a record header and remembers where it lies, WriteValues appends each
 * block, and UpdateHeader patches the header with the counted length. ffSgl and ffSfs collect
 * FLines in memory and reach disk only in SaveLines on close. CloseFile finishes whichever of
 * FRiff or FFileStream is open. Every write failure goes through Fail, which resets the writer's
 * state and raises.
 */
#include "files/SignalWrite.h"

#include "files/FileTime.h"
#include "files/SampleEncoder.h"
#include "vec/NumberPattern.h"

#include <cstring>
#include <ctime>
#include <stdexcept>

namespace {

// The local date as YYYY-MM-DD for the ICRD chunk, taken from FileTime. strftime with this pattern
// produces only digits and dashes.
std::string LocalDate() {
    const std::time_t now = FileTime();
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// Appends the raw bytes of v in machine byte order. Every binary header field is built this way.
template <typename T> void Append(std::vector<uint8_t>& b, T v) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    b.insert(b.end(), raw, raw + sizeof(T));
}

} // namespace

TSignalWrite::TSignalWrite() = default;

TSignalWrite::~TSignalWrite() {
    try {
        CloseFile();
    } catch (...) {
    }
}

// Clears the same state as CloseFile, so the next write opens a new file and writes a new header.
void TSignalWrite::Fail(const std::string& message) {
    AbortFile();
    FLines.clear();
    FOpen = false;
    FHeaderWritten = false;
    FTotalRecordLength = 0;
    throw std::runtime_error(message);
}

TSignal* TSignalWrite::PrepareWrite() {
    TSignal* in = dynamic_cast<TSignal*>(Input());
    if (!in) throw std::runtime_error("Input = nil!");
    // This check runs before the Active test, so a malformed Input raises even while writing is
    // switched off.
    if (in->Data().Length() % in->ChannelCount() != 0)
        throw std::runtime_error("Input.Data.Length must be divisable with Input.ChannelCount!");
    if (!Active()) return nullptr;
    return in;
}

void TSignalWrite::WriteData() {
    TSignal* in = PrepareWrite();
    if (!in) return;
    // ffSgl puts a whole record on one line, so it is written only through WriteRecord. Formats
    // ordered after ffTxt have no block writer.
    if (FFileFormat == ffSgl || FFileFormat > ffTxt)
        throw std::runtime_error("Block save not supported for this FileFormat!");
    if (!FOpen) OpenFile();
    if (!FHeaderWritten) StartRecord(*in);
    // The count grows only after WriteValues returns, because ffAsc reads the running count to
    // time the first frame of this block. Example: two mono blocks of 100 values leave 100, then
    // 200.
    const int64_t before = FTotalRecordLength;
    WriteValues(*in);
    FTotalRecordLength = before + in->Length();
}

void TSignalWrite::WriteHeader() {
    TSignal* in = PrepareWrite();
    if (!in) return;
    if (!FOpen) OpenFile();
    StartRecord(*in);
}

void TSignalWrite::WriteRecord() {
    TSignal* in = PrepareWrite();
    if (!in) return;
    if (!FOpen) OpenFile();
    StartRecord(*in);
    WriteValues(*in);
    // A whole record replaces the count instead of adding to it, since StartRecord has just reset
    // the count to 0.
    FTotalRecordLength = in->Length();
}

void TSignalWrite::StartRecord(const TSignal& in) {
    // A new header first closes the previous record, patching its length while FHeaderPosition
    // still points at that record.
    if (FHeaderWritten) UpdateHeader();
    FHeaderWritten = true;
    FTotalRecordLength = 0;
    FHeaderFrequency = in.SamplingFrequency();
    const int32_t length = in.Length();
    // Duration in seconds: 44100 values at 44100 Hz give 1.0. These are the Input's figures; on
    // close UpdateHeader overwrites them with the counted total.
    const double duration = in.Length() / FHeaderFrequency;
    std::vector<uint8_t> head;
    switch (FFileFormat) {
    case ffDat:
        // ffDat keeps the frequency, precision, complex flag and channel count as first written.
        // Only its leading length is patched later.
        Append(head, length);
        Append(head, FHeaderFrequency);
        Append(head, int32_t(FPrecision));
        Append(head, int32_t(in.Complex()));
        Append(head, int32_t(in.ChannelCount()));
        break;
    case ffBin:
        FValueWidth = 4;
        Append(head, length);
        Append(head, float(duration));
        break;
    case ffDbn:
        FValueWidth = 8;
        Append(head, length);
        Append(head, duration);
        break;
    case ffSgl:
        // Text headers are lines in FLines. UpdateHeader rewrites the ffSfs lines at FHeaderLine;
        // the ffSgl lines stay as first written.
        FHeaderLine = FLines.size();
        FLines.push_back(std::to_string(length));
        FLines.push_back(FormatNumber(duration, ""));
        return;
    case ffSfs:
        FHeaderLine = FLines.size();
        FLines.push_back(std::to_string(length));
        FLines.push_back(FormatNumber(duration, "0.###"));
        FLines.emplace_back();
        return;
    default:
        return; // no record header
    }
    if (!FFileStream.IsOpen()) throw std::runtime_error("FileStream = nil");
    // The offset is taken before the header is written, so UpdateHeader can seek back to it later.
    FHeaderPosition = FFileStream.Position();
    WriteStream(head.data(), head.size());
}

void TSignalWrite::UpdateHeader() {
    if (!FHeaderWritten) return;
    const int32_t length = static_cast<int32_t>(FTotalRecordLength);
    // The patch carries the values counted by WriteData, not the Input length that StartRecord
    // wrote. For ffBin the duration is narrowed to float, as in its header.
    const double duration = double(FTotalRecordLength) / FHeaderFrequency;
    std::vector<uint8_t> patch;
    switch (FFileFormat) {
    case ffDat:
        Append(patch, length);
        break;
    case ffBin:
        Append(patch, length);
        Append(patch, float(duration));
        break;
    case ffDbn:
        Append(patch, length);
        Append(patch, duration);
        break;
    case ffSfs:
        // Skips the rewrite when the record's two header lines are not present.
        if (FHeaderLine + 1 < FLines.size()) {
            FLines[FHeaderLine] = std::to_string(length);
            FLines[FHeaderLine + 1] = FormatNumber(duration, "0.###");
        }
        return;
    default:
        return;
    }
    if (!FFileStream.IsOpen()) throw std::runtime_error("FileStream = nil");
    // Seeks back, overwrites only the leading header fields, and returns to the end so later
    // blocks still append. A stream error becomes Fail.
    try {
        const int64_t end = FFileStream.Position();
        FFileStream.Seek(FHeaderPosition);
        FFileStream.Write(patch.data(), patch.size());
        FFileStream.Seek(end);
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

void TSignalWrite::WriteStream(const void* data, std::size_t bytes) {
    if (!FFileStream.IsOpen()) throw std::runtime_error("FileStream = nil");
    try {
        FFileStream.Write(data, bytes);
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

std::string TSignalWrite::FormatValue(double value, bool imaginary) const {
    return FormatNumber(value, imaginary ? FImFormat : FReFormat);
}

void TSignalWrite::WriteValues(const TSignal& in) {
    const TVec& data = in.Data();
    // For complex data ValueCount is twice Length. The binary formats convert every double, while
    // the text formats loop over Length and index pairs.
    const int values = data.ValueCount(); // complex data: (re, im) pairs
    const double* v = data.Values();
    const bool cplx = data.Complex();
    const int channels = in.ChannelCount();
    std::string text;
    switch (FFileFormat) {
    case ffWav:
        WriteWaveBlock(in);
        return;
    case ffDat:
    case ffRaw:
    case ffPCM:
        // The buffer is reused between blocks, so memory is allocated again only when a block is
        // larger than any before.
        FBuffer.resize(std::size_t(values) * PrecisionBytes(FPrecision));
        EncodeSamples(v, values, FPrecision, FRounding, FBuffer.data());
        WriteStream(FBuffer.data(), FBuffer.size());
        return;
    case ffBin:
        FBuffer.resize(std::size_t(values) * 4);
        // ffBin always stores 4-byte floats, whatever FPrecision says, to match FValueWidth = 4 in
        // its header.
        EncodeSamples(v, values, prSingle, rnTrunc, FBuffer.data());
        WriteStream(FBuffer.data(), FBuffer.size());
        return;
    case ffDbn:
    case ffDbl:
        // Doubles go out unconverted, straight from the signal's memory.
        WriteStream(v, std::size_t(values) * sizeof(double));
        return;
    case ffSgl:
        // ffSgl puts every value of the record on one ';'-separated line, followed by an empty
        // line.
        for (int i = 0; i < values; ++i) {
            if (i > 0) text += ';';
            text += FormatNumber(v[i], "");
        }
        FLines.push_back(text);
        FLines.emplace_back();
        return;
    case ffSfs:
        for (int i = 0; i < data.Length(); ++i) {
            if (cplx)
                FLines.push_back(FormatValue(v[2 * i], false) + '\t' +
                                 FormatValue(v[2 * i + 1], true));
            else
                FLines.push_back(FormatValue(v[i], false));
        }
        return;
    case ffAsc: {
        // time of the value's frame, then the value; frames continue the record
        const int64_t firstFrame = FTotalRecordLength / channels;
        for (int i = 0; i < data.Length(); ++i) {
            text += FormatNumber(in.StartTime() + double(firstFrame + i / channels) * in.Dt(), "");
            text += '\t';
            text += FormatValue(cplx ? v[2 * i] : v[i], false);
            if (cplx) text += '\t' + FormatValue(v[2 * i + 1], true);
            text += '\n';
        }
        WriteStream(text.data(), text.size());
        return;
    }
    case ffTxt:
        for (int i = 0; i < data.Length(); ++i) {
            text += FormatValue(cplx ? v[2 * i] : v[i], false);
            if (cplx) text += '\t' + FormatValue(v[2 * i + 1], true);
            // Channels of one frame are separated by tabs, and each frame ends with a newline.
            // With two channels a line reads a, tab, b.
            text += (i + 1) % channels == 0 ? '\n' : '\t';
        }
        WriteStream(text.data(), text.size());
        return;
    }
    throw std::runtime_error("Block save not supported for this FileFormat!");
}

void TSignalWrite::WriteWaveBlock(const TSignal& in) {
    if (!FRiff.IsOpen()) throw std::runtime_error("FIOHandle = nil");
    // A precision other than the header's would fill the file with samples
    // of the wrong width.
    if (!IsWavPrecision(FPrecision) || FPrecision != FWavePrecision)
        throw std::runtime_error("Dynamics not supported WaveFormat.wBitsPerSample = " +
                                 std::to_string(FWaveFormat.wBitsPerSample));
    if (in.Complex()) throw std::runtime_error("Complex data can not be written to a wave file!");
    const int n = in.Length();
    FBuffer.resize(std::size_t(n) * PrecisionBytes(FPrecision));
    EncodeSamples(in.Data().Values(), n, FPrecision, FRounding, FBuffer.data());
    try {
        // Every FRiff.Write error, including the 4 GiB limit, is reported with one fixed message.
        FRiff.Write(FBuffer.data(), FBuffer.size());
    } catch (const std::exception&) {
        Fail("Error writing wave file!");
    }
}

void TSignalWrite::FinishWave() {
    try {
        // The closing order follows the RIFF nesting. The data chunk is closed first, then
        // LIST/INFO with its two text chunks is added inside the outer chunk. The RIFF size is
        // patched last so that it counts everything.
        const std::string date = OnGetDateText ? OnGetDateText() : LocalDate();
        FRiff.Ascend(FDataChunk);
        // Aggregate order is Id, Size, FormType, so INFO becomes the list's form type.
        TRiffChunk list{FourCC("LIST"), 0, FourCC("INFO")};
        FRiff.CreateChunk(list);
        TRiffChunk created{FourCC("ICRD")};
        FRiff.CreateChunk(created);
        FRiff.Write(date.data(), date.size());
        FRiff.Ascend(created);
        TRiffChunk software{FourCC("ISFT")};
        FRiff.CreateChunk(software);
        FRiff.Write(FAuthorInfo.data(), FAuthorInfo.size());
        FRiff.Ascend(software);
        FRiff.Ascend(list);
        FRiff.Ascend(FRiffChunk);
        FRiff.Close();
    } catch (const std::exception&) {
        Fail("Error closing wav file!");
    }
}

// The lines are joined with newlines and written in a single Create, Write and Close.
void TSignalWrite::SaveLines() {
    std::string text;
    for (const std::string& line : FLines) {
        text += line;
        text += '\n';
    }
    TBinaryFile file;
    file.Create(FileName());
    file.Write(text);
    file.Close();
}

void TSignalWrite::CloseFile() {
    try {
        // At most one branch runs: a WAV file, a binary or appended-text stream, or an opened
        // in-memory text format. With nothing open, only the reset below happens.
        if (FRiff.IsOpen()) {
            FinishWave();
        } else if (FFileStream.IsOpen()) {
            UpdateHeader();
            FFileStream.Close();
        } else if (FOpen && (FFileFormat == ffSgl || FFileFormat == ffSfs)) {
            UpdateHeader();
            SaveLines();
        }
    } catch (const std::exception& e) {
        // Fail resets the state and raises, so the reset lines below run only on success.
        Fail(e.what());
    }
    FLines.clear();
    FOpen = false;
    FHeaderWritten = false;
    FTotalRecordLength = 0;
}

TPipeState TSignalWrite::InternalUpdate() {
    TSignal* in = dynamic_cast<TSignal*>(Input());
    if (in) {
        SetChannelCount(in->ChannelCount());
        SetSamplingFrequency(in->SamplingFrequency());
    }
    WriteData();
    // Closes when the input reports its last block, after that block has been written.
    if (in && in->PipeState() == pipeEnd) CloseFile();
    return pipeOK;
}

TPipeState TSignalWrite::Pull() {
    const TPipeState r = TFileStorage::Pull();
    if (r == pipeEnd) CloseFile();
    return r;
}

void TSignalWrite::DefineProperties(TPropertyList& props) {
    TFileStorage::DefineProperties(props);
    props.Enum<TRounding>(
        "Rounding", [this] { return Rounding(); }, [this](TRounding v) { SetRounding(v); },
        rnRound, rnTrunc);
    props.Integer(
        "RecordNumber", [this] { return RecordNumber(); },
        [this](int64_t v) { SetRecordNumber(int(v)); }, 0);
    props.String(
        "AuthorInfo", [this] { return AuthorInfo(); },
        [this](const std::string& v) { SetAuthorInfo(v); });
    props.String(
        "ReFormat", [this] { return ReFormat(); },
        [this](const std::string& v) { SetReFormat(v); });
    props.String(
        "ImFormat", [this] { return ImFormat(); },
        [this](const std::string& v) { SetImFormat(v); });
}

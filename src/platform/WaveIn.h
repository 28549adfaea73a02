#pragma once
// TWaveIn: one opened wave-input device. It fills the buffers it is given in
// the order they were queued and reports each filled buffer through the
// notification given at open, run on the owner thread by a poster. Frames
// that arrive while no buffer is queued are lost.
//
// Results are codes: 0 success, positive codes of our own (TWaveResult),
// negative codes from the audio library; WaveInErrorText turns any of them
// into text.

#include <cstdint>
#include <functional>
#include <string>

enum TWaveResult : int {
    wrNoError = 0,
    wrError = 1,
    wrBadDeviceId = 2,
    wrAllocated = 4,
    wrNoDriver = 6,
    wrNoMem = 7,
    wrInvalParam = 11,
    wrBadFormat = 32,
    wrStillRecording = 33,
    wrUnprepared = 34,
    wrSourceError = 40,
};

// Sample format: 8-bit samples are unsigned, 16/24/32-bit signed
// little-endian integers, 24-bit packed in three bytes, or with
// FloatingPoint 32-bit floats with full scale at ±1 (interfaces of many
// channels often deliver those); channels interleaved, as many as the device
// offers.
struct TDeviceFormat {
    int Channels = 1;
    int SamplesPerSec = 22050;
    int BitsPerSample = 16;
    bool FloatingPoint = false; // BitsPerSample 32 only
    int BlockAlign() const { return (BitsPerSample / 8) * Channels; }
};

// Header flags, as the recorder sees them.
enum : uint32_t {
    whdrDone = 1,     // the device has finished with the buffer
    whdrPrepared = 2, // PrepareHeader succeeded
    whdrInQueue = 16, // queued at the device
};

struct TWaveHeader {
    uint8_t* Data = nullptr;
    int BufferLength = 0;  // bytes
    int BytesRecorded = 0; // bytes filled when returned
    uint32_t Flags = 0;
};

// Called on the owner thread for every returned buffer, in queue order.
using TWaveInNotify = std::function<void(TWaveHeader* header)>;

class TWaveIn {
public:
    virtual ~TWaveIn() = default;
    virtual int PrepareHeader(TWaveHeader& header);
    virtual int UnprepareHeader(TWaveHeader& header);
    // Queues a prepared buffer (owner thread).
    virtual int AddBuffer(TWaveHeader& header) = 0;
    virtual int Start() = 0;
    // Stops input and returns every queued buffer, partly filled, with a
    // notification each (posted before Reset returns). The position restarts
    // at 0.
    virtual int Reset() = 0;
    // Frames stored into buffers since Start.
    virtual int GetPosition(int64_t& frames) = 0;
    // Ends the device's use; returns wrStillRecording while buffers are
    // queued (call Reset first). Destruction closes as well.
    virtual int Close() = 0;
};

std::string WaveInErrorText(int result);

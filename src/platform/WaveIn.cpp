/*
 * Default header handling for devices, and text for every result code: negative codes get
 * PortAudio's own text, the TWaveResult codes get fixed sentences.
 */
#include "platform/WaveIn.h"

#include <portaudio.h>

int TWaveIn::PrepareHeader(TWaveHeader& header) {
    // Nothing is allocated; preparing only checks the buffer and sets whdrPrepared.
    if (!header.Data || header.BufferLength <= 0) return wrInvalParam;
    header.Flags |= whdrPrepared;
    return wrNoError;
}

int TWaveIn::UnprepareHeader(TWaveHeader& header) {
    // A buffer still queued keeps its prepared flag, and the call fails.
    if (header.Flags & whdrInQueue) return wrStillRecording;
    header.Flags &= ~whdrPrepared;
    return wrNoError;
}

std::string WaveInErrorText(int result) {
    // PortAudio error codes are negative, so they never collide with the positive codes below.
    if (result < 0) return Pa_GetErrorText(result);
    switch (result) {
    case wrNoError:
        return "The specified command was carried out.";
    case wrError:
        return "Undefined external error.";
    case wrBadDeviceId:
        return "The device identifier is out of range.";
    case wrAllocated:
        return "The device is already in use.";
    case wrNoDriver:
        return "There is no wave input device.";
    case wrNoMem:
        return "Not enough memory for the wave input device.";
    case wrInvalParam:
        return "An invalid parameter was passed to the wave input device.";
    case wrBadFormat:
        return "The device does not support the requested sample format.";
    case wrStillRecording:
        return "Buffers are still queued at the wave input device.";
    case wrUnprepared:
        return "The buffer was not prepared.";
    case wrSourceError:
        return "The simulated input's audio file cannot be read.";
    // A code outside the list, such as 3, reads as "Unknown wave input error 3."
    default:
        return "Unknown wave input error " + std::to_string(result) + ".";
    }
}

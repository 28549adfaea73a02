#pragma once
// TWaveFormatRecord: the recording format as the classic PCM / extensible
// wave format header describes it. The recorder keeps it up to date with its
// properties; the device is opened with the essentials of it.

#include <array>
#include <cstdint>

struct TWaveFormatRecord {
    static constexpr uint16_t TagPcm = 1;
    static constexpr uint16_t TagExtensible = 0xFFFE;
    static constexpr uint32_t SpeakerFrontLeftRight = 3;
    // 00000001-0000-0010-8000-00AA00389B71, in its byte order on disk.
    static constexpr std::array<uint8_t, 16> SubFormatPcm = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                             0x10, 0x00, 0x80, 0x00, 0x00, 0xAA,
                                                             0x00, 0x38, 0x9B, 0x71};
    // 00000003-...: 32-bit IEEE floats.
    static constexpr std::array<uint8_t, 16> SubFormatFloat = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                               0x10, 0x00, 0x80, 0x00, 0x00, 0xAA,
                                                               0x00, 0x38, 0x9B, 0x71};

    uint16_t FormatTag = TagPcm;
    uint16_t Channels = 1;
    uint32_t SamplesPerSec = 22050;
    uint32_t AvgBytesPerSec = 44100;
    uint16_t BlockAlign = 2;
    uint16_t BitsPerSample = 16;
    uint16_t ExtraSize = 0;
    uint16_t ValidBitsPerSample = 0;
    uint32_t ChannelMask = 0;
    std::array<uint8_t, 16> SubFormat{};
};

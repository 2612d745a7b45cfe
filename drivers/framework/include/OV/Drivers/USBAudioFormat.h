#pragma once

// The coders between the rings of AudioBuffer and the bytes of an isochronous request: 24-bit PCM in 4-byte
// slots (code 129), packed 24-bit PCM (130) and the three vendor layouts (codes 0, 2, 3), and the silence of each.

#include "OV/Drivers/AudioBuffer.h"

#include <cstdint>
#include <span>

namespace OV::Drivers {

namespace DeviceFormat {
inline constexpr uint32_t kVobex0 = 0;
inline constexpr uint32_t kVobex2 = 2;
inline constexpr uint32_t kVobex3 = 3;
inline constexpr uint32_t kPCM24 = 129;
inline constexpr uint32_t kPCM24Packed = 130;
inline constexpr uint32_t kNone = 255;
} // namespace DeviceFormat

// One packet of an isochronous request: where its bytes lie in the request's data, how many, and its status
// (0 when good).
struct IsoPacket {
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t status = 0;
};

// The packets of one request over its data buffer. Every packet lies inside the data (the caller's invariant).
struct IsoRequestData {
    std::span<uint8_t> data;
    std::span<IsoPacket> packets;
    uint32_t startFrame = 0;

    bool isEmpty() const;
};

class USBAudioFormat {
public:
    // 3 for codes 0 and 130, else 4.
    static uint32_t bytesPerSample(uint32_t format);

    // Device bytes into the ring (packets with an error status are skipped). False when the ring is full at the
    // start, or on a vendor marker that does not match.
    static bool decode(uint32_t format, const IsoRequestData& request, AudioBuffer& ring);
    // The ring into every packet. False when the ring runs empty.
    static bool encode(uint32_t format, IsoRequestData& request, AudioBuffer& ring);
    // The format's silence in every packet.
    static void silence(uint32_t format, IsoRequestData& request, uint32_t channels);

    static bool decodeVobex0(const IsoRequestData& request, AudioBuffer& ring);
    static bool decodeVobex2(const IsoRequestData& request, AudioBuffer& ring);
    static bool decodeVobex3(const IsoRequestData& request, AudioBuffer& ring);
    static bool decodePCM24(const IsoRequestData& request, AudioBuffer& ring);
    static bool decodePCM24Packed(const IsoRequestData& request, AudioBuffer& ring);
    static bool encodeVobex0(IsoRequestData& request, AudioBuffer& ring);
    static bool encodeVobex2(IsoRequestData& request, AudioBuffer& ring);
    static bool encodeVobex3(IsoRequestData& request, AudioBuffer& ring);
    static bool encodePCM24(IsoRequestData& request, AudioBuffer& ring);
    static bool encodePCM24Packed(IsoRequestData& request, AudioBuffer& ring);
    static void initChannelLayoutA(IsoRequestData& request, uint32_t channels);
    static void initChannelLayoutB(IsoRequestData& request, uint32_t channels);
};

} // namespace OV::Drivers

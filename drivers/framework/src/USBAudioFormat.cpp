#include "OV/Drivers/USBAudioFormat.h"

#include "OV/Drivers/DebugPrint.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace OV::Drivers {

namespace {

enum class Role : uint8_t { High, Middle, Low, Zero, Marker };

struct ByteRole {
    uint8_t channel = 0;
    Role role = Role::Zero;
    uint8_t marker = 0; // the marker value expected (decoding) or written (encoding)
};

// Where each byte of a frame goes, and where a request's byte stream begins in a frame.
struct FrameLayout {
    static constexpr uint32_t kMaxFrameBytes = 64;

    uint32_t frameBytes = 0;
    uint32_t startOffset = 0;
    bool restartEachPacket = true; // frames begin at the start of each packet
    std::array<ByteRole, kMaxFrameBytes> roles{};
};

constexpr Role kSampleRows[3] = {Role::High, Role::Middle, Role::Low};

FrameLayout pcmLayout(uint32_t channels, bool packed) {
    FrameLayout layout;
    const uint32_t width = packed ? 3 : 4;
    layout.frameBytes = std::min(channels, AudioBuffer::kMaxChannels) * width;
    for (uint32_t p = 0; p < layout.frameBytes; ++p) {
        const uint32_t k = p % width;
        const Role role = packed ? (k == 0   ? Role::Low
                                    : k == 1 ? Role::Middle
                                             : Role::High)
                                 : (k == 0   ? Role::Zero
                                    : k == 1 ? Role::Low
                                    : k == 2 ? Role::Middle
                                             : Role::High);
        layout.roles[p] = {uint8_t(p / width), role, 0};
    }
    return layout;
}

// Vendor layouts 0 and 2: rows of c = channels / 2 bytes, the even channels' rows first, then the odd channels'.
FrameLayout rowLayout(uint32_t channels, bool withMarkers, bool decoding) {
    FrameLayout layout;
    const uint32_t c = std::min(channels, AudioBuffer::kMaxChannels) / 2;
    const uint32_t rowsPerHalf = withMarkers ? 4 : 3;
    layout.frameBytes = c * rowsPerHalf * 2;
    layout.restartEachPacket = false;
    layout.startOffset = withMarkers ? (decoding ? 3 * c : 5 * c) : (decoding ? 2 * c : 4 * c);
    for (uint32_t p = 0; p < layout.frameBytes; ++p) {
        const uint32_t row = p / c;
        const uint32_t k = p % c;
        const uint32_t half = row / rowsPerHalf;
        const uint32_t rowInHalf = row % rowsPerHalf;
        const uint8_t channel = uint8_t(2 * k + half);
        if (rowInHalf < 3) {
            layout.roles[p] = {channel, kSampleRows[rowInHalf], 0};
        } else {
            // The device answers with the markers of the other half: 2k + 1 in the even half, 2k in the odd one.
            const uint8_t marker = decoding ? uint8_t(2 * k + (half == 0 ? 1 : 0)) : channel;
            layout.roles[p] = {channel, Role::Marker, marker};
        }
    }
    return layout;
}

FrameLayout markedLayout(uint32_t channels) {
    FrameLayout layout;
    layout.frameBytes = std::min(channels, AudioBuffer::kMaxChannels) * 4;
    for (uint32_t p = 0; p < layout.frameBytes; ++p) {
        const uint8_t channel = uint8_t(p / 4);
        const uint32_t k = p % 4;
        layout.roles[p] = k < 3 ? ByteRole{channel, kSampleRows[k], 0} : ByteRole{channel, Role::Marker, channel};
    }
    return layout;
}

void setByte(int32_t& sample, Role role, uint8_t byte) {
    switch (role) {
    case Role::High:
        sample = int32_t(uint32_t(sample) & 0xFFFFu) | int32_t(uint32_t(int32_t(int8_t(byte))) << 16);
        break;
    case Role::Middle:
        sample = int32_t((uint32_t(sample) & ~0xFF00u) | (uint32_t(byte) << 8));
        break;
    case Role::Low:
        sample = int32_t((uint32_t(sample) & ~0xFFu) | byte);
        break;
    default:
        break;
    }
}

uint8_t getByte(int32_t sample, Role role) {
    switch (role) {
    case Role::High:
        return uint8_t(uint32_t(sample) >> 16);
    case Role::Middle:
        return uint8_t(uint32_t(sample) >> 8);
    case Role::Low:
        return uint8_t(sample);
    default:
        return 0;
    }
}

bool decodeWith(const FrameLayout& layout, const IsoRequestData& request, AudioBuffer& ring, const char* name) {
    if (request.isEmpty() || layout.frameBytes == 0) {
        return true;
    }
    if (ring.isFull()) {
        driverPrint("USBAudioFormat::%s: sample buffer overrun! (frame %d)\n", name, int(request.startFrame));
        return false;
    }
    uint32_t pos = layout.startOffset;
    for (const IsoPacket& packet : request.packets) {
        if (layout.restartEachPacket) {
            pos = 0;
        }
        if (packet.status != 0) {
            continue;
        }
        const uint8_t* bytes = request.data.data() + packet.offset;
        for (uint32_t i = 0; i < packet.length; ++i) {
            const ByteRole& role = layout.roles[pos];
            if (role.role == Role::Marker) {
                if (bytes[i] != role.marker) {
                    return false;
                }
            } else if (role.role != Role::Zero && role.channel < ring.channels()) {
                setByte(ring.channel(role.channel)[ring.writePosition()], role.role, bytes[i]);
            }
            if (++pos == layout.frameBytes) {
                pos = 0;
                ring.advanceWrite(1);
            }
        }
    }
    return true;
}

bool encodeWith(const FrameLayout& layout, IsoRequestData& request, AudioBuffer& ring, const char* name) {
    if (request.isEmpty() || layout.frameBytes == 0) {
        return true;
    }
    uint32_t pos = layout.startOffset;
    bool frameStart = true;
    for (const IsoPacket& packet : request.packets) {
        if (layout.restartEachPacket && pos != 0) {
            pos = 0;
            frameStart = true;
        }
        uint8_t* bytes = request.data.data() + packet.offset;
        for (uint32_t i = 0; i < packet.length; ++i) {
            if (frameStart) {
                if (ring.readPosition() == ring.writePosition()) {
                    driverPrint("USBAudioFormat::%s: output buffer underrun! (frame %d)\n", name,
                                int(request.startFrame));
                    return false;
                }
                frameStart = false;
            }
            const ByteRole& role = layout.roles[pos];
            if (role.role == Role::Marker) {
                bytes[i] = role.marker;
            } else if (role.role == Role::Zero || role.channel >= ring.channels()) {
                bytes[i] = 0;
            } else {
                bytes[i] = getByte(ring.channel(role.channel)[ring.readPosition()], role.role);
            }
            if (++pos == layout.frameBytes) {
                pos = 0;
                frameStart = true;
                ring.advanceRead(1);
            }
        }
    }
    return true;
}

// PCM requests of whole frames (the usual ones) without the byte-role table: the same result, sample by sample.
bool wholeFrames(const IsoRequestData& request, uint32_t frameBytes, bool skipBadPackets) {
    return frameBytes != 0 && std::all_of(request.packets.begin(), request.packets.end(), [&](const IsoPacket& p) {
               return (skipBadPackets && p.status != 0) || p.length % frameBytes == 0;
           });
}

void decodePcmFrames(const IsoRequestData& request, AudioBuffer& ring, uint32_t width) {
    const uint32_t channels = std::min(ring.channels(), AudioBuffer::kMaxChannels);
    const uint32_t frameBytes = channels * width;
    const uint32_t low = width - 3; // 4-byte slots lead with a zero byte
    for (const IsoPacket& packet : request.packets) {
        if (packet.status != 0) {
            continue;
        }
        const uint8_t* bytes = request.data.data() + packet.offset;
        for (uint32_t at = 0; at < packet.length; at += frameBytes) {
            const uint32_t write = ring.writePosition();
            for (uint32_t c = 0; c < channels; ++c) {
                const uint8_t* sample = bytes + at + c * width + low;
                ring.channel(c)[write] =
                    int32_t(uint32_t(int32_t(int8_t(sample[2]))) << 16 | uint32_t(sample[1]) << 8 | sample[0]);
            }
            ring.advanceWrite(1);
        }
    }
}

bool encodePcmFrames(IsoRequestData& request, AudioBuffer& ring, uint32_t width, const char* name) {
    const uint32_t channels = std::min(ring.channels(), AudioBuffer::kMaxChannels);
    const uint32_t frameBytes = channels * width;
    const uint32_t low = width - 3;
    for (const IsoPacket& packet : request.packets) {
        uint8_t* bytes = request.data.data() + packet.offset;
        for (uint32_t at = 0; at < packet.length; at += frameBytes) {
            if (ring.readPosition() == ring.writePosition()) {
                driverPrint("USBAudioFormat::%s: output buffer underrun! (frame %d)\n", name, int(request.startFrame));
                return false;
            }
            const uint32_t read = ring.readPosition();
            for (uint32_t c = 0; c < channels; ++c) {
                uint8_t* sample = bytes + at + c * width;
                const uint32_t value = uint32_t(ring.channel(c)[read]);
                if (low != 0) {
                    sample[0] = 0;
                }
                sample[low] = uint8_t(value);
                sample[low + 1] = uint8_t(value >> 8);
                sample[low + 2] = uint8_t(value >> 16);
            }
            ring.advanceRead(1);
        }
    }
    return true;
}

bool decodePcm(const IsoRequestData& request, AudioBuffer& ring, bool packed, const char* name) {
    const uint32_t width = packed ? 3 : 4;
    const uint32_t frameBytes = std::min(ring.channels(), AudioBuffer::kMaxChannels) * width;
    if (request.isEmpty() || frameBytes == 0 || !wholeFrames(request, frameBytes, true)) {
        return decodeWith(pcmLayout(ring.channels(), packed), request, ring, name);
    }
    if (ring.isFull()) {
        driverPrint("USBAudioFormat::%s: sample buffer overrun! (frame %d)\n", name, int(request.startFrame));
        return false;
    }
    decodePcmFrames(request, ring, width);
    return true;
}

bool encodePcm(IsoRequestData& request, AudioBuffer& ring, bool packed, const char* name) {
    const uint32_t width = packed ? 3 : 4;
    const uint32_t frameBytes = std::min(ring.channels(), AudioBuffer::kMaxChannels) * width;
    if (request.isEmpty() || frameBytes == 0 || !wholeFrames(request, frameBytes, false)) {
        return encodeWith(pcmLayout(ring.channels(), packed), request, ring, name);
    }
    return encodePcmFrames(request, ring, width, name);
}

void zeroPackets(IsoRequestData& request) {
    for (const IsoPacket& packet : request.packets) {
        std::memset(request.data.data() + packet.offset, 0, packet.length);
    }
}

} // namespace

bool IsoRequestData::isEmpty() const {
    return std::all_of(packets.begin(), packets.end(), [](const IsoPacket& packet) { return packet.length == 0; });
}

uint32_t USBAudioFormat::bytesPerSample(uint32_t format) {
    return format == DeviceFormat::kVobex0 || format == DeviceFormat::kPCM24Packed ? 3 : 4;
}

bool USBAudioFormat::decodeVobex0(const IsoRequestData& request, AudioBuffer& ring) {
    return decodeWith(rowLayout(ring.channels(), false, true), request, ring, "decodeVobex0");
}
bool USBAudioFormat::decodeVobex2(const IsoRequestData& request, AudioBuffer& ring) {
    return decodeWith(rowLayout(ring.channels(), true, true), request, ring, "decodeVobex2");
}
bool USBAudioFormat::decodeVobex3(const IsoRequestData& request, AudioBuffer& ring) {
    return decodeWith(markedLayout(ring.channels()), request, ring, "decodeVobex3");
}
bool USBAudioFormat::decodePCM24(const IsoRequestData& request, AudioBuffer& ring) {
    return decodePcm(request, ring, false, "decodePCM24");
}
bool USBAudioFormat::decodePCM24Packed(const IsoRequestData& request, AudioBuffer& ring) {
    return decodePcm(request, ring, true, "decodePCM24Packed");
}
bool USBAudioFormat::encodeVobex0(IsoRequestData& request, AudioBuffer& ring) {
    return encodeWith(rowLayout(ring.channels(), false, false), request, ring, "encodeVobex0");
}
bool USBAudioFormat::encodeVobex2(IsoRequestData& request, AudioBuffer& ring) {
    return encodeWith(rowLayout(ring.channels(), true, false), request, ring, "encodeVobex2");
}
bool USBAudioFormat::encodeVobex3(IsoRequestData& request, AudioBuffer& ring) {
    return encodeWith(markedLayout(ring.channels()), request, ring, "encodeVobex3");
}
bool USBAudioFormat::encodePCM24(IsoRequestData& request, AudioBuffer& ring) {
    return encodePcm(request, ring, false, "encodePCM24");
}
bool USBAudioFormat::encodePCM24Packed(IsoRequestData& request, AudioBuffer& ring) {
    return encodePcm(request, ring, true, "encodePCM24Packed");
}

bool USBAudioFormat::decode(uint32_t format, const IsoRequestData& request, AudioBuffer& ring) {
    switch (format) {
    case DeviceFormat::kVobex0:
        return decodeVobex0(request, ring);
    case DeviceFormat::kVobex2:
        return decodeVobex2(request, ring);
    case DeviceFormat::kVobex3:
        return decodeVobex3(request, ring);
    case DeviceFormat::kPCM24:
        return decodePCM24(request, ring);
    case DeviceFormat::kPCM24Packed:
        return decodePCM24Packed(request, ring);
    default:
        return false;
    }
}

bool USBAudioFormat::encode(uint32_t format, IsoRequestData& request, AudioBuffer& ring) {
    switch (format) {
    case DeviceFormat::kVobex0:
        return encodeVobex0(request, ring);
    case DeviceFormat::kVobex2:
        return encodeVobex2(request, ring);
    case DeviceFormat::kVobex3:
        return encodeVobex3(request, ring);
    case DeviceFormat::kPCM24:
        return encodePCM24(request, ring);
    case DeviceFormat::kPCM24Packed:
        return encodePCM24Packed(request, ring);
    default:
        return false;
    }
}

void USBAudioFormat::silence(uint32_t format, IsoRequestData& request, uint32_t channels) {
    if (format == DeviceFormat::kVobex2) {
        initChannelLayoutA(request, channels);
    } else if (format == DeviceFormat::kVobex3) {
        initChannelLayoutB(request, channels);
    } else {
        zeroPackets(request);
    }
}

void USBAudioFormat::initChannelLayoutA(IsoRequestData& request, uint32_t channels) {
    zeroPackets(request);
    const uint32_t c = channels / 2;
    if (c == 0) {
        return;
    }
    for (const IsoPacket& packet : request.packets) {
        uint8_t* bytes = request.data.data() + packet.offset;
        uint32_t at = 2 * c;
        for (uint32_t group = 0; at < packet.length; ++group) {
            const uint8_t first = group % 2 == 0 ? 1 : 0; // odd markers, then even ones
            for (uint32_t k = 0; k < c && at < packet.length; ++k) {
                bytes[at++] = uint8_t(first + 2 * k);
            }
            at += 3 * c;
        }
    }
}

void USBAudioFormat::initChannelLayoutB(IsoRequestData& request, uint32_t channels) {
    zeroPackets(request);
    if (channels == 0) {
        return;
    }
    for (const IsoPacket& packet : request.packets) {
        uint8_t* bytes = request.data.data() + packet.offset;
        uint32_t channel = 0;
        for (uint32_t at = 3; at < packet.length; at += 4) {
            bytes[at] = uint8_t(channel);
            channel = channel + 1 == channels ? 0 : channel + 1;
        }
    }
}

} // namespace OV::Drivers

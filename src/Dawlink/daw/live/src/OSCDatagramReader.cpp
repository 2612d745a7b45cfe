#include "OV/dawcontrol/live/OSCDatagramReader.h"

#include "OV/QHL2/SERVER/ServerTrace.h"

#include <cstring>

namespace OV::dawcontrol::live {

namespace {

constexpr char kBundleTag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};
constexpr std::size_t kBundleHeaderSize = sizeof kBundleTag + 8; // the tag and the time tag
constexpr std::size_t kElementSizeField = 4;

int32_t readBigEndianInt32(const char* bytes) {
    const auto byte = [bytes](int index) { return uint32_t(static_cast<unsigned char>(bytes[index])); };
    return int32_t(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
}

// The size of the element whose size field is at `offset`, checked against the bundle's end. The field itself lies
// within the datagram: the offset and the size are multiples of four.
std::size_t checkedElementSize(const char* data, std::size_t size, std::size_t offset) {
    const int32_t elementSize = readBigEndianInt32(data + offset);
    if (elementSize <= 0)
        throw osc::MalformedBundleException("bundle element size not positive");
    if (elementSize % 4 != 0)
        throw osc::MalformedBundleException("bundle element size not a multiple of four");
    if (std::size_t(elementSize) > size - offset - kElementSizeField)
        throw osc::MalformedBundleException("bundle element past the end of the datagram");
    return std::size_t(elementSize);
}

// A datagram whose size the packet's own checks held to a positive multiple of four.
void readBundle(const char* data, std::size_t size, const OSCMessageHandler& handler) {
    if (size < kBundleHeaderSize)
        throw osc::MalformedBundleException("packet too short for bundle");
    if (std::memcmp(data, kBundleTag, sizeof kBundleTag) != 0)
        throw osc::MalformedBundleException("bad bundle address pattern");
    // Every step moves the walk forward by at least eight bytes and ends within the datagram.
    for (std::size_t offset = kBundleHeaderSize; offset < size;)
        offset += kElementSizeField + checkedElementSize(data, size, offset);
    for (std::size_t offset = kBundleHeaderSize; offset < size;) {
        const std::size_t elementSize = std::size_t(readBigEndianInt32(data + offset));
        const char* contents = data + offset + kElementSizeField;
        offset += kElementSizeField + elementSize;
        if (contents[0] == '#')
            continue; // nested bundles are never entered
        handler(osc::ReceivedMessage(osc::ReceivedPacket(contents, osc::osc_bundle_element_size_t(elementSize))));
    }
}

} // namespace

void readOscDatagram(const char* data, std::size_t size, const OSCMessageHandler& handler) {
    // The packet's own checks first (empty, not a multiple of four), with oscpack's texts.
    const osc::ReceivedPacket packet(data, osc::osc_bundle_element_size_t(size));
    if (packet.IsMessage()) {
        handler(osc::ReceivedMessage(packet));
        return;
    }
    readBundle(data, size, handler);
}

void DroppedDatagramLog::dropped(const char* kind, const char* reason, Clock::time_point now) {
    idle(now);
    m_lastDropped = now;
    if (m_inBurst) {
        ++m_moreInBurst;
        return;
    }
    m_inBurst = true;
    m_moreInBurst = 0;
    serverTrace(QHL2::SERVER::kTraceWarning, m_channel, "%s: %s: %s %s\n", m_where, kind, reason);
}

void DroppedDatagramLog::idle(Clock::time_point now) {
    if (!m_inBurst || now - m_lastDropped < kQuietInterval)
        return;
    m_inBurst = false;
    if (m_moreInBurst != 0)
        serverTrace(QHL2::SERVER::kTraceWarning, m_channel, "%s: %s: further datagrams dropped in that burst: %llu\n",
                    m_where, static_cast<unsigned long long>(m_moreInBurst));
}

} // namespace OV::dawcontrol::live

/*
 * Builds and parses the bus frames as byte vectors, with fixed fields at the offsets of the layout
 * structs and variable data behind them. Encoders start from a zeroed header and append or copy
 * the rest; decoders check sizes before they read and return nothing for a frame they refuse. The
 * functions keep no state, so any thread may call them. Both directions of a frame have to agree
 * on field order, above all in the plug frame, whose texts carry no tags.
 */
#include "platform/devices/DeviceBusProtocol.h"

#include "platform/devices/LittleEndian.h"

#include <algorithm>

namespace OV::Platform::DeviceBus {

namespace {

// The size must cover at least the eight header bytes. Bytes no encoder writes stay zero, such as
// the reserved one at offset 15 of a plug frame.
std::vector<uint8_t> header(uint32_t type, uint32_t device, size_t size) {
    std::vector<uint8_t> frame(size, 0);
    storeLE32(&frame[FrameHeader::kTypeOffset], type);
    storeLE32(&frame[FrameHeader::kDeviceOffset], device);
    return frame;
}

// Appends a u16 length and the bytes, cutting what exceeds the limit: a text of 600 bytes with
// limit 512 adds 514 bytes. The limit must fit in 16 bits.
void appendBlock(std::vector<uint8_t>& frame, std::span<const uint8_t> bytes, size_t limit) {
    const size_t length = std::min(bytes.size(), limit);
    const size_t at = frame.size();
    frame.resize(at + 2 + length);
    storeLE16(&frame[at], uint16_t(length));
    std::copy_n(bytes.begin(), length, frame.begin() + long(at + 2));
}

void appendText(std::vector<uint8_t>& frame, const std::string& text) {
    appendBlock(frame, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), kMaxTextLength);
}

// Expects at to be no larger than the frame size, as the unsigned subtractions would wrap
// otherwise. It moves at past the block only on success, which keeps that true for the next call.
bool readBlock(std::span<const uint8_t> frame, size_t& at, size_t limit, std::vector<uint8_t>& out) {
    if (frame.size() - at < 2) {
        return false;
    }
    const size_t length = loadLE16(&frame[at]);
    // Comparing with the bytes left avoids adding up untrusted lengths. In a frame of 30 bytes
    // with at 20, a length of 8 fits exactly and 9 is refused.
    if (length > limit || frame.size() - at - 2 < length) {
        return false;
    }
    out.assign(frame.begin() + long(at + 2), frame.begin() + long(at + 2 + length));
    at += 2 + length;
    return true;
}

bool readText(std::span<const uint8_t> frame, size_t& at, std::string& out) {
    std::vector<uint8_t> bytes;
    if (!readBlock(frame, at, kMaxTextLength, bytes)) {
        return false;
    }
    out.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace

uint32_t frameType(std::span<const uint8_t> frame) {
    // Zero is no FrameType value, so a frame too short for its header falls into a reader's
    // default case.
    return frame.size() >= FrameHeader::kSize ? loadLE32(&frame[FrameHeader::kTypeOffset]) : 0;
}

uint32_t frameDevice(std::span<const uint8_t> frame) {
    // Zero may also be a real device number; only the frame type tells whether the header was
    // complete.
    return frame.size() >= FrameHeader::kSize ? loadLE32(&frame[FrameHeader::kDeviceOffset]) : 0;
}

std::vector<uint8_t> encodePlug(uint32_t device, const SimulatedDeviceDescription& d) {
    std::vector<uint8_t> frame = header(kPlug, device, PlugFrame::kTextsOffset);
    storeLE16(&frame[PlugFrame::kVendorOffset], d.vendorId);
    storeLE16(&frame[PlugFrame::kProductOffset], d.productId);
    storeLE16(&frame[PlugFrame::kRevisionOffset], d.revision);
    frame[PlugFrame::kHidOffset] = d.hid ? 1 : 0;
    // decodePlug reads the texts in this same order; a change here needs the same change there.
    for (const std::string* text : {&d.path, &d.interfaceClass, &d.manufacturer, &d.product, &d.serialNumber}) {
        appendText(frame, *text);
    }
    appendBlock(frame, d.reportDescriptor, kMaxReportSize);
    return frame;
}

std::optional<SimulatedDeviceDescription> decodePlug(std::span<const uint8_t> frame) {
    if (frame.size() < PlugFrame::kTextsOffset || frameType(frame) != kPlug) {
        return std::nullopt;
    }
    SimulatedDeviceDescription d;
    d.vendorId = loadLE16(&frame[PlugFrame::kVendorOffset]);
    d.productId = loadLE16(&frame[PlugFrame::kProductOffset]);
    d.revision = loadLE16(&frame[PlugFrame::kRevisionOffset]);
    d.hid = frame[PlugFrame::kHidOffset] != 0;
    size_t at = PlugFrame::kTextsOffset;
    for (std::string* text : {&d.path, &d.interfaceClass, &d.manufacturer, &d.product, &d.serialNumber}) {
        if (!readText(frame, at, *text)) {
            return std::nullopt;
        }
    }
    // The descriptor has to end exactly at the frame's end. With all texts and the descriptor
    // empty that is 28 bytes: 16 fixed ones and six lengths of two.
    if (!readBlock(frame, at, kMaxReportSize, d.reportDescriptor) || at != frame.size()) {
        return std::nullopt;
    }
    return d;
}

std::vector<uint8_t> encodeHeaderOnly(uint32_t type, uint32_t device) {
    return header(type, device, FrameHeader::kSize);
}

std::vector<uint8_t> encodePlugged(uint32_t device, uint32_t status) {
    std::vector<uint8_t> frame = header(kPlugged, device, PluggedFrame::kSize);
    storeLE32(&frame[PluggedFrame::kStatusOffset], status);
    return frame;
}

std::vector<uint8_t> encodeInputReport(uint32_t device, std::span<const uint8_t> report) {
    // No length field is sent: the receiver takes the report's size from the frame's, so 8 report
    // bytes make a frame of 16.
    std::vector<uint8_t> frame = header(kInputReport, device, InputReportFrame::kReportOffset + report.size());
    std::copy(report.begin(), report.end(), frame.begin() + InputReportFrame::kReportOffset);
    return frame;
}

std::vector<uint8_t> encodeAnswer(uint32_t device, uint32_t request, uint32_t status, std::span<const uint8_t> output) {
    std::vector<uint8_t> frame = header(kAnswer, device, AnswerFrame::kOutputOffset + output.size());
    storeLE32(&frame[AnswerFrame::kRequestOffset], request);
    storeLE32(&frame[AnswerFrame::kStatusOffset], status);
    std::copy(output.begin(), output.end(), frame.begin() + AnswerFrame::kOutputOffset);
    return frame;
}

std::vector<uint8_t> encodeRequest(uint32_t device, const SimulatedRequest& request) {
    std::vector<uint8_t> frame = header(kRequest, device, RequestFrame::kInputOffset + request.input.size());
    storeLE32(&frame[RequestFrame::kRequestOffset], request.id);
    storeLE32(&frame[RequestFrame::kOperationOffset], uint32_t(request.op));
    storeLE32(&frame[RequestFrame::kCodeOffset], request.code);
    storeLE32(&frame[RequestFrame::kCapacityOffset], request.outputCapacity);
    std::copy(request.input.begin(), request.input.end(), frame.begin() + RequestFrame::kInputOffset);
    return frame;
}

std::vector<uint8_t> encodeCancel(uint32_t device, uint32_t request) {
    std::vector<uint8_t> frame = header(kCancel, device, CancelFrame::kSize);
    storeLE32(&frame[CancelFrame::kRequestOffset], request);
    return frame;
}

std::optional<SimulatedRequest> decodeRequest(std::span<const uint8_t> frame) {
    if (frame.size() < RequestFrame::kInputOffset || frameType(frame) != kRequest) {
        return std::nullopt;
    }
    SimulatedRequest request;
    request.id = loadLE32(&frame[RequestFrame::kRequestOffset]);
    const uint32_t op = loadLE32(&frame[RequestFrame::kOperationOffset]);
    // The range is checked before the cast, so the enum's first and last operations must remain
    // the ends named here; an operation added outside them would be refused.
    if (op < uint32_t(SimulatedRequestOp::IoControl) || op > uint32_t(SimulatedRequestOp::GetInputReport)) {
        return std::nullopt;
    }
    request.op = SimulatedRequestOp(op);
    request.code = loadLE32(&frame[RequestFrame::kCodeOffset]);
    request.outputCapacity = loadLE32(&frame[RequestFrame::kCapacityOffset]);
    // A frame of exactly 24 bytes is valid and gives an empty input.
    request.input.assign(frame.begin() + RequestFrame::kInputOffset, frame.end());
    return request;
}

} // namespace OV::Platform::DeviceBus

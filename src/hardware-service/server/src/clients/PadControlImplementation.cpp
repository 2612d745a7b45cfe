#include "clients/PadControlImplementation.h"

#include "core/ServerTrace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace OV::QHL2::SERVER {

namespace {

constexpr const char* kTraceCategory = "Pad.Compensation";

constexpr uint32_t kKeyPadCompensation = makeFourCC('P', 'a', 'd', 'C');
constexpr uint32_t kKeyVelocityCurve = makeFourCC('P', 'a', 'd', 'V');
constexpr uint32_t kKeySensitivity = makeFourCC('P', 'a', 'd', 'S');

// The device value of each detector threshold, by index.
constexpr std::array<uint32_t, PadDetector::kParameterCount> kThresholdKeys = {
    makeFourCC('P', 'r', 's', '0'), makeFourCC('P', 'r', 's', '1'), makeFourCC('S', 'w', 'L', '0'),
    makeFourCC('S', 'w', 'L', '1'), makeFourCC('S', 'w', 'H', '0'), makeFourCC('S', 'w', 'H', '1'),
    makeFourCC('H', 'i', 't', '0'), makeFourCC('H', 'i', 't', '1'),
};

std::optional<uint32_t> thresholdIndex(uint32_t key) {
    for (uint32_t i = 0; i < kThresholdKeys.size(); ++i) {
        if (kThresholdKeys[i] == key) {
            return i;
        }
    }
    return std::nullopt;
}

struct BuiltInCompensation {
    std::string_view product;
    PadControlImplementation::CompensationData data;
};

// Per product: the first block, then the second, pads 1 to 16.
constexpr std::array<BuiltInCompensation, 3> kBuiltInCompensation = {{
    {"Brakka Quill MK2", {0x054A, 0x05C1, 0x0553, 0x05C6, 0x0530, 0x0598, 0x056E, 0x05B8, 0x053C, 0x0575, 0x0560,
                          0x0585, 0x0546, 0x05A8, 0x055B, 0x05BE, 0x0980, 0x09B5, 0x0988, 0x09AC, 0x098E, 0x09B2,
                          0x09A0, 0x099B, 0x099A, 0x09CC, 0x09A2, 0x09BA, 0x09BD, 0x09DD, 0x0995, 0x09A0}},
    {"Brakka Controller MK2", {0x049B, 0x0515, 0x0404, 0x04A4, 0x04C5, 0x04B9, 0x03EF, 0x045A, 0x04B0, 0x045E, 0x03D8,
                               0x047E, 0x0463, 0x051B, 0x03FC, 0x0460, 0x093D, 0x0903, 0x08F9, 0x0913, 0x090D, 0x08F2,
                               0x08EC, 0x08F2, 0x0916, 0x08FF, 0x0907, 0x091A, 0x091D, 0x0900, 0x0921, 0x0913}},
    {"Brakka Studio Controller",
     {0x0593, 0x0551, 0x0583, 0x05AA, 0x0565, 0x053F, 0x0568, 0x05A9, 0x0582, 0x0526, 0x052B,
      0x0582, 0x05E5, 0x0566, 0x058F, 0x05B3, 0x0A4B, 0x0A21, 0x0A22, 0x0A3F, 0x0A0B, 0x09FA,
      0x09F4, 0x0A19, 0x0A46, 0x0A17, 0x0A00, 0x0A2A, 0x0A53, 0x0A09, 0x0A08, 0x0A3C}},
}};

uint16_t wordAt(std::span<const uint8_t> bytes, std::size_t index) {
    return uint16_t(bytes[2 * index] | bytes[2 * index + 1] << 8);
}

} // namespace

PadControlImplementation::PadControlImplementation(PadController& controller, float frameRate)
    : m_controller(controller), m_detector(frameRate),
      m_padMessage(Codes::PadEvents, EventFrame::kEntriesOffset + kMaxEvents * EventFrame::kPadEntrySize) {}

PadControlImplementation::~PadControlImplementation() = default;

std::optional<PadControlImplementation::CompensationData>
PadControlImplementation::getDefaultCompensation(const PadController& controller) const {
    const std::string product = controller.productName();
    for (const BuiltInCompensation& builtIn : kBuiltInCompensation) {
        if (builtIn.product == product) {
            return builtIn.data;
        }
    }
    return std::nullopt;
}

bool PadControlImplementation::getProperty(uint32_t key, uint32_t& value) const {
    if (const auto index = thresholdIndex(key)) {
        value = m_detector.getParameter(*index);
        return true;
    }
    switch (key) {
    case kKeyPadCompensation:
        value = m_detector.isCompensationEnabled() ? 1 : 0;
        return true;
    case kKeyVelocityCurve:
        value = m_velocityCurve;
        return true;
    default:
        return false;
    }
}

bool PadControlImplementation::getPropertyF(uint32_t key, float& value) const {
    if (key != kKeySensitivity) {
        return false;
    }
    value = m_detector.getSensitivity();
    return true;
}

bool PadControlImplementation::setProperty(uint32_t key, uint32_t value) {
    if (const auto index = thresholdIndex(key)) {
        m_detector.setParameter(*index, value);
        return true;
    }
    switch (key) {
    case kKeyPadCompensation:
        m_detector.setCompensation(value != 0);
        return true;
    case kKeyVelocityCurve:
        if (value <= kMaxVelocityCurve) {
            m_velocityCurve = uint8_t(value);
        }
        return true;
    default:
        return false;
    }
}

bool PadControlImplementation::setPropertyF(uint32_t key, float value) {
    if (key != kKeySensitivity) {
        return false;
    }
    if (!std::isnan(value)) { // a NaN would spread into every threshold
        m_detector.setSensitivity(std::clamp(value, 0.0f, 1.0f));
    }
    return true;
}

uint32_t PadControlImplementation::getPadSensitivity() const {
    return uint32_t(m_detector.getSensitivity() * 1000.0f + 0.5f);
}

void PadControlImplementation::applyPadSensitivity(uint16_t value) {
    if (value > kMaxSensitivityValue) {
        return;
    }
    m_detector.setSensitivity(std::clamp(float(value) * 0.001f, 0.0f, 1.0f));
}

void PadControlImplementation::resetPads(bool withDefaultSensitivity) {
    m_detector.reset();
    m_velocityCurve = kDefaultVelocityCurve;
    if (withDefaultSensitivity) {
        m_detector.setSensitivity(kDefaultSensitivity);
    }
}

void PadControlImplementation::resetDetector() {
    m_detector.reset();
}

void PadControlImplementation::setVelocityCurve(uint8_t curve) {
    if (curve <= kMaxVelocityCurve) {
        m_velocityCurve = curve;
    }
}

void PadControlImplementation::applyDefaultThreshold() {
    setProperty(kThresholdKeys[kDefaultThresholdIndex], kDefaultThreshold);
}

void PadControlImplementation::processPadData(std::span<const uint16_t, PadDetector::kWordsPerCall> frame,
                                              uint64_t timestamp) {
    if (m_resetRequested.exchange(false)) {
        m_detector.reset();
    }
    uint32_t focusType = 0;
    if (!m_controller.focusClientType(focusType) || focusType == ClientCode::SleepType) {
        return;
    }
    // Every entry preset: pad 0, kind Pressure, value 0.
    m_events.fill(PadEvent{});
    uint32_t count = 0;
    m_detector.processFrame(frame, count, m_events);
    if (count == 0) {
        return;
    }
    count = std::min<uint32_t>(count, kMaxEvents);
    Message& message = m_padMessage;
    message.setId(makeMessageId(Codes::PadEvents));
    message.setReply(Message::kPayloadOffset, 0);
    message.setTimestamp(int64_t(timestamp));
    message.setWord(EventFrame::kCountOffset, count);
    std::memcpy(message.data() + EventFrame::kEntriesOffset, m_events.data(), count * EventFrame::kPadEntrySize);
    message.setRequestSize(RecordFrame::requestSizeTo(EventFrame::kEntriesOffset + count * EventFrame::kPadEntrySize));
    m_controller.sendEventToFocusClient(message);
}

void PadControlImplementation::loadPadCompensation(bool enable) {
    std::array<uint8_t, PadController::kFeatureReportDataSize> first{};
    std::array<uint8_t, PadController::kFeatureReportDataSize> second{};
    if (!m_controller.readFeatureReport(kCompensationReportFirst, first) ||
        !m_controller.readFeatureReport(kCompensationReportSecond, second)) {
        serverTrace(kTraceWarning, kTraceCategory, "%s: Error reading pad compensation data from device\n");
        return;
    }
    const bool valid =
        wordAt(first, 0) != 0 || wordAt(first, 1) != 0 || wordAt(second, 2) != 0 || wordAt(second, 3) != 0;
    std::array<uint16_t, PadDetector::kPadCount> firstBlock{};
    std::array<uint16_t, PadDetector::kPadCount> secondBlock{};
    if (valid) {
        for (std::size_t pad = 0; pad < PadDetector::kPadCount; ++pad) {
            firstBlock[pad] = wordAt(first, pad);
            secondBlock[pad] = wordAt(second, pad);
        }
    } else if (const auto builtIn = getDefaultCompensation(m_controller)) {
        serverTrace(kTraceInfo, kTraceCategory, "%s: Repairing invalid pad compensation data (%s)\n",
                    m_controller.productName().c_str());
        std::copy_n(builtIn->begin(), PadDetector::kPadCount, firstBlock.begin());
        std::copy_n(builtIn->begin() + PadDetector::kPadCount, PadDetector::kPadCount, secondBlock.begin());
    } else {
        serverTrace(kTraceInfo, kTraceCategory, "%s: Ignoring invalid pad compensation data\n");
        return;
    }
    m_detector.setCompensationData(firstBlock, secondBlock);
    m_detector.setCompensation(enable);
}

} // namespace OV::QHL2::SERVER

/*
 * Builds the byte reports that a unit's controls would send, from a layout chosen by product id.
 * Buttons, encoder and knobs are lasting state: changing a button only updates that state, while
 * turning a knob or the encoder also returns a full control report for each step. Pad strikes and
 * hits leave the state untouched and return complete sequences, which are meant to be sent in
 * order. Nothing here sends or locks anything; the caller does the sending.
 */
#include "GrooveBoxReports.h"

#include "OV/DeviceIds.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace OV::Tools {

namespace {

// The id, then 2 frames of 16 two-byte pad words: 1 + 64.
constexpr size_t kPadReportLength = 65;
constexpr size_t kPadListReportLength = 64; // 21 entries of three bytes
// The low nibble of both types is zero, which leaves room for the top four bits of the reading.
constexpr uint8_t kHitOn = 0x10;
constexpr uint8_t kHitOff = 0x30;
constexpr unsigned kFramesPerReport = 2;
constexpr int kMaxKnobStep = 5;
constexpr unsigned kRestFrames = 90; // 60 ms
constexpr uint8_t kMiddleC = 48;

// An empty pad report; the strike fills its frames.
std::vector<uint8_t> emptyPadReport() {
    std::vector<uint8_t> report(kPadReportLength, 0);
    report[0] = GrooveBoxReports::kPadReport;
    return report;
}

} // namespace

std::optional<ControlLayout> controlLayoutOf(uint16_t productId) {
    namespace Product = DeviceIds::Product;
    switch (productId) {
    case Product::kBrakkaMK2:
        return kBrakkaMK2Controls;
    case Product::kPlenaraDirixA25:
    case Product::kPlenaraDirixA49:
    case Product::kPlenaraDirixA61:
        return kDirixAControls;
    case Product::kPlenaraDirixM:
        return kDirixMControls;
    case Product::kPlenaraDirixS25MK1:
    case Product::kPlenaraDirixS49MK1:
    case Product::kPlenaraDirixS61MK1:
    case Product::kPlenaraDirixS88MK1:
        return kDirixMK1Controls;
    case Product::kPlenaraDirixS49MK2:
    case Product::kPlenaraDirixS61MK2:
    case Product::kPlenaraDirixS88MK2:
        return kDirixMK2Controls;
    case Product::kBrakkaMK3:
    case Product::kBrakkaPlus:
        return kBrakkaMK3Controls;
    case Product::kBrakkaQuillMK3:
        return kBrakkaQuillMK3Controls;
    default:
        return std::nullopt;
    }
}

// One bit a button, rounded up to whole bytes: 41 buttons take 6 bytes, which fill bytes 1 to 6
// and end just before that layout's encoder in byte 7.
GrooveBoxReports::GrooveBoxReports(const ControlLayout& layout)
    : m_layout(layout), m_buttons((layout.buttons + 7) / 8, 0) {}

bool GrooveBoxReports::setButton(unsigned index, bool pressed) {
    if (index >= m_layout.buttons) {
        return false;
    }
    // Button 10 is bit 2 of byte 1, mask 0x04. No report is made here; controlReport() picks the
    // change up.
    const uint8_t mask = uint8_t(1u << (index % 8));
    m_buttons[index / 8] = pressed ? uint8_t(m_buttons[index / 8] | mask) : uint8_t(m_buttons[index / 8] & ~mask);
    return true;
}

std::vector<uint8_t> GrooveBoxReports::controlReport() const {
    std::vector<uint8_t> report(m_layout.reportLength, 0);
    report[0] = kControlReport;
    std::copy(m_buttons.begin(), m_buttons.end(), report.begin() + long(m_layout.buttonsByte));
    report[m_layout.encoderByte] = m_encoder & 0x0F;
    // Byte 0 always holds the report id, so 0 is free to mean that the layout has no root key.
    if (m_layout.rootKeyByte != 0) {
        report[m_layout.rootKeyByte] = kMiddleC;
    }
    // Low byte first: position 999 is sent as 0xE7 0x03. A layout without knobs skips the loop, so
    // its knobsByte of 0 never overwrites the id. The knob count must not exceed kKnobs, the size
    // of m_knobs.
    for (unsigned k = 0; k < m_layout.knobs; ++k) {
        report[m_layout.knobsByte + 2 * k] = uint8_t(m_knobs[k]);
        report[m_layout.knobsByte + 2 * k + 1] = uint8_t(m_knobs[k] >> 8);
    }
    return report;
}

std::vector<std::vector<uint8_t>> GrooveBoxReports::turnKnob(unsigned index, int steps) {
    std::vector<std::vector<uint8_t>> reports;
    if (index >= m_layout.knobs) {
        return reports;
    }
    while (steps != 0) {
        // Long turns are split: 12 steps become 5, 5 and 2, hence three reports.
        const int step = std::clamp(steps, -kMaxKnobStep, kMaxKnobStep);
        steps -= step;
        // Adding the full circle first keeps the remainder from going negative: 2 - 5 gives 997,
        // and 998 + 5 wraps to 3.
        const int position = (int(m_knobs[index]) + step + int(kKnobPositions)) % int(kKnobPositions);
        m_knobs[index] = uint16_t(position);
        reports.push_back(controlReport());
    }
    return reports;
}

std::vector<std::vector<uint8_t>> GrooveBoxReports::turnEncoder(int steps) {
    std::vector<std::vector<uint8_t>> reports;
    for (int n = 0; n < std::abs(steps); ++n) {
        // Adding 15 in four bits is one step back, so 0 goes to 15 without a negative value.
        m_encoder = uint8_t((m_encoder + (steps > 0 ? 1 : 15)) & 0x0F);
        reports.push_back(controlReport());
    }
    return reports;
}

std::vector<std::vector<uint8_t>> GrooveBoxReports::strikePad(unsigned pad, unsigned level, unsigned holdFrames) const {
    std::vector<std::vector<uint8_t>> reports;
    if (pad >= kPads) {
        return reports;
    }
    // A reading has 12 bits; level 0 is raised to 1 and anything above 4095 is cut to it.
    level = std::clamp(level, 1u, 4095u);
    // The reading of the struck pad frame by frame; the other pads read 0.
    std::vector<uint16_t> readings;
    // Level 3000 gives 1000, 2000, the held 3000s, 1500, 375 and then the rest at 0.
    readings.push_back(uint16_t(level / 3));
    readings.push_back(uint16_t(level * 2 / 3));
    readings.insert(readings.end(), holdFrames, uint16_t(level));
    readings.push_back(uint16_t(level / 2));
    readings.push_back(uint16_t(level / 8));
    readings.insert(readings.end(), kRestFrames, uint16_t(0));
    // The loop below reads two frames at a time, so an odd count would run past the end. Holding
    // for 3 frames makes 97 readings, filled up to 98 for 49 reports.
    if (readings.size() % kFramesPerReport != 0) {
        readings.push_back(0);
    }
    for (size_t first = 0; first < readings.size(); first += kFramesPerReport) {
        std::vector<uint8_t> report = emptyPadReport();
        size_t at = 1;
        for (unsigned frame = 0; frame < kFramesPerReport; ++frame) {
            for (unsigned p = 0; p < kPads; ++p) {
                const uint16_t reading = p == pad ? readings[first + frame] : 0;
                // Pad 5 with reading 0x123 becomes 0x5123, sent as 0x23 0x51.
                const uint16_t word = uint16_t((p << 12) | (reading & 0x0FFF));
                report[at++] = uint8_t(word);
                report[at++] = uint8_t(word >> 8);
            }
        }
        reports.push_back(report);
    }
    return reports;
}

std::vector<std::vector<uint8_t>> GrooveBoxReports::hitPad(unsigned pad, unsigned level) const {
    std::vector<std::vector<uint8_t>> reports;
    if (pad >= kPads) {
        return reports;
    }
    level = std::clamp(level, 1u, 4095u);
    // The on report has to come before the off report, as a hit starts and then ends.
    for (const uint8_t type : {kHitOn, kHitOff}) {
        std::vector<uint8_t> report(kPadListReportLength, 0);
        report[0] = kPadListReport;
        report[1] = uint8_t(pad);
        // Level 3000 is 0xBB8, so the on entry carries 0x1B and 0xB8; the off entry carries 0x30
        // and 0, without a reading.
        report[2] = type == kHitOn ? uint8_t(type | (level >> 8)) : type;
        report[3] = type == kHitOn ? uint8_t(level) : 0;
        reports.push_back(report);
    }
    return reports;
}

} // namespace OV::Tools

#include "GrooveBoxReports.h"

#include <algorithm>
#include <cstdlib>

namespace OV::Tools {

namespace {

constexpr size_t kControlReportLength = 25;
constexpr size_t kButtonsOffset = 1;
constexpr size_t kEncoderOffset = 8;
constexpr size_t kKnobsOffset = 9;
constexpr size_t kPadReportLength = 65;
constexpr unsigned kFramesPerReport = 2;
constexpr int kMaxKnobStep = 5;
constexpr unsigned kRestFrames = 90; // 60 ms

// An empty pad report; the strike fills its frames.
std::vector<uint8_t> emptyPadReport() {
    std::vector<uint8_t> report(kPadReportLength, 0);
    report[0] = GrooveBoxReports::kPadReport;
    return report;
}

} // namespace

bool GrooveBoxReports::setButton(unsigned index, bool pressed) {
    if (index >= kButtons) {
        return false;
    }
    const uint8_t mask = uint8_t(1u << (index % 8));
    m_buttons[index / 8] = pressed ? uint8_t(m_buttons[index / 8] | mask) : uint8_t(m_buttons[index / 8] & ~mask);
    return true;
}

std::vector<uint8_t> GrooveBoxReports::controlReport() const {
    std::vector<uint8_t> report(kControlReportLength, 0);
    report[0] = kControlReport;
    std::copy(std::begin(m_buttons), std::end(m_buttons), report.begin() + kButtonsOffset);
    report[kEncoderOffset] = m_encoder & 0x0F;
    for (unsigned k = 0; k < kKnobs; ++k) {
        report[kKnobsOffset + 2 * k] = uint8_t(m_knobs[k]);
        report[kKnobsOffset + 2 * k + 1] = uint8_t(m_knobs[k] >> 8);
    }
    return report;
}

std::vector<std::vector<uint8_t>> GrooveBoxReports::turnKnob(unsigned index, int steps) {
    std::vector<std::vector<uint8_t>> reports;
    if (index >= kKnobs) {
        return reports;
    }
    while (steps != 0) {
        const int step = std::clamp(steps, -kMaxKnobStep, kMaxKnobStep);
        steps -= step;
        const int position = (int(m_knobs[index]) + step + int(kKnobPositions)) % int(kKnobPositions);
        m_knobs[index] = uint16_t(position);
        reports.push_back(controlReport());
    }
    return reports;
}

std::vector<std::vector<uint8_t>> GrooveBoxReports::turnEncoder(int steps) {
    std::vector<std::vector<uint8_t>> reports;
    for (int n = 0; n < std::abs(steps); ++n) {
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
    level = std::clamp(level, 1u, 4095u);
    // The reading of the struck pad frame by frame; the other pads read 0.
    std::vector<uint16_t> readings;
    readings.push_back(uint16_t(level / 3));
    readings.push_back(uint16_t(level * 2 / 3));
    readings.insert(readings.end(), holdFrames, uint16_t(level));
    readings.push_back(uint16_t(level / 2));
    readings.push_back(uint16_t(level / 8));
    readings.insert(readings.end(), kRestFrames, uint16_t(0));
    if (readings.size() % kFramesPerReport != 0) {
        readings.push_back(0);
    }
    for (size_t first = 0; first < readings.size(); first += kFramesPerReport) {
        std::vector<uint8_t> report = emptyPadReport();
        size_t at = 1;
        for (unsigned frame = 0; frame < kFramesPerReport; ++frame) {
            for (unsigned p = 0; p < kPads; ++p) {
                const uint16_t reading = p == pad ? readings[first + frame] : 0;
                const uint16_t word = uint16_t((p << 12) | (reading & 0x0FFF));
                report[at++] = uint8_t(word);
                report[at++] = uint8_t(word >> 8);
            }
        }
        reports.push_back(report);
    }
    return reports;
}

} // namespace OV::Tools

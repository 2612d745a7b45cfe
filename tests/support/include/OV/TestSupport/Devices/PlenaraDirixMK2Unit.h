#pragma once

// A simulated second-generation S keyboard (V-OZ2) for the agent's tests: its report descriptor, with the MIDI-mode
// configuration reports 0xA1-0xA4 and 0xAF, and its user-data report.

#include "OV/TestSupport/Devices/ModelTestSupport.h"

#include <cstdint>
#include <vector>

namespace OV::QHL2::Testing {

inline std::vector<uint8_t> dirixMK2Descriptor() {
    return descriptorOf(
        {{ReportKind::Input, 1, 31},      {ReportKind::Input, 2, 14},      {ReportKind::Input, 15, 1},
         {ReportKind::Input, 0xAA, 51},   {ReportKind::Output, 0x80, 69},  {ReportKind::Output, 0x81, 88},
         {ReportKind::Output, 0xA0, 2},   {ReportKind::Output, 0xA1, 203}, {ReportKind::Output, 0xA2, 44},
         {ReportKind::Output, 0xA3, 72},  {ReportKind::Output, 0xA4, 128}, {ReportKind::Output, 0xAF, 2},
         {ReportKind::Output, 0xF3, 1},   {ReportKind::Output, 0xF4, 32},  {ReportKind::Output, 0xE0, 255},
         {ReportKind::Output, 0xE1, 255}, {ReportKind::Feature, 0xD0, 32}, {ReportKind::Feature, 0xF2, 6},
         {ReportKind::Feature, 0xF8, 10}, {ReportKind::Feature, 0xF9, 10}});
}

// The user data report 0xD0 with the id in bytes 1-4 and the other bytes filled.
inline std::vector<uint8_t> userDataReport(uint32_t id, uint8_t fill = 0) {
    std::vector<uint8_t> bytes(33, fill);
    bytes[0] = 0xD0;
    for (int i = 0; i < 4; ++i) {
        bytes[1 + i] = uint8_t(id >> (8 * i));
    }
    return bytes;
}

} // namespace OV::QHL2::Testing

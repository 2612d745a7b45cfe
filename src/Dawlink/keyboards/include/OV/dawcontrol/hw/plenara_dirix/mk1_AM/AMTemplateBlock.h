#pragma once

// The block an A/M keyboard takes its active template in, sent as two SysEx messages (bytes 0-530 and 531-563;
// byte 564, the pedal mode, goes to the device value 'PdlM' instead):
//   0   the keyboard's firmware version, low byte first; then 0x4D 0x43 0x01 0x00 0x01 0x0A 0x04
//   9   the template name as a ten-byte name field
//   19  the 32 knob codes, knob k of page p at 19 + 48p + 6k
//   211 the 32 knob names as name fields, knob k of page p at 211 + 40k + 10p
//   531 the firmware version again; 0x4D 0x43 0x01 0x00 0x03 0x18 0; bytes 0-16 of the pedal code; the template's
//       MIDI channel twice, 1, the channel again, the velocity curve (at most 7), the option byte (at most 3), 1
//   564 byte 17 of the pedal code

#include "OV/Dawlink/Settings/AMSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

inline constexpr std::size_t kTemplateBlockSize = 565;
inline constexpr std::size_t kFirstSysExEnd = 531;
inline constexpr std::size_t kSecondSysExEnd = 564;
inline constexpr std::size_t kNameFieldSize = 10;

// Ten bytes: the name in UTF-16 units, each outside 0x20-0x7E as '_'; more than ten units keep the first four,
// "..", the last four; the rest blanks.
std::array<uint8_t, kNameFieldSize> nameField(std::string_view name);

using TemplateBlock = std::array<uint8_t, kTemplateBlockSize>;
TemplateBlock templateBlock(const OV::hw::plenara_dirix::mk1_am::cmm::Template& active,
                            const OV::hw::plenara_dirix::mk1_am::cmm::Globals& globals, uint32_t firmwareVersion,
                            uint8_t option);

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM

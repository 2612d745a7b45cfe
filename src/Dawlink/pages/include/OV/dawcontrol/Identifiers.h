#pragma once

// The agent's shared names: DAW and in-process client names, page ids, page parameter and value keys, the two
// display views, widget attribute names, velocity-curve names and a few service names. They meet texts made
// elsewhere (names clients announce, keys of the page framework, attributes the style sheets select on), so every
// text is exact, mixed conventions included ("left_screen" beside "rightDisplay").
//
// Text constants are compared by content. Interned constants are handles from the process-wide intern pool, made
// during static initialisation (the pool is created on first use); one inline definition serves every unit.

#include "OV/GP/InternedString.h"
#include "OV/QHL2/MessageCodes.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace OV::dawcontrol {

namespace detail {
inline OV::GP::InternedString intern(std::string_view text) {
    return OV::GP::InternedString::fromText(text.data(), text.size());
}
} // namespace detail

// DAW client names: the name under which a DAW client attaches to a keyboard.
inline const std::string kLiveClientName = "Ableton Live";
inline const std::string kLogicClientName = "Apple Logic Pro";
inline const std::string kCubaseClientName = "Steinberg Cubase";
inline const std::string kGenericDawClientName = "Generic DAW";
inline const std::string kMackieClientName = "MCU DAW";

// The agent's own clients' four-character codes (owner, serial and type), beside the ones both services use
// (QHL2::ClientCode in OV/QHL2/MessageCodes.h). kAgentClientCodes lists each with its kind.
namespace ClientCode {
using QHL2::ClientCode::Kind;
using QHL2::ClientCode::Named;
inline constexpr uint32_t LiveOwner = QHL2::makeFourCC('L', 'i', 'v', 'e');
inline constexpr uint32_t CubaseOwner = QHL2::makeFourCC('C', 'u', 'b', 's');
inline constexpr uint32_t GenericDawOwner = QHL2::makeFourCC('G', 'D', 'A', 'W');
inline constexpr uint32_t MackieOwner = QHL2::makeFourCC('M', 'C', 'U', 'D');
// The DAW clients' serial (Live, Cubase and the generic DAW), and Mackie Control's.
inline constexpr uint32_t DawSerial = QHL2::makeFourCC('D', 'A', 'W', 'c');
inline constexpr uint32_t MackieSerial = QHL2::makeFourCC('M', 'C', 'U', 'c');
inline constexpr Named kAgentClientCodes[] = {
    {"LiveOwner", Kind::Owner, LiveOwner},
    {"CubaseOwner", Kind::Owner, CubaseOwner},
    {"GenericDawOwner", Kind::Owner, GenericDawOwner},
    {"MackieOwner", Kind::Owner, MackieOwner},
    {"DawSerial", Kind::Serial, DawSerial},
    {"MackieSerial", Kind::Serial, MackieSerial},
};
} // namespace ClientCode

// In-process client names of the V-OZ2 keyboard.
inline const std::string kMidiMappingClientName = "MIDI Mapping";
inline const std::string kInstanceModeClientName = "Instance Mode";

// The agent's own client names (DAW and in-process), left out of the instance list.
inline const std::array<std::string_view, 7> kOwnClientNames = {
    "Ableton Live", "Apple Logic Pro", "Steinberg Cubase", "Generic DAW", "MCU DAW", "MIDI Mapping", "Instance Mode"};

// Model names and codes.
inline const std::string kKeyboardModelCode = "OVKB";
inline const std::string kGrooveBoxMk3ModelName = "Brakka MK3";

// Page ids.
inline const OV::GP::InternedString kPageInstanceSelection = detail::intern("page-instance-selection");
inline const OV::GP::InternedString kPageMidiControl = detail::intern("page-midi-control");
inline const OV::GP::InternedString kPageServer = detail::intern("page-server");
inline const OV::GP::InternedString kPageSetup = detail::intern("page-setup");
inline const OV::GP::InternedString kPageQhlClient = detail::intern("page-qhl-client");
inline const OV::GP::InternedString kPageCubaseMixer = detail::intern("page-cubase-mixer");
inline const OV::GP::InternedString kPageLiveMixer = detail::intern("page-live-mixer");
inline const OV::GP::InternedString kPageLogicMixer = detail::intern("page-logic-mixer");
inline const OV::GP::InternedString kPageGenericMixer = detail::intern("page-generic-mixer");

// Display field keys of the MIDI-control page (interned where they are used). The prefixes are followed by the
// decimal index 0 to 7 without leading zeros; 0 to 3 are the left display's, 4 to 7 the right display's.
inline const std::string kScreenButtonPrefix = "screen-button";
inline const std::string kScreenEncoderPrefix = "screen-encoder";
inline const std::string kScreenEncoderPage = "screen-encoder-page";
inline const std::string kInfobarLeftText = "infobar-left-text";
inline const std::string kInfobarRightText = "infobar-right-text";

// The id of display field `index` under `prefix`: "screen-button" and 3 give "screen-button3".
inline OV::GP::InternedString displayFieldId(std::string_view prefix, unsigned index) {
    std::string id(prefix);
    id += std::to_string(index);
    return OV::GP::InternedString::fromString(id);
}

// Page parameter and value keys.
inline const OV::GP::InternedString kParameterMixerFocus = detail::intern("parameter-mixer-focus");
inline const OV::GP::InternedString kParameterMixerPage = detail::intern("parameter-mixer-page");
inline const OV::GP::InternedString kParameterCurrentTrack = detail::intern("parameter-current-track");
inline const OV::GP::InternedString kParameterTracks = detail::intern("parameter-tracks");
inline const OV::GP::InternedString kTimerUpdate = detail::intern("timer_update");
inline const OV::GP::InternedString kOctaveInfo = detail::intern("octave_info");
inline const OV::GP::InternedString kDisplayBrightness = detail::intern("display-brightness");
inline const OV::GP::InternedString kVelocityCurve = detail::intern("velocity-curve");
inline const OV::GP::InternedString kDeviceSerialNumber = detail::intern("device-serial-number");
inline const OV::GP::InternedString kDeviceFirmwareVersion = detail::intern("device-firmware-version");
inline const OV::GP::InternedString kClientInstances = detail::intern("client-instances");
inline const OV::GP::InternedString kClientInstancesLoad = detail::intern("client-instances-load");
inline const OV::GP::InternedString kParameterLiveCurrentScene = detail::intern("parameter-live-current-scene");
inline const OV::GP::InternedString kParameterLogicCurrentTrackIndex =
    detail::intern("parameter-logic-current-track-index");
inline const OV::GP::InternedString kParameterLogicCurrentTrackName =
    detail::intern("parameter-logic-current-track-name");
inline const OV::GP::InternedString kParameterGenericCurrentTrackName =
    detail::intern("parameter-generic-current-track-name");

// Display view names: index 0 the left display, 1 the right display.
inline const std::array<OV::GP::InternedString, 2> kKeyboardViews = {detail::intern("left_screen"),
                                                                     detail::intern("rightDisplay")};
inline const std::array<OV::GP::InternedString, 2> kGrooveBoxMk3Views = {detail::intern("left_screen"),
                                                                         detail::intern("rightDisplay")};

// Widget attribute names; boolean attributes take "true" and "false".
inline const OV::GP::InternedString kAttributeIsEmpty = detail::intern("IsEmpty");
inline const OV::GP::InternedString kAttributeIsSelected = detail::intern("IsSelected");
inline const OV::GP::InternedString kAttributeIsPanControlEnabled = detail::intern("IsPanControlEnabled");
inline const OV::GP::InternedString kAttributeIsVolumeControlEnabled = detail::intern("IsVolumeControlEnabled");
inline const OV::GP::InternedString kAttributeIsMuted = detail::intern("IsMuted");
inline const OV::GP::InternedString kAttributeIsSoloed = detail::intern("IsSoloed");
inline const OV::GP::InternedString kAttributeIsRecArmed = detail::intern("IsRecArmed");
inline const OV::GP::InternedString kAttributeIsActive = detail::intern("IsActive");
inline const OV::GP::InternedString kAttributeHasFocus = detail::intern("HasFocus");
inline const OV::GP::InternedString kAttributeDaw = detail::intern("DAW");
inline const OV::GP::InternedString kAttributeStatus = detail::intern("Status");
inline const OV::GP::InternedString kAttributeEmpty = detail::intern("empty");
inline const OV::GP::InternedString kAttributeFirst = detail::intern("first");
inline const OV::GP::InternedString kAttributeHasPageNumber = detail::intern("hasPageNumber");

// Velocity-curve names by the "velocity-curve" value.
inline const std::map<unsigned, std::string> kVelocityCurveNames = {
    {0, "Soft 3"}, {1, "Soft 2"}, {2, "Soft 1"}, {3, "Linear"}, {4, "Hard 1"}, {5, "Hard 2"}, {6, "Hard 3"}};

// The name of a velocity curve; nothing for a value without a name.
inline std::optional<std::string> velocityCurveName(unsigned curve) {
    const auto found = kVelocityCurveNames.find(curve);
    if (found == kVelocityCurveNames.end())
        return std::nullopt;
    return found->second;
}

// S-MK1 LED ids: the DAW-state LEDs marked together, and the LEDs set to 128 in layer 0 at construction.
inline const std::array<std::int32_t, 4> kSMk1DawStateLeds = {16, 19, 18, 20};
inline const std::array<std::int32_t, 6> kSMk1ClientLeds = {3, 4, 5, 6, 7, 8};

// Service names: the spoken-feedback setting and the client name on the outside virtual MIDI bus.
inline const std::string kAccessibilityEnabledSetting = "AccessibilityEnabled";
inline const std::string kVirtualMidiClientName = "Devicehost";

} // namespace OV::dawcontrol

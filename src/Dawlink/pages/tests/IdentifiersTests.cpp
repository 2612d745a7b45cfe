/*
 * Pins the shared names and ids to literal texts repeated here, so that a changed spelling, order
 * or value in the identifiers header fails a test. Plain strings are compared by their characters,
 * and interned handles both by their text and by equality with a handle made at run time from the
 * same text. Further tests compare handles read in another translation unit, look up views in a
 * real Context by exact name, and check the velocity curve names, the lists of clients and LEDs,
 * and that the client codes do not collide.
 */
#include "IdentifiersOtherUnit.h"

#include "OV/dawcontrol/Identifiers.h"
#include "ov/pic/Context.h"
#include "ov/pic/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::dawcontrol::testing {
namespace {

using OV::GP::InternedString;

// Copies the handle's characters into a string, so that a failed comparison prints readable text.
std::string textOf(InternedString handle) {
    return std::string(handle.view());
}

// Makes a handle at run time from a literal, as the side of a comparison that does not depend on
// the constants under test.
InternedString intern(const char* text) {
    return InternedString::fromString(text);
}

TEST(IdentifiersTest, TextConstantsHaveTheirExactTexts) {
    struct Case {
        // A reference to the constant itself, so the table copies no strings.
        const std::string& constant;
        const char* text;
    };
    for (const Case& c : {
             Case{kLiveClientName, "Ableton Live"},
             Case{kLogicClientName, "Apple Logic Pro"},
             Case{kCubaseClientName, "Steinberg Cubase"},
             Case{kGenericDawClientName, "Generic DAW"},
             Case{kMackieClientName, "MCU DAW"},
             Case{kMidiMappingClientName, "MIDI Mapping"},
             Case{kInstanceModeClientName, "Instance Mode"},
             Case{kKeyboardModelCode, "OVKB"},
             Case{kGrooveBoxMk3ModelName, "Brakka MK3"},
             Case{kScreenButtonPrefix, "screen-button"},
             Case{kScreenEncoderPrefix, "screen-encoder"},
             Case{kScreenEncoderPage, "screen-encoder-page"},
             Case{kInfobarLeftText, "infobar-left-text"},
             Case{kInfobarRightText, "infobar-right-text"},
             Case{kAccessibilityEnabledSetting, "AccessibilityEnabled"},
             Case{kVirtualMidiClientName, "Devicehost"},
         }) {
        // A std::string against a const char* compares the characters, not the addresses.
        EXPECT_EQ(c.constant, c.text);
    }
}

// The constants here are handles, so two things have to hold: the handle carries the exact text,
// and interning that text again gives an equal handle.
TEST(IdentifiersTest, InternedConstantsAreTheHandlesOfTheirExactTexts) {
    struct Case {
        InternedString constant;
        const char* text;
    };
    // The spellings follow no single style: "timer_update" has an underscore, "display-brightness"
    // a hyphen and "hasPageNumber" capitals. They are compared exactly, so making them uniform
    // would break this test. Both view arrays hold the same two names.
    for (const Case& c : {
             Case{kPageInstanceSelection, "page-instance-selection"},
             Case{kPageMidiControl, "page-midi-control"},
             Case{kPageServer, "page-server"},
             Case{kPageSetup, "page-setup"},
             Case{kPageQhlClient, "page-qhl-client"},
             Case{kPageCubaseMixer, "page-cubase-mixer"},
             Case{kPageLiveMixer, "page-live-mixer"},
             Case{kPageLogicMixer, "page-logic-mixer"},
             Case{kPageGenericMixer, "page-generic-mixer"},
             Case{kParameterMixerFocus, "parameter-mixer-focus"},
             Case{kParameterMixerPage, "parameter-mixer-page"},
             Case{kParameterCurrentTrack, "parameter-current-track"},
             Case{kParameterTracks, "parameter-tracks"},
             Case{kTimerUpdate, "timer_update"},
             Case{kOctaveInfo, "octave_info"},
             Case{kDisplayBrightness, "display-brightness"},
             Case{kVelocityCurve, "velocity-curve"},
             Case{kDeviceSerialNumber, "device-serial-number"},
             Case{kDeviceFirmwareVersion, "device-firmware-version"},
             Case{kClientInstances, "client-instances"},
             Case{kClientInstancesLoad, "client-instances-load"},
             Case{kParameterLiveCurrentScene, "parameter-live-current-scene"},
             Case{kParameterLogicCurrentTrackIndex, "parameter-logic-current-track-index"},
             Case{kParameterLogicCurrentTrackName, "parameter-logic-current-track-name"},
             Case{kParameterGenericCurrentTrackName, "parameter-generic-current-track-name"},
             Case{kKeyboardViews[0], "left_screen"},
             Case{kKeyboardViews[1], "rightDisplay"},
             Case{kGrooveBoxMk3Views[0], "left_screen"},
             Case{kGrooveBoxMk3Views[1], "rightDisplay"},
             Case{kAttributeIsEmpty, "IsEmpty"},
             Case{kAttributeIsSelected, "IsSelected"},
             Case{kAttributeIsPanControlEnabled, "IsPanControlEnabled"},
             Case{kAttributeIsVolumeControlEnabled, "IsVolumeControlEnabled"},
             Case{kAttributeIsMuted, "IsMuted"},
             Case{kAttributeIsSoloed, "IsSoloed"},
             Case{kAttributeIsRecArmed, "IsRecArmed"},
             Case{kAttributeIsActive, "IsActive"},
             Case{kAttributeHasFocus, "HasFocus"},
             Case{kAttributeDaw, "DAW"},
             Case{kAttributeStatus, "Status"},
             Case{kAttributeEmpty, "empty"},
             Case{kAttributeFirst, "first"},
             Case{kAttributeHasPageNumber, "hasPageNumber"},
         }) {
        // The text is checked first because a mismatch then prints both spellings; the equality
        // below is what look-ups by id depend on.
        EXPECT_EQ(textOf(c.constant), c.text);
        EXPECT_EQ(c.constant, intern(c.text)) << c.text;
    }
}

TEST(IdentifiersTest, HandlesMadeInAnotherUnitOrAtRunTimeAreEqual) {
    // The left side is read in another translation unit, so equality must not depend on which unit
    // made the handle.
    EXPECT_EQ(setupPageIdOfOtherUnit(), kPageSetup);
    // Crosses two borders at once: another unit and another constant. Both arrays start with
    // "left_screen", so a page can address the left view of either device by the same handle.
    EXPECT_EQ(leftViewOfOtherUnit(), kKeyboardViews[0]);
    // The index is appended to the prefix as text: "screen-button" and 3 give "screen-button3".
    EXPECT_EQ(displayFieldId(kScreenButtonPrefix, 3), intern("screen-button3"));
    // No leading zeros, and indices past 9 are the plain decimal number.
    EXPECT_EQ(textOf(displayFieldId(kScreenButtonPrefix, 7)), "screen-button7");
    // Indices start at 0, and 0 is written out, not left off.
    EXPECT_EQ(textOf(displayFieldId(kScreenEncoderPrefix, 0)), "screen-encoder0");
    // Attribute names are case-sensitive: the strips' "IsEmpty" is not the encoders' "empty".
    EXPECT_FALSE(kAttributeIsEmpty == kAttributeEmpty);
}

TEST(IdentifiersTest, OnlyTheExactViewNamesNameTheViews) {
    // A real context, so the names are tested by the look-up that pages rely on and not just as
    // strings.
    ov::pic::Context context;
    context.addView(kKeyboardViews[0], {0, 0, 480, 272}).get();
    context.addView(kKeyboardViews[1], {480, 0, 960, 272}).get();
    EXPECT_NE(context.getView(intern("left_screen")).get(), nullptr);
    EXPECT_NE(context.getView(intern("rightDisplay")).get(), nullptr);
    // Near misses in case and underscores. Each has to fail: the look-up neither ignores case nor
    // falls back to a similar name.
    for (const char* wrong : {"leftScreen", "right_display", "LeftScreen"}) {
        EXPECT_THROW(context.getView(intern(wrong)).get(), ov::pic::Exception) << wrong;
    }
}

TEST(IdentifiersTest, VelocityCurvesHaveSevenNamesAndNoOthers) {
    // ASSERT, because the loop below runs over seven names and has no meaning for a table of
    // another length.
    ASSERT_EQ(kVelocityCurveNames.size(), 7u);
    const std::vector<const char*> names = {"Soft 3", "Soft 2", "Soft 1", "Linear", "Hard 1", "Hard 2", "Hard 3"};
    // The index is the curve's number, so the order counts: 0 is "Soft 3", 3 is "Linear" in the
    // middle, and 6 is "Hard 3".
    for (unsigned curve = 0; curve < names.size(); ++curve) {
        // The expected name is wrapped in an optional, so a missing name is reported as a mismatch
        // and never dereferenced.
        EXPECT_EQ(velocityCurveName(curve), std::optional<std::string>(names[curve]));
    }
    EXPECT_EQ(velocityCurveName(3), std::optional<std::string>("Linear"));
    // 7 is the first number past the end: it gives no name instead of reading beyond the table.
    EXPECT_EQ(velocityCurveName(7), std::nullopt);
}

TEST(IdentifiersTest, OwnClientNamesAreTheSevenClientNames) {
    // Copied into a vector so that one comparison covers length, contents and order.
    // kVirtualMidiClientName, checked further up, is not among these names.
    const std::vector<std::string> own(kOwnClientNames.begin(), kOwnClientNames.end());
    EXPECT_EQ(own,
              (std::vector<std::string>{kLiveClientName, kLogicClientName, kCubaseClientName, kGenericDawClientName,
                                        kMackieClientName, kMidiMappingClientName, kInstanceModeClientName}));
    // The order is part of the check: 19 comes before 18, so sorting the list would fail here.
    EXPECT_EQ((std::vector<int>(kSMk1DawStateLeds.begin(), kSMk1DawStateLeds.end())),
              (std::vector<int>{16, 19, 18, 20}));
    EXPECT_EQ((std::vector<int>(kSMk1ClientLeds.begin(), kSMk1ClientLeds.end())), (std::vector<int>{3, 4, 5, 6, 7, 8}));
}

// The agent's own clients' codes beside those both services use: no owner, serial or type has the value of another
// of its kind (the DAW clients share their serial on purpose: it is one code).
TEST(AgentClientCodes, NoTwoCodesOfOneKindShareAValueWithTheSharedOnes) {
    // Looks through both lists together and returns the first entry whose value is already taken
    // within its kind, or null when there is none.
    const QHL2::ClientCode::Named* shared =
        QHL2::ClientCode::firstSharedValue({QHL2::ClientCode::kClientCodes, ClientCode::kAgentClientCodes});
    // The text after << is evaluated only when the check fails, and then shared is not null, so
    // reading its name is fine.
    EXPECT_EQ(shared, nullptr) << shared->name << " has the value of an earlier code of its kind";
}

} // namespace
} // namespace OV::dawcontrol::testing

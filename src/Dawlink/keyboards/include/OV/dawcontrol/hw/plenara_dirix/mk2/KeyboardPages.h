#pragma once

// The V-OZ2's pages. The controller adds the server page ("page-server", page button 33, LED 36) and the hardware
// set-up page ("page-setup", page button 35, LED 40); neither is the default page, both fall back to it when removed.
// The MIDI-mapping client adds the MIDI-control page ("page-midi-control", page button 37, LED 39), the default page;
// the instance-mode client the instance-selection page ("page-instance-selection", page button 36, LED 38). Each
// lights its button LED dim white while it exists. Their drawing pages are the 960 x 272 widget pages of the display
// library, across both displays.
//
// The MIDI-control page reads and changes the keyboard's mapping under the controller's settings lock, which it
// takes after the page manager's page-list lock (setActive runs under it); nothing that holds the settings lock
// calls the page manager.

#include "OV/Dawlink/Settings/MK2Settings.h"
#include "OV/dawcontrol/ClientInstances.h"
#include "OV/dawcontrol/hw/HardwarePage.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace OV::dawcontrol::accessibility {
class ISpeechAssistance;
}

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {
class DirixS_MK2;
class MidiMappingClient;
class InstanceModeClient;
} // namespace OV::dawcontrol::hw::plenara_dirix::mk2

namespace OV::dawcontrol::hw::plenara_dirix::mk2::pages {

// The page shown while an application owns the keyboard: an empty frame; it uses no event.
class ServerPage final : public PDS2HardwarePage {
public:
    static constexpr PageButton kButton{36, false, 33};

    explicit ServerPage(IControllerHandle& handle);

    void attach() override;
    GP::InternedString id() const override;
    bool yieldsToDaw() const override { return true; }
    bool secondFlag() const override { return true; }
    std::uint16_t pageModeCode() const override { return kServerPageModeCode; }

    static constexpr std::uint16_t kServerPageModeCode = 16;
};

// The keyboard's hardware settings: display brightness on encoder 4 (steps of 5 with shift), the velocity curve
// ("SCALING") on encoder 0 (one step per fifteen events), the firmware version and the serial number. The keyboard's
// user data is read when the page becomes current and written back when it stops being current.
class HardwareSetup final : public PDS2HardwarePage {
public:
    static constexpr PageButton kButton{40, false, 35};
    static constexpr std::uint32_t kBrightnessEncoder = 4;
    static constexpr std::uint32_t kCurveEncoder = 0;
    // Encoder-0 events counted before the fifteenth moves the curve.
    static constexpr std::uint16_t kTicksPerCurveStep = 14;
    static constexpr std::int32_t kMaximumBrightness = 100;
    static constexpr std::int32_t kMaximumCurve = 6;

    explicit HardwareSetup(IControllerHandle& handle);

    // The drawing page with the parameters "display-brightness" (0-100, the keyboard's brightness) and
    // "velocity-curve" (0-6); a framework failure is logged and the page goes on without them.
    void attach() override;
    GP::InternedString id() const override;
    // Active: the LEDs, the user data read, both values and the two texts published. Inactive: the user data
    // written back.
    void setActive(bool active) override;
    // LEDs 2-9, 22 and 27 off.
    void updateLeds() override;
    // Buttons 0-7 are taken (press and release) and do nothing; every other button is left.
    bool handleButton(std::uint32_t button, bool pressed) override;
    bool handleEncoder(std::uint32_t index, double delta) override;
    bool yieldsToDaw() const override { return false; }
    bool secondFlag() const override { return true; }

    // Encoder-0 events since the last curve step (0 at construction, kept across activations).
    std::uint16_t scalingTicks() const { return m_scalingTicks; }

private:
    std::uint16_t m_scalingTicks = 0;
};

// What the MIDI-control page shows of the keyboard's mapping at one moment: the template's name, the knob page in
// use and the number of pages, that page's controls, the stored templates and the active one.
struct MidiControlSnapshot {
    std::string templateName;
    std::uint8_t currentPage = 0;
    std::uint8_t pageCount = 0;
    cmm::Page page;
    std::size_t templateCount = 0;
    std::uint64_t activeTemplate = 0;
};

// The "octave_info" text of a keyboard whose lowest key plays the root key: "OCT: " with the octave shift ("+"
// before a positive one) and, when there is a semitone shift, "   SEMI: " with it. None for a key count other than
// 25, 32, 49, 61 or 88.
std::optional<std::string> octaveInfoText(std::int32_t rootKey, std::uint32_t keyCount);

// The MIDI-mode page, the keyboard's default page: the template name, the octave shift and, for the current knob
// page, the eight buttons (named by their upper-case A labels, lit while their value is off their minimum) and the
// eight knobs (their B labels and values). Buttons 20 and 22 step through the templates, 23 and 21 through the knob
// pages.
class MidiControl final : public PDS2HardwarePage {
public:
    static constexpr PageButton kButton{39, false, 37};
    static constexpr std::uint16_t kMidiControlPageModeCode = 147;
    static constexpr std::uint32_t kPreviousTemplateButton = 20;
    static constexpr std::uint32_t kNextKnobPageButton = 21;
    static constexpr std::uint32_t kNextTemplateButton = 22;
    static constexpr std::uint32_t kPreviousKnobPageButton = 23;
    // The knob pages the keyboard holds: a current page above the last is taken as page 0.
    static constexpr std::uint8_t kLastKnobPage = 3;

    MidiControl(IControllerHandle& handle, MidiMappingClient& client);

    // The drawing page, its parameters declared, then refreshProperties.
    void attach() override;
    GP::InternedString id() const override;
    // The template name, the octave text and the parameters of the current knob page, built again (a control whose
    // range would be empty is left out and logged); values that differ from the shown ones are posted.
    void refreshProperties() override;
    // Active: the LEDs, then refreshProperties.
    void setActive(bool active) override;
    // The base's LEDs, then the octave text.
    void update() override;
    // LEDs 32 and 33 (previous and next knob page), 22 and 27 (previous and next template).
    void updateLeds() override;
    // Buttons 20-23 (press and release); a press steps the template or the knob page; then the LEDs and the values.
    bool handleButton(std::uint32_t button, bool pressed) override;
    // The keyboard's control values: 0-7 the buttons' (lit when off their minimum), 8-15 the knobs', posted and
    // kept as the current values; 20, 21, 23 and 24 kept as the foot-switch contacts' values.
    bool applyKnobValues(std::span<const std::uint16_t> values) override;
    bool yieldsToDaw() const override { return true; }
    bool secondFlag() const override { return true; }
    std::uint16_t pageModeCode() const override { return kMidiControlPageModeCode; }

    MidiMappingClient& client() const { return m_client; }
    const std::string& text() const { return m_text; }
    // The mapping as the page reads it, under the controller's settings lock.
    MidiControlSnapshot snapshot() const;

private:
    DirixS_MK2& controller() const;
    // Publishes the "octave_info" text of the keyboard's root key. On every tick (update) the text is posted only
    // when it differs from the one posted last, so that an unchanged keyboard leaves the page worker asleep; always
    // is for refreshProperties, which builds the page's texts anew.
    void updateOctaveInfo(bool always);
    // Adds (replacing) the parameter and posts the value when the parameter shown holds another one; a range the
    // framework refuses is logged and the parameter left out.
    void publishParameter(GP::InternedString parameterId, std::int64_t minimum, std::int64_t maximum,
                          std::int64_t value, const std::string& label);
    void setIfChanged(GP::InternedString parameterId, std::int64_t value);
    void stepKnobPage(int direction);
    void stepTemplate(int direction);

    MidiMappingClient& m_client;
    std::string m_text;
    std::mutex m_octaveInfoLock;    // ticks on the service thread, refreshes on the clients' threads
    std::string m_postedOctaveInfo; // empty until the first text is posted
};

// Instance mode: the application instances that can take the keyboard, a cursor moved with the wheel, encoder 7
// and buttons 45/46, spoken as it moves (by the list's title, gui::formatInstanceName); buttons 3 and 43 load the
// instance under the cursor.
class InstanceSelection final : public PDS2HardwarePage {
public:
    static constexpr PageButton kButton{38, false, 36};
    static constexpr std::uint32_t kLoadButton = 3;
    static constexpr std::uint32_t kSecondLoadButton = 43;
    static constexpr std::uint32_t kPreviousButton = 45;
    static constexpr std::uint32_t kNextButton = 46;
    static constexpr std::uint32_t kCursorEncoder = 7;
    // Encoder deltas summed up to this much (either way) move nothing.
    static constexpr float kEncoderThreshold = 0.1f;
    static constexpr std::uint8_t kCursorLedColour = 11;

    InstanceSelection(IControllerHandle& handle, InstanceModeClient& client, accessibility::ISpeechAssistance& speech);

    void attach() override;
    GP::InternedString id() const override;
    // Active: the LEDs; inactive: LEDs 11 and 12 off.
    void setActive(bool active) override;
    // The base's LEDs, then the list ("client-instances") and whether load is held ("client-instances-load").
    void update() override;
    void updateLeds() override;
    // "Instance Selection", and ". No instance available" with an empty list.
    void announce() override;
    bool handleButton(std::uint32_t button, bool pressed) override;
    bool handleWheel(std::uint32_t id, std::int32_t steps) override;
    bool handleEncoder(std::uint32_t index, double delta) override;
    bool yieldsToDaw() const override { return true; }
    bool secondFlag() const override { return false; }

    InstanceModeClient& client() const { return m_client; }
    accessibility::ISpeechAssistance& speech() const { return m_speech; }
    float encoderAccumulator() const { return m_encoderAccumulator; }

private:
    // Speaks the title of the instance under the cursor, when there is one.
    void announceCursor();

    float m_encoderAccumulator = 0;
    InstanceModeClient& m_client;
    accessibility::ISpeechAssistance& m_speech;
};

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::pages

#pragma once

// The V-OZ2's pages. The controller adds the server page ("page-server", page button 33, LED 36) and the hardware
// set-up page ("page-setup", page button 35, LED 40); neither is the default page, both fall back to it when removed.
// The MIDI-mapping client adds the MIDI-control page ("page-midi-control", page button 37, LED 39), the default page;
// the instance-mode client the instance-selection page ("page-instance-selection", page button 36, LED 38). Each
// lights its button LED dim white while it exists. Their drawing pages are the 960 x 272 widget pages of the display
// library, across both displays.

#include "OV/dawcontrol/hw/HardwarePage.h"

#include <cstdint>
#include <string>

namespace OV::dawcontrol::accessibility {
class ISpeechAssistance;
}

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {
class MidiMappingClient;
class InstanceModeClient;
} // namespace OV::dawcontrol::hw::plenara_dirix::mk2

namespace OV::dawcontrol::hw::plenara_dirix::mk2::pages {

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

class HardwareSetup final : public PDS2HardwarePage {
public:
    static constexpr PageButton kButton{40, false, 35};

    explicit HardwareSetup(IControllerHandle& handle);

    void attach() override;
    GP::InternedString id() const override;
    bool yieldsToDaw() const override { return false; }
    bool secondFlag() const override { return true; }

    // The page's extra field: ticks since the last scaling step of its encoders (0 at construction).
    uint16_t scalingTicks() const { return m_scalingTicks; }

private:
    uint16_t m_scalingTicks = 0;
};

class MidiControl final : public PDS2HardwarePage {
public:
    static constexpr PageButton kButton{39, false, 37};
    static constexpr std::uint16_t kMidiControlPageModeCode = 147;

    explicit MidiControl(IControllerHandle& handle, MidiMappingClient& client);

    void attach() override;
    GP::InternedString id() const override;
    bool yieldsToDaw() const override { return true; }
    bool secondFlag() const override { return true; }
    std::uint16_t pageModeCode() const override { return kMidiControlPageModeCode; }

    MidiMappingClient& client() const { return m_client; }
    const std::string& text() const { return m_text; }

private:
    MidiMappingClient& m_client;
    std::string m_text;
};

class InstanceSelection final : public PDS2HardwarePage {
public:
    static constexpr PageButton kButton{38, false, 36};

    InstanceSelection(IControllerHandle& handle, InstanceModeClient& client, accessibility::ISpeechAssistance& speech);

    void attach() override;
    GP::InternedString id() const override;
    bool yieldsToDaw() const override { return true; }
    bool secondFlag() const override { return false; }

    InstanceModeClient& client() const { return m_client; }
    accessibility::ISpeechAssistance& speech() const { return m_speech; }
    std::int32_t value() const { return m_value; }

private:
    std::int32_t m_value = 0;
    InstanceModeClient& m_client;
    accessibility::ISpeechAssistance& m_speech;
};

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::pages

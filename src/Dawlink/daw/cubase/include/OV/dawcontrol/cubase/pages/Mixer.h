#pragma once

// The V-OZ2's Cubase mixer page ("page-cubase-mixer", page button 32, LED 37): the eight mixer slots as channel
// strips across both displays, the display buttons for the plug-in's screen buttons, the eight knobs for the
// slots' volume or (shift + 45) pan, banks on 21 and 23, the mute and solo layers on 24 and 25.

#include "OV/dawcontrol/hw/HardwarePage.h"

#include <atomic>
#include <cstdint>

namespace OV::dawcontrol::cubase {
class ICubaseClient;
}

namespace OV::dawcontrol::cubase::pages {

class Mixer final : public hw::plenara_dirix::mk2::PDS2HardwarePage {
public:
    static constexpr hw::PageButton kButton{37, false, 32};
    static constexpr std::uint16_t kMixerPageModeCode = 144;
    enum Mode : std::int32_t { kVolumeMode = 0, kPanMode = 1 };

    Mixer(IControllerHandle& handle, ICubaseClient& client);

    // The display page (the mixer for Cubase) with its "timer_update" and "parameter-current-track" parameters;
    // a refusal of the page framework is logged and the page works on without its display page.
    void attach() override;
    GP::InternedString id() const override;
    bool yieldsToDaw() const override { return false; }
    bool secondFlag() const override { return false; }
    std::uint16_t pageModeCode() const override { return kMixerPageModeCode; }

    // The LEDs, then the slots and the knobs' mode to the display page and a flip of its widget timer.
    void update() override;
    void updateLeds() override;
    bool handleButton(std::uint32_t id, bool pressed) override;
    bool handleEncoder(std::uint32_t id, double delta) override;

    std::int32_t mode() const { return m_mode.load(); }

private:
    void switchMode(Mode from, Mode to);

    std::atomic<std::int32_t> m_mode{kVolumeMode};
    ICubaseClient& m_client;
    std::int32_t m_timerToggle = 0;
};

} // namespace OV::dawcontrol::cubase::pages

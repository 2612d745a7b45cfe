#pragma once

// The two pages the V-OZ2 controller adds itself: the server page ("page-server", page button 33, LED 36) and the
// hardware set-up page ("page-setup", page button 35, LED 40). Each lights its button LED dim white while it exists;
// neither is the default page, both fall back to it when removed. Their drawing pages are 960 x 272 widget pages
// across both displays.

#include "OV/dawcontrol/hw/HardwarePage.h"

#include <cstdint>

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

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::pages

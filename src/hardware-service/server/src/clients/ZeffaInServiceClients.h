#pragma once

// The older controller line's instance-selection page on its 128 x 64 screen (its sleep screen is a row of the
// model sleep screens).

#include "clients/InstanceModeClient.h"

#include "OV/QHL2/ZeffaScreen.h"

#include <cstdint>
#include <memory>
#include <span>

namespace OV::QHL2::Interfaces {
class LCDDisplay;
} // namespace OV::QHL2::Interfaces

namespace OV::QHL2::SERVER::ZEFFA {

// What the instance page needs of the controller: its screen and its device mode.
class InstancePageController {
public:
    virtual ~InstancePageController() = default;
    virtual Interfaces::LCDDisplay* screen() = 0;
    virtual uint32_t deviceMode() const = 0;
    virtual void applyMode(uint32_t mode, bool locked) = 0;
};

class InstanceModeHandler : public InstanceModeClient::UpdateThread {
public:
    static constexpr uint32_t kModeMidi = makeFourCC('M', 'I', 'D', 'I');

    InstanceModeHandler(InstanceModeClient& client, InstancePageController& controller);
    ~InstanceModeHandler() override;

    // Presses: 0, 5 and 6 keep the device mode (the page closes), 2 switches to MIDI mode, 3 selects the highlighted
    // instance, 9 and 10 move the highlight down and up within the list.
    void selectInstance(uint32_t controlId, bool pressed) override;

    const QHL2::ZEFFA::DisplayDrawer& drawer() const { return m_drawer; }

protected:
    void drawPage(const DisplayList& list, std::span<const uint32_t> serials) override;

private:
    InstancePageController& m_controller;
    QHL2::ZEFFA::DisplayDrawer m_drawer;
};

} // namespace OV::QHL2::SERVER::ZEFFA

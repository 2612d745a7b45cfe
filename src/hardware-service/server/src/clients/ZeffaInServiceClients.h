#pragma once

// The older controller line's own in-service pages: the instance-selection page on its 128 x 64 screen and the
// sleep screen (LEDs off, backlight dimmed, the sleep picture).

#include "clients/InstanceModeClient.h"
#include "clients/SleepModeClient.h"

#include "OV/QHL2/ZeffaScreen.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace OV::QHL2::Interfaces {
class LCDDisplay;
class LEDs;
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

// What the sleep screen needs of the controller: LEDs, the backlight level its LED output writes (as LED 30) and
// the screen.
class SleepController {
public:
    virtual ~SleepController() = default;
    virtual Interfaces::LEDs* leds() = 0;
    virtual uint32_t storedBacklight() const = 0;
    // Stores the level without sending it.
    virtual void setStoredBacklight(uint32_t level) = 0;
    virtual Interfaces::LCDDisplay* screen() = 0;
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

// A one-bit picture stored as text rows: 'B' is black, every other character white.
void drawRowPicture(UIA::Picture& picture, std::span<const std::string_view> rows);
// The placeholder sleep picture of the Zeffa models (128 x 64).
std::span<const std::string_view> zeffaSleepPicture();

class SleepClient : public SleepModeClient {
public:
    static constexpr uint32_t kSleepBacklight = 2;

    SleepClient(InServiceController* controller, SleepController& outputs);
    ~SleepClient() override;

    // While the device is connected: every LED cleared and sent at once with the backlight at 2 (the stored level
    // put back afterwards without a send), and the sleep picture on the screen.
    void activate() override;

    const UIA::Picture& picture() const { return m_picture; }

private:
    SleepController& m_outputs;
    UIA::Picture m_picture;
};

} // namespace OV::QHL2::SERVER::ZEFFA

#pragma once

// A keyboard page as its page manager keeps it: the page's button (LED, button id, whether shift must be held),
// the page's place in the manager (default page, return to the default page when removed), and the page's drawing
// page, which attach() hands to the manager's page-framework context. How a page reacts to buttons and encoders and
// what it draws is the concrete page's.

#include "OV/GP/InternedString.h"

#include <cstdint>
#include <functional>
#include <span>

namespace ov::pic {
class Context;
}

namespace OV::dawcontrol {
class IControllerHandle;
}

namespace OV::dawcontrol::hw {

struct PageButton {
    std::int32_t buttonLed = 0;
    bool shiftNeeded = false;
    std::int32_t pageButton = 0;
};

// The two flags of a page as one word: default page in the low byte, fall back to default in the high byte.
inline constexpr std::uint16_t kDefaultPageFlag = 0x0001;
inline constexpr std::uint16_t kFallBackToDefaultFlag = 0x0100;

class HardwarePage {
public:
    HardwarePage(IControllerHandle& handle, const PageButton& button, std::uint16_t flags);
    virtual ~HardwarePage();
    HardwarePage(const HardwarePage&) = delete;
    HardwarePage& operator=(const HardwarePage&) = delete;

    // Creates the page's drawing page and hands it to context() (the manager calls it when the page is added).
    virtual void attach() = 0;
    virtual GP::InternedString id() const = 0;
    // The page becomes current (true) or stops being current (false).
    virtual void setActive(bool /*active*/) {}
    virtual PageButton buttonBinding() const { return m_button; }
    // Whether a DAW may take the keyboard's focus or switch it to MIDI mode while this page is current.
    virtual bool yieldsToDaw() const = 0;
    // Whether the generic-DAW callback exchanges its navigation-LED pairs while this page is current.
    virtual bool secondFlag() const = 0;
    // The page's values again from the keyboard's settings (after the settings changed); the base has none.
    virtual void refreshProperties() {}
    // The page's periodic work, on every tick of its keyboard while it is current: the base sets the page's own
    // control LEDs.
    virtual void update() { updateLeds(); }
    // The page's own control LEDs; the base has none.
    virtual void updateLeds() {}
    // Hands a spoken description of the page to the keyboard's speech (the instance button); the base says nothing.
    virtual void announce() {}
    // A button (id, pressed), a wheel (id, value) or an encoder (id, delta) while the page is current; true when the
    // page used the entry, so that it goes no further. The base uses none.
    virtual bool handleButton(std::uint32_t /*id*/, bool /*pressed*/) { return false; }
    virtual bool handleWheel(std::uint32_t /*id*/, std::int32_t /*value*/) { return false; }
    virtual bool handleEncoder(std::uint32_t /*id*/, double /*delta*/) { return false; }
    // Whether the button selects this page: it is the page button, and shift is held when the page needs it.
    bool isSelectedBy(std::uint32_t button) const;

    bool isDefaultPage() const { return m_defaultPage; }
    bool fallsBackToDefault() const { return m_fallBackToDefault; }
    // The manager's context once the page was added, else null.
    ov::pic::Context* context() const { return m_context; }
    void setContext(ov::pic::Context* context) { m_context = context; }
    // A page the manager refused (another page has its id) leaves the button LED, which is the other page's too,
    // as it is when it is destroyed.
    void leaveButtonLedAlone() { m_leavesButtonLedAlone = true; }
    bool leavesButtonLedAlone() const { return m_leavesButtonLedAlone; }

protected:
    IControllerHandle& controllerHandle() const { return m_handle; }

private:
    IControllerHandle& m_handle;
    PageButton m_button;
    ov::pic::Context* m_context = nullptr;
    bool m_defaultPage = false;
    bool m_fallBackToDefault = false;
    bool m_leavesButtonLedAlone = false;
};

} // namespace OV::dawcontrol::hw

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

// A V-OZ2 page: its button LED is lit dim white while the page exists and bright while it is current, and it
// carries the page-mode code that the manager sends to the keyboard when the page is shown.
class PDS2HardwarePage : public HardwarePage {
public:
    static constexpr std::uint8_t kLedColour = 31;
    static constexpr std::uint16_t kDefaultPageModeCode = 144;

    // Sets the button LED to level 0 in white through the handle.
    PDS2HardwarePage(IControllerHandle& handle, const PageButton& button, std::uint16_t flags);
    // Turns the button LED off (unless the page leaves it alone); a failure there is logged.
    ~PDS2HardwarePage() override;

    static constexpr std::uint32_t kShiftLed = 14;
    // The LED of the server page's button.
    static constexpr std::uint32_t kServerPageLed = 36;

    // The button LED at level 2 while active, 0 otherwise, in white; when active, then the page's control LEDs.
    void setActive(bool active) override;
    // The shift LED (level 2 while shift is held, else 0), the server page's LED (level 0 while there is a plug-in
    // client, else off), then the page's control LEDs.
    void update() override;
    virtual std::uint16_t pageModeCode() const { return kDefaultPageModeCode; }
    // The keyboard's current control values (25 of them), while the page is current; true when the page took them.
    virtual bool applyKnobValues(std::span<const std::uint16_t> /*values*/) { return false; }

protected:
    // The LEDs every V-OZ2 page lights on its update before its own: shift and the server page's.
    void updateShiftAndServerLeds();
};

// The buttons of a V-OZ2 mixer page, the same on every DAW's: the eight display buttons select their channel
// strip (the right display's four, buttons 0 to 3, show strips 4 to 7; the left display's, 4 to 7, strips 0 to 3),
// the bank buttons (21 right, 23 left) and the four arrows (44 left, 45 up, 46 down, 47 right) have the page's
// meaning, mute and solo (24, 25) are the display buttons' modifiers.
struct PDS2MixerButtonActions {
    std::function<bool(std::uint32_t strip, bool pressed)> strip;
    std::function<bool(bool pressed)> bankRight;
    std::function<bool(bool pressed)> bankLeft;
    std::function<bool(bool pressed)> left;
    std::function<bool(bool pressed)> up;
    std::function<bool(bool pressed)> down;
    std::function<bool(bool pressed)> right;
};
// The action of the button; true for a modifier (the page reads it while a display button is pressed), false for
// a button the mixer pages do not use.
bool handlePDS2MixerButton(std::uint32_t button, bool pressed, const PDS2MixerButtonActions& actions);

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2

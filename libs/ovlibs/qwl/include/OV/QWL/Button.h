#pragma once

// The push button: a text panel that turns the pointer, key and timer events of its pane into nine signals. A press
// of the first pointer button starts the auto-repeat (repeated after the pane's timing setting 0, then every timing
// setting 1 ticks, until the release or click); with hoverDelay above 0, entering the button starts a hover timer
// that ends in hoverElapsed. Return clicks (mode 1) or double-clicks (mode 2) the button.
//
// Every emission happens on the UI thread; slots may be connected and disconnected from any thread.

#include "OV/GP/Signal.h"
#include "OV/QWL/TextPanel.h"

#include <cstdint>

namespace OV::UIA {
struct MouseEventData;
}

namespace OV::QWL {

namespace ButtonImpl {

// Passed to pressed, clicked and doubleClicked; lives for one emission.
struct tSignalData {
    // Pointer: the event's modifier word; Return: the key word without its low 24 bits.
    std::uint32_t modifiers = 0;
    // 1 for pointer events; for Return whether the key is not auto-repeated.
    bool firstPress = true;
    // Set for a double press and the signals it emits.
    bool doubleClick = false;
};

} // namespace ButtonImpl

// What Return does (Button::mode).
inline constexpr std::int32_t kButtonReturnIgnored = 0;
inline constexpr std::int32_t kButtonReturnClicks = 1;
inline constexpr std::int32_t kButtonReturnDoubleClicks = 2;

class Button : public TextPanel<Button> {
public:
    using tSignalData = ButtonImpl::tSignalData;

    Button();
    ~Button() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    void onPointer(unsigned code, void* data) override;
    // Consumes Return (key down) in every mode; every other key is left to the parents.
    bool onKey(unsigned code, void* data) override;
    void onTimer() override;

    // A double press emits doubleClicked instead of clicked.
    void setSeparateDoubleClick(bool separate) { m_separateDoubleClick = separate; }
    bool isSeparateDoubleClick() const { return m_separateDoubleClick; }

    // Press (and double press) of the first pointer button, with the position in button coordinates.
    GP::Signal<void(tSignalData*, GP::Point&)> pressed;
    GP::Signal<void(tSignalData*)> clicked;
    GP::Signal<void(tSignalData*)> doubleClicked;
    GP::Signal<void()> entered;
    // Click of the second pointer button.
    GP::Signal<void(UIA::MouseEventData*)> secondClicked;
    GP::Signal<void()> repeated;
    GP::Signal<void()> hoverElapsed;
    GP::Signal<void()> left;
    GP::Signal<void()> released;

    // kButtonReturnIgnored, kButtonReturnClicks or kButtonReturnDoubleClicks.
    std::int32_t mode = kButtonReturnIgnored;
    // Ticks from entering to hoverElapsed; 0 for no hover timer.
    std::int32_t hoverDelay = 0;

private:
    // A running hover timer ends early with hoverElapsed.
    void endHover();
    void pressWith(const UIA::MouseEventData& event, bool doubleClick);

    bool m_doublePending = false;
    bool m_hoverRunning = false;
    bool m_separateDoubleClick = false;
};

} // namespace OV::QWL

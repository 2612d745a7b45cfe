#pragma once

// For the value-control tests: a pane that writes the host services the controls ask for into a log ("cursor 7",
// "pointer 1020,530", "capture") and puts the screen 1000 to the right of and 500 below the pane, and the raw
// motion, key and shifted pointer records the tests send.

#include "OV/UIA/InputState.h"
#include "OV/UIA/WindowEvents.h"
#include "WidgetTestSupport.h"

#include <string>
#include <vector>

namespace OV::QWL::Testing {

inline constexpr Point kScreenOffset{1000, 500};

class HostServicesPane : public CountingPane {
public:
    void setCursor(std::int32_t cursor) override { services.push_back("custom cursor " + std::to_string(cursor)); }
    void setCursorShape(std::int32_t index) override { services.push_back("cursor " + std::to_string(index)); }
    void setCursorPos(const Point& p) override {
        services.push_back("pointer " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void resetCursor() override { services.push_back("reset cursor"); }
    void capturePointer() override { services.push_back("capture"); }
    void releasePointer() override { services.push_back("release"); }
    Point mapToScreen(const Point& p) const override { return {p.x + kScreenOffset.x, p.y + kScreenOffset.y}; }

    std::vector<std::string> services;
};

inline void sendRawMotion(Pane& pane, double dx, double dy, std::uint32_t modifiers = 0) {
    const Point& at = pane.getLastPointer();
    UIA::RawMouseEventData data{at.x, at.y, modifiers, dx, dy};
    pane.onEvent(UIA::kRawMouseEventCode, &data);
}

inline bool sendKey(Pane& pane, std::uint32_t keyCode) {
    UIA::KeyDownEventData data{keyCode};
    return pane.onEvent(UIA::kKeyDownEventCode, &data);
}

inline void sendText(Pane& pane, const char* text) {
    pane.onEvent(UIA::kTextEventCode, const_cast<char*>(text));
}

} // namespace OV::QWL::Testing

#pragma once

// A keyboard's spoken-feedback switch and its way to speak: one per keyboard controller that speaks (the V-OZ2, A
// and M keyboards). The switch is the product setting "AccessibilityEnabled" (machine scope; missing or unreadable
// means off). It is stored each time the user toggles it, and only then: a keyboard going away stores nothing, so
// it never overwrites another keyboard's later toggle with its own old flag.

#include <future>
#include <string>

namespace OV::dawcontrol::accessibility {

inline constexpr const char* kAccessibilityEnabledSetting = "AccessibilityEnabled";

class ISpeechAssistance {
public:
    virtual ~ISpeechAssistance();
    virtual void toggle() = 0;
    virtual bool isEnabled() const = 0;
    virtual void speakResult(std::future<std::string> text) = 0;
    virtual void speak(const std::string& text) = 0;
};

class SpeechAssistance final : public ISpeechAssistance {
public:
    // Reads the setting.
    SpeechAssistance();

    // Flips the switch, stores it (a refused write is logged; the switch stays flipped) and announces the new state,
    // also when that is off: "Accessibility On" or "Accessibility Off".
    void toggle() override;
    bool isEnabled() const override { return m_enabled; }
    // When on, waits for the text and speaks it; a future without a state is std::future_error (no_state). The
    // future is released in every case.
    void speakResult(std::future<std::string> text) override;
    // Speaks the text when on.
    void speak(const std::string& text) override;

private:
    bool m_enabled = false;
};

} // namespace OV::dawcontrol::accessibility

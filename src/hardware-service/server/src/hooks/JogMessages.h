#pragma once

// The jog-wheel messages of the three models that answer them: the pressure-sensing jog tops of the first S2 and S4
// (their calibration steps, driven by a client's calibration dialog) and the motorised jog wheels of the V4 AD3
// (the parameters of their haptic model). Payload: the deck index at 16, the value at 20, and for 'jse' the
// 12-byte records from 28, as many as the value says and the request holds.

#include "OV/QHL2/Message.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace OV::QHL2 {
class MotorJogwheelControl;
}

namespace OV::QHL2::SERVER::Hooks {

// What the calibration messages use of one deck's jog-top calibrator.
class JogTopCalibration {
public:
    virtual ~JogTopCalibration() = default;
    // The current stage, or 255 after a failed range check.
    virtual uint32_t state() const = 0;
    virtual void setStage(uint32_t stage) = 0;
    virtual void setCalibration(uint16_t baseline, uint16_t top, uint8_t marker) = 0;
    // Whether the jog top counts as pressed.
    virtual bool isPressed() const = 0;
};

struct JogTopModel {
    std::array<JogTopCalibration*, 2> decks{};
    // Stores the thresholds in the device (the model's user-data write).
    std::function<void()> writeUserData;
    // Reads the 32-byte factory block; false when the read failed.
    std::function<bool(std::array<uint8_t, 32>&)> readFactoryBlock;
    // Hands one release of the deck's jog-top button to the model's own button handling.
    std::function<void(uint32_t deck)> releaseJogTop;
    // The model's trace category, and which texts it logs: the first S2's own factory texts or the first S4's.
    const char* category = "";
    bool factoryTexts = true; // "Error reading factory data" / "Invalid factory data"; else "Error reading data" /
                              // "Invalid data"
};

// 'jgO' and 'jsO'; false for any other code.
bool handleJogTopMessage(JogTopModel& model, Message& message);

// The V4 AD3's 'js*' and 'jX' codes, routed to the control's setters (deck 0 the first, any other the second);
// false for any other code.
bool handleHapticJogMessage(MotorJogwheelControl& control, Message& message);

} // namespace OV::QHL2::SERVER::Hooks

#pragma once

// The message hooks over the conditioning objects of a controller's input state: the potentiometer calibrators
// ('osO', 'eq0') and the jog-top calibrators ('jgO', 'jsO'). The input thread uses the same objects, so the
// callers run these under the controller's input lock and do what takes other locks (storing the user data,
// sending the device settings) after it.

#include "conditioning/JogPushCalibrator.h"
#include "conditioning/PotiCalibrator.h"
#include "hooks/JogMessages.h"
#include "hooks/ModelHooks.h"

#include <span>
#include <vector>

namespace OV::QHL2::SERVER::Hooks {

// 'osO' and 'eq0' over the calibrators; target.pots and target.storeUserData are filled here. Answers whether the
// code was handled; storeUserData is set when a calibration ended and the user data is to be stored.
bool handlePotiRequest(std::span<PotiCalibrator> potis, PotTarget target, uint64_t sender, Message& message,
                       bool& storeUserData);

// The calibration messages' view of one jog-top calibrator.
class JogTopCalibrator final : public JogTopCalibration {
public:
    explicit JogTopCalibrator(JogPushCalibrator& calibrator) : m_calibrator(calibrator) {}
    uint32_t state() const override { return m_calibrator.getState(); }
    void setStage(uint32_t stage) override { m_calibrator.setStage(stage); }
    void setCalibration(uint16_t baseline, uint16_t top, uint8_t marker) override {
        m_calibrator.setCalibration(baseline, top, marker);
    }
    bool isPressed() const override { return m_calibrator.isPushed(); }

private:
    JogPushCalibrator& m_calibrator;
};

} // namespace OV::QHL2::SERVER::Hooks

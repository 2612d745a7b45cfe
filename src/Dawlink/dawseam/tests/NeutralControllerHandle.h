/*
 * Lets a test pass an IControllerHandle around with no controller behind it. The overrides ignore
 * their arguments, and the single piece of state is the type given at construction, which
 * controllerType() returns. Setters and getters are not linked: after setVelocityCurve(5),
 * velocityCurve() still answers 3, so a double that needs a round trip overrides both sides.
 */
#pragma once

// The base of the tests' keyboard handles: every operation does nothing and answers the neutral value (no client,
// no port, nothing held, the neutral velocity curve, an open device of the given type without pages). A test's
// double overrides only what it records or answers differently.

#include "OV/dawcontrol/ControllerHandle.h"

#include "OV/GP/Signal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace OV::dawcontrol::testing {

class NeutralControllerHandle : public IControllerHandle {
public:
    // The same number that StandInS_MK2 and StandInSettings start with.
    static constexpr int32_t kNeutralVelocityCurve = 3;

    // The type is stored unchecked; explicit keeps a plain integer from converting into a handle.
    explicit NeutralControllerHandle(int32_t type = kControllerTypeDirixS_MK2) : m_type(type) {}

    bool focusClientMatching(std::string_view) override { return false; }
    void switchToMidiMode() override {}
    void sendToClients(QHL2::Message&, uint64_t, uint64_t) override {}
    QHL2::SERVER::MIDIDevice* midiDevice() override { return nullptr; }
    uint64_t focusClientId() override { return 0; }
    void setDawClient(std::shared_ptr<QHL2::SERVER::InternalClient>) override {}
    void removeClient(uint64_t) override {}
    // The callback is dropped and never runs, so a test that needs ticks overrides this.
    GP::Connection connectTick(std::function<void()>) override { return {}; }
    bool isHoldFlagBSet() override { return false; }
    bool isHoldFlagMSet() override { return false; }
    bool isSettingsEditActive() override { return false; }
    void requestControlValues() override {}
    int32_t velocityCurve() override { return kNeutralVelocityCurve; }
    void setVelocityCurve(int32_t) override {}
    void setButtonLedOff(uint32_t) override {}
    void setButtonLedBrightness(uint32_t, uint8_t) override {}
    void changeButtonLedColor(uint32_t, uint8_t) override {}
    void setButtonLedColor(uint32_t, uint8_t, uint8_t) override {}
    void flushLeds(bool) override {}
    bool isButtonPressed(uint32_t) override { return false; }
    bool isPadPressed(uint32_t) override { return false; }
    bool isShiftPressed() override { return false; }
    void setDisplayBrightness(uint32_t) override {}
    uint32_t displayBrightness() override { return 0; }
    std::string firmwareVersionText() override { return {}; }
    std::string serialNumberText() override { return {}; }
    void loadDeviceSettings() override {}
    void saveDeviceSettings() override {}
    bool isDeviceOpen() override { return true; }
    // Answers 0 without calling the predicate.
    uint64_t findClientId(const ClientPredicate&) override { return 0; }
    // The output argument stays untouched, so a caller must look at the result before reading it.
    bool getValueU(uint32_t, uint32_t&) override { return false; }
    int32_t controllerType() override { return m_type; }
    // Callers have to cope with null here.
    hw::IHardwarePageManager* pageManager() override { return nullptr; }
    void showMidiControlPage() override {}

private:
    int32_t m_type;
};

} // namespace OV::dawcontrol::testing

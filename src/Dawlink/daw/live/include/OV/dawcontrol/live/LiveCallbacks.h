#pragma once

// The keyboard callbacks of the Live client: they turn a keyboard's buttons, wheel, knobs and pads into Live actions
// (which send OSC to Live's control script) and, on every tick, set the keyboard's transport, navigation, mute and
// solo LEDs from the client's mirror of the Live set. `PDS2LiveCallback` serves the V-OZ2 (controller type 1),
// `LiveCallbackBRK3` the groove box MK3 (type 4); each adds its Live mixer page to the keyboard's page manager while
// it lives, and hands every event to the page manager first.
//
// Events arrive on the thread that delivers the keyboard's messages to the client, updateLeds on the service thread;
// the mirror is read through the client's copies only.

#include "OV/dawcontrol/IControllerCallback.h"
#include "OV/dawcontrol/hw/HardwarePageManager.h"

#include <cstdint>
#include <vector>

namespace OV::dawcontrol {
class IControllerHandle;
}

namespace OV::dawcontrol::live {

class ILiveClient;

// What both callbacks share: the page handles, the client, the handle and its page manager; the wheel (scrub), the
// knobs (through the current page), the device and focus notifications, and no answer to anything else.
class LiveCallback : public IControllerCallback {
public:
    LiveCallback(ILiveClient& client, IControllerHandle& handle);
    ~LiveCallback() override;

    void onButton(uint32_t index, uint8_t state) override { static_cast<void>(handleButton(index, state != 0)); }
    void onPedal(uint32_t, float) override {}
    void onEncoder(uint32_t index, float delta) override { static_cast<void>(handleEncoder(index, delta)); }
    void onWheel(uint32_t index, uint32_t value) override { static_cast<void>(handleWheel(index, int32_t(value))); }
    void onJogwheel(uint32_t, std::span<const uint8_t, QHL2::EventFrame::kJogwheelEntrySize>) override {}
    void onPad(uint32_t pad, uint32_t kind, float value) override { static_cast<void>(handlePad(pad, kind, value)); }
    void onTouchstrip(uint32_t, std::span<const uint8_t, QHL2::EventFrame::kTouchstripEntrySize>) override {}
    void onMidiMessages(uint8_t, const std::vector<uint32_t>&) override {}
    void onSysEx(uint8_t, const QHL2::SysExRecord&) override {}
    void onValueChangedU(uint32_t, uint32_t) override {}
    void onValueChangedF(uint32_t, float) override {}
    void onDeviceStateChanged(bool active) override;
    void onConnectionStateChanged(bool focused) override;

    // True when the event was used (or taken without an action).
    virtual bool handleButton(uint32_t button, bool pressed) = 0;
    virtual bool handlePad(uint32_t pad, uint32_t kind, float value);
    bool handleEncoder(uint32_t index, double delta);
    // The current page first; then, for wheel 0 without SHIFT and while Live does not record, a scrub of 4.0 or
    // -4.0 by the direction alone.
    bool handleWheel(uint32_t id, int32_t steps);

    // The mixer page's handle, kept while the callback lives; destroying it removes the page.
    void keepPage(hw::OwnedPageHandle page);

protected:
    // The page manager's answer to the button, false without a page manager.
    bool pageTakesButton(uint32_t button, bool pressed);
    // The pages go now (the destructors of the subclasses decide when).
    void removePages() { pageHandles.clear(); }

    std::vector<hw::OwnedPageHandle> pageHandles;
    ILiveClient& client;
    IControllerHandle& handle;
    hw::IHardwarePageManager* pageManager;
};

class PDS2LiveCallback final : public LiveCallback {
public:
    PDS2LiveCallback(ILiveClient& client, IControllerHandle& handle);
    // Shows the MIDI-control page, turns the fifteen Live LEDs off, then removes the mixer page.
    ~PDS2LiveCallback() override;

    bool handleButton(uint32_t button, bool pressed) override;
    void updateLeds() override;

    // The LEDs the callback drives, in the order its destructor turns them off.
    static constexpr uint32_t kLiveLeds[] = {12, 11, 10, 13, 29, 31, 30, 24, 25, 26, 18, 0, 1, 20, 19};
};

class LiveCallbackBRK3 final : public LiveCallback {
public:
    LiveCallbackBRK3(ILiveClient& client, IControllerHandle& handle);
    // Removes the mixer page; the groove box's LEDs are the controller's.
    ~LiveCallbackBRK3() override;

    bool handleButton(uint32_t button, bool pressed) override;
    // Pads 8, 12 and 13 are taken on presses and releases; with SHIFT held a press quantizes, undoes or redoes.
    bool handlePad(uint32_t pad, uint32_t kind, float value) override;
    void updateLeds() override;
};

} // namespace OV::dawcontrol::live

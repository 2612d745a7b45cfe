#pragma once

// The keyboard callbacks of the Cubase client: they map a keyboard's buttons and wheel to Cubase actions and, on
// every tick, set its transport LEDs from what Cubase reports. PDS2CubaseCallback serves the V-OZ2 (controller type
// 1) and hands events to its page manager first; it adds the Cubase mixer page while it lives. PDS1CubaseCallback
// serves every other keyboard (the S-MK1).
//
// Neither takes a lock of its own: they read the client's state as it is and act through the handle and the
// client's send operations.

#include "OV/dawcontrol/IControllerCallback.h"
#include "OV/dawcontrol/hw/HardwarePageManager.h"

#include "OV/QHL2/ControllerCallback.h"

#include <atomic>
#include <cstdint>
#include <list>

namespace OV::dawcontrol {
class IControllerHandle;
}

namespace OV::dawcontrol::cubase {

class ICubaseClient;

// What both callbacks share: the client and the handle, the device and focus notifications, and the loop button's
// hold with the wheel (the loop moves while it is held; its release then toggles nothing).
class CubaseCallback : public IControllerCallback {
public:
    CubaseCallback(ICubaseClient& client, IControllerHandle& handle, uint32_t loopButton);

    void onPedal(uint32_t, float) override {}
    void onJogwheel(uint32_t, std::span<const uint8_t, QHL2::EventFrame::kJogwheelEntrySize>) override {}
    void onPad(uint32_t, uint32_t, float) override {}
    void onTouchstrip(uint32_t, std::span<const uint8_t, QHL2::EventFrame::kTouchstripEntrySize>) override {}
    void onValueChangedU(uint32_t, uint32_t) override {}
    void onValueChangedF(uint32_t, float) override {}
    void onMidiMessages(uint8_t, const std::vector<uint32_t>&) override {}
    void onSysEx(uint8_t, const QHL2::SysExRecord&) override {}
    void onDeviceStateChanged(bool attached) override;
    void onConnectionStateChanged(bool focus) override;

    bool loopTurned() const { return m_loopTurned.load(); }

protected:
    // Steps 0 or a wheel other than 0 do nothing; neither does a turn with shift held or while Cubase records.
    // With the loop button held the loop moves, otherwise the playhead: one control change per call.
    void turnWheel(uint32_t index, int32_t steps);
    // The loop button's release: the loop toggles unless the wheel moved it meanwhile.
    void releaseLoopButton();

    ICubaseClient& client() const { return m_client; }
    IControllerHandle& handle() const { return m_handle; }

private:
    std::atomic<bool> m_loopTurned{false};
    ICubaseClient& m_client;
    IControllerHandle& m_handle;
    uint32_t m_loopButton;
};

class PDS1CubaseCallback final : public CubaseCallback {
public:
    PDS1CubaseCallback(ICubaseClient& client, IControllerHandle& handle);
    // The transport and navigation LEDs go off or dark, then the LEDs are flushed.
    ~PDS1CubaseCallback() override;

    void onButton(uint32_t index, uint8_t state) override;
    void onEncoder(uint32_t, float) override {}
    void onWheel(uint32_t index, uint32_t value) override;
    void updateLeds() override;
};

class PDS2CubaseCallback final : public CubaseCallback {
public:
    // Adds the Cubase mixer page when the keyboard has a page manager.
    PDS2CubaseCallback(ICubaseClient& client, IControllerHandle& handle);
    // Shows the MIDI-control page, turns the transport LEDs off, then removes the mixer page.
    ~PDS2CubaseCallback() override;

    void onButton(uint32_t index, uint8_t state) override;
    void onEncoder(uint32_t index, float delta) override;
    void onWheel(uint32_t index, uint32_t value) override;
    void updateLeds() override;

    bool hasMixerPage() const { return !m_pageHandles.empty() && !m_pageHandles.front().isEmpty(); }

private:
    std::list<hw::OwnedPageHandle> m_pageHandles;
    hw::IHardwarePageManager* m_pageManager;
};

} // namespace OV::dawcontrol::cubase

#pragma once

// Mackie Control on the keyboards' DAW port, the fallback while no other DAW integration is active.
//
// V-OZ2: DirixS_MK2_MCU_Server makes its client ('MCUD' 'MCUc' 'prmy' 0 0 "MCU DAW") at the first device start and
// keeps it over later starts (its keyboard never disconnects it at a device stop); its parser hands the host's
// short messages to the client's protocol object and its tick refreshes the client's LEDs. The client's callback
// sends the transport and cursor buttons and the wheel. The server's handlers hold the client weakly: a client the
// keyboard dropped is never reached.
//
// A and M keyboards: DirixAM_MCU_Client, a DAW control client that is always connected (flags 2: it wants MIDI),
// whose controller object (made by the keyboard through the factory) sends the buttons and lights the LEDs.

#include "OV/dawcontrol/DAWControlClient.h"
#include "OV/dawcontrol/generic_daw/ClientKeepingServer.h"
#include "OV/dawcontrol/generic_daw/GenericDAW.h"
#include "OV/dawcontrol/mcu/McuProtocol.h"

#include "OV/QHL2/ControllerCallback.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"
#include "OV/QHL2/SERVER/midi/MIDIParser.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

namespace OV::dawcontrol::mcu {

QHL2::SERVER::ClientProperties mcuClientProperties(uint32_t flags);
bool isMackieControlClient(const QHL2::SERVER::ClientProperties& properties);

class DirixS_MK2_MCU_Client;

class DirixS_MK2_MCU_Server final : public ClientKeepingServer {
public:
    using EventHandler = std::function<void(const QHL2::MIDI::Event&)>;
    using TickHandler = std::function<void()>;

    explicit DirixS_MK2_MCU_Server(IControllerHandle& handle);
    ~DirixS_MK2_MCU_Server() override;

    // A client when the keyboard has none, attached and registered; an existing one is kept.
    void connect() override;
    // The client found, the handlers emptied, the client removed from the keyboard.
    void disconnect() override;
    // The host's short messages to the client; SysEx dropped. Always false.
    bool onMidiFromDaw(std::span<const uint8_t> bytes) override;
    void tick() override;
    uint64_t registerClient() override;

    void setHandlers(EventHandler eventHandler, TickHandler tickHandler);
    IControllerHandle& handle() { return controllerHandle(); }

private:
    std::mutex m_lock; // the handlers
    EventHandler m_eventHandler;
    TickHandler m_tickHandler;
    QHL2::MIDIParser m_parser;
};

class DirixS_MK2_MCU_Callback final : public QHL2::ControllerCallback {
public:
    DirixS_MK2_MCU_Callback(IControllerHandle& handle, McuProtocol& mcu) : m_handle(handle), m_mcu(mcu) {}
    // The transport, loop and arrow LEDs off.
    ~DirixS_MK2_MCU_Callback() override;

    void onButton(uint32_t index, uint8_t state) override { static_cast<void>(handleButton(index, state != 0)); }
    void onWheel(uint32_t index, uint32_t value) override { static_cast<void>(handleWheel(index, int32_t(value))); }
    void onPedal(uint32_t, float) override {}
    void onEncoder(uint32_t, float) override {}
    void onValueChangedU(uint32_t, uint32_t) override {}
    void onValueChangedF(uint32_t, float) override {}
    void onDeviceStateChanged(bool) override {}
    void onConnectionStateChanged(bool) override {}

    // Nothing while shift is held (false); the transport and arrow buttons pressed and released; true.
    bool handleButton(uint32_t button, bool pressed);
    bool handleWheel(uint32_t index, int32_t steps);
    // Play, stop, record and cycle by the host's states or the held button, the arrows while held; all off while
    // shift is held.
    void updateLeds();

private:
    IControllerHandle& m_handle;
    McuProtocol& m_mcu;
};

class DirixS_MK2_MCU_Client final : public QHL2::SERVER::InternalClient {
public:
    explicit DirixS_MK2_MCU_Client(DirixS_MK2_MCU_Server& server);
    ~DirixS_MK2_MCU_Client() override;

    void handleMessage(QHL2::Message& message) override;
    McuProtocol& mcu() { return *m_mcu; }
    DirixS_MK2_MCU_Callback& callback() { return *m_callback; }

private:
    IControllerHandle& m_handle;
    std::unique_ptr<McuProtocol> m_mcu;
    std::unique_ptr<DirixS_MK2_MCU_Callback> m_callback;
};

class DirixAM_MCU_Client final : public DAWControlClient {
public:
    using ControllerFactory =
        std::function<std::unique_ptr<hw::InternalController>(DirixAM_MCU_Client& client, McuProtocol& mcu)>;

    DirixAM_MCU_Client(const ControllerFactory& makeController, const TimedEventWorkerFactory& workerFactory);
    ~DirixAM_MCU_Client() override;

    // The host's message to the protocol object.
    void onMidiEvent(const QHL2::MIDI::Event& event) override;
    void setDeviceActive(bool active) override { setDeviceActiveAndRunWorker(active); }
    hw::InternalController& controller() override;

    McuProtocol& mcu() { return *m_mcu; }

private:
    std::unique_ptr<McuProtocol> m_mcu;
    std::unique_ptr<hw::InternalController> m_controller;
    generic_daw::IdleInternalController m_idle;
};

} // namespace OV::dawcontrol::mcu

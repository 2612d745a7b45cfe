#pragma once

// The generic DAW integration's two ways onto a keyboard:
// - V-OZ2: GenericDAWServer parses the DAW port's MIDI; the DAW's greeting makes a GenericDAWClient (an in-process
//   client of the keyboard holding the DAW state, the keyboard callback and the mixer page), the farewell removes
//   it. While there is no client every event but a greeting or a farewell is dropped.
// - A and M keyboards: GenericDAWControlClient lives as long as the keyboard's controller and gets the DAW's MIDI as
//   the controller's 'MS' messages; the greeting marks it connected, the farewell not, and state is applied only
//   while connected. Its controller object (made by the keyboard through the factory) drives the keyboard.
// Both send their commands as control changes on channel 16 and carry the properties 'GDAW' 'DAWc' 'prmy' 0 2
// "Generic DAW".

#include "OV/dawcontrol/DAWControlClient.h"
#include "OV/dawcontrol/generic_daw/ClientKeepingServer.h"
#include "OV/dawcontrol/generic_daw/DawStateConverter.h"

#include "OV/GP/Signal.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"
#include "OV/QHL2/SERVER/midi/MIDIParser.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace OV::QHL2 {
class ControllerCallback;
}

namespace OV::dawcontrol::generic_daw {

QHL2::SERVER::ClientProperties genericDawClientProperties();
bool isGenericDawClient(const QHL2::SERVER::ClientProperties& properties);

// The greeting's version as the keyboard speaks it: 0 gives 2 on the V-OZ2 (keyboard type 1) and 1 elsewhere;
// another version is limited to 3.
uint8_t negotiatedVersion(uint8_t greeted, int32_t keyboardType);

// One three-byte MIDI message on the keyboard's DAW port; nothing without a port.
void sendShortMessageToDawPort(IControllerHandle& handle, uint8_t status, uint8_t data1, uint8_t data2);
// A control change 0xBF, command, value on the keyboard's DAW port; nothing without a port.
void sendToDawPort(IControllerHandle& handle, controller_command_id command, uint8_t value);

class IGenericDAWClient {
public:
    virtual ~IGenericDAWClient();
    virtual void setDeviceActive(bool active) = 0;
    virtual void setConnected(bool connected) = 0;
};

class GenericDAWServer final : public ClientKeepingServer {
public:
    // Takes the event; false when its client is gone (the event was dropped).
    using EventSink = std::function<bool(const DawEvent&)>;
    // The system messages the parser drops: 0xF4, 0xF5, 0xF6, 0xFD, 0xFE and 0xFF.
    static constexpr uint32_t kSystemMask = 0xE070;

    explicit GenericDAWServer(IControllerHandle& handle);
    ~GenericDAWServer() override;

    // A generic DAW connects only by its greeting.
    void connect() override {}
    void disconnect() override { disconnectClient(); }
    // The bytes to the parser (which keeps running status and an unfinished SysEx between calls); true when the
    // last event the bytes completed was taken.
    bool onMidiFromDaw(std::span<const uint8_t> bytes) override;
    uint64_t registerClient() override;

    // The greeting: a client made when the keyboard has none, then 'VNf' 'LOBK' 0 to it, which its callback
    // answers with the greeting answer.
    void connectClient(uint8_t version);
    // The farewell: the client found, the sink emptied, the client removed from the keyboard (which destroys it).
    void disconnectClient();
    // The client's entry for the DAW's events; an empty sink drops them.
    void setEventSink(EventSink sink);
    IControllerHandle& handle() { return controllerHandle(); }

private:
    bool dispatchServerEvent(const DawEvent& event);

    EventSink m_eventSink; // under m_serverLock
    QHL2::MIDIParser m_parser;
    bool m_handled = false;
};

class GenericDAWClient final : public IGenericDAWClient, public QHL2::SERVER::InternalClient {
public:
    GenericDAWClient(GenericDAWServer& server, int32_t keyboardType, uint8_t version);
    ~GenericDAWClient() override;

    // The client made and wired: the server's event sink reaches it through a weak reference, so that the DAW's MIDI
    // cannot run into a client that the keyboard's stop or a farewell destroys meanwhile (each call holds the client
    // while it runs); the keyboard's tick through its connection, which the destructor ends after a running tick.
    static std::shared_ptr<GenericDAWClient> make(GenericDAWServer& server, int32_t keyboardType, uint8_t version);

    void setDeviceActive(bool active) override { m_deviceActive.store(active); }
    void setConnected(bool connected) override { m_connected.store(connected); }
    // The keyboard's message to the callback.
    void handleMessage(QHL2::Message& message) override;
    // The DAW's event: the instance text focuses an instance, then the converter applies the event.
    void onDawEvent(const DawEvent& event);
    // The instance whose name begins with the text becomes the plug-in client and takes the focus; an empty or
    // unmatched text sends the keyboard to MIDI mode; nothing while the current page keeps the DAW out.
    void focusInstance(const std::string& text);

    DawStateConverter& converter() { return *m_converter; }
    bool isDeviceActive() const { return m_deviceActive.load(); }
    bool isConnected() const { return m_connected.load(); }

private:
    std::atomic<bool> m_deviceActive{false};
    std::atomic<bool> m_connected{false};
    IControllerHandle& m_handle;
    std::unique_ptr<DawStateConverter> m_converter;
    std::unique_ptr<QHL2::ControllerCallback> m_callback;
    GP::ScopedConnection m_tickConnection;
};

// A controller object that takes every message and does nothing: the control client of a keyboard type without
// one still has a controller to hand its messages to.
class IdleInternalController final : public hw::InternalController {
public:
    void handleMessage(QHL2::Message&) override {}
};

// The packed word of a three-byte message as the 'MS' messages carry it (status in the low byte).
uint32_t packedMidiWord(uint8_t status, uint8_t data1, uint8_t data2);
// One packed word in an 'MS' message from the client to its keyboard, whose server side sends it on the DAW port.
void sendMidiWordToKeyboard(QHL2::SERVER::InternalClient& client, uint32_t word);

class GenericDAWControlClient final : public DAWControlClient {
public:
    // Makes the keyboard's controller object for this client and its converter; none for a keyboard without one.
    using ControllerFactory = std::function<std::unique_ptr<hw::InternalController>(GenericDAWControlClient& client,
                                                                                    DawStateConverter& converter)>;
    // The port and selector of the 'MS' messages that carry the commands to the keyboard's server side.
    static constexpr uint8_t kDawPortType = 1;

    GenericDAWControlClient(int32_t keyboardType, const ControllerFactory& makeController,
                            const TimedEventWorkerFactory& workerFactory);
    ~GenericDAWControlClient() override;

    void onMidiEvent(const QHL2::MIDI::Event& event) override;
    void onSysex(const QHL2::MIDI::SysEx& record) override;
    void setDeviceActive(bool active) override { setDeviceActiveAndRunWorker(active); }
    hw::InternalController& controller() override;

    void dispatchControlEvent(const DawEvent& event);
    // The command as one packed MIDI word in an 'MS' message to the keyboard; nothing without a controller.
    void sendThroughController(controller_command_id command, uint8_t value);

    DawStateConverter& converter() { return *m_converter; }
    uint8_t protocolVersion() const { return m_protocolVersion; }
    int32_t keyboardType() const { return m_keyboardType; }
    bool hasController() const { return m_controller != nullptr; }

private:
    std::unique_ptr<DawStateConverter> m_converter;
    std::unique_ptr<hw::InternalController> m_controller;
    IdleInternalController m_idle;
    uint8_t m_protocolVersion;
    int32_t m_keyboardType;
};

} // namespace OV::dawcontrol::generic_daw

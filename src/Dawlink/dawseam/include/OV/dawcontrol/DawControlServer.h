#pragma once

// The common base of the agent's DAW servers, one per DAW integration of a keyboard (Cubase, Live, the generic MIDI
// DAW, Mackie Control). A server waits for its DAW, then connects an in-process client of the keyboard and from
// then on translates between the DAW and the keyboard. The base holds the keyboard's controller handle and the id of
// the connected client, fixes the operations the keyboard calls on every server, and connects and addresses the
// client. The keyboard ticks its servers every 40 ms on the service thread.

#include "OV/QHL2/Message.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>

namespace OV::QHL2 {
class ControllerCallback;
} // namespace OV::QHL2

namespace OV::QHL2::SERVER {
class InternalClient;
} // namespace OV::QHL2::SERVER

namespace OV::dawcontrol {

class IControllerHandle;

class DawControlServer {
public:
    virtual ~DawControlServer();
    DawControlServer(const DawControlServer&) = delete;
    DawControlServer& operator=(const DawControlServer&) = delete;

    virtual void connect() {}
    virtual void disconnect() {}
    // Forgets the client (the keyboard's input state was reset).
    virtual void clearClient() {}
    // The keyboard dropped this client.
    virtual void removeClient(uint64_t clientId) { static_cast<void>(clientId); }
    virtual bool hasClient() { return false; }
    virtual bool isActive() { return true; }
    // MIDI or SysEx from the keyboard's DAW port; true when this server took it.
    virtual bool onMidiFromDaw(std::span<const uint8_t> bytes) {
        static_cast<void>(bytes);
        return false;
    }
    // The keyboard's button ('sN'), wheel ('wN') and encoder ('eN') events meant for the DAW: passed on to the
    // connected client (nothing without one).
    virtual void onButtons(QHL2::Message& message) { sendToClient(message); }
    virtual void onWheels(QHL2::Message& message) { sendToClient(message); }
    virtual void onEncoders(QHL2::Message& message) { sendToClient(message); }
    // Every 40 ms on the service thread.
    virtual void tick() {}
    // The id of the keyboard's client that is this server's in-process client; 0 when there is none.
    virtual uint64_t registerClient() = 0;

    // The connected client's id, 0 when none.
    uint64_t clientId() const { return m_clientId.load(); }

protected:
    explicit DawControlServer(IControllerHandle& handle);

    // After the DAW showed up and the server handed its client to the keyboard: stores the client's id and, unless
    // that client holds the keyboard's focus, tells it the device state ('DN': 'true' while the device is open,
    // else 0). Nothing when registerClient finds no client.
    void connectClient();
    // The message to the connected client only; nothing without one (an unaddressed message would reach every
    // client of the keyboard).
    void sendToClient(QHL2::Message& message);
    void setClientId(uint64_t clientId) { m_clientId.store(clientId); }

    IControllerHandle& controllerHandle() { return m_handle; }

    // Taken by the concrete servers around their client state.
    std::recursive_mutex m_serverLock;

private:
    std::atomic<uint64_t> m_clientId{0};
    IControllerHandle& m_handle;
};

// The keyboard's messages to a DAW client, handed to its callback by code (the protocol version is ignored): the
// event messages, MIDI, value changes, device and focus state; '@@' is answered with '@#' carrying the same time
// stamp through the client; '@#' traces the round trip (category "+QHL.Controller"). Malformed payloads and other
// codes are ignored. Always false.
bool dispatchControllerMessage(QHL2::SERVER::InternalClient& client, QHL2::ControllerCallback& callback,
                               QHL2::Message& message);

} // namespace OV::dawcontrol

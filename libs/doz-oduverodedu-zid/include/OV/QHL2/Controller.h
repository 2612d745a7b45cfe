#pragma once

// The client-side stand-in of one attached device: it attaches through a connection, turns device requests into
// messages, and dispatches what the server sends about the device to one ControllerCallback.

#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/ControllerCallback.h"
#include "OV/QHL2/HeldConnection.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace OV::QHL2 {

class IPCConnection;

class Controller : public ControllerBase {
public:
    // Unattached: device state -1, no connection, the hardware service's main port.
    Controller(const ModelDescription& model, uint32_t deviceId);
    ~Controller() override;

    bool getValueU(uint32_t valueId, uint32_t& value) override;
    bool setValueU(uint32_t valueId, uint32_t value) override;
    bool getValueF(uint32_t valueId, float& value) override;
    bool setValueF(uint32_t valueId, float value) override;
    bool setDeviceMode(uint32_t mode) override;
    bool sendDsAt() override;
    bool sendShortMidi(uint32_t word, uint8_t port, uint32_t selector) override;
    // Sends nothing, and answers false, for an empty list.
    bool sendMidiWords(std::span<const uint32_t> words, uint8_t port, uint32_t selector) override;
    bool sendMidiBytes(const SysExRecord& sysex, uint8_t port, uint32_t selector) override;
    bool setMidiUsage(uint32_t usage) override;
    bool getHostTransportControl() override;
    bool setHostTransportControl(bool enabled) override;
    bool getServiceVersion(uint32_t& version) override;
    bool getHardwareRevision(uint32_t& revision) override;
    bool getFirmwareVersion(uint32_t& version) override;
    bool getDriverVersion(std::string& version) override;
    bool getSerialNumber(std::string& serial) override;
    bool requestEncoderValues() override;

    // Attaches to the device named as the server announced it. Uses the given connection when there is one,
    // else a new connection on this proxy's main port; a MIDI pipe is opened exactly for client type 'Midi'.
    virtual bool attach(std::string_view deviceName, uint32_t applicationId, uint32_t clientType,
                        ControllerCallback* callback, std::shared_ptr<IPCConnection> connection = {});
    // Tells the callback the device is gone, sends 'D-' and releases the connection. When it returns, no message
    // of the released connection is being dispatched any more (unless it runs inside such a dispatch).
    virtual void detach();
    // The receiver of the device's messages from now on (none: they are dropped); an attached proxy may change it.
    // A dispatch that runs on another thread ends first, so that once this returns the receiver set before is never
    // called again by the receive thread and may go (on the receive thread itself, inside a dispatch, it does not
    // wait).
    void setCallback(ControllerCallback* callback);
    ControllerCallback* callback() const;
    // A connection is held and linked.
    virtual bool isConnected() const;
    // Sends through the connection when it is linked.
    virtual bool send(Message& message);
    // Dispatches a message from the server; true when it was for this proxy.
    virtual bool handleMessage(uint64_t context, Message& message);

    // 'CC' with FourCC::Start or FourCC::Installed.
    bool setClientMode(uint32_t mode);
    // 'IsN' with the client's display name; nothing for an empty name.
    bool setInstanceName(std::string_view name);
    // The connection's text for its last error, or the empty text without a connection.
    std::string getErrorText() const;
    // The drop callback given to the connection: forgets the device state and the connection.
    void onConnectionDropped(uint64_t value);

    uint32_t deviceId() const { return m_deviceId.load(); }
    // -1 before any report, else 1 (open and running) or 0 from the last 'DN'.
    int deviceState() const { return m_deviceState.load(); }
    bool hasFocus() const { return m_focus.load(); }
    bool hostTransportControl() const { return m_hostTransport.load(); }
    std::optional<std::string> mainPortName() const;

protected:
    void setDeviceId(uint32_t deviceId) { m_deviceId.store(deviceId); }
    // The agent's models attach at its port instead of the hardware service's.
    void setMainPortName(std::string portName);
    // Logs an event whose total time reached the threshold.
    void traceEventTiming(int64_t stamp, int64_t start);

private:
    bool sendRequest(uint32_t code, std::optional<uint32_t> word16, std::optional<uint32_t> word20,
                     uint32_t replyOffset, uint32_t replySize, Message* replyOut = nullptr);
    bool sendMidi(Message& message);
    bool answerClientProperty(uint32_t code, Message& message);
    bool hasPayload(const Message& message, uint32_t bytesFromId) const;

    // What the receive thread dispatches through. The connection's handler holds its own reference, so that a
    // message that arrives while the proxy is being destroyed finds the gate closed instead of a freed proxy. The
    // mutex is held for each dispatch and while the callback changes or the gate closes; it is recursive, because a
    // callback may change the callback, detach or destroy the proxy on the receive thread.
    struct DispatchGate {
        std::recursive_mutex mutex;
        ControllerCallback* callback = nullptr;
        bool open = true;
    };
    // Waits for a dispatch that runs on another thread to end.
    void waitForDispatch() const;

    mutable std::mutex m_portNameMutex;
    std::optional<std::string> m_mainPortName;
    const std::shared_ptr<DispatchGate> m_gate = std::make_shared<DispatchGate>();
    std::atomic<int> m_deviceState{-1};
    std::atomic<bool> m_focus{false};
    std::atomic<bool> m_hostTransport{false};
    std::atomic<uint32_t> m_deviceId;
    // Last, so that it goes first: the receive thread stops before the rest of the proxy does.
    HeldConnection m_connection;
};

} // namespace OV::QHL2

#pragma once

// What the IPC server and the device manager need of a controller model: its name, the request-buffer size of its
// clients' pipes, whether its device is open, the handlers for its clients' requests and property changes, and the
// operations through which the device manager opens, closes, suspends and resumes it. Every model derives from it.
//
// The base answers the four diagnostic '#' requests and gives the device operations their generic behaviour: it
// opens the device of its interface kind on the path, takes the device's serial-number text, tells the device's
// clients with 'DN' and writes the trace lines. Models override what they do beyond that.

#include "OV/QHL2/Message.h"
#include "OV/QHL2/SERVER/ClientProperties.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace OV::QHL2 {
class USBDevice;
}

namespace OV::QHL2::SERVER {

class ClientManager;

class ControllerBase {
public:
    virtual ~ControllerBase();
    ControllerBase(const ControllerBase&) = delete;
    ControllerBase& operator=(const ControllerBase&) = delete;

    // The model's name, as it appears (without spaces) in its clients' pipe names.
    const std::string& name() const { return m_name; }
    // The largest request its clients send; the minimum buffer of each client's request pipe.
    uint32_t requestBufferSize() const { return m_requestBufferSize; }
    // The device is open.
    bool isDevicePresent() const { return m_devicePresent.load(); }
    // The interface kind the generic open uses (1 FX2 driver, 2 HID, 3 class driver; 0 none).
    uint32_t deviceKind() const { return m_deviceKind; }

    // A request of a device client that the server passes on; writes the reply into the request and answers
    // whether it was handled. The base handles '#g?', '#gI', '#s?' and '#sI' and nothing else.
    virtual bool handleClientMessage(uint64_t clientId, Message& request);
    // A device client of this controller was removed.
    virtual void onClientRemoved(uint64_t clientId);
    // A device client changed its properties.
    virtual void onClientPropertiesChanged(uint64_t clientId, const ClientProperties& properties);
    // The serial-number text of the unit last opened (kept while the unit is away, so that its return finds this
    // controller); false when none was ever read.
    virtual bool getSerialString(std::string& serial) const;

    // --- operations of the device manager ---
    // Registers the model's device callbacks; the base has none.
    virtual void connectDeviceCallbacks();
    // The client table the controller reaches its clients through; null detaches it.
    virtual void setClientManager(ClientManager* manager);
    ClientManager* clientManager() const { return m_clientManager.load(); }
    // Creates the model's in-service clients; `self` is this controller's own shared pointer. The base has none.
    virtual void createInternalClients(const std::shared_ptr<ControllerBase>& self);
    // Opens the controller on a unit that arrived at path. An empty serial number counts as a failed open. When the
    // device is open afterwards, sends 'DN' "true" to the device's clients. Answers whether the device is open.
    virtual bool onDeviceAdded(const std::string& path);
    // Closes the controller of a unit that went away and sends 'DN' 0 to the device's clients.
    virtual void onDeviceRemoved();
    // The suspend hook: the stored control states go back to their rest. Nothing in the base.
    virtual void resetControls();
    // The resume hook: the focus client is told again. Nothing in the base.
    virtual void setFocusClient();
    // Sends the outputs (LEDs, screens) once more before the device closes. Nothing in the base.
    virtual void refreshOutputs();
    // The path the device is open on; empty while closed.
    virtual std::string getDevicePath() const;
    // The class-driver MIDI interface of the unit: whether path is the one open, opening and closing it.
    virtual bool isMIDIDevicePath(const std::string& path) const;
    virtual bool openMIDIDevice(const std::string& path);
    virtual void closeMIDIDevice(const std::string& path);

protected:
    ControllerBase(std::string name, uint32_t requestBufferSize, uint32_t deviceKind = 0);
    void setDevicePresent(bool present) { m_devicePresent.store(present); }
    // Sends 'DN' with "true" (open) or 0 to every client of the device.
    void sendDeviceState(bool open);
    // The open device (null while closed).
    std::shared_ptr<USBDevice> device() const;

private:
    void closeDevice();

    const std::string m_name;
    const uint32_t m_requestBufferSize;
    const uint32_t m_deviceKind;
    std::atomic<bool> m_devicePresent{false};
    std::atomic<uint32_t> m_diagnosticValue{0};
    std::atomic<float> m_diagnosticLevel{5.0f};
    std::atomic<ClientManager*> m_clientManager{nullptr};

    mutable std::mutex m_deviceMutex; // guards the fields below; never held while calling out
    std::shared_ptr<USBDevice> m_device;
    std::string m_devicePath;
    std::string m_serial;
    std::string m_midiPath;
};

} // namespace OV::QHL2::SERVER

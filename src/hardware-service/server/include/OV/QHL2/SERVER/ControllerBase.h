#pragma once

// The server-side controller of one supported model (or one unit of a model of which several units may be
// attached). It carries what every model shares: the control-count record, the name, the unit's last serial number,
// the MIDI port counts, the focus and transport clients with the mode, its client manager and largest message size.
//
// The virtual operations are declared once, here, in one fixed order; the families of models give them bodies. The
// base bodies do nothing (or answer false, none or 0) unless noted. The device manager drives the lifecycle through
// onDeviceAdded and onDeviceRemoved, which run the operations in their order; the IPC server hands client requests
// to handleClientMessage and tells the controller of removed clients and changed client properties.
//
// The base also serves as the controller of a model whose class is not built: it then opens the unit with the
// device object of its interface kind, takes its serial number and tells the clients.

#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/SERVER/ClientProperties.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace OV::QHL2 {
class USBDevice;
} // namespace OV::QHL2

namespace OV::QHL2::SERVER {

class ClientManager;
class FocusControl;
class InternalClient;

class ControllerBase : public OV::QHL2::ControllerBase {
public:
    // Client properties tested by findClient.
    using ClientPredicate = std::function<bool(const ClientProperties&)>;

    ~ControllerBase() override;
    ControllerBase(const ControllerBase&) = delete;
    ControllerBase& operator=(const ControllerBase&) = delete;

    // The model's display name; the prefix of its settings keys and (without spaces) part of its clients' pipe names.
    const std::string& name() const { return m_name; }
    // The largest message a client of this device may send; the minimum buffer of each client's request pipe.
    uint32_t requestBufferSize() const { return m_largestClientMessage.load(); }
    // The device is open and started.
    bool isDevicePresent() const { return m_connected.load(); }
    // The interface kind of the device (1 FX2 driver, 2 HID, 3 class driver; 0 none).
    uint32_t deviceKind() const { return m_deviceKind; }
    uint32_t midiInputPortCount() const { return m_midiInputPorts; }
    uint32_t midiOutputPortCount() const { return m_midiOutputPorts; }
    uint32_t potentiometerNumberBase() const { return m_potentiometerNumberBase; }
    uint32_t muValue() const { return m_mu.load(); }

    // --- the operations, in their fixed order (the shared base declares those up to requestEncoderValues) ---
    bool getValueU(uint32_t valueId, uint32_t& value) override;
    bool setValueU(uint32_t valueId, uint32_t value) override;
    bool getValueF(uint32_t valueId, float& value) override;
    bool setValueF(uint32_t valueId, float value) override;
    // A client's mode request: 'MIDI' or 'APP '.
    bool setDeviceMode(uint32_t mode) override;
    // setValueU with 'FUsr' and 1.
    virtual bool flushUserData();
    bool sendShortMidi(uint32_t word, uint8_t port, uint32_t selector) override;
    bool sendMidiWords(std::span<const uint32_t> words, uint8_t port, uint32_t selector) override;
    bool sendMidiBytes(const SysExRecord& sysex, uint8_t port, uint32_t selector) override;
    virtual bool setMu(uint32_t value);
    virtual bool getTransportEnabled();
    virtual bool setTransportEnabled(bool enabled);
    // The service's version word; false when it is 0.
    bool getServiceVersion(uint32_t& version) override;
    // 0 and true.
    bool getHardwareRevision(uint32_t& revision) override;
    bool getFirmwareVersion(uint32_t& version) override;
    virtual bool getDeviceString(std::string& text);
    // The serial-number text of the unit last opened (kept while the unit is away, so that its return finds this
    // controller); false when none was ever read.
    virtual bool getSerialString(std::string& serial) const;
    bool requestEncoderValues() override;
    // Registers the device's callbacks; called once, when the controller is bound. Always true. (The families
    // keep their input states and MIDI parsers with their input side.)
    virtual bool connectDeviceCallbacks();
    // The input states back to their rest (the families' input side; nothing in the base).
    virtual void resetInputState();
    // First step of an arrival; resetInputState in the base.
    virtual void prepareDevice(const std::string& path);
    // Last step of an arrival; a failure clears the connected flag (and closes the device).
    virtual void startDevice();
    // saveSettings in the base.
    virtual void stopDevice();
    virtual void stopMIDIDevice();
    // The suspend hook: the stored control states go back to their rest.
    virtual void resetControls();
    // The resume hook: the focus client is told again.
    virtual void setFocusClient();
    // The path the device is open on; empty while closed.
    virtual std::string getDevicePath() const;
    // Sends the outputs (LEDs, screens) once more.
    virtual void refreshOutputs();
    // Bytes to one of the device's MIDI ports; false where no port takes them.
    virtual bool sendToMIDIPort(uint32_t port, std::span<const uint8_t> bytes);
    // Resends every LED through the LED interface, forced.
    virtual void refreshAfterFocusChange();
    // A request of a device client; writes the reply into the request and answers whether it was handled.
    virtual bool handleClientMessage(uint64_t clientId, Message& request);
    virtual void onClientRemoved(uint64_t clientId);
    virtual void onClientPropertiesChanged(uint64_t clientId, const ClientProperties& properties);
    // The client table the controller reaches its clients through; null detaches it.
    virtual void setClientManager(ClientManager* manager);
    // Creates the model's in-service clients; `self` is this controller's own shared pointer. The base has none.
    virtual void createInternalClients(const std::shared_ptr<ControllerBase>& self);
    virtual void loadSettings();
    virtual void saveSettings();
    // Whether a MIDI interface path belongs to this device.
    virtual bool ownsMIDIInterface(const std::string& path) const;
    virtual bool openMIDIDevice(const std::string& path);
    virtual void closeMIDIDevice(const std::string& path);
    // Opens the device object on path and takes its serial number; false when it cannot be opened.
    virtual bool openDevice(const std::string& path);
    virtual void closeDevice();
    // Reads the model's stored blocks from the open device; writes the changed parts back.
    virtual void readUserData();
    virtual void writeUserData();
    // writeUserData.
    virtual void storeUserData();
    virtual bool sendLEDLevels(bool persist);
    // The decoders' finished event messages; each passes its message to the focus client in the base.
    virtual void handleButtons(Message& event);
    virtual void handlePedals(Message& event);
    virtual void handleValues(Message& event);
    virtual void handleEncoders(Message& event);
    virtual void handleJogwheels(Message& event);
    virtual void handlePads(Message& event);
    virtual void handleTouchstrips(Message& event);
    // 'MS' from a client.
    virtual bool sendMIDIToDevice(uint64_t clientId, Message& request);
    virtual bool handleDisplayMessage(uint64_t clientId, Message& request);
    // Client messages whose code begins with 'P': not handled by any controller.
    virtual bool handlePadMessage(uint64_t clientId, Message& request);
    virtual bool handlePedalMessage(uint64_t clientId, Message& request);
    virtual bool handleOutputMessage(uint64_t clientId, Message& request);
    virtual bool handleRS(uint64_t clientId, Message& request);
    virtual bool handleLockMessage(uint64_t clientId, Message& request);
    virtual bool handleJogMessage(uint64_t clientId, Message& request);
    // 'CC' with its request word; 'C-'.
    virtual bool setClientMode(uint64_t clientId, uint32_t request);
    virtual bool releaseClient(uint64_t clientId);
    // Called right before the device mode word changes.
    virtual void onModeChange(uint32_t mode);
    virtual void changeFocus(uint64_t clientId, bool notify);
    virtual void focusClientMatching(uint32_t clientNumber, bool notify);
    virtual void applyMode(uint32_t mode, bool lock);
    // Whether an LED index belongs to the transport section that a transport client owns.
    virtual bool isTransportLED(uint32_t index) const;
    virtual bool isTransportActive() const;

    // --- the shared base's names for the same operations ---
    bool sendDsAt() override { return flushUserData(); }
    bool setMidiUsage(uint32_t usage) override { return setMu(usage); }
    bool getHostTransportControl() override { return getTransportEnabled(); }
    bool setHostTransportControl(bool enabled) override { return setTransportEnabled(enabled); }
    bool getDriverVersion(std::string& version) override { return getDeviceString(version); }
    bool getSerialNumber(std::string& serial) override { return getSerialString(serial); }

    // --- lifecycle, called by the device manager ---
    // Opens and starts the controller on a unit that arrived at path: prepareDevice, openDevice, readUserData,
    // loadSettings, startDevice. An empty serial number counts as a failed open (the device is closed again). When
    // the device is connected afterwards, sends 'DN' "true" to the device's clients. Answers whether it is.
    virtual bool onDeviceAdded(const std::string& path);
    // Stops and closes the controller of a unit that went away (stopDevice, closeDevice, stopMIDIDevice), then sends
    // 'DN' 0 to the device's clients and leaves instance mode.
    virtual void onDeviceRemoved();

    // --- shared operations ---
    ClientManager* clientManager() const { return m_clientManager.load(); }
    // The first client of this device, in focus order, whose properties satisfy the predicate; 0 when there is none
    // or no client manager is set.
    uint64_t findClient(const ClientPredicate& predicate) const;
    // Registers an in-service client with an internal connection named "internal" at the client manager; does
    // nothing but release the client when no client manager is set.
    void addInternalClient(const std::shared_ptr<ControllerBase>& self, std::shared_ptr<InternalClient> client,
                           uint32_t option);
    // True unless locked is set, the device mode is 'APP ' and a focus client other than the sleep client is set.
    bool isModeSwitchAllowed(bool locked) const;
    // Passes a control event to the focus client unless there is none or it is the sleep client.
    void sendEventToFocusClient(Message& event);
    // A focus client exists and it is the sleep client.
    bool isSleepClientFocused() const;
    // Traces how long a client's MIDI took from its time stamp (start: when the service began sending), when that
    // reached the event threshold.
    void logMIDISendTiming(uint8_t port, int64_t clientStamp, int64_t start) const;
    // How the arrival steps wait for a unit to settle (the models' 1 s and 2 s waits); a sleep unless replaced.
    using DeviceWait = std::function<void(std::chrono::milliseconds)>;
    void setDeviceWait(DeviceWait wait) { m_deviceWait = std::move(wait); }
    FocusControl& focusControl() { return *m_focus; }
    const FocusControl& focusControl() const { return *m_focus; }

protected:
    // A model: its control-count record, display name and interface kind. The largest client message starts at
    // requestBufferSize.
    ControllerBase(const ModelDescription& counts, std::string name, uint32_t requestBufferSize, uint32_t deviceKind);
    // A controller without a count record.
    ControllerBase(std::string name, uint32_t requestBufferSize, uint32_t deviceKind = 0);

    void setConnected(bool connected) { m_connected.store(connected); }
    void waitForDevice(std::chrono::milliseconds time) const;
    void setDevicePresent(bool present) { setConnected(present); }
    // Sends 'DN' with "true" (open) or 0 to every client of the device.
    void sendDeviceState(bool open);
    // The device object of the generic open (null while closed).
    std::shared_ptr<USBDevice> device() const;
    // What an open device leaves: its path and serial number (the serial is kept after the device closes).
    void recordOpened(const std::string& path, const std::string& serial);
    void recordClosed();
    // Raises the largest client message to size when that is larger.
    void raiseLargestClientMessage(uint32_t size);
    void setMIDIPortCounts(uint32_t inputs, uint32_t outputs) {
        m_midiInputPorts = inputs;
        m_midiOutputPorts = outputs;
    }
    void setPotentiometerNumberBase(uint32_t base) { m_potentiometerNumberBase = base; }

    // Held while user or factory data move between the service and the device.
    std::mutex m_userDataMutex;

private:
    // The parts of handleClientMessage.
    bool dispatchByFamily(uint64_t clientId, Message& request);
    bool handleTraceWordMessage(Message& request);
    bool handleTransportRequest(uint64_t clientId, bool enable);
    bool setValueAndNotify(uint64_t clientId, uint32_t valueId, uint32_t value);
    bool setValueAndNotify(uint64_t clientId, uint32_t valueId, float value);
    // 'VNf' or 'VNu' with the value read back, to every client of the device but the sender.
    void notifyValue(uint64_t senderId, uint32_t code, uint32_t valueId, uint32_t valueBits);
    // LED updates and the other codes that only the focus client and the active transport client may send; the
    // LEDs a sender may write.
    enum class LEDFilter : uint8_t { None, NotTransport, TransportOnly };
    bool handleGatedMessage(uint64_t clientId, Message& request);
    bool ledPassesFilter(LEDFilter filter, uint32_t index) const;
    bool updateLEDList(const Message& request, LEDFilter filter);
    bool updateAllLEDs(const Message& request, LEDFilter filter);
    // The device is connected and has a MIDI output port.
    bool canSendMIDI() const;

    std::atomic<bool> m_connected{false};
    DeviceWait m_deviceWait; // set before the controller is bound, read on the control thread
    const std::string m_name;
    const uint32_t m_deviceKind;
    uint32_t m_potentiometerNumberBase = 0;
    uint32_t m_midiInputPorts = 0;
    uint32_t m_midiOutputPorts = 0;
    std::unique_ptr<FocusControl> m_focus;
    std::atomic<ClientManager*> m_clientManager{nullptr};
    std::atomic<uint32_t> m_mu{0};
    std::atomic<uint32_t> m_largestClientMessage;

    mutable std::mutex m_deviceMutex; // guards the fields below; never held while calling out
    std::shared_ptr<USBDevice> m_device;
    std::string m_devicePath;
    std::string m_serial;
    std::string m_midiPath;
};

} // namespace OV::QHL2::SERVER

#pragma once

// A port on the virtual MIDI bus "Devicehost", named after the product, for the controller whose MIDI other
// software reaches as a virtual port. What the model sends leaves through the port; what others send into the
// port arrives as input on port 2.

#include "OV/QHL2/SERVER/midi/MIDIDevice.h"

#include "platform/midi/MidiBus.h"

#include <chrono>
#include <functional>
#include <memory>

namespace OV::QHL2::SERVER {

// A usable MIDI bus backend exists; decided on the first call and remembered.
bool isBMIDILibraryAvailable();

class BMIDIDevice : public MIDIDevice {
public:
    static constexpr const char* kBusName = "Devicehost";
    static constexpr uint32_t kConnectionMode = 3;
    static constexpr int kConnectAttempts = 6;

    using WaitFunction = std::function<void(std::chrono::milliseconds)>;

    // The process's bus and real waits, unless a test gives others. The bus is first looked at, and the process's
    // first device waits for it to settle, when a device opens: the models are made at the service's start, long
    // before a unit comes, and the start does not wait for a bus it may never use.
    explicit BMIDIDevice(std::string portName, Platform::MidiBus* bus = nullptr, WaitFunction wait = {});
    ~BMIDIDevice() override;

    // Adds the port (unless this process has it) and connects to it, retrying for up to 1500 ms.
    bool open(const USBDeviceInfo& identity) override;
    void close() override;
    // Empty: the port is named by the product, not by a path.
    std::wstring portName() const override { return {}; }
    // Port 2 is the port's input direction: nothing is sent there.
    void send(uint8_t port, std::span<const uint8_t> packet) override;

    class Impl;

private:
    bool busReady();
    bool openPort();
    void closePort();

    std::unique_ptr<Impl> m_impl;
};

} // namespace OV::QHL2::SERVER

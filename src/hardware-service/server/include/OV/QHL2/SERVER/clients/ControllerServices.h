#pragma once

// What the in-service clients and the pad control need of their controller model. The models implement these
// beside ControllerBase; the clients hold them without owning them.

#include "OV/QHL2/Message.h"

#include <cstdint>
#include <span>
#include <string>

namespace OV::QHL2::SERVER {

// For the sleep and instance clients.
class InServiceController {
public:
    virtual ~InServiceController() = default;
    // Sends the LEDs and the screens again, whole.
    virtual void refreshOutputs() = 0;
    // A device value ('@Cln': the serial of the focus client); false when the model does not know the key.
    virtual bool getValueU(uint32_t key, uint32_t& value) = 0;
};

// For the pad control.
class PadController {
public:
    static constexpr std::size_t kFeatureReportDataSize = 32;

    virtual ~PadController() = default;
    // The product name ("Brakka Studio Controller"), which chooses the built-in compensation data.
    virtual std::string productName() const = 0;
    // The type of the client that has the device's focus ('Slep' for the sleep client); false when none has it.
    virtual bool focusClientType(uint32_t& type) const = 0;
    // Sends a device event message to the focus client.
    virtual void sendEventToFocusClient(Message& message) = 0;
    // Reads a feature report's data (the bytes after the report id); false when the read fails or the controller
    // is no HID controller.
    virtual bool readFeatureReport(uint8_t reportId, std::span<uint8_t, kFeatureReportDataSize> data) = 0;
};

// The models with a pad detector: the sleep client resets it when the device wakes, so that nothing the pads did
// before or during the sleep comes out afterwards.
class PadDetectorOwner {
public:
    virtual ~PadDetectorOwner() = default;
    // Callable from any thread and under any of the controller's locks: the reset is done before the next pad frame.
    virtual void resetPadDetector() = 0;
};

} // namespace OV::QHL2::SERVER

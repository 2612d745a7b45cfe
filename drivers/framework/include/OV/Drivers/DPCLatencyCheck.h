#pragma once

// The latency measurement every device object carries. Its measurement and its four I/O controls
// (0x80892844-0x80892850) come with the audio parts of the drivers; until then it takes no code, so those codes
// complete with STATUS_INVALID_DEVICE_REQUEST, and starting and stopping it does nothing.

#include "OV/Drivers/Framework.h"

namespace OV::Drivers {

class DPCLatencyCheck {
public:
    DPCLatencyCheck() = default;
    ~DPCLatencyCheck() = default;

    NTSTATUS init(FrameworkDevice& device);
    void reset() {}
    void stop() {}
    // False for a code it does not serve (the request is then the caller's to complete).
    bool ioDeviceControl(const RequestPtr& request, size_t outputLength, uint32_t code);
};

} // namespace OV::Drivers

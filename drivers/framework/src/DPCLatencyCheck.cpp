#include "OV/Drivers/DPCLatencyCheck.h"

namespace OV::Drivers {

NTSTATUS DPCLatencyCheck::init(FrameworkDevice&) {
    return NtStatus::kSuccess;
}

bool DPCLatencyCheck::ioDeviceControl(const RequestPtr&, size_t, uint32_t) {
    return false;
}

} // namespace OV::Drivers

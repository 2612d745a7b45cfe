/*
 * Folds errno values into the smaller set of device statuses and provides the error category that
 * carries those statuses in a std::error_code.
 */
#include "platform/devices/DeviceStatus.h"

#include <cerrno>
#include <string>

namespace OV::Platform::DeviceStatus {

// Several errors share one status, so the errno cannot be recovered from the result; unlisted
// values become kGenFailure.
uint32_t fromErrno(int error) {
    switch (error) {
    case 0:
        return kSuccess;
    case ENODEV:
    case ENXIO:
    case ESHUTDOWN:
    case EPIPE:
    case ECONNRESET:
    case ENOENT:
        return kDeviceNotConnected;
    case ETIMEDOUT:
        return kWaitTimeout;
    case ECANCELED:
        return kCancelled;
    case EINTR:
        return kOperationAborted;
    case ENOMEM:
        return kOutOfMemory;
    case EINVAL:
    case EFAULT:
        return kInvalidParameter;
    case ENOTTY:
    case EOPNOTSUPP:
    case ENOSYS:
        return kInvalidFunction;
    case EACCES:
    case EPERM:
        return kAccessDenied;
    case EBADF:
        return kInvalidHandle;
    case EMSGSIZE:
    case EOVERFLOW:
        return kInsufficientBuffer;
    default:
        return kGenFailure;
    }
}

namespace {

class DeviceStatusCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "device status"; }
    // The cast back to unsigned prints 0xE0000035 as 3758096437, not as a negative number.
    std::string message(int value) const override { return "device status " + std::to_string(uint32_t(value)); }
};

} // namespace

const std::error_category& category() {
    // Error codes compare categories by address, so there must be one instance.
    static const DeviceStatusCategory instance;
    return instance;
}

} // namespace OV::Platform::DeviceStatus

#pragma once

// Whether device interfaces of a catalog identity belong to the driver classes a device manager serves: they do
// when one of the manager's classes has the identity's interface kind and vendor id and, unless any product of the
// vendor is asked for, its product id. The filter keeps its last answer.

#include "OV/QHL2/InterfaceDescriptor.h"

#include <atomic>

namespace OV::QHL2::SERVER {
class USBDeviceManager;
}

namespace OV::HWS2 {

class DeviceClassFilter {
public:
    explicit DeviceClassFilter(const QHL2::SERVER::USBDeviceManager& manager) : m_manager(manager) {}

    // With anyProduct the identity's product id is not looked at.
    bool check(const QHL2::InterfaceDescriptor& identity, bool anyProduct);
    // The answer of the last check; false before the first.
    bool lastAnswer() const { return m_lastAnswer.load(); }

private:
    const QHL2::SERVER::USBDeviceManager& m_manager;
    std::atomic<bool> m_lastAnswer{false};
};

} // namespace OV::HWS2

/*
 * Answers whether a registered device class of the manager serves a given interface kind, vendor
 * and, unless any product will do, product id, and stores that answer; with no classes registered
 * it is false.
 */
#include "OV/HWS2/DeviceClassFilter.h"

#include "OV/QHL2/SERVER/USBDeviceManager.h"

namespace OV::HWS2 {

bool DeviceClassFilter::check(const QHL2::InterfaceDescriptor& identity, bool anyProduct) {
    bool belongs = false;
    for (const auto& deviceClass : m_manager.deviceClasses()) {
        const QHL2::InterfaceDescriptor& served = deviceClass->filter();
        if (served.kind == identity.kind && served.vendorId == identity.vendorId &&
            (anyProduct || served.productId == identity.productId)) {
            belongs = true;
            break;
        }
    }
    m_lastAnswer.store(belongs);
    return belongs;
}

} // namespace OV::HWS2

#pragma once

// Devicehost's device manager: the server library's USB device manager with the service's 28 supported device
// classes, each served by its model's controller (a class name without a model gets a stand-in controller that
// opens the unit, reads its serial number and tells its clients); a factory given at construction makes every
// controller instead (tests).

#include "OV/QHL2/SERVER/USBDeviceManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace OV::VAR1 {

class DeviceManager : public QHL2::SERVER::USBDeviceManager {
public:
    enum class ClassVariant { Impl, MI, PlenaraDirixMK1 };

    // One row of the supported classes, in registration order.
    struct SupportedClass {
        std::string_view name; // the class name; it names the description file
        std::string_view model;
        uint16_t productId;
        uint32_t kind;
        ClassVariant variant;
        uint32_t instances;
        bool readsDescription;
    };

    using ControllerFactory =
        std::function<std::shared_ptr<QHL2::SERVER::ControllerBase>(const SupportedDeviceClass& deviceClass)>;

    class PlenaraDirixMK1DeviceClass;

    explicit DeviceManager(ControllerFactory factory = {});
    ~DeviceManager() override;

    // Creates the supported classes in order and adds each, then reports the present HID interfaces of the maker.
    void registerDeviceClasses() override;

    static const std::vector<SupportedClass>& supportedClasses();

private:
    std::shared_ptr<QHL2::SERVER::ControllerBase> makeController(const SupportedDeviceClass& deviceClass,
                                                                 std::string_view model) const;

    ControllerFactory m_factory;
};

// The first keyboard generation: one class for its four sizes.
class DeviceManager::PlenaraDirixMK1DeviceClass : public SupportedMIDeviceClassImpl {
public:
    using SupportedMIDeviceClassImpl::SupportedMIDeviceClassImpl;
    bool matches(const QHL2::USBDeviceInfo& identity, uint32_t kind) const override;
};

} // namespace OV::VAR1

#include "OV/Drivers/DriverBuild.h"

#include "OV/DeviceIds.h"

namespace OV::Drivers {

namespace {

namespace P = DeviceIds::Product;

constexpr uint16_t kSecondGeneration[] = {P::kPlenaraDirixS49MK2, P::kPlenaraDirixS61MK2, P::kPlenaraDirixS88MK2};
constexpr uint16_t kFirstGeneration[] = {P::kPlenaraDirixS25MK1, P::kPlenaraDirixS49MK1, P::kPlenaraDirixS61MK1,
                                         P::kPlenaraDirixS88MK1};

} // namespace

const DriverBuild& ovpdsm2usbBuild() {
    static const DriverBuild build{
        "ovpdsm2usb",
        {2, 0, 5, 0},
        DeviceIds::DriverGuid::kG9,
        "OVPDSM2_MIDI",
        "Plenara Dirix MK2",
        "Plenara Dirix MK2 MIDI",
        1,
        true,
        true,
        "USBDevice::configureContinuousReader",
        true,
        kSecondGeneration,
    };
    return build;
}

const DriverBuild& ovpdbdusbBuild() {
    static const DriverBuild build{
        "ovpdbdusb",
        {2, 0, 4, 2},
        DeviceIds::DriverGuid::kG8,
        "OVPDBD_MIDI",
        "Plenara Dirix",
        "Plenara Dirix MIDI",
        2,
        false,
        false,
        "USBDevice::preparePipeAsContinuousReader",
        false,
        kFirstGeneration,
    };
    return build;
}

} // namespace OV::Drivers

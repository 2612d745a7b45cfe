#pragma once

// The Spindra Dirix D2's entry in the device-picture makers: its picture over the controller's model and its
// preference panel.

namespace OV {

class DevicePictureMakers;

void registerSpindraDirixD2Pictures(DevicePictureMakers& makers);

} // namespace OV

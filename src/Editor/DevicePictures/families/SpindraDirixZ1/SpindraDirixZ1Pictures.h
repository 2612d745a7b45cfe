#pragma once

// The Spindra Dirix Z1's entry in the device-picture makers: its picture over the controller's model and its
// preference panel.

namespace OV {

class DevicePictureMakers;

void registerSpindraDirixZ1Pictures(DevicePictureMakers& makers);

} // namespace OV

#pragma once

// The Spindra Dirix Z2's entry in the device-picture makers: its picture over the controller's model and its
// preference panel.

namespace OV {

class DevicePictureMakers;

void registerSpindraDirixZ2Pictures(DevicePictureMakers& makers);

} // namespace OV

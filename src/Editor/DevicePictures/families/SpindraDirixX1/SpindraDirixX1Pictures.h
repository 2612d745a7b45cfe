#pragma once

// The Spindra Dirix X1's entry in the device-picture makers: its picture over the controller's model and its
// preference panel.

namespace OV {

class DevicePictureMakers;

void registerSpindraDirixX1Pictures(DevicePictureMakers& makers);

} // namespace OV

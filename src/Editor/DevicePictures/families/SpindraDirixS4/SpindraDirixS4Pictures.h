#pragma once

// The Spindra Dirix S4's entry in the device-picture makers: its picture over the controller's model and its
// preference panel.

namespace OV {

class DevicePictureMakers;

void registerSpindraDirixS4Pictures(DevicePictureMakers& makers);

} // namespace OV

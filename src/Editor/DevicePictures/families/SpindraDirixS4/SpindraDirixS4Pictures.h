#pragma once

// The Spindra Dirix S4's entry in the device-picture makers: its picture over the controller's model (the family
// has no preference panel of its own here).

namespace OV {

class DevicePictureMakers;

void registerSpindraDirixS4Pictures(DevicePictureMakers& makers);

} // namespace OV

#pragma once

// The Spindra Dirix S4 MK2's entry in the device-picture makers: its section picture over the controller's model and
// its preference panel.

namespace OV {

class DevicePictureMakers;

void registerSpindraDirixS4MK2Pictures(DevicePictureMakers& makers);

} // namespace OV

#pragma once

// The Spindra Dirix S2 MK2's entry in the device-picture makers: its section picture over the controller's model and
// its preference panel.

namespace OV {

class DevicePictureMakers;

void registerSpindraDirixS2MK2Pictures(DevicePictureMakers& makers);

} // namespace OV

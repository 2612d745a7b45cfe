#pragma once

// The Spindra Dirix S8's entry in the device-picture makers: its section picture over the controller's model.

namespace OV {

class DevicePictureMakers;

void registerSpindraDirixS8Pictures(DevicePictureMakers& makers);

} // namespace OV

#pragma once

// The Spindra Dirix F1's entry in the device-picture makers: its picture over the controller's model and its
// preference panel.

namespace OV {

class DevicePictureMakers;

void registerSpindraDirixF1Pictures(DevicePictureMakers& makers);

} // namespace OV

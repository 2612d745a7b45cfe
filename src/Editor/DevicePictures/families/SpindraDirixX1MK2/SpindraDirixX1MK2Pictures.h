#pragma once

// The Spindra Dirix X1 MK2's entry in the device-picture makers: its picture over the controller's model and its
// preference panel.

namespace OV {

class DevicePictureMakers;

void registerSpindraDirixX1MK2Pictures(DevicePictureMakers& makers);

} // namespace OV

#pragma once

// The Spindra Dirix S5's entry in the device-picture makers: its preference panel.

namespace OV {

class DevicePictureMakers;

void registerSpindraDirixS5Pictures(DevicePictureMakers& makers);

} // namespace OV

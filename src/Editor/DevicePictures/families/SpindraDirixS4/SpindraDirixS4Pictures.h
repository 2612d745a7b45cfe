#pragma once

// The Spindra Dirix S4's entry in the device-picture makers: its preference panel (its picture comes with the S4's
// deck pictures).

namespace OV {

class DevicePictureMakers;

void registerSpindraDirixS4Pictures(DevicePictureMakers& makers);

} // namespace OV

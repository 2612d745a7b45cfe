#pragma once

// The device picture of the Spindra Dirix S2 MK2: one of its three sections at a time (the left side with effect
// unit 1 and deck A, the mixer with channels A and B, the right side with effect unit 2, the cue mix knob and deck B),
// each control an assignable button that the family's style sheet (SpindraDirixS2MK2.txt) places and dresses.
// UI thread only.

#include "OV/DevicePictures/SectionStripPicture.h"

namespace OV {

class SpindraDirixS2MK2Widget final : public SectionStripPicture {
public:
    explicit SpindraDirixS2MK2Widget(Model& model);

private:
    void buildPicture();
    void buildFxAndMixerControls();
    void buildDeckControls();
};

} // namespace OV

#pragma once

// The device picture of the Spindra Dirix S4 MK2: one of its three sections at a time (the left side with the
// footswitch, effect unit 1 and the left deck side; the mixer with channels C, A, B and D; the right side with effect
// unit 2, headphone mix, microphone volume and the right deck side), each control an assignable button that the
// family's style sheet (SpindraDirixS4MK2.txt) places and dresses. UI thread only.

#include "OV/DevicePictures/SectionStripPicture.h"

#include <string_view>

namespace OV {

class SpindraDirixS4MK2Widget final : public SectionStripPicture {
public:
    explicit SpindraDirixS4MK2Widget(Model& model);

private:
    void buildLeftSectionControls();
    void buildMiddleSectionControls();
    void buildChannelStripsCA();
    void buildChannelStripsBD();
    void buildChannelStrips(std::string_view first, std::string_view second);
    void buildRightSectionControls();
    void buildDeckControls();
};

} // namespace OV

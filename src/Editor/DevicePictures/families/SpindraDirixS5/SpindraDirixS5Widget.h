#pragma once

// The device picture of the Spindra Dirix S5: one of its three sections at a time (the left deck, the mixer with
// channels C, A, B and D, the right deck) on the main panel below the navigation strip, each control an assignable
// button that the family's style sheet (SpindraDirixS5.txt) places and dresses. Every button is in group 8, the deck
// buttons included, so a page change relabels the whole shown section. UI thread only.

#include "OV/DevicePictures/SectionStripPicture.h"

#include <string_view>

namespace OV {

class SpindraDirixS5Widget final : public SectionStripPicture {
public:
    explicit SpindraDirixS5Widget(Model& model);

    // Relabels every button of the current section, whatever its group, then shows the section again.
    void updateLabels(std::int32_t group) override;

private:
    void buildPicture();
    void buildLeftDeckSection();
    void buildMixerSection();
    void buildRightDeckSection();
    void buildDeckSection(std::uint32_t section, std::string_view side);
};

} // namespace OV

#pragma once

// The device picture of the Spindra Dirix S8: one of its three sections at a time (the left deck, the mixer with
// channels C, A, B and D, the right deck) on the main panel below the navigation strip, each control an assignable
// button that the family's style sheet (SpindraDirixS8.txt) places and dresses. A deck's browse, loop, performance
// and transport buttons are in group 0 and follow the deck page; its select button, effect knobs and effect buttons
// and every mixer button are in group 8. UI thread only.

#include "OV/DevicePictures/SectionStripPicture.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace OV {

class SpindraDirixS8Widget final : public SectionStripPicture {
public:
    explicit SpindraDirixS8Widget(Model& model);

private:
    void buildPicture();
    void buildLeftDeckSection();
    void buildMixerSection();
    void buildRightDeckSection();
    // One block of a deck's controls: each base name followed by the deck's side.
    void addDeckBlock(std::uint32_t section, std::int32_t group, std::span<const std::string_view> bases,
                      std::string_view side);
};

} // namespace OV

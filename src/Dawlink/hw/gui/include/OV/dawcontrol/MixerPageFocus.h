#pragma once

// What the keyboard's encoders change on the mixer page (the page value "parameter-mixer-focus").

#include <cstdint>

namespace OV::dawcontrol {

enum MixerPageFocus : std::int32_t {
    kMixerFocusVolume = 0,
    kMixerFocusPan = 1,
};

} // namespace OV::dawcontrol

#pragma once

// The catalogue's control counts as the record the controller base stores.

#include "OV/QHL2/ControllerBase.h"
#include "catalogue/ModelCatalogue.h"

namespace OV::QHL2::SERVER {

inline ModelDescription toModelDescription(const ControlCounts& counts) {
    return ModelDescription{counts.leds,           counts.buttons,      counts.pedals, counts.encoders,
                            counts.potentiometers, counts.stepEncoders, counts.pads,   counts.touchStrips};
}

} // namespace OV::QHL2::SERVER

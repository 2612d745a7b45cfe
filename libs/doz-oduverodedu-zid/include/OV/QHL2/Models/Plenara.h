#pragma once

// The proxy of the first keyboard generation. Beside each proxy stands its family's empty Subscription class: the
// editor names it in its family models, and its devices arrive through the all-families subscription.

#include "OV/QHL2/Models/ModelController.h"

namespace OV::QHL2::Plenara::DirixMK1 {

// RGB light guides over the keys; screens that take settings but no pictures from a client; attaches through the
// host-integration agent.
class Controller final : public ModelProxy<Interfaces::NumLEDsV1<289>, Interfaces::LCDDisplayImplClient> {
public:
    Controller();
    using ModelController::findLED;
    // The number of keys of the keyboard, the device value 'Keys'.
    bool getValueUHelper(uint32_t& keys);
};
class Subscription final {};

} // namespace OV::QHL2::Plenara::DirixMK1

#pragma once

// The proxy of the first keyboard generation, and the client controllers of the A and M keyboards that the agent's
// own controller objects stand on. Beside the first generation's proxy stands its family's empty Subscription
// class: the editor names it in its family models, and its devices arrive through the all-families subscription.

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

namespace OV::QHL2::Plenara::DirixA {

// An A keyboard (any size) reached through the agent's own main port: 21 single-colour LEDs sent as 'lu', one
// 128 x 32 screen of 8-row pages sent as 'dsD'. Identifies itself with the 25-key model's product id.
class Controller : public ModelProxy<Interfaces::NumLEDs<21>, Interfaces::LCDDisplayImplClient> {
public:
    Controller();
};

} // namespace OV::QHL2::Plenara::DirixA

namespace OV::QHL2::Plenara::DirixM {

// The M keyboard through the agent's own main port; as the A keyboard's controller.
class Controller : public ModelProxy<Interfaces::NumLEDs<21>, Interfaces::LCDDisplayImplClient> {
public:
    Controller();
};

} // namespace OV::QHL2::Plenara::DirixM

#pragma once

// The proxies of the groove boxes. Beside each proxy stands its family's empty Subscription class: the
// editor names it in its family models, and its devices arrive through the all-families subscription.

#include "OV/QHL2/Models/ModelController.h"

namespace OV::QHL2 {

namespace BrakkaMK1 {
// Two grey screens of 255 x 64.
class Controller final
    : public ModelProxy<Interfaces::NumLEDsV1<57>, Interfaces::LCDDisplayImplClient, Interfaces::PadControl> {
public:
    Controller();
};
class Subscription final {};
} // namespace BrakkaMK1

namespace BrakkaMK2 {
// Two 1-bit row screens of 256 x 64.
class Controller final
    : public ModelProxy<Interfaces::NumLEDsV1<135>, Interfaces::LCDDisplayImplClient, Interfaces::PadControl> {
public:
    Controller();
};
class Subscription final {};
} // namespace BrakkaMK2

namespace BrakkaMK3 {
// Two colour screens; attaches through the host-integration agent.
class Controller final : public ModelProxy<Interfaces::NumLEDs<103>, Interfaces::LCDDisplayImplClient> {
public:
    Controller();
};
class Subscription final {};
} // namespace BrakkaMK3

namespace BrakkaPlus {
// Two colour screens; attaches through the host-integration agent.
class Controller final : public ModelProxy<Interfaces::NumLEDs<103>, Interfaces::LCDDisplayImplClient> {
public:
    Controller();
};
class Subscription final {};
} // namespace BrakkaPlus

namespace BrakkaQuillMK1 {
// One 1-bit page screen of 128 x 64. The second LED of each of pads 0-7 lies in another block.
class Controller final
    : public ModelProxy<Interfaces::NumLEDsV1<60>, Interfaces::LCDDisplayImplClient, Interfaces::PadControl> {
public:
    Controller();
    using ModelController::findLED;
    bool nextInRange(Interfaces::LEDInfo& info) const override;
};
class Subscription final {};
} // namespace BrakkaQuillMK1

namespace BrakkaQuillMK2 {
// One 1-bit page screen of 128 x 64.
class Controller final
    : public ModelProxy<Interfaces::NumLEDsV1<78>, Interfaces::LCDDisplayImplClient, Interfaces::PadControl> {
public:
    Controller();
    using ModelController::findLED;
};
class Subscription final {};
} // namespace BrakkaQuillMK2

namespace BrakkaQuillMK3 {
// One 1-bit page screen of 128 x 32; attaches through the host-integration agent.
class Controller final : public ModelProxy<Interfaces::NumLEDs<80>, Interfaces::LCDDisplayImplClient> {
public:
    Controller();
};
class Subscription final {};
} // namespace BrakkaQuillMK3

namespace BrakkaStudio {
// Two colour screens and two meters. Each RGB pad LED has a mono partner LED in the next row.
class Controller final : public ModelProxy<Interfaces::NumLEDsV1<213>, Interfaces::LCDDisplayImplClient,
                                           Interfaces::LevelMeterImpl, Interfaces::PadControl> {
public:
    Controller();
    bool nextRow(Interfaces::LEDInfo& info) const override;
};
class Subscription final {};
} // namespace BrakkaStudio

namespace BrakkaRove {
// Two meters and a unit number.
class Controller final : public ModelProxy<Interfaces::NumLEDsV1<221>, Interfaces::LevelMeterImpl> {
public:
    Controller();
};
class Subscription final {};
} // namespace BrakkaRove

} // namespace OV::QHL2

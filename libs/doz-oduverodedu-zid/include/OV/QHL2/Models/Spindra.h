#pragma once

// The proxies of the DJ controllers. Each keeps the product's "Start in MIDI Mode" preference with the service and
// calibrates its pots, in groups where the model has them. Beside each proxy stands its family's empty Subscription
// class: the editor names it in its family models, and its devices arrive through the all-families subscription.

#include "OV/QHL2/Models/ModelController.h"

namespace OV::QHL2::Spindra {

namespace DirixD2 {
// One colour screen, two meters on the touch strip's rows, RGB buttons and a unit number.
class Controller final
    : public ModelProxy<Interfaces::NumLEDsV1<122>, Interfaces::LCDDisplayImplClient, Interfaces::LevelMeterImpl> {
public:
    enum ePotiCalibrationGroup : uint32_t { kPotGroup0, kPotGroup1 };
    Controller();
    using ModelController::calibratePotGroup;
    using ModelController::findLED;
    using ModelController::findRGBLED;
    using ModelController::isStartInMidiMode;
    using ModelController::setStartInMidiMode;
};
class Subscription final {};
} // namespace DirixD2

namespace DirixF1 {
// Two digits, RGB pads whose triples hold blue, red, green, and a unit number.
class Controller final : public ModelProxy<Interfaces::NumLEDsV1<80>, Interfaces::LEDDisplayImpl> {
public:
    enum eCalibrationGroup : uint32_t { kPotGroup0, kPotGroup1 };
    Controller();
    using ModelController::calibratePotGroup;
    using ModelController::findLED;
    using ModelController::isStartInMidiMode;
    using ModelController::setStartInMidiMode;
    // Stores blue, red and green of the triple of an RGB index as given (no LED maximum).
    bool setRGB(uint32_t index, uint8_t red, uint8_t green, uint8_t blue) override;
};
class Subscription final {};
} // namespace DirixF1

namespace DirixS2MK1 {
// Two four-LED meters with clip LEDs; the fifth LEDs of its two chains lie elsewhere.
class Controller final : public ModelProxy<Interfaces::NumLEDsV1<61>, Interfaces::LevelMeterImpl> {
public:
    enum ePotiCalibrationGroup : uint32_t { kPotGroup0, kPotGroup1, kPotGroup2, kPotGroup3 };
    Controller();
    using ModelController::calibratePotGroup;
    using ModelController::findLED;
    using ModelController::isStartInMidiMode;
    using ModelController::setStartInMidiMode;
    bool nextInRange(Interfaces::LEDInfo& info) const override;
};
class Subscription final {};
} // namespace DirixS2MK1

namespace DirixS2MK2 {
class Controller final : public ModelProxy<Interfaces::NumLEDsV1<69>, Interfaces::LevelMeterImpl> {
public:
    enum ePotiCalibrationGroup : uint32_t { kPotGroup0, kPotGroup1, kPotGroup2, kPotGroup3 };
    Controller();
    using ModelController::calibratePotGroup;
    using ModelController::findLED;
    using ModelController::isStartInMidiMode;
    using ModelController::setStartInMidiMode;
};
class Subscription final {};
} // namespace DirixS2MK2

namespace DirixS4MK1 {
// Four digits and four meters; the fifth LEDs of two chains lie elsewhere.
class Controller final
    : public ModelProxy<Interfaces::NumLEDsV1<192>, Interfaces::LEDDisplayImpl, Interfaces::LevelMeterImpl> {
public:
    enum ePotiCalibrationGroup : uint32_t { kPotGroup0, kPotGroup1, kPotGroup2, kPotGroup3 };
    Controller();
    using ModelController::calibratePotGroup;
    using ModelController::findLED;
    using ModelController::isStartInMidiMode;
    using ModelController::setStartInMidiMode;
    bool nextInRange(Interfaces::LEDInfo& info) const override;
};
class Subscription final {};
} // namespace DirixS4MK1

namespace DirixS4MK2 {
class Controller final
    : public ModelProxy<Interfaces::NumLEDsV1<174>, Interfaces::LEDDisplayImpl, Interfaces::LevelMeterImpl> {
public:
    enum ePotiCalibrationGroup : uint32_t { kPotGroup0, kPotGroup1, kPotGroup2, kPotGroup3 };
    Controller();
    using ModelController::calibratePotGroup;
    using ModelController::findLED;
    using ModelController::findRGBLED;
    using ModelController::isStartInMidiMode;
    using ModelController::setStartInMidiMode;
};
class Subscription final {};
} // namespace DirixS4MK2

namespace DirixS5 {
// Two colour screens and eight meters.
class Controller final
    : public ModelProxy<Interfaces::NumLEDsV1<281>, Interfaces::LCDDisplayImplClient, Interfaces::LevelMeterImpl> {
public:
    enum ePotiCalibrationGroup : uint32_t { kPotGroup0, kPotGroup1, kPotGroup2, kPotGroup3 };
    Controller();
    using ModelController::calibratePotGroup;
    using ModelController::findLED;
    using ModelController::findRGBLED;
    using ModelController::isStartInMidiMode;
    using ModelController::setStartInMidiMode;
};
class Subscription final {};
} // namespace DirixS5

namespace DirixS8 {
// Two colour screens and eight meters.
class Controller final
    : public ModelProxy<Interfaces::NumLEDsV1<309>, Interfaces::LCDDisplayImplClient, Interfaces::LevelMeterImpl> {
public:
    enum ePotiCalibrationGroup : uint32_t { kPotGroup0, kPotGroup1, kPotGroup2, kPotGroup3, kPotGroup4 };
    Controller();
    using ModelController::calibratePotGroup;
    using ModelController::findLED;
    using ModelController::findRGBLED;
    using ModelController::isStartInMidiMode;
    using ModelController::setStartInMidiMode;
};
class Subscription final {};
} // namespace DirixS8

namespace DirixX1MK1 {
class Controller final : public ModelProxy<Interfaces::NumLEDsV1<31>> {
public:
    Controller();
    using ModelController::findLED;
    using ModelController::isStartInMidiMode;
    using ModelController::setStartInMidiMode;
};
class Subscription final {};
} // namespace DirixX1MK1

namespace DirixX1MK2 {
// Six digits and two meters on the interleaved rows of its touch strip.
class Controller final
    : public ModelProxy<Interfaces::NumLEDsV1<141>, Interfaces::LEDDisplayImpl, Interfaces::LevelMeterImpl> {
public:
    Controller();
    using ModelController::findLED;
    using ModelController::isStartInMidiMode;
    using ModelController::setStartInMidiMode;
    // Along one row of the strip (every second byte), and from row 0 to row 1 (the next byte).
    bool nextInRange(Interfaces::LEDInfo& info) const override;
    bool nextRow(Interfaces::LEDInfo& info) const override;
};
class Subscription final {};
} // namespace DirixX1MK2

namespace DirixZ1 {
class Controller final : public ModelProxy<Interfaces::NumLEDsV1<21>, Interfaces::LevelMeterImpl> {
public:
    enum eCalibrationGroup : uint32_t { kPotGroup0, kPotGroup1, kPotGroup2 };
    Controller();
    using ModelController::calibratePotGroup;
    using ModelController::isStartInMidiMode;
    using ModelController::setStartInMidiMode;
};
class Subscription final {};
} // namespace DirixZ1

namespace DirixZ2 {
// Six digits of seven LEDs (no decimal point) and four meters.
class Controller final
    : public ModelProxy<Interfaces::NumLEDsV1<134>, Interfaces::LEDDisplayImpl, Interfaces::LevelMeterImpl> {
public:
    enum eCalibrationGroup : uint32_t { kPotGroup0, kPotGroup1, kPotGroup2 };
    Controller();
    using ModelController::calibratePotGroup;
};
class Subscription final {};
} // namespace DirixZ2

} // namespace OV::QHL2::Spindra

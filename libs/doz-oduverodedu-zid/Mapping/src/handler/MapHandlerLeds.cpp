// LED feedback: the state of assignments becomes LED bytes, knob rings, segment digits and meter levels in the
// device proxy's buffers. No lock here: the callers hold the handler's writer lock.

#include "OV/QHL2/MapHandler.h"

#include "OV/QHL2/Controller.h"

#include <algorithm>
#include <cstdint>

namespace OV::QHL2 {

namespace {

using Interfaces::LEDInfo;
using Interfaces::LEDs;

// What the LED table says a knob ring's LEDs belong to: first-generation rings are LED chains, the rings of LEDsV1
// devices LED matrices.
constexpr uint8_t kRingGroup = Interfaces::kLEDChain;
constexpr uint8_t kRingGroupV1 = Interfaces::kLEDMatrix;

constexpr uint32_t kBright = 2;
constexpr uint32_t kDefaultColour = 31;
// Levels from here up are passed to the meter as full, so full does not depend on a scaled value
// reaching exactly 1.
constexpr float kTopLevel = 0.99f;
constexpr float kHostScale = 0.007874016f; // 1 / 127

// An assignment's colour index as an LED colour: 16 is off, 17 and 18 the device's special colours.
uint32_t ledColorOf(int32_t index) {
    switch (index) {
    case 16:
        return 0;
    case 17:
        return 30;
    case 18:
        return kDefaultColour;
    default:
        // Other indexes move up by one, since colour 0 is off: index 0 gives 1 and 15 gives 16.
        // The limits turn -5 into 0 and 40 into 31.
        return static_cast<uint32_t>(std::clamp(index + 1, 0, 31));
    }
}

// The extra segment bit of a digit: its decimal point.
constexpr uint32_t kDot = 1;

bool clearDigit(Interfaces::LEDDisplay& display, uint32_t digit) {
    return display.setSegments(digit, 0);
}

// The limits come before the cast, because converting a float beyond the integer's range is
// undefined. The cast drops the fraction, so callers that want rounding add 0.5 first.
int32_t truncated(float x) {
    return static_cast<int32_t>(std::clamp(x, -1.0e6f, 1.0e6f));
}

// The first LED of the ring: from the model's table, else the number-th group of the scanned kind.
bool findRingStart(const LEDs& leds, uint32_t elementClass, uint8_t groupKind, uint32_t number, LEDInfo& cursor) {
    // The group search runs only when the model's table has no entry for this ring.
    return leds.getLEDIndex(elementClass, number, cursor) || leds.findGroupStart(groupKind, number, cursor);
}

// Draws one ring from its first LED on and returns whether a buffer changed. The start cursor is
// copied for each row, so the caller's stays where it is.
bool drawKnobRing(const Assignment& a, LEDs& leds, const LEDInfo& start, bool reversed) {
    LEDInfo rows[2] = {start, start};
    // The second cursor counts only if nextRow could move it. Otherwise the ring has one row and
    // the second action stays at Keep.
    const bool twoRows = start.rows > 1 && leds.nextRow(rows[1]);
    const uint32_t n = start.groupSize;
    bool changed = false;

    // A disabled knob or one with relative values has no position to show, so all its rows go
    // dark.
    if (!a.enabled || a.controllerMode != IMidiAssignment::ControllerAbsolute) {
        for (int r = 0; r < (twoRows ? 2 : 1); ++r) {
            LEDInfo at = rows[r];
            for (uint32_t i = 0; i < n; ++i) {
                changed |= leds.clearLED(at.index);
                if (!leds.nextInRange(at))
                    break;
            }
        }
        return changed;
    }

    const bool rgb = start.kind == Interfaces::kRGBLED;
    // The colour comes from the first LED child and only on RGB rings; rings without children use
    // the default colour.
    const uint32_t colour =
        (rgb && !a.ledChildren.empty()) ? ledColorOf(a.ledChildren.front()->led.colorOnIndex) : kDefaultColour;
    const uint32_t pattern = a.ledDisplayPattern();
    // Bit 2 of the pattern swaps the rows and reversed swaps them again, so both together cancel
    // out.
    const bool swapRows = twoRows && (((pattern & 4u) != 0) != reversed);
    LEDInfo first = swapRows ? rows[1] : rows[0];
    LEDInfo second = swapRows ? rows[0] : rows[1];

    const float own = a.normalizedValue;
    const float host = a.normalisedValue(a.lastExtValue);
    // The ring follows the control's own value or the one last received from the host, depending
    // on isLedOnIfDown().
    const float x = a.isLedOnIfDown() ? own : host;
    const int32_t count = static_cast<int32_t>(n);
    const int32_t middle = count / 2;
    // A bar end is the first dark position, a dot is the lit one. With 15 LEDs and a value of 0.5,
    // the bar end is 8, so 0 to 7 are lit, and the dot is 7, the centre.
    const int32_t barEnd = truncated(static_cast<float>(count) * x + 0.5f);
    const int32_t dot = truncated(static_cast<float>(count - 1) * x + 0.5f);
    const int32_t ownDot = truncated(static_cast<float>(count - 1) * own + 0.5f);
    const int32_t hostBarEnd = truncated(static_cast<float>(count) * host + 0.5f);

    // What one position does to an LED: dark, lit in the ring's colour, the value marker of an RGB ring, or
    // nothing.
    enum class Action { Dark, Lit, Marker, Keep };
    auto apply = [&](uint32_t led, Action action) {
        switch (action) {
        case Action::Dark:
            return leds.clearLED(led);
        case Action::Lit:
            return rgb ? leds.setColorAndBrightness(led, colour, kBright) : leds.setBrightness(led, kBright);
        case Action::Marker:
            return leds.setColorAndBrightness(led, kDefaultColour, kBright);
        default:
            return false;
        }
    };
    for (int32_t i = 0; i < count; ++i) {
        bool firstLit = false;
        Action firstAction = Action::Dark;
        Action secondAction = twoRows ? Action::Dark : Action::Keep;
        switch (pattern & 3u) {
        case 0:
            firstLit = i < barEnd;
            break;
        case 1:
            firstLit = i == dot;
            break;
        case 2:
            // Lights from the centre towards the value, the centre included. With 15 LEDs, 0.75
            // has bar end 11 and lights 7 to 10; 0.25 has bar end 4 and lights 4 to 7.
            firstLit = i == middle || (x > 0.5f ? (i > middle && i < barEnd) : (i >= barEnd && i < middle));
            break;
        default:
            // Shows both values: the host's as a bar, the control's own as one marked position.
            // The mark is the marker colour on RGB rings, the second row's LED on two-row rings,
            // and else just a lit LED.
            if (i != ownDot) {
                firstLit = i < hostBarEnd;
            } else if (rgb) {
                firstAction = Action::Marker;
                secondAction = Action::Keep;
            } else if (twoRows) {
                secondAction = Action::Lit;
            } else {
                firstLit = true;
            }
            break;
        }
        if (firstLit)
            firstAction = Action::Lit;
        changed |= apply(first.index, firstAction);
        changed |= apply(second.index, secondAction);
        // Both cursors move in step so that the rows stay aligned. The ring ends when the first
        // row does, even if the group size says more.
        const bool more = leds.nextInRange(first);
        if (twoRows)
            leds.nextInRange(second);
        if (!more)
            break;
    }
    return changed;
}

bool setMeterChannel(const Assignment* a, Interfaces::LevelMeter& meter, uint32_t channel) {
    // A missing or disabled assignment sets the channel to 0, so no old level stays on the meter.
    if (a == nullptr || !a->enabled)
        return meter.setLevel(channel, 0.0f, false);
    const float x = a->isLedOnIfDown() ? a->normalizedValue : static_cast<float>(a->lastExtValue) * kHostScale;
    return x > 0.0f ? meter.setLevel(channel, x, x >= kTopLevel) : meter.setLevel(channel, 0.0f, false);
}

} // namespace

// Gives either a colour index with a brightness or, when hsb[3] is 1, three components in
// hsb[0..2]. Callers have to check hsb[3] first, which is why it is cleared before any return.
bool MapHandler::getLEDColor(const Assignment* a, uint32_t& colour, uint32_t& brightness, uint8_t hsb[4],
                             const Assignment* other) const {
    hsb[3] = 0;
    if (a == nullptr || a->ledChildren.empty()) {
        colour = kDefaultColour;
        brightness = 0;
        return true;
    }
    // The other assignment steps in when a is disabled. It supplies the state and the values,
    // while the colour settings below still come from a's first child.
    const Assignment* source = (other != nullptr && !a->enabled) ? other : a;
    colour = 0;
    brightness = 0;
    if (!source->enabled)
        return true;
    const Assignment* child = a->ledChildren.front();
    switch (child->led.colorMode) {
    case ILEDProperties::ColorOnOffIndexes:
        colour = ledColorOf(source->isLit() ? child->led.colorOnIndex : child->led.colorOffIndex);
        brightness = kBright;
        break;
    case ILEDProperties::ColorFromChildren:
        // Needs a host-driven state and three children, one for each component. Otherwise the LED
        // stays dark with colour and brightness 0.
        if (source->isLedOnIfDown() || a->ledChildren.size() < 3)
            break;
        hsb[3] = 1;
        // The children's values 0..1 become 0..127 with the fraction dropped, so 0.5 gives 63.
        for (size_t i = 0; i < 3; ++i)
            hsb[i] = static_cast<uint8_t>(std::clamp(a->ledChildren[i]->normalizedValue, 0.0f, 1.0f) * 127.0f);
        break;
    case ILEDProperties::ColorFromHostValue:
        if (source->isLedOnIfDown())
            break;
        // One host value holds both parts: the two low bits are the brightness, the five above
        // them the colour. 42 gives colour 10 and brightness 2.
        colour = static_cast<uint32_t>(source->lastExtValue >> 2) & 31u;
        brightness = static_cast<uint32_t>(source->lastExtValue) & 3u;
        break;
    default:
        colour = ledColorOf(child->led.colorOnIndex);
        brightness = source->isLit() ? kBright : 0;
        break;
    }
    return true;
}

bool MapHandler::updateLEDs(const ControllerMap* map, LEDs& leds, uint32_t count) {
    if (map == nullptr)
        return false;
    bool changed = false;
    // Buttons without an assignment or without an LED in the model's table are skipped, and their
    // LEDs keep their state.
    for (uint32_t i = 0; i < count; ++i) {
        const Assignment* a = map->findAssignmentByControlId(ControlClass::Button + i);
        LEDInfo cursor;
        if (a != nullptr && leds.getLEDIndex(Interfaces::kButtonElement, i, cursor))
            changed |= updateButtonLED(*map, leds, i, *a, cursor.index);
    }
    return changed;
}

bool MapHandler::updateButtonLED(const ControllerMap& map, LEDs& leds, uint32_t button, const Assignment& a,
                                 uint32_t led) const {
    NavigationControl navigation;
    // A button that selects a page shows the page state instead of its assignment, as long as the
    // template has that option enabled.
    if (getNavigationControl(0, button, navigation) && map.isTemplateOptionEnabled(navigation.collection)) {
        const AssignmentMapCollBase* pages = map.getPageCollection(navigation.collection, 0);
        const size_t pageCount = pages == nullptr ? 0 : pages->pageCount();
        // A missing collection counts as having no pages, so its buttons show no page.
        const bool exists = navigation.page < pageCount;
        const bool current = map.getCurrentPageIndex(navigation.collection, 0) == int32_t(navigation.page);
        // With LED children the page's colour is set even when the page is not current, and only
        // the brightness tells which one is. Without them the LED shows the current page by
        // brightness alone.
        if (!a.ledChildren.empty())
            return leds.setColorAndBrightness(led, exists ? navigation.ledColor : 0, current ? kBright : 0);
        if (exists)
            return leds.setBrightness(led, current ? kBright : 0);
        return leds.clearLED(led);
    }
    if (!a.ledChildren.empty()) {
        uint32_t colour = 0;
        uint32_t brightness = 0;
        uint8_t hsb[4] = {};
        getLEDColor(&a, colour, brightness, hsb, nullptr);
        if (hsb[3] != 0) {
            // Only LEDsV1 buffers take components; on others the LED is left as it is and no
            // change is reported.
            if (auto* rgbLeds = dynamic_cast<Interfaces::LEDsV1*>(&leds))
                return rgbLeds->setHSB(led, hsb[0], hsb[1], hsb[2]);
            return false;
        }
        return leds.setColorAndBrightness(led, colour, brightness);
    }
    return a.enabled ? leds.setBrightness(led, a.isLit() ? kBright : 0) : leds.clearLED(led);
}

bool MapHandler::updateKnobLEDRing(const ControllerMap* map, LEDs& leds, uint32_t controlId, uint32_t number,
                                   bool reversed) {
    const Assignment* a = map == nullptr ? nullptr : map->findAssignmentByControlId(controlId);
    if (a == nullptr || a->kind != KindKnob)
        return false;
    uint32_t elementClass = 0;
    // A knob with its own LED is looked up under that LED's element class, even if it is also
    // flagged as having a ring.
    if (a->controlFlags & FlagKnobLed)
        elementClass = Interfaces::kTouchStripElement; // the knob's own LED
    else if (a->controlFlags & FlagLedRing)
        elementClass = Interfaces::kKnobElement;
    else
        return false;
    LEDInfo start;
    // The start must be found before drawing, and the short-circuit ensures this: a knob without a
    // ring in the tables reports no change.
    return findRingStart(leds, elementClass, kRingGroup, number, start) && drawKnobRing(*a, leds, start, reversed);
}

bool MapHandler::updateKnobLEDRingV1(const ControllerMap* map, LEDs& leds, uint32_t controlId, uint32_t number,
                                     bool reversed) {
    const Assignment* a = map == nullptr ? nullptr : map->findAssignmentByControlId(controlId);
    if (a == nullptr || a->kind != KindKnob || !(a->controlFlags & FlagLedRing))
        return false;
    LEDInfo start;
    return findRingStart(leds, Interfaces::kEncoderElement, kRingGroupV1, number, start) &&
           drawKnobRing(*a, leds, start, reversed);
}

bool MapHandler::updateKnobLEDRings(const ControllerMap* map, LEDs& leds, uint32_t count, bool reversed) {
    bool changed = false;
    // Ring i belongs to control Touchstrip + i. Controls of another kind than knobs are passed
    // over by updateKnobLEDRing.
    for (uint32_t i = 0; i < count; ++i)
        changed |= updateKnobLEDRing(map, leds, ControlClass::Touchstrip + i, i, reversed);
    return changed;
}

bool MapHandler::updateSegmentDisplay(const ControllerMap* map, Interfaces::LEDDisplay& display, uint32_t controlId,
                                      uint32_t firstDigit) {
    const Assignment* a = map == nullptr ? nullptr : map->findAssignmentByControlId(controlId);
    if (a == nullptr)
        return false;
    // Three digits are enough for 0..127, so further digits of a wider display are not touched.
    const uint32_t digits = std::min<uint32_t>(display.getDigitCount(), 3);
    bool changed = false;
    if (!a->enabled) {
        for (uint32_t i = 0; i < digits; ++i)
            changed |= clearDigit(display, firstDigit + i);
        return changed;
    }
    const int32_t value = a->isLedOnIfDown() ? a->lastValue : a->lastExtValue;
    // A value outside the MIDI range leaves the display as it was, unlike a disabled assignment,
    // which clears it.
    if (value < 0 || value > 127 || digits == 0)
        return false;
    const uint32_t units = static_cast<uint32_t>(value % 10);
    const uint32_t tens = static_cast<uint32_t>(value / 10 % 10);
    const uint32_t last = firstDigit + digits - 1;
    // Numbers are right-aligned without leading zeros, so the digits before a one-digit number
    // must be cleared of the previous value.
    if (value < 10) {
        for (uint32_t d = firstDigit; d < last; ++d)
            changed |= clearDigit(display, d);
        changed |= display.setDigit(last, units, 0);
    } else if (digits == 1) {
        changed |= display.setDigit(last, units, kDot); // the dot tells that digits are missing
    } else if (digits == 2) {
        // With two digits, the dot on the tens stands for the hundred: 107 shows as 0 with a dot,
        // then 7.
        changed |= display.setDigit(firstDigit, tens, value >= 100 ? kDot : 0);
        changed |= display.setDigit(last, units, 0);
    } else {
        // The hundreds digit can only be 1, as the value does not go above 127.
        if (value >= 100)
            changed |= display.setDigit(firstDigit, 1, 0);
        else
            changed |= clearDigit(display, firstDigit);
        changed |= display.setDigit(firstDigit + 1, tens, 0);
        changed |= display.setDigit(last, units, 0);
    }
    return changed;
}

bool MapHandler::updateLEDValue(const ControllerMap* map, uint32_t controlId, Interfaces::LevelMeter& meter,
                                uint32_t channel) {
    return setMeterChannel(map == nullptr ? nullptr : map->findAssignmentByControlId(controlId), meter, channel);
}

bool MapHandler::updateLEDsFromAssignment(const Assignment* a, Interfaces::LevelMeter& meter, uint32_t count) {
    bool changed = false;
    // Every channel gets the same level, that of the one assignment.
    for (uint32_t channel = 0; channel < count; ++channel)
        changed |= setMeterChannel(a, meter, channel);
    return changed;
}

// Shows one assignment on a pair of meters or LED rows, chosen by its display pattern. A bar is
// drawn as a meter level, the other patterns LED by LED.
bool MapHandler::updateLEDRange(const Assignment* a, uint32_t meterA, uint32_t meterB, uint32_t firstLedA,
                                uint32_t firstLedB, uint32_t count, bool interleaved) {
    if (a == nullptr)
        return false;
    ControllerBase* proxy = controller.load();
    LEDs* leds = proxy == nullptr ? nullptr : proxy->getLEDs();
    Interfaces::LevelMeter* meter = proxy == nullptr ? nullptr : proxy->getLevelMeter();
    // This and setLed below do nothing and report no change when the proxy or its buffer is
    // missing, so the drawing code needs no checks.
    auto level = [&](uint32_t channel, float x, bool full) {
        return meter != nullptr && meter->setLevel(channel, x, full);
    };
    auto setLed = [&](uint32_t led, bool on) {
        if (leds == nullptr)
            return false;
        return on ? leds->setBrightness(led, kBright) : leds->clearLED(led);
    };

    const bool onIfDown = a->isLedOnIfDown();
    const uint32_t ledWord = a->knobLedWord();
    if (!a->enabled || (ledWord == 0 && onIfDown)) {
        // Both results are stored before they are combined; calling level inside the condition
        // would leave the second meter as it was whenever the first one changed.
        const bool first = level(meterA, 0.0f, false);
        const bool second = level(meterB, 0.0f, false);
        return first || second;
    }
    float x = onIfDown ? a->normalizedValue : static_cast<float>(a->lastExtValue) / 127.0f;
    // A relative control has no position, so the display is full when the last value equals one
    // step and empty otherwise. The step is the increment itself in two's complement mode; else it
    // is centred on 64, so an increment of 1 is 65.
    if (a->controllerMode != IMidiAssignment::ControllerAbsolute) {
        const int32_t last = std::clamp(onIfDown ? a->lastValue : a->lastExtValue, 0, 127);
        const int32_t step = a->controllerMode == IMidiAssignment::ControllerRelativeTwosComplement
                                 ? a->increment
                                 : std::clamp(a->increment + 64, 0, 127);
        x = last == step ? 1.0f : 0.0f;
    }

    const uint32_t pattern = a->ledDisplayPattern();
    // Bit 2 of the pattern trades the LED rows and the meters together, so that each row keeps its
    // partner.
    const bool swap = (pattern & 4u) != 0;
    // Interleaved rows share one run of LEDs. With both first LEDs at 10, row A takes 10, 12, 14
    // and row B takes 11, 13, 15.
    const uint32_t stride = interleaved ? 2 : 1;
    const uint32_t startA = firstLedA;
    const uint32_t startB = interleaved ? firstLedB + 1 : firstLedB;
    const uint32_t firstRow = swap ? startB : startA;
    const uint32_t secondRow = swap ? startA : startB;
    const uint32_t firstMeter = swap ? meterB : meterA;
    const uint32_t secondMeter = swap ? meterA : meterB;
    const int32_t n = static_cast<int32_t>(std::min<uint32_t>(count, 0x10000));
    auto firstAt = [&](int32_t i) { return firstRow + stride * static_cast<uint32_t>(i); };
    auto secondAt = [&](int32_t i) { return secondRow + stride * static_cast<uint32_t>(i); };

    bool changed = false;
    switch (pattern & 3u) {
    // The meter shows the bar by itself; the second one is set to 0 so that it keeps no level from
    // another pattern.
    case 0:
        changed |= level(firstMeter, x, x >= kTopLevel);
        changed |= level(secondMeter, 0.0f, false);
        break;
    case 1: {
        const int32_t dot = truncated(static_cast<float>(n - 1) * x + 0.5f);
        for (int32_t i = 0; i < n; ++i)
            changed |= setLed(firstAt(i), i == dot);
        changed |= level(secondMeter, 0.0f, false);
        break;
    }
    case 2: {
        const int32_t middle = n / 2;
        // The value on the MIDI scale decides the side, and 64 lights the centre alone. With 11
        // LEDs the centre is 5: value 0 gives from = 4 - 4 = 0, and value 1 gives to = 6 + 4 = 10.
        const int32_t t = truncated(127.0f * x);
        int32_t from = middle;
        int32_t to = middle;
        if (t < 64)
            from = middle - 1 - truncated((1.0f - 2.0f * x) * static_cast<float>(middle - 1) + 0.5f);
        else if (t > 64)
            to = middle + 1 + truncated((2.0f * x - 1.0f) * static_cast<float>(middle - 1) + 0.5f);
        for (int32_t i = 0; i < n; ++i)
            changed |= setLed(firstAt(i), i >= from && i <= to);
        changed |= level(secondMeter, 0.0f, false);
        break;
    }
    default: {
        // The control's own value is a dot on the first row, the host's value a bar on the second,
        // whatever isLedOnIfDown() says.
        const int32_t dot = truncated(static_cast<float>(n - 1) * a->normalizedValue + 0.5f);
        const int32_t hostEnd = truncated(static_cast<float>(a->lastExtValue) / 127.0f * static_cast<float>(n));
        for (int32_t i = 0; i < n; ++i) {
            changed |= setLed(firstAt(i), i == dot);
            // The bar leaves a gap beside the dot, so the control's own position stays visible
            // inside it.
            changed |= setLed(secondAt(i), i != dot && i < hostEnd);
        }
        break;
    }
    }
    return changed;
}

} // namespace OV::QHL2

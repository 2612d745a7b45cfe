#pragma once

// Small pieces the groove-box handlers share: arrow LEDs, page positions and colours, RGB writes.

#include "OV/QHL2/BrakkaPages.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/LEDTables.h"
#include "OV/QHL2/MapHandlerUT.h"

#include <algorithm>
#include <cstdint>

namespace OV::QHL2::Groove {

constexpr uint32_t kLevelLit = 2;

// Whether the previous and next arrows can move: templates while shift is held, else pages of collection 0.
struct ArrowState {
    bool previous = false;
    bool next = false;
};
inline ArrowState arrowState(const ControllerMap* map, size_t templateCount, size_t templateIndex, bool shift) {
    if (map == nullptr)
        return {};
    size_t n = templateCount;
    size_t i = templateIndex;
    if (!shift) {
        const AssignmentMapCollBase* pages = map->getPageCollection(0, 0);
        n = pages == nullptr ? 0 : pages->pageCount();
        i = static_cast<size_t>(std::max(map->getCurrentPageIndex(0, 0), 0));
    }
    const bool wrapping = map->getIntProperty(PropertyKey::WrapMode, 0) == 0;
    return {n >= 2 && (wrapping || i > 0), n >= 2 && (wrapping || i + 1 < n)};
}

// The position of the collection's current page; 0 without one.
inline uint32_t currentPageIndex(const ControllerMap* map, uint32_t collection) {
    return map == nullptr ? 0 : static_cast<uint32_t>(std::max(map->getCurrentPageIndex(collection, 0), 0));
}

inline const AssignmentMapCollBase* collectionOf(const ControllerMap* map, uint32_t collection) {
    return map == nullptr ? nullptr : map->getPageCollection(collection, 0);
}

// The current knob page of a template with column colours; null without a template or such a page.
inline const ColumnColourPage* knobColumnPage(const ControllerMap* map) {
    return map == nullptr ? nullptr : dynamic_cast<const ColumnColourPage*>(map->getCurrentPage(0, 0));
}
inline ColumnColourPage* knobColumnPageForEdit(ControllerMap* map) {
    return map == nullptr ? nullptr : dynamic_cast<ColumnColourPage*>(map->getCurrentPageForEdit(0, 0));
}

// Column n's colour of the current knob page (its second set with `second`); 0 without one.
inline int32_t knobColumnColour(const ControllerMap* map, uint32_t n, bool second) {
    const ColumnColourPage* page = knobColumnPage(map);
    if (page == nullptr || n >= ColumnColourPage::kColumns)
        return 0;
    return (second ? page->columnColorsB : page->columnColors)[n];
}
inline void setKnobColumnColour(ControllerMap* map, uint32_t n, int32_t colour, bool second) {
    ColumnColourPage* page = knobColumnPageForEdit(map);
    if (page != nullptr && n < ColumnColourPage::kColumns)
        (second ? page->columnColorsB : page->columnColors)[n] = colour;
}

// The colour index of a coloured page; 0 for a page without colour or no page.
inline int32_t pageColour(const AssignmentMap* page) {
    const auto* coloured = dynamic_cast<const ColourIndexPage*>(page);
    return coloured == nullptr ? 0 : coloured->colorIndex;
}

// Sets the colour index of the current page of the template's pad groups (collection 1); nothing without a
// template or a coloured page.
inline void setCurrentPadGroupColour(ControllerMap* map, int32_t colour) {
    if (map != nullptr)
        if (auto* page = dynamic_cast<ColourIndexPage*>(map->getCurrentPageForEdit(1, 0)))
            page->colorIndex = colour;
}

inline bool setRgb(Interfaces::LEDsV1& leds, uint32_t led, const uint8_t rgb[3]) {
    return leds.setRGB(led, rgb[0], rgb[1], rgb[2]);
}
inline bool setBlack(Interfaces::LEDsV1& leds, uint32_t led) {
    return leds.setRGB(led, 0, 0, 0);
}

// The LED of a pad by the model table of the proxy's LED interface; false when it has none.
inline bool padLed(const Interfaces::LEDs& leds, uint32_t pad, uint32_t& led) {
    Interfaces::LEDInfo info{};
    if (!leds.getLEDIndex(Interfaces::kPadElement, pad, info))
        return false;
    led = info.index;
    return true;
}

} // namespace OV::QHL2::Groove

namespace OV::QHL2::Groove {

// A pad's LED through getLEDColor (trigger, with the pressure assignment as its fallback): hue, saturation and
// brightness on RGB pads, else colour and brightness.
inline bool updateColourPadLED(const MapHandler& handler, Interfaces::LEDs& leds, uint32_t led,
                               const Assignment* trigger, const Assignment* pressure) {
    uint32_t colour = 0;
    uint32_t brightness = 0;
    uint8_t hsb[4] = {};
    handler.getLEDColor(trigger != nullptr ? trigger : pressure, colour, brightness, hsb, pressure);
    if (hsb[3] != 0)
        if (auto* rgbLeds = dynamic_cast<Interfaces::LEDsV1*>(&leds))
            return rgbLeds->setHSB(led, hsb[0], hsb[1], hsb[2]);
    return leds.setColorAndBrightness(led, colour, brightness);
}

// The pads of a pad-group page, each by updateColourPadLED.
inline bool updateColourPadLEDs(const MapHandler& handler, Interfaces::LEDs& leds, const AssignmentMap* page) {
    if (page == nullptr)
        return false;
    bool changed = false;
    for (uint32_t pad = 0; pad < 16; ++pad) {
        const Assignment* trigger = page->findAssignmentByControlId(ControlClass::PadTrigger | pad);
        const Assignment* pressure = page->findAssignmentByControlId(ControlClass::PadPressure | pad);
        uint32_t led = 0;
        if ((trigger == nullptr && pressure == nullptr) || !padLed(leds, pad, led))
            continue;
        changed |= updateColourPadLED(handler, leds, led, trigger, pressure);
    }
    return changed;
}

// A group button's RGB LED from its assignment's LED children (at least three), by the first child's colour mode.
// litLevel and unlitLevel are the device levels of the plain colour mode; a null level pair selects the Studio's
// form of it (the palette's bright or dim colour as it stands).
bool setGroupButtonRgb(Interfaces::LEDsV1& leds, uint32_t led, const Assignment& a, const uint8_t* levels);

} // namespace OV::QHL2::Groove

// The map handlers of the BrakkaMK1, BrakkaMK2 and BrakkaMK3 (with the Plus).

#include "OV/QHL2/BrakkaHandlers.h"
#include "groovebox/BrakkaUpdateThreads.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/ControllerBase.h"

#include "GrooveHandlerSupport.h"

#include <array>

namespace OV::QHL2 {

using namespace Groove;

namespace {
// Short name for the marker that keeps the two tables below readable. It stands at positions whose
// SHIFT press is used up without choosing a display mode.
constexpr int8_t C = MapHandlerUT::kConsumedByShift;
// Indexed by screen-button position 0 to 7, not by button number, because MK1 and MK2 number their
// buttons differently. MK1 button 37 becomes position 39 - 37 = 2 and MK2 button 2 is position 2
// already, so both get entry 9.
constexpr int8_t kMKShiftModes[8] = {C, C, 9, 8, 4, 5, 7, 6};
// The MK3 has its own table because four positions, not two, hold the marker. Button 69 becomes
// position 5 and gets entry 4.
constexpr int8_t kMK3ShiftModes[8] = {C, C, C, C, 9, 4, 7, 6};

// A control id carries its class in the bits of `ControlClass::Mask` and its index in the low 28
// bits. Both have to match, since an encoder or a pad may have the same index as a button. `first`
// and `last` are both included.
bool isButtonIn(uint32_t controlId, uint32_t first, uint32_t last) {
    const uint32_t index = controlId & 0x0FFFFFFFu;
    return (controlId & ControlClass::Mask) == ControlClass::Button && index >= first && index <= last;
}

// Where the first two generations have their SHIFT, arrow and eight screen-button LEDs, and which screen buttons
// light in each display mode.
struct NavigationLeds {
    // The fields hold LED indexes, not button numbers. On the MK1 SHIFT is button 11 but its LED
    // is 24.
    uint32_t shift;
    uint32_t previous;
    uint32_t next;
    uint32_t screenFirst; // the eight screen buttons: screenFirst .. screenFirst + 7
    // The two LEDs kept dark on the start screen. On both devices they belong to positions 0 and
    // 1, where kMKShiftModes holds the consumed marker.
    std::array<uint32_t, 2> startOff;
    // Together with `listOn` this has to name all eight screen LEDs, 5 + 3. One left out of both
    // would keep whatever level the previous display mode gave it.
    std::array<uint32_t, 5> listOff;
    std::array<uint32_t, 3> listOn;
};

// Tells the caller who owns the screen-button LEDs in this pass. After `Set` they must not be lit
// by assignment too, or the levels just chosen would be overwritten.
enum class ScreenButtonLEDs { Set, ByAssignment };

// Lights SHIFT, the arrows and the screen buttons the display mode uses (lit at `on`, others off); answers whether
// the caller lights the screen buttons by their assignments instead (every other mode).
ScreenButtonLEDs setNavigationLEDs(Interfaces::LEDsV1& leds, const NavigationLeds& at, uint8_t off, uint8_t on,
                                   bool shift, ArrowState arrows, uint32_t displayMode, bool& changed) {
    // SHIFT and the arrows are set before the display mode is looked at, so they are right even
    // when the screen buttons are left to the caller. `|=` does not short-circuit, so each LED is
    // written even after an earlier one reported a change.
    changed |= leds.setLimited(at.shift, shift ? on : off);
    changed |= leds.setLimited(at.previous, arrows.previous ? on : off);
    changed |= leds.setLimited(at.next, arrows.next ? on : off);
    const uint32_t screenLast = at.screenFirst + 7;
    switch (displayMode) {
    case ScreenStart:
        for (uint32_t led = at.screenFirst; led <= screenLast; ++led) {
            // Unused screen buttons get level 0, not `off`: `off` is the level of a button that
            // works but is not active, as with the arrows above.
            const bool dark = led == at.startOff[0] || led == at.startOff[1];
            changed |= leds.setLimited(led, dark ? 0 : on);
        }
        return ScreenButtonLEDs::Set;
    case ScreenInstances:
    case ScreenTemplateList:
    case ScreenPageList:
        for (const uint32_t led : at.listOff)
            changed |= leds.setLimited(led, 0);
        for (const uint32_t led : at.listOn)
            changed |= leds.setLimited(led, on);
        return ScreenButtonLEDs::Set;
    case ScreenDeviceSettings:
        for (uint32_t led = at.screenFirst; led <= screenLast; ++led)
            changed |= leds.setLimited(led, 0);
        return ScreenButtonLEDs::Set;
    default:
        // `changed` already holds the result for SHIFT and the arrows here, so the caller has to
        // add to it, not replace it.
        return ScreenButtonLEDs::ByAssignment;
    }
}
} // namespace

// ============================================================================================== BrakkaMK1

namespace {
// LED indexes as ledIndexOfButton returns them, not button numbers: 27 is the LED of button 13 and
// 29 that of button 41.
constexpr uint32_t kMK1TransportLEDs[] = {31, 30, 27, 29, 25};
// Maps group button 16 + k to the page it selects. Used both for presses and for the LEDs, so a
// button always shows the page it leads to: button 16 selects page 4, button 23 page 0.
constexpr uint32_t kMK1GroupPages[8] = {4, 5, 6, 7, 3, 2, 1, 0};
// The LED of group button 16 + k, in the same order as kMK1GroupPages. The values have to agree
// with ledIndexOfButton for 16 to 23, because these LEDs are lit through either table depending on
// the template option.
constexpr uint32_t kMK1GroupLEDs[8] = {37, 36, 33, 32, 34, 35, 38, 39};
} // namespace

// The LEDs do not follow the button order, so the exceptions are listed and the rest is a fixed
// offset of 16. The screen buttons 32 to 39 take that default and land on LEDs 48 to 55, the range
// kNavigation uses.
uint32_t BrakkaMK1::ledIndexOfButton(uint32_t b) {
    switch (b) {
    case 9:
        return 28;
    case 10:
        return 25;
    case 11:
        return 24;
    case 12:
        return 26;
    case 13:
        return 27;
    case 16:
        return 37;
    case 17:
        return 36;
    case 18:
        return 33;
    case 19:
        return 32;
    case 20:
        return 34;
    case 21:
        return 35;
    case 24:
        return 47;
    case 25:
        return 45;
    case 26:
        return 43;
    case 27:
        return 41;
    case 28:
        return 40;
    case 29:
        return 42;
    case 30:
        return 44;
    case 31:
        return 46;
    case 41:
        return 29;
    default:
        return b + 16;
    }
}

// Delegates to the constructor below with the MK1's own update thread; the other one takes any
// GrooveUpdateThread and becomes its owner.
BrakkaMK1::MapHandler::MapHandler(ControllerBase* controller)
    : MapHandler(controller, std::make_unique<BrakkaMK1::MapUpdateThread>(controller)) {}

BrakkaMK1::MapHandler::MapHandler(ControllerBase* controller, std::unique_ptr<GrooveUpdateThread> thread)
    : MapHandlerUT("Brakka", std::make_unique<Map>(), std::move(thread), controller) {}

std::unique_ptr<ControllerMap> BrakkaMK1::MapHandler::createTemplate() {
    return std::make_unique<Map>();
}

std::unique_ptr<ControllerMap> BrakkaMK1::MapHandler::createTemplateForReading() {
    return std::make_unique<Map>(TemplatePages::WithoutFilePages);
}

bool BrakkaMK1::MapHandler::hasAssignmentForControl(uint32_t controlId) const {
    // With template option 1 on, the group buttons select pad pages, so they are reported as
    // unassigned even if the map has an assignment for them.
    if (isButtonIn(controlId, 16, 23) && isTemplateOptionEnabled(1))
        return false;
    return MapHandlerUT::hasAssignmentForControl(controlId);
}

// True means the press is used up here. While SHIFT is held every button is, even one without a
// function, so a SHIFT combination does not also trigger an assignment.
bool BrakkaMK1::MapHandler::handleNavigationButton(uint32_t index, bool pressed) {
    const bool shift = shiftHeld.load();
    switch (index) {
    case 11:
        return handleShiftButton(pressed, true);
    case 26:
        return handleArrow(pressed, false);
    case 29:
        return handleArrow(pressed, true);
    case 27:
        // Acts on the press only, so that one push does not save twice. The result is the same for
        // press and release, which keeps the two together.
        if (pressed)
            saveScreenshotIfActive();
        return shift;
    default:
        break;
    }
    if (index >= 16 && index <= 23)
        return selectPadGroup(kMK1GroupPages[index - 16], pressed) || shift;
    // The screen buttons are numbered against their position: button 39 is position 0 and button
    // 32 position 7.
    if (index >= 32 && index <= 39)
        return handleScreenPageButton(39 - index, 39 - index + 1, pressed, kMKShiftModes, shift, shift);
    return shift;
}

bool BrakkaMK1::MapHandler::handleNavigationEncoder(uint32_t encoder, float delta) {
    // Encoders 3 to 10 are passed on as 1 to 8. If the screen does not take the movement, it still
    // counts as used up while SHIFT is held.
    if (encoder >= 3 && encoder <= 10 && passScreenEncoder(encoder - 2, delta))
        return true;
    return shiftHeld.load();
}

void BrakkaMK1::MapHandler::updateTransportState(bool on, bool connected) {
    // Cleared before the base class handles the change, so a SHIFT held at that moment does not
    // stay in force if its release never arrives.
    shiftHeld.store(false);
    MapHandlerUT::updateTransportState(on, connected);
}

std::span<const uint32_t> BrakkaMK1::MapHandler::transportLEDs() const {
    // The span points into a constant with static storage, so it stays valid after the return.
    return kMK1TransportLEDs;
}

// With the V1 interface an LED goes to the level of an enabled but inactive button; with another
// interface it gets brightness 0.
bool BrakkaMK1::MapHandler::setUnlit(Interfaces::LEDs& leds, uint32_t led) {
    auto* v1 = dynamic_cast<Interfaces::LEDsV1*>(&leds);
    return v1 != nullptr ? v1->setLimited(led, ledLevels[0]) : leds.setBrightness(led, 0);
}

// Goes over the buttons `first` to `last`, both included. A button without an assignment is
// skipped and its LED left as it is; a disabled assignment sets its LED to 0. A null map, such as
// a page that does not exist, changes nothing.
bool BrakkaMK1::MapHandler::updateButtonLEDs(Interfaces::LEDsV1& leds, uint32_t first, uint32_t last,
                                             const AssignmentMap* map) {
    if (map == nullptr)
        return false;
    bool changed = false;
    for (uint32_t b = first; b <= last; ++b) {
        const Assignment* a = map->findAssignmentByControlId(ControlClass::Button | b);
        if (a == nullptr)
            continue;
        // The group buttons have their own pair of levels, entries 2 and 3 of `ledLevels`; the
        // other buttons use 0 and 1.
        const bool group = b >= 16 && b <= 23;
        const uint8_t unlit = ledLevels[group ? 2 : 0];
        const uint8_t lit = ledLevels[group ? 3 : 1];
        changed |= leds.setLimited(ledIndexOfButton(b), !a->enabled ? 0 : (a->isLit() ? lit : unlit));
    }
    return changed;
}

// Writes the LEDs in parts that must not overlap in ownership: navigation first, then screen
// buttons, group buttons, the remaining buttons and the pads. Answers whether any LED changed, and
// false with nothing written if there is no template or the LEDs are not V1.
bool BrakkaMK1::MapHandler::updateDeviceLEDs(Interfaces::LEDs& plain) {
    auto* v1 = dynamic_cast<Interfaces::LEDsV1*>(&plain);
    const ControllerMap* map = currentTemplate;
    if (v1 == nullptr || map == nullptr)
        return false;
    Interfaces::LEDsV1& leds = *v1;
    static constexpr NavigationLeds kNavigation{24, 43, 42, 48, {54, 55}, {52, 53, 54, 55, 49}, {48, 50, 51}};
    const bool shift = shiftHeld.load();
    bool changed = false;
    if (setNavigationLEDs(leds, kNavigation, ledLevels[0], ledLevels[1], shift,
                          arrowState(map, templates.size(), getCurrentTemplateIndex(), shift), displayMode(),
                          changed) == ScreenButtonLEDs::ByAssignment)
        changed |= updateButtonLEDs(leds, 32, 39, map->getCurrentPage(0, 0));

    // Group buttons show pages while option 1 is on and their assignments otherwise. A missing
    // page is dark, the current one gets level 3 and the others level 2. For k = 0, LED 37 (button
    // 16) shows page 4.
    if (map->isTemplateOptionEnabled(1)) {
        const AssignmentMapCollBase* groups = collectionOf(map, 1);
        const uint32_t current = currentPageIndex(map, 1);
        for (uint32_t k = 0; k < 8; ++k) {
            const uint32_t g = kMK1GroupPages[k];
            const bool exists = groups != nullptr && g < groups->pageCount();
            const uint8_t value = !exists ? 0 : (g == current ? ledLevels[3] : ledLevels[2]);
            changed |= leds.setLimited(kMK1GroupLEDs[k], value);
        }
    } else {
        changed |= updateButtonLEDs(leds, 16, 23, map);
    }
    // The ranges leave out 16 to 23 and 32 to 39, which were settled above.
    changed |= updateButtonLEDs(leds, 0, 15, map);
    changed |= updateButtonLEDs(leds, 24, 31, map);
    changed |= updateButtonLEDs(leds, 40, 41, map);

    if (const AssignmentMap* pads = map->getCurrentPage(1, 0)) {
        for (uint32_t i = 0; i < 16; ++i) {
            const Assignment* trigger = pads->findAssignmentByControlId(ControlClass::PadTrigger | i);
            const Assignment* pressure = pads->findAssignmentByControlId(ControlClass::PadPressure | i);
            // A pad has one LED but may have two assignments: an enabled trigger wins, then an
            // enabled pressure, and with neither the pad is dark.
            const Assignment* source = (trigger != nullptr && trigger->enabled)     ? trigger
                                       : (pressure != nullptr && pressure->enabled) ? pressure
                                                                                    : nullptr;
            const uint8_t value = source == nullptr ? 0 : (source->isLit() ? ledLevels[5] : ledLevels[4]);
            // The pad LEDs run backwards: pad 0 is LED 15 and pad 15 is LED 0.
            changed |= leds.setLimited(15 - i, value);
        }
    }
    return changed;
}

// ============================================================================================== BrakkaMK2

namespace {
constexpr uint32_t kMK2TransportLEDs[] = {96, 97, 98, 100, 102};
} // namespace

// Works by ranges, each moved by its own offset: button 34 gives 96 + 2 = 98. The group buttons 24
// to 31 must not be looked up here. They have two colour LEDs each, which updateButtonLEDs
// computes itself, and would end at the final 104.
uint32_t BrakkaMK2::ledIndexOfButton(uint32_t b) {
    if (b <= 7)
        return 112 + b;
    if (b >= 9 && b <= 15)
        return 105 + (b - 9);
    if (b >= 16 && b <= 22)
        return 128 + (b - 16);
    if (b >= 32 && b <= 39)
        return 96 + (b - 32);
    if (b >= 40 && b <= 47)
        return 120 + (b - 40);
    return 104;
}

BrakkaMK2::MapHandler::MapHandler(ControllerBase* controller)
    : MapHandler(controller, std::make_unique<BrakkaMK2::MapUpdateThread>(controller)) {}

BrakkaMK2::MapHandler::MapHandler(ControllerBase* controller, std::unique_ptr<GrooveUpdateThread> thread)
    : MapHandlerUT("BrakkaMK2", std::make_unique<Map>(), std::move(thread), controller) {}

std::unique_ptr<ControllerMap> BrakkaMK2::MapHandler::createTemplate() {
    return std::make_unique<Map>();
}

std::unique_ptr<ControllerMap> BrakkaMK2::MapHandler::createTemplateForReading() {
    return std::make_unique<Map>(TemplatePages::WithoutFilePages);
}

bool BrakkaMK2::MapHandler::hasAssignmentForControl(uint32_t controlId) const {
    // Same rule as on the MK1, but the group buttons are 24 to 31 here.
    if (isButtonIn(controlId, 24, 31) && isTemplateOptionEnabled(1))
        return false;
    return MapHandlerUT::hasAssignmentForControl(controlId);
}

bool BrakkaMK2::MapHandler::handleNavigationButton(uint32_t index, bool pressed) {
    const bool shift = shiftHeld.load();
    // The screen buttons come first and are already in position order, so the index needs no
    // conversion.
    if (index <= 7)
        return handleScreenPageButton(index, index + 1, pressed, kMKShiftModes, shift, shift);
    switch (index) {
    case 12:
        return handleArrow(pressed, false);
    case 13:
        return handleArrow(pressed, true);
    case 14:
        if (pressed)
            saveScreenshotIfActive();
        return shift;
    case 39:
        return handleShiftButton(pressed, true);
    default:
        break;
    }
    // Group buttons follow page order, unlike on the MK1: button 24 selects page 0.
    if (index >= 24 && index <= 31)
        return selectPadGroup(index - 24, pressed) || shift;
    return shift;
}

bool BrakkaMK2::MapHandler::handleNavigationEncoder(uint32_t encoder, float delta) {
    // Encoders 0 to 7 are passed on as 1 to 8, the same numbers the MK1 arrives at from 3 to 10.
    if (encoder <= 7 && passScreenEncoder(encoder + 1, delta))
        return true;
    return shiftHeld.load();
}

void BrakkaMK2::MapHandler::updateTransportState(bool on, bool connected) {
    shiftHeld.store(false);
    MapHandlerUT::updateTransportState(on, connected);
}

int32_t BrakkaMK2::MapHandler::getGroupColorOfCurrentPage() const {
    return padGroupColourOfCurrentPage();
}

void BrakkaMK2::MapHandler::setGroupColorOfCurrentPage(int32_t colour) {
    setPadGroupColourOfCurrentPage(colour, ChangeRefresh);
}

std::span<const uint32_t> BrakkaMK2::MapHandler::transportLEDs() const {
    return kMK2TransportLEDs;
}

bool BrakkaMK2::MapHandler::setUnlit(Interfaces::LEDs& leds, uint32_t led) {
    auto* v1 = dynamic_cast<Interfaces::LEDsV1*>(&leds);
    return v1 != nullptr ? v1->setLimited(led, ledLevels[0]) : leds.setBrightness(led, 0);
}

bool BrakkaMK2::MapHandler::updateButtonLEDs(Interfaces::LEDsV1& leds, uint32_t first, uint32_t last,
                                             const AssignmentMap* map) {
    if (map == nullptr)
        return false;
    // While the group buttons select pages, their colours come from the pages in updateDeviceLEDs.
    // This check keeps an assignment from painting over them whatever range is asked for.
    const bool groupsNavigate = currentTemplate != nullptr && currentTemplate->isTemplateOptionEnabled(1);
    bool changed = false;
    for (uint32_t b = first; b <= last; ++b) {
        const Assignment* a = map->findAssignmentByControlId(ControlClass::Button | b);
        if (a == nullptr)
            continue;
        if (b >= 24 && b <= 31) {
            if (groupsNavigate)
                continue;
            // Each group button has two colour LEDs three indexes apart, and the next button
            // starts six further on. Button 24 has 48 and 51, button 31 has 90 and 93.
            const uint32_t ledA = 6 * b - 96;
            const uint32_t ledB = 6 * b - 93;
            if (!a->enabled) {
                changed |= leds.clearLED(ledA);
                changed |= leds.clearLED(ledB);
            } else {
                changed |= setGroupButtonRgb(leds, ledA, *a, &ledLevels[2]);
                changed |= setGroupButtonRgb(leds, ledB, *a, &ledLevels[2]);
            }
            continue;
        }
        changed |= leds.setLimited(ledIndexOfButton(b), !a->enabled ? 0 : (a->isLit() ? ledLevels[1] : ledLevels[0]));
    }
    return changed;
}

bool BrakkaMK2::MapHandler::updateDeviceLEDs(Interfaces::LEDs& plain) {
    auto* v1 = dynamic_cast<Interfaces::LEDsV1*>(&plain);
    const ControllerMap* map = currentTemplate;
    if (v1 == nullptr || map == nullptr)
        return false;
    Interfaces::LEDsV1& leds = *v1;
    static constexpr NavigationLeds kNavigation{
        103, 108, 109, 112, {112, 113}, {112, 113, 114, 115, 118}, {116, 117, 119}};
    const bool shift = shiftHeld.load();
    bool changed = false;
    if (setNavigationLEDs(leds, kNavigation, ledLevels[0], ledLevels[1], shift,
                          arrowState(map, templates.size(), getCurrentTemplateIndex(), shift), displayMode(),
                          changed) == ScreenButtonLEDs::ByAssignment)
        changed |= updateButtonLEDs(leds, 0, 7, map->getCurrentPage(0, 0));

    // The pads take their colours from the current page of collection 1, the same collection whose
    // pages the group buttons select below.
    changed |= updateColourPadLEDs(*this, leds, map->getCurrentPage(1, 0));

    if (map->isTemplateOptionEnabled(1)) {
        const AssignmentMapCollBase* groups = collectionOf(map, 1);
        const uint32_t current = currentPageIndex(map, 1);
        for (uint32_t k = 0; k < 8; ++k) {
            const AssignmentMap* page = groups == nullptr ? nullptr : groups->getPage(k);
            // The same pair that updateButtonLEDs computes from the button number: k = 2 gives 60
            // and 63, and button 26 gives 6 * 26 - 96 = 60.
            for (const uint32_t led : {48 + 6 * k, 51 + 6 * k}) {
                if (page == nullptr) {
                    changed |= setBlack(leds, led);
                    continue;
                }
                const GroupColour& colour = groupColourPalette(pageColour(page));
                // Every existing page keeps its own colour; only the brightness tells which one is
                // current.
                changed |= setRgb(leds, led, k == current ? colour.bright : colour.dim);
            }
        }
    } else {
        changed |= updateButtonLEDs(leds, 24, 31, map);
    }
    changed |= updateButtonLEDs(leds, 8, 22, map);
    // Stops at 38 because button 39 is SHIFT, and its LED 103 was already set by
    // setNavigationLEDs.
    changed |= updateButtonLEDs(leds, 32, 38, map);
    changed |= updateButtonLEDs(leds, 40, 47, map);
    return changed;
}

// ============================================================================================== BrakkaMK3

namespace {
constexpr uint32_t kMK3TransportLEDs[] = {37, 41, 43, 38, 39};
} // namespace

BrakkaMK3::MapHandler::MapHandler(ControllerBase* controller, uint8_t variant)
    : MapHandler(controller, variant, std::make_unique<BrakkaMK3::MapUpdateThread>(controller)) {}

// Any variant other than 1 counts as the MK3. The base class is constructed before `m_variant`, so
// its arguments have to test the parameter; the member would not have a value yet.
BrakkaMK3::MapHandler::MapHandler(ControllerBase* controller, uint8_t variant,
                                  std::unique_ptr<GrooveUpdateThread> thread)
    : MapHandlerUT(variant == 1 ? "BrakkaPlus" : "BrakkaMK3", std::make_unique<Map>(variant == 1), std::move(thread),
                   controller),
      m_variant(variant == 1 ? 1 : 0) {}

std::unique_ptr<ControllerMap> BrakkaMK3::MapHandler::createTemplate() {
    return std::make_unique<Map>(m_variant == 1);
}

std::unique_ptr<ControllerMap> BrakkaMK3::MapHandler::createTemplateForReading() {
    return std::make_unique<Map>(m_variant == 1, TemplatePages::WithoutFilePages);
}

uint16_t BrakkaMK3::MapHandler::productId() const {
    return m_variant == 1 ? DeviceIds::Product::kBrakkaPlus : DeviceIds::Product::kBrakkaMK3;
}

// Describes what a button does as a navigation control, whether or not the template has that
// navigation switched on; hasAssignmentForControl checks the option itself. It reads
// `currentTemplate` without locking, so the lock has to be held by the caller. On false
// `navigation` is untouched.
bool BrakkaMK3::MapHandler::getNavigationControl(uint8_t kind, uint32_t index, NavigationControl& navigation) const {
    if (kind != 0)
        return false;
    if (index >= 8 && index <= 15) {
        // Resets the whole structure first, so no field keeps a value from an earlier use. Button
        // 10 then gives collection 1, page 2; a page that does not exist gets colour 0.
        navigation = {};
        navigation.collection = 1;
        navigation.page = index - 8;
        navigation.action = NavigationSelectPage;
        const AssignmentMapCollBase* groups = collectionOf(currentTemplate, 1);
        const AssignmentMap* page = groups == nullptr ? nullptr : groups->getPage(navigation.page);
        navigation.ledColor = page == nullptr ? 0 : deviceColourOfPageColour(pageColour(page));
        return true;
    }
    if (index == 50 || index == 59) {
        navigation = {};
        navigation.collection = 0;
        navigation.action = index == 50 ? NavigationNextPage : NavigationPreviousPage;
        return true;
    }
    return false;
}

bool BrakkaMK3::MapHandler::hasAssignmentForControl(uint32_t controlId) const {
    // The guard ends with this block, so the base class is called without it. The button counts as
    // unassigned only if the collection it navigates has its option on: button 50 depends on
    // option 0, button 10 on option 1.
    if ((controlId & ControlClass::Mask) == ControlClass::Button) {
        ReadLockGuard guard(lock);
        NavigationControl navigation;
        if (getNavigationControl(0, controlId & 0x0FFFFFFFu, navigation) && currentTemplate != nullptr &&
            currentTemplate->isTemplateOptionEnabled(navigation.collection))
            return false;
    }
    return MapHandlerUT::hasAssignmentForControl(controlId);
}

// Takes the read lock itself, so the methods here call it while not holding the lock. Without a
// template the answer is false.
bool BrakkaMK3::MapHandler::isAnyNavigationEnabled() const {
    ReadLockGuard guard(lock);
    if (currentTemplate == nullptr)
        return false;
    for (uint32_t c = 0; c < currentTemplate->getPageCollectionCount(); ++c)
        if (currentTemplate->isTemplateOptionEnabled(c))
            return true;
    return false;
}

bool BrakkaMK3::MapHandler::selectGroupByButton(uint32_t g, bool pressed) {
    return selectPadGroup(g, pressed);
}

// If collection 0 does not navigate, the arrows are ordinary buttons and are used up only by
// SHIFT, and only if some other collection navigates.
bool BrakkaMK3::MapHandler::handleArrowButton(uint32_t index, bool pressed) {
    bool pagesNavigate = false;
    {
        // Only the option is read under the lock. The block ends before isAnyNavigationEnabled,
        // which locks again, and before handleArrow.
        ReadLockGuard guard(lock);
        pagesNavigate = currentTemplate != nullptr && currentTemplate->isTemplateOptionEnabled(0);
    }
    if (!pagesNavigate)
        return shiftHeld.load() && isAnyNavigationEnabled();
    return handleArrow(pressed, index == 50);
}

void BrakkaMK3::MapHandler::sendDeviceCommand() {
    // The pointer is loaded once, so the one tested is the one used. The last argument is the
    // SHIFT state at the moment of the call.
    if (ControllerBase* proxy = controller.load())
        sendGrooveDeviceCommand(*proxy, productId(), 'M', shiftHeld.load() ? 1 : 0);
}

bool BrakkaMK3::MapHandler::handleNavigationButton(uint32_t index, bool pressed) {
    const bool navigation = isAnyNavigationEnabled();
    // Unlike on the MK1 and MK2, SHIFT uses up other buttons only if at least one collection
    // navigates. With none, they stay available to their assignments even while SHIFT is held.
    const bool ordinary = shiftHeld.load() && navigation;
    if (index == 6) {
        // handleShiftButton has to run before sendDeviceCommand, which reads `shiftHeld` and
        // should send the state after this press or release. The command goes out only when no
        // collection navigates.
        const bool consumed = handleShiftButton(pressed, navigation);
        if (!navigation)
            sendDeviceCommand();
        return consumed;
    }
    if (index == 7 || (index >= 64 && index <= 70)) {
        // The eighth screen button is numbered apart from the others: 64 to 70 are positions 0 to
        // 6 and button 7 is position 7.
        const uint32_t position = index == 7 ? 7 : index - 64;
        return handleScreenPageButton(position, index, pressed, kMK3ShiftModes, ordinary, ordinary);
    }
    if (index >= 8 && index <= 15)
        return selectGroupByButton(index - 8, pressed) || ordinary;
    if (index == 50 || index == 59)
        return handleArrowButton(index, pressed);
    // Touch controls count from 72, so 72 is knob 0. A touch that setKnobTouch does not take falls
    // through to the ordinary rule.
    if (isTouchControl(index) && setKnobTouch(index - 72, pressed))
        return true;
    return ordinary;
}

bool BrakkaMK3::MapHandler::handleNavigationEncoder(uint32_t encoder, float delta) {
    // The encoder number is passed on unchanged, 0 to 7, while MK1 and MK2 pass 1 to 8.
    if (encoder <= 7 && passScreenEncoder(encoder, delta))
        return true;
    return shiftHeld.load() && isAnyNavigationEnabled();
}

void BrakkaMK3::MapHandler::setTemplateOptionEnabled(uint32_t collection, bool on) {
    // The base class is called before the write lock is taken, so the guard covers only the report
    // of the change.
    MapHandlerUT::setTemplateOptionEnabled(collection, on);
    WriteLockGuard guard(lock);
    reportChange(ChangeCurrentTemplate);
}

void BrakkaMK3::MapHandler::updateTransportState(bool on, bool connected) {
    shiftHeld.store(false);
    MapHandlerUT::updateTransportState(on, connected);
    // The command is sent after the base class has handled the change, and only when the transport
    // is both on and connected, not when it goes away.
    if (on && connected)
        if (ControllerBase* proxy = controller.load())
            sendGrooveDeviceCommand(*proxy, productId(), 'F', 1);
}

int32_t BrakkaMK3::MapHandler::getKnobColumnColor(uint32_t n) const {
    ReadLockGuard guard(lock);
    return knobColumnColour(currentTemplate, n, false);
}

int32_t BrakkaMK3::MapHandler::getKnobColumnColorB(uint32_t n) const {
    ReadLockGuard guard(lock);
    return knobColumnColour(currentTemplate, n, true);
}

// Shared by both setters; `second` chooses between the two colours of a column. The edit and its
// report happen under one write lock, so a reader that takes the lock does not see one without the
// other.
void BrakkaMK3::MapHandler::setColumnColour(uint32_t n, int32_t colour, bool second) {
    WriteLockGuard guard(lock);
    setKnobColumnColour(currentTemplate, n, colour, second);
    reportChange(ChangeCurrentTemplate);
}

void BrakkaMK3::MapHandler::setKnobColumnColor(uint32_t n, int32_t colour) {
    setColumnColour(n, colour, false);
}

void BrakkaMK3::MapHandler::setKnobColumnColorB(uint32_t n, int32_t colour) {
    setColumnColour(n, colour, true);
}

int32_t BrakkaMK3::MapHandler::getGroupColorOfCurrentPage() const {
    return padGroupColourOfCurrentPage();
}

void BrakkaMK3::MapHandler::setGroupColorOfCurrentPage(int32_t colour) {
    // Reports ChangeCurrentTemplate, where the MK2 reports ChangeRefresh for the same edit.
    setPadGroupColourOfCurrentPage(colour, ChangeCurrentTemplate);
}

bool BrakkaMK3::MapHandler::getMcuModeOfCurrentKnobPage() const {
    ReadLockGuard guard(lock);
    // Without a page for the knob columns the mode counts as off.
    const ColumnColourPage* page = knobColumnPage(currentTemplate);
    return page != nullptr && page->explicitMCU;
}

void BrakkaMK3::MapHandler::setMcuModeOfCurrentKnobPage(bool on) {
    WriteLockGuard guard(lock);
    // Uses the lookup for editing, not the one the getter uses, since the page is written to here.
    if (ColumnColourPage* page = knobColumnPageForEdit(currentTemplate))
        page->explicitMCU = on;
    reportChange(ChangeCurrentTemplate);
}

std::span<const uint32_t> BrakkaMK3::MapHandler::transportLEDs() const {
    return kMK3TransportLEDs;
}

bool BrakkaMK3::MapHandler::updateDeviceLEDs(Interfaces::LEDs& leds) {
    const ControllerMap* map = currentTemplate;
    if (map == nullptr)
        return false;
    const bool shift = shiftHeld.load();
    // The assignments are drawn first and the fixed functions over them, so SHIFT, the arrows and
    // the screen buttons win where both use an LED. Moving this call down would undo them.
    bool changed = updateLEDs(map, leds, 80);
    changed |= updateKnobLEDRings(map, leds, 1, false);
    changed |= leds.setBrightness(44, shift ? kLevelLit : 0);
    // If collection 0 does not navigate, the arrow LEDs keep what updateLEDs gave them, in line
    // with handleArrowButton treating them as ordinary buttons.
    if (map->isTemplateOptionEnabled(0)) {
        const ArrowState arrows = arrowState(map, templates.size(), getCurrentTemplateIndex(), shift);
        changed |= leds.setBrightness(6, arrows.previous ? kLevelLit : 0);
        changed |= leds.setBrightness(7, arrows.next ? kLevelLit : 0);
    }
    const uint32_t mode = displayMode();
    // The start screen lights LEDs 16 to 19 and clears 12 to 15, matching the four consumed
    // entries at the front of kMK3ShiftModes. The two list screens clear all eight, and other
    // modes leave the assignment LEDs in place.
    if (mode == ScreenStart) {
        for (uint32_t led = 12; led <= 15; ++led)
            changed |= leds.clearLED(led);
        for (uint32_t led = 16; led <= 19; ++led)
            changed |= leds.setBrightness(led, kLevelLit);
    } else if (mode == ScreenTemplateList || mode == ScreenPageList) {
        for (uint32_t led = 12; led <= 19; ++led)
            changed |= leds.clearLED(led);
    }
    if (const AssignmentMap* pads = map->getCurrentPage(1, 0)) {
        for (uint32_t pad = 0; pad < 16; ++pad) {
            const Assignment* trigger = pads->findAssignmentByControlId(ControlClass::PadTrigger | pad);
            uint32_t led = 0;
            // A pad is skipped, and its LED left alone, if it has no trigger assignment or padLed
            // finds no LED for it.
            if (trigger == nullptr || !padLed(leds, pad, led))
                continue;
            uint32_t colour = 0;
            uint32_t brightness = 0;
            uint8_t hsb[4] = {};
            // The colour comes from the trigger, with the pad's pressure assignment, possibly
            // null, passed along. `hsb` only has to be there for the call; its content is not used
            // afterwards.
            getLEDColor(trigger, colour, brightness, hsb,
                        pads->findAssignmentByControlId(ControlClass::PadPressure | pad));
            changed |= leds.setColorAndBrightness(led, colour, brightness);
        }
    }
    return changed;
}

} // namespace OV::QHL2

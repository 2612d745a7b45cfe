// The map handlers of the BrakkaStudio and the BrakkaRove.

#include "OV/QHL2/BrakkaHandlers.h"
#include "groovebox/BrakkaUpdateThreads.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/ControllerBase.h"

#include "GrooveHandlerSupport.h"
#include "GrooveLedPlan.h"

namespace OV::QHL2 {

using namespace Groove;

namespace {
bool isButtonIn(uint32_t controlId, uint32_t first, uint32_t last) {
    const uint32_t index = controlId & 0x0FFFFFFFu;
    return (controlId & ControlClass::Mask) == ControlClass::Button && index >= first && index <= last;
}
uint32_t controlIdOf(const ControllerMap* map, std::string_view id) {
    const Assignment* a = map == nullptr ? nullptr : map->findAssignmentById(id);
    return a == nullptr ? NoControl : a->controlId;
}

constexpr int8_t C = MapHandlerUT::kConsumedByShift;
constexpr int8_t kStudioShiftModes[8] = {C, C, 8, 3, 9, 4, 7, 6};
constexpr uint32_t kStudioScreenButtons[8] = {64, 71, 70, 65, 69, 66, 68, 67};
constexpr uint32_t kStudioGroupPages[8] = {0, 4, 5, 1, 2, 6, 7, 3};
constexpr uint32_t kStudioGroupRgbLEDs[8] = {106, 118, 121, 109, 112, 124, 127, 115};
constexpr uint32_t kStudioGroupSecondLEDs[8] = {130, 134, 135, 131, 132, 136, 137, 133};
constexpr uint32_t kStudioTransportLEDs[] = {142, 143, 144, 146, 148};
constexpr uint32_t kStudioLevelControl = ControlClass::Knob | 8;
constexpr uint32_t kRoveTransportLEDs[] = {32, 30, 31, 28, 33};

// The Studio's LED units, in the order of its pass.
enum StudioUnit : uint16_t {
    kStudioLevels,       // the level meters and their LEDs (the level encoder)
    kStudioScreenButton, // buttons 64-71 from the current knob page
    kStudioJogRing,      // the jog wheel's ring
    kStudioPad,          // the pads of the current pad-group page
    kStudioGroupButton,  // buttons 16-23 while they do not select pad groups
    kStudioButton,       // the other buttons of the template
};
// The Studio LEDs written before the units that some button units write again: shift, previous and next.
constexpr uint32_t kStudioShiftLED = 149;
constexpr uint32_t kStudioPreviousLED = 46;
constexpr uint32_t kStudioNextLED = 47;
// The state bit of a present level meter (updateLevelMeters answers true with one).
constexpr uint32_t kStudioMeterBit = 1u << 9;

bool studioButtonWithoutLED(uint32_t b) {
    return b == 51 || (b >= 57 && b <= 62) || (b >= 88 && b <= 95);
}

// The Rove's LED units, in the order of its pass.
enum RoveUnit : uint16_t {
    kRoveButton, // buttons 0-118 by the LED table
    kRoveRing,   // the knob rings, then the rings of MetLevel1 and MetLevel2 (rings may share LEDs: each reads all)
};
} // namespace

// The LED plan of a handler, and (Studio) the levels of the LEDs its pass writes before the units.
struct BrakkaStudio::MapHandler::LedPass {
    LedPlan plan;
    uint32_t shiftLevel = 0;
    uint32_t previousLevel = 0;
    uint32_t nextLevel = 0;
    bool rewritesFixedLEDs = false; // a button unit writes one of those LEDs
};
struct BrakkaRove::MapHandler::LedPass {
    LedPlan plan;
};

// ============================================================================================== BrakkaStudio

BrakkaStudio::MapHandler::MapHandler(ControllerBase* controller)
    : MapHandler(controller, std::make_unique<BrakkaStudio::MapUpdateThread>(controller)) {}

BrakkaStudio::MapHandler::MapHandler(ControllerBase* controller, std::unique_ptr<GrooveUpdateThread> thread)
    : MapHandlerUT("BrakkaStudio", std::make_unique<Map>(0), std::move(thread), controller),
      m_ledPass(std::make_unique<LedPass>()) {}

BrakkaStudio::MapHandler::~MapHandler() = default;

std::unique_ptr<ControllerMap> BrakkaStudio::MapHandler::createTemplate() {
    return std::make_unique<Map>(0);
}

std::unique_ptr<ControllerMap> BrakkaStudio::MapHandler::createTemplateForReading() {
    return std::make_unique<Map>(0, TemplatePages::WithoutFilePages);
}

bool BrakkaStudio::MapHandler::hasAssignmentForControl(uint32_t controlId) const {
    if (isButtonIn(controlId, 16, 23) && isTemplateOptionEnabled(1))
        return false;
    return MapHandlerUT::hasAssignmentForControl(controlId);
}

bool BrakkaStudio::MapHandler::selectGroupByButton(uint32_t g, bool pressed) {
    return selectPadGroup(g, pressed);
}

bool BrakkaStudio::MapHandler::handleNavigationButton(uint32_t index, bool pressed) {
    const bool shift = shiftHeld.load();
    switch (index) {
    case 3:
    case 4:
        if (displayMode() != ScreenCalibration)
            handleArrow(pressed, index == 3);
        return true;
    case 13:
        if (pressed)
            saveScreenshotIfActive();
        return shift;
    case 26:
        return handleShiftButton(pressed, true);
    case 52:
        return passScreenButton(9, pressed) || shift;
    case 53:
    case 54:
        if (!isTemplateOptionEnabled(3))
            return shift;
        if (pressed)
            index == 53 ? nextPage(3, true) : previousPage(3, true);
        return true;
    default:
        break;
    }
    if (index >= 16 && index <= 23)
        return selectGroupByButton(kStudioGroupPages[index - 16], pressed) || shift;
    for (uint32_t position = 0; position < 8; ++position) {
        if (kStudioScreenButtons[position] != index)
            continue;
        // Shift and Button 4 open the calibration page: "UNDO" returns to the values it was opened with.
        if (position == 3 && shift && pressed)
            if (auto* thread = dynamic_cast<BrakkaStudio::MapUpdateThread*>(&updateThread()))
                thread->keepUndoValues();
        return handleScreenPageButton(position, position + 1, pressed, kStudioShiftModes, shift, shift);
    }
    if (index >= 72 && index <= 79) {
        if (!isTemplateOptionEnabled(2))
            return shift;
        if (pressed)
            selectSectionPage(2, index <= 75 ? index - 72 : 83 - index, true);
        return true;
    }
    if (isTouchControl(index) && setKnobTouch(index - 88, pressed))
        return true;
    return shift;
}

bool BrakkaStudio::MapHandler::handleNavigationEncoder(uint32_t encoder, float delta) {
    if (encoder <= 7 && passScreenEncoder(encoder, delta))
        return true;
    return shiftHeld.load();
}

void BrakkaStudio::MapHandler::setTemplateOptionEnabled(uint32_t collection, bool on) {
    MapHandlerUT::setTemplateOptionEnabled(collection, on);
    WriteLockGuard guard(lock);
    reportChange(ChangeCurrentTemplate);
}

void BrakkaStudio::MapHandler::updateTransportState(bool on, bool connected) {
    shiftHeld.store(false);
    MapHandlerUT::updateTransportState(on, connected);
}

void BrakkaStudio::MapHandler::reportTouchedControl(uint32_t controlId, bool enabled, bool pressed) {
    MapHandlerUT::reportTouchedControl(controlId, enabled, pressed);
    m_ledPass->plan.noteControlEvent(currentTemplate, controlId);
    updateThread().noteControlEvent(controlId);
    if (controlId == kStudioLevelControl && updateLevelMeters(currentTemplate))
        updateThread().requestLEDRefresh();
}

bool BrakkaStudio::MapHandler::updateLevelMeters(const ControllerMap* map) {
    ControllerBase* proxy = controller.load();
    return updateLevelMeters(map, map == nullptr ? nullptr : map->findAssignmentById("EncoderLevel"),
                             proxy == nullptr ? nullptr : dynamic_cast<Interfaces::LEDsV1*>(proxy->getLEDs()));
}

bool BrakkaStudio::MapHandler::updateLevelMeters(const ControllerMap* map, const Assignment* a,
                                                 Interfaces::LEDsV1* leds) {
    ControllerBase* proxy = controller.load();
    Interfaces::LevelMeter* meter = proxy == nullptr ? nullptr : proxy->getLevelMeter();
    if (meter == nullptr)
        return false;
    if (a == nullptr || !a->enabled) {
        meter->setLevel(0, 0.0f, false);
        meter->setLevel(1, 0.0f, false);
    } else {
        float v = 0.0f;
        bool centred = a->knob.bipolar == 1;
        if (a->messageType == MsgMcuVPot) {
            const int32_t m = (a->lastExtValue >> 4) & 3;
            const int32_t d = a->lastExtValue & 15;
            int32_t position = 0;
            if (m == 0 || m == 2) {
                position = d == 0 ? 0 : 8 * d + 32;
            } else if (m == 1) {
                centred = true;
                position = (d == 0 || d == 6) ? 64 : (d < 6 ? 13 * d - 13 : 13 * d - 16);
            } else {
                position = (d == 0 || d == 6) ? 64 : std::min(25 * d + 2, 127);
            }
            v = static_cast<float>(position) / 127.0f;
        } else if (isMcuType(a->messageType)) {
            v = static_cast<float>(std::clamp(a->lastExtValue, 0, 16383)) / 16383.0f;
        } else {
            v = static_cast<float>(a->lastValue) / 127.0f;
        }
        if (centred) {
            const int32_t x = static_cast<int32_t>(v * 127.0f);
            static constexpr int32_t kSegmentTops[15] = {3, 12, 21, 30, 39, 48, 57, 66, 75, 84, 93, 102, 114, 123, 127};
            uint32_t k = 0;
            while (k < 14 && x > kSegmentTops[k])
                ++k;
            for (const uint32_t first : {158u, 174u}) {
                if (leds == nullptr)
                    break;
                leds->clearLED(first + 15);
                leds->setBrightness(first + 7, kLevelLit);
                for (uint32_t j = 0; j <= 14; ++j) {
                    if (j == 7)
                        continue;
                    bool on = false;
                    if (k > 7)
                        on = j > 7 && j <= k;
                    else if (k < 7)
                        on = j < 7 && j >= k;
                    on ? leds->setBrightness(first + j, kLevelLit) : leds->clearLED(first + j);
                }
            }
        } else if (v > 0.0f) {
            meter->setLevel(0, v, v >= 0.99f);
            meter->setLevel(1, v, v >= 0.99f);
        } else {
            meter->setLevel(0, 0.0f, false);
            meter->setLevel(1, 0.0f, false);
        }
    }
    if (leds != nullptr) {
        const bool output = map != nullptr && map->isTemplateOptionEnabled(2) && currentPageIndex(map, 2) > 3;
        leds->setLimited(190, output ? 1 : 0);
    }
    return true;
}

int32_t BrakkaStudio::MapHandler::getKnobColumnColor(uint32_t n) const {
    ReadLockGuard guard(lock);
    return knobColumnColour(currentTemplate, n, false);
}

int32_t BrakkaStudio::MapHandler::getKnobColumnColorB(uint32_t n) const {
    ReadLockGuard guard(lock);
    return knobColumnColour(currentTemplate, n, true);
}

void BrakkaStudio::MapHandler::setColumnColour(uint32_t n, int32_t colour, bool second) {
    WriteLockGuard guard(lock);
    setKnobColumnColour(currentTemplate, n, colour, second);
    reportChange(ChangeCurrentTemplate);
}

void BrakkaStudio::MapHandler::setKnobColumnColor(uint32_t n, int32_t colour) {
    setColumnColour(n, colour, false);
}

void BrakkaStudio::MapHandler::setKnobColumnColorB(uint32_t n, int32_t colour) {
    setColumnColour(n, colour, true);
}

bool BrakkaStudio::MapHandler::getExplicitMcu() const {
    ReadLockGuard guard(lock);
    const ColumnColourPage* page = knobColumnPage(currentTemplate);
    return page != nullptr && page->explicitMCU;
}

void BrakkaStudio::MapHandler::setExplicitMcu(bool on) {
    WriteLockGuard guard(lock);
    if (currentTemplate != nullptr)
        if (auto* page = dynamic_cast<ColumnColourPage*>(currentTemplate->getCurrentPageForEdit(0, 0)))
            page->explicitMCU = on;
    reportChange(ChangeCurrentTemplate);
}

int32_t BrakkaStudio::MapHandler::getGroupColorOfCurrentPage() const {
    return padGroupColourOfCurrentPage();
}

void BrakkaStudio::MapHandler::setGroupColorOfCurrentPage(int32_t colour) {
    setPadGroupColourOfCurrentPage(colour, ChangeCurrentTemplate);
}

std::span<const uint32_t> BrakkaStudio::MapHandler::transportLEDs() const {
    return kStudioTransportLEDs;
}

bool BrakkaStudio::MapHandler::updateButtonLED(Interfaces::LEDsV1& leds, const ControllerMap& current, uint32_t b,
                                               const Assignment& a) {
    if (b >= 16 && b <= 23) {
        const uint32_t led = kStudioGroupRgbLEDs[b - 16];
        bool changed = a.enabled ? setGroupButtonRgb(leds, led, a, nullptr) : setBlack(leds, led);
        changed |= leds.clearLED(kStudioGroupSecondLEDs[b - 16]);
        return changed;
    }
    const uint32_t led = ledIndexOfButton(b);
    if ((b == 53 || b == 54) && current.isTemplateOptionEnabled(3))
        return leds.setBrightness(led, kLevelLit);
    if (b >= 72 && b <= 79 && current.isTemplateOptionEnabled(2)) {
        const uint32_t page = b <= 75 ? b - 72 : 83 - b;
        return leds.setBrightness(led, page == currentPageIndex(&current, 2) ? kLevelLit : 0);
    }
    return !a.enabled ? leds.clearLED(led) : leds.setBrightness(led, a.isLit() ? kLevelLit : 0);
}

uint32_t BrakkaStudio::MapHandler::ledStateBits() const {
    const ControllerMap* map = currentTemplate;
    ControllerBase* proxy = controller.load();
    const bool meter = proxy != nullptr && proxy->getLevelMeter() != nullptr;
    uint32_t bits = (displayMode() & 0xFFu) | (shiftHeld.load() ? 1u << 8 : 0) | (meter ? kStudioMeterBit : 0);
    for (uint32_t option = 1; option <= 3; ++option)
        if (map != nullptr && map->isTemplateOptionEnabled(option))
            bits |= 1u << (9 + option);
    return bits;
}

// The units of the pass for the template's current pages and the handler's state, each with the assignment it
// reads, looked up once.
void BrakkaStudio::MapHandler::makeLedPlan(GrooveMap& map, Interfaces::LEDsV1& leds, uint32_t state) {
    LedPlan& plan = m_ledPass->plan;
    plan.start(LedPlan::keyOf(&map, leds, state));
    m_ledPass->rewritesFixedLEDs = false;
    plan.add({kStudioLevels, 0, 0, map.findAssignmentById("EncoderLevel"), nullptr});
    const uint32_t mode = displayMode();
    const bool listMode = mode == ScreenTemplateList || mode == ScreenPageList || mode == ScreenDeviceSettings;
    if (mode != ScreenStart && !listMode)
        if (const AssignmentMap* page = map.getCurrentPage(0, 0))
            for (uint32_t b = 64; b <= 71; ++b)
                if (const Assignment* a = page->findAssignmentByControlId(ControlClass::Button | b))
                    plan.add({kStudioScreenButton, b, 0, a, nullptr});
    const uint32_t ring = controlIdOf(&map, "LedchainJogwheelRing");
    if (const Assignment* a = ring == NoControl ? nullptr : map.findAssignmentByControlId(ring))
        plan.add({kStudioJogRing, ring, 0, a, nullptr});
    if (const AssignmentMap* pads = map.getCurrentPage(1, 0)) {
        for (uint32_t pad = 0; pad < 16; ++pad) {
            const Assignment* trigger = pads->findAssignmentByControlId(ControlClass::PadTrigger | pad);
            const Assignment* pressure = pads->findAssignmentByControlId(ControlClass::PadPressure | pad);
            uint32_t led = 0;
            if ((trigger != nullptr || pressure != nullptr) && padLed(leds, pad, led))
                plan.add({kStudioPad, pad, led, trigger, pressure});
        }
    }
    const bool groupsNavigate = map.isTemplateOptionEnabled(1);
    if (!groupsNavigate)
        for (uint32_t b = 16; b <= 23; ++b)
            if (const Assignment* a = map.findAssignmentByControlId(ControlClass::Button | b))
                plan.add({kStudioGroupButton, b, 0, a, nullptr});
    for (uint32_t b = 0; b <= 95; ++b) {
        if (studioButtonWithoutLED(b) || (b >= 16 && b <= 23) || (b >= 64 && b <= 71))
            continue;
        if (const Assignment* a = map.findAssignmentByControlId(ControlClass::Button | b)) {
            const uint32_t led = ledIndexOfButton(b);
            m_ledPass->rewritesFixedLEDs |=
                led == kStudioShiftLED || led == kStudioPreviousLED || led == kStudioNextLED;
            plan.add({kStudioButton, b, led, a, nullptr});
        }
    }
    plan.finish();
}

bool BrakkaStudio::MapHandler::computeLedUnit(Interfaces::LEDsV1& leds, const ControllerMap& map, uint16_t kind,
                                              uint32_t index, uint32_t led, const Assignment* a,
                                              const Assignment* other) {
    switch (kind) {
    case kStudioLevels:
        // Its answer is whether there is a meter, which the passes take from the state; the unit reports no change
        // of its own, so that a partial pass computes it only when the level encoder moved.
        updateLevelMeters(&map, a, &leds);
        return false;
    case kStudioJogRing:
        return updateKnobLEDRingV1(&map, leds, index, 0, false);
    case kStudioPad:
        return updateColourPadLED(*this, leds, led, a, other);
    default:
        return updateButtonLED(leds, map, index, *a);
    }
}

bool BrakkaStudio::MapHandler::updateDeviceLEDs(Interfaces::LEDs& plain) {
    auto* v1 = dynamic_cast<Interfaces::LEDsV1*>(&plain);
    const ControllerMap* map = currentTemplate;
    auto* groove = dynamic_cast<GrooveMap*>(currentTemplate);
    if (v1 == nullptr || map == nullptr || groove == nullptr)
        return false;
    Interfaces::LEDsV1& leds = *v1;
    LedPass& pass = *m_ledPass;
    const uint32_t state = ledStateBits();
    if (!pass.plan.isFor(map, leds, state))
        makeLedPlan(*groove, leds, state);
    groove->valueJournal().clear();
    auto compute = [&](const LedPlan::Unit& unit) {
        return computeLedUnit(leds, *map, unit.kind, unit.index, unit.led, unit.assignment, unit.other);
    };

    const bool shift = shiftHeld.load();
    bool changed = pass.plan.computeKind(kStudioLevels, compute) || (state & kStudioMeterBit) != 0;
    pass.shiftLevel = shift ? kLevelLit : 0;
    changed |= leds.setBrightness(kStudioShiftLED, pass.shiftLevel);
    const uint32_t mode = displayMode();
    if (mode == ScreenCalibration) {
        pass.previousLevel = 0;
        pass.nextLevel = 0;
    } else {
        const ArrowState arrows = arrowState(map, templates.size(), getCurrentTemplateIndex(), shift);
        pass.previousLevel = arrows.previous ? kLevelLit : 0;
        pass.nextLevel = arrows.next ? kLevelLit : 0;
    }
    changed |= leds.setBrightness(kStudioPreviousLED, pass.previousLevel);
    changed |= leds.setBrightness(kStudioNextLED, pass.nextLevel);
    if (mode == ScreenStart) {
        changed |= leds.clearLED(32);
        changed |= leds.clearLED(33);
        for (uint32_t led = 34; led <= 39; ++led)
            changed |= leds.setBrightness(led, kLevelLit);
    } else if (mode == ScreenTemplateList || mode == ScreenPageList || mode == ScreenDeviceSettings) {
        for (uint32_t led = 32; led <= 39; ++led)
            changed |= leds.clearLED(led);
    } else {
        changed |= pass.plan.computeKind(kStudioScreenButton, compute);
    }
    const bool jogNavigate = map->isTemplateOptionEnabled(3);
    const uint32_t jogPage = currentPageIndex(map, 3) % 6;
    for (uint32_t k = 0; k < 6; ++k)
        changed |= leds.setBrightness(192 + k, jogNavigate && k == jogPage ? kLevelLit : 0);
    changed |= pass.plan.computeKind(kStudioJogRing, compute);
    changed |= pass.plan.computeKind(kStudioPad, compute);
    if (map->isTemplateOptionEnabled(1)) {
        const AssignmentMapCollBase* groups = collectionOf(map, 1);
        const uint32_t current = currentPageIndex(map, 1);
        for (uint32_t k = 0; k < 8; ++k) {
            const AssignmentMap* page = groups == nullptr ? nullptr : groups->getPage(k);
            if (page == nullptr) {
                changed |= setBlack(leds, 106 + 3 * k);
                continue;
            }
            const GroupColour& colour = groupColourPalette(pageColour(page));
            changed |= setRgb(leds, 106 + 3 * k, k == current ? colour.bright : colour.dim);
        }
    } else {
        changed |= pass.plan.computeKind(kStudioGroupButton, compute);
    }
    changed |= pass.plan.computeKind(kStudioButton, compute);
    for (uint32_t led = 24; led <= 31; ++led)
        changed |= leds.clearLED(led);
    for (uint32_t led = 86; led <= 93; ++led)
        changed |= leds.clearLED(led);
    return changed;
}

bool BrakkaStudio::MapHandler::updateMovedLEDs(Interfaces::LEDs& plain) {
    LedPass& pass = *m_ledPass;
    GrooveMap* groove = pass.plan.key().map;
    if (!pass.plan.isFor(currentTemplate, plain, ledStateBits()) || groove->valueJournal().overflowed())
        return updateDeviceLEDs(plain);
    // The plan was made for this buffer, which the whole pass took as LEDsV1.
    auto& leds = static_cast<Interfaces::LEDsV1&>(plain);
    bool changed = (pass.plan.key().state & kStudioMeterBit) != 0;
    // The LEDs that the units of buttons 3, 4 and 26 write again get their earlier levels first, as in the pass.
    if (pass.rewritesFixedLEDs) {
        changed |= leds.setBrightness(kStudioShiftLED, pass.shiftLevel);
        changed |= leds.setBrightness(kStudioPreviousLED, pass.previousLevel);
        changed |= leds.setBrightness(kStudioNextLED, pass.nextLevel);
    }
    changed |= pass.plan.computeMoved(groove->valueJournal().entries(), [&](const LedPlan::Unit& unit) {
        return computeLedUnit(leds, *groove, unit.kind, unit.index, unit.led, unit.assignment, unit.other);
    });
    groove->valueJournal().clear();
    return changed;
}

// ================================================================================================ BrakkaRove

BrakkaRove::MapHandler::MapHandler(ControllerBase* controller, uint8_t unit)
    : OV::QHL2::MapHandler("BrakkaRove", std::make_unique<Map>(unit), controller),
      m_ledPass(std::make_unique<LedPass>()), m_unit(unit) {}

BrakkaRove::MapHandler::~MapHandler() = default;

std::unique_ptr<ControllerMap> BrakkaRove::MapHandler::createTemplate() {
    return std::make_unique<Map>(m_unit.load());
}

std::unique_ptr<ControllerMap> BrakkaRove::MapHandler::createTemplateForReading() {
    return std::make_unique<Map>(m_unit.load(), TemplatePages::WithoutFilePages);
}

bool BrakkaRove::MapHandler::getNavigationControl(uint8_t kind, uint32_t index, NavigationControl& navigation) const {
    if (kind != 0)
        return false;
    navigation = {};
    navigation.action = NavigationSelectPage;
    if (index >= 1 && index <= 8) {
        navigation.collection = 0;
        navigation.page = index - 1;
        navigation.ledColor = 9;
    } else if (index >= 82 && index <= 89) {
        navigation.collection = 2;
        navigation.page = index - 82;
        navigation.ledColor = 3;
    } else if (index >= 90 && index <= 93) {
        navigation.collection = 1;
        navigation.page = index - 90;
        navigation.ledColor = 0;
    } else {
        return false;
    }
    return true;
}

bool BrakkaRove::MapHandler::hasAssignmentForControl(uint32_t controlId) const {
    if ((controlId & ControlClass::Mask) == ControlClass::Button) {
        ReadLockGuard guard(lock);
        NavigationControl navigation;
        if (getNavigationControl(0, controlId & 0x0FFFFFFFu, navigation) && currentTemplate != nullptr &&
            currentTemplate->isTemplateOptionEnabled(navigation.collection))
            return false;
    }
    return OV::QHL2::MapHandler::hasAssignmentForControl(controlId);
}

bool BrakkaRove::MapHandler::liveScriptModeLocked() const {
    const auto* map = dynamic_cast<const GrooveMap*>(currentTemplate);
    return map != nullptr && map->liveScriptMode();
}

bool BrakkaRove::MapHandler::handleNavigationButton(uint32_t index, bool pressed) {
    if (index == 105) {
        m_button105Down.store(pressed);
        ReadLockGuard guard(lock);
        ControllerBase* proxy = controller.load();
        if (proxy != nullptr && liveScriptModeLocked())
            sendGrooveDeviceCommand(*proxy, DeviceIds::Product::kBrakkaRove, 'M', pressed ? 1 : 0);
    }
    return OV::QHL2::MapHandler::handleNavigationButton(index, pressed);
}

void BrakkaRove::MapHandler::reportTouchedControl(uint32_t controlId, bool enabled, bool pressed) {
    OV::QHL2::MapHandler::reportTouchedControl(controlId, enabled, pressed);
    m_ledPass->plan.noteControlEvent(currentTemplate, controlId);
}

void BrakkaRove::MapHandler::setTemplateOptionEnabled(uint32_t collection, bool on) {
    OV::QHL2::MapHandler::setTemplateOptionEnabled(collection, on);
    WriteLockGuard guard(lock);
    reportChange(ChangeCurrentTemplate);
}

void BrakkaRove::MapHandler::setUnitIndex(uint32_t unit) {
    const uint8_t wanted = static_cast<uint8_t>(unit);
    if (wanted == m_unit.load())
        return;
    {
        WriteLockGuard guard(lock);
        m_unit.store(wanted);
    }
    loadTemplates();
}

void BrakkaRove::MapHandler::updateTransportState(bool on, bool connected) {
    m_button105Down.store(false);
    OV::QHL2::MapHandler::updateTransportState(on, connected);
    if (!on || !connected)
        return;
    ReadLockGuard guard(lock);
    ControllerBase* proxy = controller.load();
    if (proxy != nullptr && liveScriptModeLocked())
        sendGrooveDeviceCommand(*proxy, DeviceIds::Product::kBrakkaRove, 'F', 1);
}

void BrakkaRove::MapHandler::onMapChanged(const MapChange& change) {
    keepModifiedMark(change);
    ControllerBase* proxy = controller.load();
    if (proxy == nullptr || detaching.load() || !deviceState.load())
        return;
    Interfaces::LEDs* leds = proxy->getLEDs();
    if (leds == nullptr)
        return;
    if (!connected.load() && currentTemplate != nullptr &&
        currentTemplate->getIntProperty(PropertyKey::HandleTransport, 0) != 0) {
        bool changed = false;
        for (const uint32_t led : kRoveTransportLEDs)
            changed |= leds->setBrightness(led, 0);
        if (changed)
            leds->flush(false);
        return;
    }
    const bool valuesOnly = change.changeKind == ChangeValues && change.valuesOnly;
    bool changed = updatePageLEDs();
    changed |= valuesOnly ? updateMovedMappedLEDs(*leds) : updateMappedLEDs();
    changed |= updateNavigationLEDs();
    if (changed)
        leds->flush(false);
}

uint32_t BrakkaRove::MapHandler::ledStateBits() const {
    uint32_t bits = 0;
    for (uint32_t collection = 0; collection <= 2; ++collection)
        if (currentTemplate->isTemplateOptionEnabled(collection))
            bits |= 1u << collection;
    return bits;
}

// The buttons by the LED table and the rings, each with the assignment it reads, looked up once.
void BrakkaRove::MapHandler::makeLedPlan(GrooveMap& map, Interfaces::LEDs& leds, uint32_t state) {
    LedPlan& plan = m_ledPass->plan;
    plan.start(LedPlan::keyOf(&map, leds, state));
    for (uint32_t b = 0; b < 119; ++b) {
        const Assignment* a = map.findAssignmentByControlId(ControlClass::Button + b);
        Interfaces::LEDInfo cursor;
        if (a != nullptr && leds.getLEDIndex(Interfaces::kButtonElement, b, cursor))
            plan.add({kRoveButton, b, cursor.index, a, nullptr});
    }
    // A ring's control id and number; rings may share LEDs, so that each ring unit reads every ring's assignment.
    std::array<std::pair<uint32_t, uint32_t>, 10> rings{};
    for (uint32_t i = 0; i < 8; ++i)
        rings[i] = {ControlClass::Touchstrip + i, i};
    rings[8] = {controlIdOf(&map, "MetLevel1"), 0};
    rings[9] = {controlIdOf(&map, "MetLevel2"), 1};
    std::array<const Assignment*, 10> ringAssignments{};
    for (size_t i = 0; i < rings.size(); ++i)
        ringAssignments[i] = rings[i].first == NoControl ? nullptr : map.findAssignmentByControlId(rings[i].first);
    for (size_t i = 0; i < rings.size(); ++i) {
        if (ringAssignments[i] == nullptr)
            continue;
        plan.add({kRoveRing, rings[i].first, rings[i].second, ringAssignments[i], nullptr});
        for (const Assignment* other : ringAssignments)
            if (other != ringAssignments[i])
                plan.alsoReads(other);
    }
    plan.finish();
}

bool BrakkaRove::MapHandler::computeLedUnit(const ControllerMap& map, Interfaces::LEDs& leds, uint16_t kind,
                                            uint32_t index, uint32_t led, const Assignment& a) {
    if (kind == kRoveButton)
        return updateButtonLED(map, leds, index, a, led);
    return updateKnobLEDRing(&map, leds, index, led, false);
}

bool BrakkaRove::MapHandler::updateMappedLEDs() {
    ControllerBase* proxy = controller.load();
    Interfaces::LEDs* leds = proxy == nullptr ? nullptr : proxy->getLEDs();
    const ControllerMap* map = currentTemplate;
    auto* groove = dynamic_cast<GrooveMap*>(currentTemplate);
    if (leds == nullptr || map == nullptr || groove == nullptr)
        return false;
    LedPlan& plan = m_ledPass->plan;
    const uint32_t state = ledStateBits();
    if (!plan.isFor(map, *leds, state))
        makeLedPlan(*groove, *leds, state);
    groove->valueJournal().clear();
    auto compute = [&](const LedPlan::Unit& unit) {
        return computeLedUnit(*map, *leds, unit.kind, unit.index, unit.led, *unit.assignment);
    };
    bool changed = plan.computeKind(kRoveButton, compute);
    changed |= plan.computeKind(kRoveRing, compute);
    return changed;
}

bool BrakkaRove::MapHandler::updateMovedMappedLEDs(Interfaces::LEDs& leds) {
    LedPlan& plan = m_ledPass->plan;
    GrooveMap* groove = plan.key().map;
    if (currentTemplate == nullptr || !plan.isFor(currentTemplate, leds, ledStateBits()) ||
        groove->valueJournal().overflowed())
        return updateMappedLEDs();
    const bool changed = plan.computeMoved(groove->valueJournal().entries(), [&](const LedPlan::Unit& unit) {
        return computeLedUnit(*groove, leds, unit.kind, unit.index, unit.led, *unit.assignment);
    });
    groove->valueJournal().clear();
    return changed;
}

bool BrakkaRove::MapHandler::updateNavigationLEDs() {
    ControllerBase* proxy = controller.load();
    Interfaces::LEDs* leds = proxy == nullptr ? nullptr : proxy->getLEDs();
    return leds != nullptr && leds->setBrightness(27, 0);
}

} // namespace OV::QHL2

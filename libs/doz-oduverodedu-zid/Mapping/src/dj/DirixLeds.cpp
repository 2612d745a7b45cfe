// The LEDs and segment displays of the DJ controllers: after every change of the map each model writes its LED
// buffer from the current template (mapped buttons, RGB pads, shift, deck and page state, template arrows, LEDs held
// on or off). The screenless models send the buffer at once; the screen models leave that to their update thread.
// No lock here: the callers hold the handler's writer lock or run on the thread that reported the change.

#include "OV/QHL2/SpindraDirix.h"

#include "dj/DirixUpdateThreads.h"

#include "OV/GP/Trace.h"
#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/LEDTables.h"
#include "OV/QHL2/MapHandlerUpdateThread.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <initializer_list>
#include <span>
#include <vector>

namespace OV::QHL2::Spindra {

namespace {

using Interfaces::LEDsV1;

constexpr uint32_t kLit = 2;
constexpr uint8_t kRawLit = 228;
constexpr uint8_t kRawUnlit = 128;
constexpr uint8_t kRawDisabled = 0;
// Upper limit for palette rows; colour indexes and host colours beyond it are brought back to this
// row before the palette is read.
constexpr uint32_t kLastPaletteRow = Interfaces::kWhiteRow;

// Control ids are a class base plus a number. Code below subtracts ControlClass::Button to get the
// number back, so both directions must change together.
constexpr uint32_t buttonId(uint32_t n) {
    return ControlClass::Button + n;
}

const LEDTables::Table& ledTableOf(DirixModel model) {
    switch (model) {
    case DirixModel::D2:
        return LEDTables::SpindraDirixD2;
    case DirixModel::F1:
        return LEDTables::SpindraDirixF1;
    case DirixModel::S2MK1:
        return LEDTables::SpindraDirixS2MK1;
    case DirixModel::S2MK2:
        return LEDTables::SpindraDirixS2MK2;
    case DirixModel::S4MK1:
        return LEDTables::SpindraDirixS4MK1;
    case DirixModel::S4MK2:
        return LEDTables::SpindraDirixS4MK2;
    case DirixModel::S5:
        return LEDTables::SpindraDirixS5;
    case DirixModel::S8:
        return LEDTables::SpindraDirixS8;
    case DirixModel::X1MK1:
        return LEDTables::SpindraDirixX1MK1;
    case DirixModel::X1MK2:
        return LEDTables::SpindraDirixX1MK2;
    case DirixModel::Z1:
        return LEDTables::SpindraDirixZ1;
    case DirixModel::Z2:
    // A model without a case of its own gets the Z2's table, so a new model needs its case here
    // before its LEDs can be looked up.
    default:
        return LEDTables::SpindraDirixZ2;
    }
}

// The position of the current page in the page list of a section's collection; 0 when there is none.
uint32_t currentPagePosition(const ControllerMap& map, uint32_t section) {
    const AssignmentMapCollBase* pages = map.getPageCollection(0, section);
    // A missing collection, or one without a current page, cannot be told from its first page:
    // both answer 0, which callers read as first deck without shift.
    if (pages == nullptr || pages->currentPage() == nullptr)
        return 0;
    // Pages are recognised by identity, not by content. Callers split the position found into a
    // deck (0 and 1 the first, 2 and 3 the second) and a shift state (odd positions).
    for (size_t p = 0; p < pages->pageCount(); ++p)
        if (pages->getPage(p) == pages->currentPage())
            return static_cast<uint32_t>(p);
    return 0;
}

// The index of the current page of collection 0 (a negative answer counts as 0).
uint32_t currentPageIndex(const ControllerMap& map) {
    return static_cast<uint32_t>(std::max(map.getCurrentPageIndex(0, 0), 0));
}

// The writes of one LED step, collecting whether any byte changed.
class LedWriter {
public:
    // Keeps a reference to the buffer, which must outlive the writer. One writer is made per step,
    // and its changed() tells the caller whether the buffer needs sending.
    explicit LedWriter(LEDsV1& leds) : m_leds(leds) {}

    // The write stands to the right of |=, which does not short-circuit, so it is carried out even
    // after an earlier write has reported a change. With || later LEDs would be skipped.
    void level(uint32_t led, uint32_t level) { m_changed |= m_leds.setBrightness(led, level); }
    void levels(std::initializer_list<uint32_t> leds, uint32_t level) {
        for (const uint32_t led : leds)
            this->level(led, level);
    }
    void off(uint32_t led) { m_changed |= m_leds.clearLED(led); }
    void off(std::initializer_list<uint32_t> leds) {
        for (const uint32_t led : leds)
            off(led);
    }
    // Both ends belong to the range.
    void offRange(uint32_t first, uint32_t last) {
        for (uint32_t led = first; led <= last; ++led)
            off(led);
    }
    void raw(uint32_t led, uint8_t value) { m_changed |= m_leds.setLimited(led, value); }
    void black(uint32_t led) { m_changed |= m_leds.setRGB(led, 0, 0, 0); }
    // Takes in the result of writes made directly on the buffer or by the handler's ring and
    // display methods, which would otherwise not count as a change.
    void add(bool changed) { m_changed |= changed; }

    // The button rule of single-colour LEDs: an enabled assignment lit at level 2, unlit at level 0; a disabled
    // one turns the LED off.
    void byAssignment(const Assignment& a, uint32_t led) {
        if (a.enabled)
            level(led, a.isLit() ? kLit : 0);
        else
            off(led);
    }
    // The same with raw bytes: 228 lit, 128 unlit, 0 disabled.
    void rawByAssignment(const Assignment& a, uint32_t led) { raw(led, rawValueOf(a)); }
    static uint8_t rawValueOf(const Assignment& a) {
        return !a.enabled ? kRawDisabled : (a.isLit() ? kRawLit : kRawUnlit);
    }

    // The colour of an enabled RGB assignment with at least three LED children, by the first child's colour mode.
    // hostColour turns the host value into a palette row and a level (models differ there).
    template <class HostColour> void colourByMode(const Assignment& a, uint32_t led, HostColour hostColour) {
        // Needs children 0 to 2: front() on an empty list is undefined, and the
        // colour-from-children mode reads all three. Callers therefore test for at least three
        // children before coming here.
        const Assignment& first = *a.ledChildren.front();
        const Interfaces::Palette& palette = m_leds.getPalette();
        switch (first.led.colorMode) {
        case ILEDProperties::ColorOnOffIndexes:
            // In this mode the lit state picks between two palette rows and both are shown in
            // their lit shade. The default case below keeps one row and switches between its lit
            // and dim shades.
            rgbWord(led, palette[paletteRow(a.isLit() ? first.led.colorOnIndex : first.led.colorOffIndex)].lit);
            break;
        case ILEDProperties::ColorFromChildren:
            m_changed |= m_leds.setHSB(led, childByte(a, 0), childByte(a, 1), childByte(a, 2));
            break;
        case ILEDProperties::ColorFromHostValue: {
            uint32_t row = 0;
            uint32_t level = 0;
            hostColour(static_cast<uint32_t>(a.lastExtValue), row, level);
            // The row is limited once more here, so a hostColour function that forgets to do it
            // still cannot point past the palette.
            m_changed |= m_leds.setColorAndBrightness(led, std::min(row, kLastPaletteRow), level);
            break;
        }
        default: {
            const Interfaces::PaletteRow& row = palette[paletteRow(first.led.colorOnIndex)];
            rgbWord(led, a.isLit() ? row.lit : row.dim);
            break;
        }
        }
    }

    bool changed() const { return m_changed; }
    LEDsV1& leds() { return m_leds; }

private:
    // A palette row from a template's colour index; anything outside the palette is its last row.
    static uint32_t paletteRow(int32_t index) {
        // The negative test comes before the cast, since -1 turned into an unsigned number would
        // be a very large index. Both directions out of range end at the last row.
        return index < 0 || static_cast<uint32_t>(index) > kLastPaletteRow ? kLastPaletteRow
                                                                           : static_cast<uint32_t>(index);
    }
    static uint8_t childByte(const Assignment& a, size_t child) {
        // Clamping first keeps the product within 0 to 127, so the cast to a byte cannot overflow.
        // The fraction is cut off, not rounded: 0.5 gives 63.5 and is sent as 63.
        return static_cast<uint8_t>(std::clamp(a.ledChildren[child]->normalizedValue, 0.0f, 1.0f) * 127.0f);
    }
    void rgbWord(uint32_t led, uint32_t word) {
        // The word holds red in bits 16-23, green in bits 8-15 and blue in bits 0-7; each cast
        // drops the bits above its byte. 0x102030 is written as 0x10, 0x20, 0x30.
        m_changed |= m_leds.setRGB(led, static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8),
                                   static_cast<uint8_t>(word));
    }

    LEDsV1& m_leds;
    bool m_changed = false;
};

// The host-value colour of most models: colour in bits 0-4 (at most the last row), level in bits 5-6.
void hostColourLowBits(uint32_t v, uint32_t& row, uint32_t& level) {
    // For v = 69 the low five bits give colour 5 and the next two give level 2. Higher bits are
    // ignored by both lines.
    row = std::min(v & 0x1Fu, kLastPaletteRow);
    level = (v >> 5) & 3u;
}
// The D2's: colour above bit 2, level in bits 0-1.
void hostColourHighBits(uint32_t v, uint32_t& row, uint32_t& level) {
    // For v = 22 this gives colour 5 (22 >> 2) and level 2 (22 & 3). No mask is put on the colour,
    // so a negative host value, cast to unsigned by the caller, ends at the last row.
    row = std::min(v >> 2, kLastPaletteRow);
    level = v & 3u;
}

// The RGB rule of the screenless models. blackNeedsThree: a disabled assignment is made black only with three or
// more children (X1 MK2).
void rgbRule(LedWriter& out, const Assignment& a, uint32_t led, bool blackNeedsThree) {
    if (!a.enabled) {
        if (!blackNeedsThree || a.ledChildren.size() >= 3)
            out.black(led);
        return;
    }
    // An enabled assignment with one or two children writes nothing, and the LED keeps the bytes
    // it had.
    if (a.ledChildren.size() >= 3)
        out.colourByMode(a, led, hostColourLowBits);
}

// The first LED of a button by the model's table, whatever its kind (an RGB LED answers its first byte).
bool buttonFirstLED(const LEDTables::Table& table, uint32_t button, uint32_t& led) {
    Interfaces::LEDInfo info;
    if (!LEDTables::findElement(table, Interfaces::kButtonElement, button, info))
        return false;
    // An entry for a later colour byte is taken back to the LED's first one: index 29 with
    // component 2 gives 27.
    led = info.index - info.component;
    return true;
}

// Buttons by the RGB rule where they have LED children, by the button rule otherwise.
void rgbOrButtonRule(LedWriter& out, const ControllerMap& map, const LEDTables::Table& table, uint32_t first,
                     uint32_t last) {
    for (uint32_t n = first; n <= last; ++n) {
        const Assignment* a = map.findAssignmentByControlId(buttonId(n));
        uint32_t led = 0;
        // A button without an assignment or without a table entry is passed over, so its LED keeps
        // what was last written to it.
        if (a == nullptr || !buttonFirstLED(table, n, led))
            continue;
        // One child is enough to take the RGB rule. With one or two the LED can then be made black
        // when disabled, but it gets no colour when enabled.
        if (!a->ledChildren.empty())
            rgbRule(out, *a, led, false);
        else
            out.byAssignment(*a, led);
    }
}

// --- the screenless models ---

void f1LEDs(DirixMapHandler& handler, const ControllerMap& map, LedWriter& out, ControllerBase& proxy) {
    const LEDTables::Table& table = LEDTables::SpindraDirixF1;
    out.level(20, kLit);
    for (uint32_t n = 16; n <= 31; ++n) {
        if (n == 23)
            continue;
        const Assignment* a = map.findAssignmentByControlId(buttonId(n));
        if (a == nullptr)
            continue;
        uint32_t led = 0;
        // Buttons 28 to 31 may have a second LED, found with the last argument true. Both lookups
        // are made independently, so the two LEDs follow the same assignment.
        if (n >= 28 && LEDTables::findButtonLED(table, n, led, true))
            out.byAssignment(*a, led);
        if (LEDTables::findButtonLED(table, n, led, false))
            out.byAssignment(*a, led);
    }
    // These sixteen buttons take their colour from the handler's getLEDColor instead of the button
    // rule, and only when the assignment has LED children.
    for (uint32_t n = 0; n <= 15; ++n) {
        const Assignment* a = map.findAssignmentByControlId(buttonId(n));
        Interfaces::LEDInfo info;
        if (a == nullptr || a->ledChildren.empty() || !out.leds().getLEDIndex(Interfaces::kButtonElement, n, info))
            continue;
        uint32_t colour = 0;
        uint32_t level = 0;
        uint8_t hsb[4] = {};
        handler.getLEDColor(a, colour, level, hsb, nullptr);
        // The fourth byte is a flag, not a colour part: nonzero means the first three hold a
        // colour to be written as HSB, zero means the palette colour and level apply.
        if (hsb[3] != 0)
            out.add(out.leds().setHSB(info.index, hsb[0], hsb[1], hsb[2]));
        else
            out.add(out.leds().setColorAndBrightness(info.index, colour, level));
    }
    // The proxy may have no display; the digits are then left out and the LEDs written above still
    // count.
    if (Interfaces::LEDDisplay* digits = proxy.getLEDDisplay())
        out.add(handler.updateSegmentDisplay(&map, *digits, ControlClass::Knob + 8, 0));
}

// The standby brightness of the S2 MK1's shift LEDs from the device's two brightness values, limited to 0-127.
uint8_t s2mk1StandbyBrightness(uint32_t led0, uint32_t led1) {
    // With both device values at 100, x is 0.4 and g is 1.0, so 15.5 * 1.0 * 1.4 = 21.7 is rounded
    // to 22. With both at 0 the result is 1.55, rounded to 2, so the LEDs do not go fully dark in
    // standby.
    const float x = static_cast<float>(led0) * 0.004f;
    const float g = static_cast<float>(led1) * 0.009f + 0.1f;
    const double value = static_cast<double>(g * 15.5f * (1.0f + x));
    // The limit is applied before rounding and narrowing, so large device values end at 127 and do
    // not wrap in the byte.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 127.0)));
}

void s2mk1LEDs(DirixMapHandler& handler, const ControllerMap& map, LedWriter& out) {
    const LEDTables::Table& table = LEDTables::SpindraDirixS2MK1;
    out.add(handler.updateKnobLEDRing(&map, out.leds(), ControlClass::Knob + 0x64, 1, false));
    out.add(handler.updateKnobLEDRing(&map, out.leds(), ControlClass::Knob + 0x65, 0, false));
    for (uint32_t n = 0; n <= 49; ++n) {
        const Assignment* a = map.findAssignmentByControlId(buttonId(n));
        uint32_t led = 0;
        if (a != nullptr && LEDTables::findButtonLED(table, n, led, true))
            out.byAssignment(*a, led);
    }
    // The two device values are read once, so both shift LEDs show the same standby brightness
    // even if another thread changes the values meanwhile.
    const uint8_t standby = s2mk1StandbyBrightness(handler.led0.load(), handler.led1.load());
    out.raw(7, handler.getShiftMode(0) ? kRawLit : standby);
    out.raw(39, handler.getShiftMode(2) ? kRawLit : standby);
    out.off({11, 10, 9, 8, 43, 42, 41, 40, 50, 48});
}

void s2mk2LEDs(DirixMapHandler& handler, const ControllerMap& map, LedWriter& out) {
    out.levels({61, 65}, kLit);
    out.add(handler.updateKnobLEDRing(&map, out.leds(), ControlClass::Knob + 0x64, 0, false));
    out.add(handler.updateKnobLEDRing(&map, out.leds(), ControlClass::Knob + 0x65, 1, false));
    // Buttons 0 to 52 mix RGB and single-colour LEDs, so each one's rule is chosen by whether its
    // assignment has LED children.
    rgbOrButtonRule(out, map, LEDTables::SpindraDirixS2MK2, 0, 52);
    // Comes after the button step, so these three end dark whatever was written to them before.
    out.off({27, 28, 29});
}

void s4mk1LEDs(DirixMapHandler& handler, const ControllerMap& map, LedWriter& out) {
    const LEDTables::Table& table = LEDTables::SpindraDirixS4MK1;
    out.add(handler.updateKnobLEDRing(&map, out.leds(), ControlClass::Knob + 0x66, 3, false));
    out.add(handler.updateKnobLEDRing(&map, out.leds(), ControlClass::Knob + 0x64, 2, false));
    out.add(handler.updateKnobLEDRing(&map, out.leds(), ControlClass::Knob + 0x65, 1, false));
    out.add(handler.updateKnobLEDRing(&map, out.leds(), ControlClass::Knob + 0x67, 0, false));
    // Buttons whose LEDs this pass does not drive from an assignment. Their numbers are button
    // numbers and must not be mixed up with the LED numbers written further down.
    auto skipped = [](uint32_t n) {
        return (n >= 20 && n <= 23) || (n >= 37 && n <= 39) || (n >= 44 && n <= 47) || n == 64 ||
               (n >= 80 && n <= 84) || n == 88;
    };
    for (uint32_t n = 0; n <= 95; ++n) {
        // A skipped button is treated like an unmapped one, which saves its lookup in the map.
        const Assignment* a = skipped(n) ? nullptr : map.findAssignmentByControlId(buttonId(n));
        uint32_t led = 0;
        if (a != nullptr && LEDTables::findButtonLED(table, n, led, false))
            out.byAssignment(*a, led);
    }
    out.level(24, handler.getShiftMode(0) ? kLit : 0);
    out.level(64, handler.getShiftMode(2) ? kLit : 0);
    const bool left = handler.getDeckState(0);
    const bool right = handler.getDeckState(2);
    // Each deck switch has a pair of LEDs in opposite states: one at the lit level, the other at
    // level 0, swapped when getDeckState changes.
    out.level(36, left ? kLit : 0);
    out.level(37, left ? 0 : kLit);
    out.level(188, right ? kLit : 0);
    out.level(189, right ? 0 : kLit);
    for (uint32_t led = 50; led <= 55; ++led)
        out.level(led, kLit);
    for (uint32_t led = 170; led <= 175; ++led)
        out.level(led, kLit);
    for (uint32_t led = 58; led <= 62; ++led)
        out.level(led, kLit);
    for (uint32_t led = 162; led <= 166; ++led)
        out.level(led, kLit);
    // None of these numbers occurs among the LEDs lit just above. When an LED is moved from one
    // group to the other, take it out of its old list, or the later write wins.
    out.off({48,  49,  168, 169, 56, 57, 160, 161, 63, 167, 159, 158, 14, 113, 12, 112, 10, 120, 15,  11,
             114, 122, 115, 123, 0,  1,  2,   3,   4,  5,   6,   7,   38, 190, 39, 191, 34, 35,  186, 187});
}

void x1mk1LEDs(const ControllerMap& map, LedWriter& out) {
    const LEDTables::Table& table = LEDTables::SpindraDirixX1MK1;
    // Page index 1 lights the LED; on any other page it is cleared, not set to level 0, which is
    // how the button rule shows an enabled but unlit button.
    if (currentPageIndex(map) == 1)
        out.level(28, kLit);
    else
        out.off(28);
    for (uint32_t n = 0; n <= 38; ++n) {
        const Assignment* a = map.findAssignmentByControlId(buttonId(n));
        uint32_t led = 0;
        if (a != nullptr && LEDTables::findButtonLED(table, n, led, false))
            out.byAssignment(*a, led);
    }
}

void x1mk2LEDs(DirixMapHandler& handler, const ControllerMap& map, LedWriter& out, ControllerBase& proxy) {
    const LEDTables::Table& table = LEDTables::SpindraDirixX1MK2;
    out.level(17, kLit);
    if (Interfaces::LEDDisplay* digits = proxy.getLEDDisplay()) {
        out.add(handler.updateSegmentDisplay(&map, *digits, ControlClass::Knob + 0x64, 0));
        out.add(handler.updateSegmentDisplay(&map, *digits, ControlClass::Knob + 0x65, 3));
    }
    // Pairs of knob number and LED. The middle two are crossed, 0x68 with LED 11 and 0x67 with LED
    // 12, so the LED cannot be computed from the knob number.
    constexpr std::pair<uint32_t, uint32_t> kValueLEDs[] = {{0x66, 10}, {0x68, 11}, {0x67, 12}, {0x69, 13}};
    // A disabled knob is shown like one at zero, with level 0. A knob without an assignment leaves
    // its LED as it was.
    for (const auto& [index, led] : kValueLEDs)
        if (const Assignment* a = map.findAssignmentByControlId(ControlClass::Knob + index))
            out.level(led, a->enabled && a->normalizedValue > 0.0f ? kLit : 0);
    out.add(handler.updateKnobLEDRings(&map, out.leds(), 1, false));
    for (uint32_t n = 0; n <= 36; ++n) {
        const Assignment* a = map.findAssignmentByControlId(buttonId(n));
        if (a == nullptr)
            continue;
        if (!a->ledChildren.empty()) {
            // LED 19 stands for every button with LED children that the switch does not name, so a
            // further RGB button needs its own case or it would write to LED 19 too.
            uint32_t led = 19;
            switch (n) {
            case 20:
                led = 40;
                break;
            case 21:
                led = 37;
                break;
            case 22:
                led = 28;
                break;
            case 23:
                led = 25;
                break;
            case 28:
                led = 34;
                break;
            case 29:
                led = 31;
                break;
            case 30:
                led = 22;
                break;
            default:
                break;
            }
            // With true as the last argument, a disabled assignment with one or two children
            // leaves its LED alone instead of turning it black.
            rgbRule(out, *a, led, true);
            continue;
        }
        uint32_t led = 0;
        if (LEDTables::findButtonLED(table, n, led, false))
            out.byAssignment(*a, led);
    }
}

void z1LEDs(DirixMapHandler& handler, const ControllerMap& map, LedWriter& out) {
    out.level(18, kLit);
    // Indexed by button number, so it needs one entry for each of the buttons 0 to 4 in the loop
    // below.
    constexpr uint32_t kLEDs[] = {15, 18, 17, 20, 14};
    for (uint32_t n = 0; n <= 4; ++n) {
        const Assignment* a = map.findAssignmentByControlId(buttonId(n));
        // Assignments with LED children are left out; this model writes its buttons only as raw
        // single-colour bytes.
        if (a != nullptr && a->ledChildren.empty())
            out.rawByAssignment(*a, kLEDs[n]);
    }
    out.add(handler.updateKnobLEDRing(&map, out.leds(), ControlClass::Knob + 0x0E, 0, false));
    out.add(handler.updateKnobLEDRing(&map, out.leds(), ControlClass::Knob + 0x0F, 1, false));
}

// The Z2's button LEDs: a single LED (or two driven alike), or an RGB LED.
struct Z2ButtonLED {
    uint8_t button;
    uint8_t led;
    uint8_t secondLed; // 0: none
    bool rgb;
};
// An RGB entry names the first of three consecutive bytes, which is why these LEDs are three apart
// (28, 31, 34, 37 and 40, 43, 46, 49). Buttons 12 and 13 are the two that drive a pair of LEDs.
constexpr Z2ButtonLED kZ2ButtonLEDs[] = {
    {0, 130, 0, false}, {1, 131, 0, false},  {2, 2, 0, false},    {3, 4, 0, false},    {4, 3, 0, false},
    {8, 16, 0, false},  {9, 24, 0, false},   {12, 17, 18, false}, {13, 25, 26, false}, {14, 19, 0, false},
    {15, 27, 0, false}, {16, 127, 0, false}, {17, 12, 0, false},  {18, 14, 0, false},  {19, 15, 0, false},
    {24, 8, 0, false},  {25, 6, 0, false},   {26, 28, 0, true},   {27, 31, 0, true},   {28, 34, 0, true},
    {29, 37, 0, true},  {30, 13, 0, false},  {32, 5, 0, false},   {33, 7, 0, false},   {34, 9, 0, false},
    {35, 40, 0, true},  {36, 43, 0, true},   {37, 46, 0, true},   {38, 49, 0, true},   {39, 21, 0, false},
    {40, 20, 0, false}, {41, 22, 0, false},  {42, 23, 0, false},
};

void z2LEDs(const ControllerMap& map, LedWriter& out) {
    out.level(4, kLit);
    out.level(5, currentPageIndex(map) == 1 ? kLit : 0);
    out.off({10, 0, 1, 11});
    // Starts right behind the last RGB button LED, whose bytes are 49 to 51, so no button's colour
    // is cleared here.
    out.offRange(52, 93);
    for (const Z2ButtonLED& entry : kZ2ButtonLEDs) {
        const Assignment* a = map.findAssignmentByControlId(buttonId(entry.button));
        if (a == nullptr)
            continue;
        if (entry.rgb) {
            // The same choice as the RGB rule without the three-child condition for black:
            // disabled turns black with any number of children, enabled needs three to get a
            // colour.
            if (!a->enabled)
                out.black(entry.led);
            else if (a->ledChildren.size() >= 3)
                out.colourByMode(*a, entry.led, hostColourLowBits);
            continue;
        }
        out.rawByAssignment(*a, entry.led);
        if (entry.secondLed != 0)
            out.rawByAssignment(*a, entry.secondLed);
    }
}

// --- the screen models ---

// A two-LED button: which buttons, and the page condition under which the second LED (variant 1) is driven.
enum class VariantRule : uint8_t { Always, FirstDeck, SecondDeck };
struct TwoLEDButtons {
    std::initializer_list<uint32_t> buttons;
    // The page collection whose position decides the variant. On the D2 it is not used for that,
    // because deckPosition reads the single current index there.
    uint32_t section;
    VariantRule rule;
};

// A button without a table entry that drives one of two groups of four LEDs instead.
struct LEDGroupButton {
    uint32_t button;
    uint32_t section;
    uint32_t variantOneFirst; // variant 1 lights these four
    uint32_t variantZeroFirst;
};

// A deck section's shift LED and the LEDs lit for its first deck (page positions 0 and 1) or its second.
struct DeckSectionLEDs {
    uint32_t section;
    uint32_t shift;
    std::initializer_list<uint32_t> firstDeck;
    std::initializer_list<uint32_t> secondDeck;
};

// The LEDs of the settings button(s), the template arrows and the other screen buttons.
struct ScreenButtons {
    std::initializer_list<uint32_t> settings, previous, next, others;
};

// Spans and the reference point to the tables below and own nothing, so those tables must stay at
// namespace scope and be defined before the model that uses them. A copied initializer_list
// likewise does not keep its numbers alive.
struct ScreenModelLEDs {
    std::span<const TwoLEDButtons> twoLEDs;
    std::span<const LEDGroupButton> groups;
    // Included in every loop over the buttons. It must stay below 176, the capacity of
    // ButtonLEDPlan and ButtonSlots; the S8's 175 already uses all of it.
    uint32_t lastButton;
    const char* traceCategory;
    std::span<const DeckSectionLEDs> decks;
    const ScreenButtons& screenButtons;
    std::initializer_list<uint32_t> heldDark; // off after every change
};

const TwoLEDButtons kD2TwoLEDs[] = {{{36, 48, 49, 50, 51}, 0, VariantRule::FirstDeck}, {{54}, 0, VariantRule::Always}};
// The S5 is the reverse of the D2 and S8: its second LED is driven while the second deck is
// current, at page positions 2 and above.
const TwoLEDButtons kS5TwoLEDs[] = {{{24, 49, 54, 55}, 0, VariantRule::SecondDeck},
                                    {{89, 103, 104, 111}, 2, VariantRule::SecondDeck}};
const TwoLEDButtons kS8TwoLEDs[] = {{{28, 40, 41, 42, 43}, 0, VariantRule::FirstDeck},
                                    {{46, 110}, 0, VariantRule::Always},
                                    {{92, 104, 105, 106, 107}, 2, VariantRule::FirstDeck}};
// At variant 1, button 36 drives LEDs 64 to 67 and clears 60 to 63; at variant 0 it is the other
// way round. A group button must also be listed among the two-LED buttons, as 36 is, or its
// variant would stay 0.
constexpr LEDGroupButton kD2Groups[] = {{36, 0, 64, 60}};
constexpr LEDGroupButton kS8Groups[] = {{28, 0, 64, 60}, {92, 2, 182, 178}};

const DeckSectionLEDs kD2Decks[] = {{0, 55, {54}, {53}}};
const DeckSectionLEDs kS5Decks[] = {{0, 49, {38, 40}, {39, 41}}, {2, 153, {142, 144}, {143, 145}}};
const DeckSectionLEDs kS8Decks[] = {{0, 55, {54}, {53}}, {2, 173, {172}, {171}}};
const ScreenButtons kD2ScreenButtons{{29}, {32}, {36}, {30, 31, 33, 34, 35}};
const ScreenButtons kS5ScreenButtons{{28, 132}, {31, 135}, {35, 139}, {29, 30, 133, 134, 32, 33, 34, 136, 137, 138}};
const ScreenButtons kS8ScreenButtons{{29, 147}, {32, 150}, {36, 154}, {30, 31, 148, 149, 33, 34, 35, 151, 152, 153}};

// Seven values in the order of the struct's fields. The D2 and S5 hold no LEDs dark, hence their
// empty last list, and the S5 has no LED groups.
const ScreenModelLEDs kD2LEDs{kD2TwoLEDs, kD2Groups, 71, "-QHL.Mapping.Updates.D2", kD2Decks, kD2ScreenButtons, {}};
const ScreenModelLEDs kS5LEDs{kS5TwoLEDs, {}, 111, "-QHL.Mapping.Updates.S5", kS5Decks, kS5ScreenButtons, {}};
const ScreenModelLEDs kS8LEDs{kS8TwoLEDs,
                              kS8Groups,
                              175,
                              "-QHL.Mapping.Updates.S8",
                              kS8Decks,
                              kS8ScreenButtons,
                              {300, 301, 302, 303, 298, 299, 304, 305, 306, 307}};

// A null result doubles as the test for a screenless model; the update methods below use it to
// leave without writing.
const ScreenModelLEDs* screenModelLEDs(DirixModel model) {
    switch (model) {
    case DirixModel::D2:
        return &kD2LEDs;
    case DirixModel::S5:
        return &kS5LEDs;
    case DirixModel::S8:
        return &kS8LEDs;
    default:
        return nullptr;
    }
}

// The page position that decides a deck's variant: the D2 has one collection (its current index), the S5 and S8
// one per deck.
uint32_t deckPosition(DirixModel model, const ControllerMap& map, uint32_t section) {
    return model == DirixModel::D2 ? currentPageIndex(map) : currentPagePosition(map, section);
}

// How many writers of a whole pass write each LED. A control whose LEDs no other control and no other step write
// can have its LEDs rewritten alone and get the bytes of the whole pass; an LED written twice in a pass would take
// another order's value, or flip and back.
class LEDWriters {
public:
    // Counts start at zero, and the chain LEDs are then marked as shared, since a button that
    // touched one would compete with the ring step.
    explicit LEDWriters(const LEDTables::Table& table) : m_table(table), m_writers(table.ledCount, 0) {
        // Chains (knob rings, meters, scales) belong to the ring and meter steps.
        for (const LEDTables::Range& range : table.ranges)
            if (range.groupKind == Interfaces::kLEDChain)
                for (uint32_t led = range.first; led <= range.last; ++led)
                    addShared(led);
    }

    // The LEDs of one writer (an RGB LED counts whole), each once.
    std::vector<uint32_t> add(std::span<const uint32_t> leds) {
        std::vector<uint32_t> whole;
        for (const uint32_t led : leds)
            wholeLED(led, whole);
        // One button may name the same LED for both variants, or an RGB LED through several of its
        // bytes. Without removing the repeats it would count as two writers and lose its claim to
        // its own LED.
        std::sort(whole.begin(), whole.end());
        whole.erase(std::unique(whole.begin(), whole.end()), whole.end());
        for (const uint32_t led : whole)
            ++m_writers[led];
        return whole;
    }
    // An LED that a step other than the controls' writes.
    void addShared(uint32_t led) {
        std::vector<uint32_t> whole;
        wholeLED(led, whole);
        // Sets 2 instead of adding 1, so a single call is enough to rule the LED out. It works
        // before or after the controls are counted, since a later add only takes the count further
        // from 1.
        for (const uint32_t l : whole)
            m_writers[l] = 2;
    }
    void addShared(std::initializer_list<uint32_t> leds) {
        for (const uint32_t led : leds)
            addShared(led);
    }
    bool alone(const std::vector<uint32_t>& leds) const {
        // An empty list passes, so a control without LEDs counts as alone and does not force a
        // whole pass when it moves.
        return std::all_of(leds.begin(), leds.end(), [this](uint32_t led) { return m_writers[led] == 1; });
    }

private:
    void wholeLED(uint32_t led, std::vector<uint32_t>& out) const {
        // LED numbers beyond the table's count are dropped here, which keeps the counters from
        // being indexed out of range.
        if (led >= m_writers.size())
            return;
        for (const LEDTables::Range& range : m_table.ranges) {
            if (led < range.first || led > range.last)
                continue;
            if (range.kind == Interfaces::kRGBLED) {
                // Integer division rounds down to the start of the triple: in a range beginning at
                // 25, LED 30 gives 25 + 5 / 3 * 3 = 28, so bytes 28 to 30 are added together.
                const uint32_t first = range.first + (led - range.first) / 3 * 3;
                for (uint32_t l = first; l < first + 3 && l < m_writers.size(); ++l)
                    out.push_back(l);
                return;
            }
            // The LED lies in a range that is not RGB, so the search ends and it is added alone,
            // just like an LED that no range covers.
            break;
        }
        out.push_back(led);
    }

    const LEDTables::Table& m_table;
    std::vector<uint8_t> m_writers;
};

// What the LED table says about each button of a screen model, worked out once per model: the LED the button
// drives for either variant, its RGB pad, and which two-LED or LED-group entry it belongs to.
class ButtonLEDPlan {
public:
    // One slot for each of the buttons 0 to 175, the highest number a screen model uses.
    static constexpr uint32_t kCapacity = 176;
    // Marks a missing LED. Zero could not serve, because it is a possible LED number.
    static constexpr uint16_t kNone = 0xFFFF;
    static constexpr uint8_t kNoEntry = 0xFF;

    struct Button {
        std::array<uint16_t, 2> led{kNone, kNone}; // by variant (0, 1)
        uint16_t pad = kNone;
        uint8_t twoLEDs = kNoEntry; // index into the model's two-LED entries
    };

    ButtonLEDPlan(const LEDTables::Table& table, const ScreenModelLEDs& model) {
        for (uint32_t n = 0; n <= model.lastButton && n < kCapacity; ++n) {
            Button& button = m_buttons[n];
            for (const uint32_t variant : {0u, 1u}) {
                uint32_t led = 0;
                if (LEDTables::findButtonLED(table, n, led, variant == 1))
                    button.led[variant] = static_cast<uint16_t>(led);
            }
            uint32_t pad = 0;
            if (LEDTables::findRGBButtonLED(table, n, 0, pad))
                button.pad = static_cast<uint16_t>(pad);
            // The first entry that lists the button is kept, so a button listed in two entries
            // would follow only the earlier one's rule.
            for (size_t e = 0; e < model.twoLEDs.size(); ++e) {
                const auto& buttons = model.twoLEDs[e].buttons;
                if (std::find(buttons.begin(), buttons.end(), n) != buttons.end()) {
                    button.twoLEDs = static_cast<uint8_t>(e);
                    break;
                }
            }
        }
        // Has to follow the loop, because it reads the LEDs just entered for every button.
        findOwnLEDs(table, model);
    }

    // A number beyond the capacity gets an entry full of the "none" marks, so callers can treat it
    // like a button without LEDs.
    const Button& operator[](uint32_t n) const { return n < kCapacity ? m_buttons[n] : m_noButton; }
    // Whether button n's LEDs (either variant, the RGB pad, the LED groups) are its alone in a whole pass.
    bool hasOwnLEDs(uint32_t n) const { return n < kCapacity && m_ownLEDs[n]; }

private:
    void findOwnLEDs(const LEDTables::Table& table, const ScreenModelLEDs& model) {
        LEDWriters writers(table);
        std::vector<std::vector<uint32_t>> ledsOf(kCapacity);
        for (uint32_t n = 0; n <= model.lastButton && n < kCapacity; ++n) {
            const Button& button = m_buttons[n];
            std::vector<uint32_t> own;
            // Both variants are counted, not just the one now showing, because a page change can
            // make either of them the driven LED.
            for (const uint16_t led : {button.led[0], button.led[1], button.pad})
                if (led != kNone)
                    own.push_back(led);
            // All eight LEDs of the two groups belong to the button: whichever four are not driven
            // are turned off by the same write.
            for (const LEDGroupButton& group : model.groups)
                if (group.button == n)
                    for (uint32_t i = 0; i < 4; ++i) {
                        own.push_back(group.variantOneFirst + i);
                        own.push_back(group.variantZeroFirst + i);
                    }
            // The list is kept for a second look. Whether the button is alone can be told only
            // after the other buttons and the fixed steps have been counted.
            ledsOf[n] = writers.add(own);
        }
        // Shift, deck, screen-button and held-dark LEDs are written by steps of their own in a
        // whole pass. A button that shares one must not be rewritten alone, or it would override
        // the later step's value.
        for (const DeckSectionLEDs& deck : model.decks) {
            writers.addShared(deck.shift);
            writers.addShared(deck.firstDeck);
            writers.addShared(deck.secondDeck);
        }
        const ScreenButtons& screen = model.screenButtons;
        for (const auto& list : {screen.settings, screen.previous, screen.next, screen.others, model.heldDark})
            writers.addShared(list);
        // A loop of its own, run last, when all the counts are final.
        for (uint32_t n = 0; n <= model.lastButton && n < kCapacity; ++n)
            m_ownLEDs[n] = writers.alone(ledsOf[n]);
    }

    std::array<Button, kCapacity> m_buttons;
    Button m_noButton;
    std::bitset<kCapacity> m_ownLEDs;
};

const ButtonLEDPlan& buttonLEDPlan(DirixModel model) {
    // All three plans are built on the first call, whatever the model, and kept from then on. The
    // language makes this first build of a function's static objects thread-safe.
    static const ButtonLEDPlan d2(ledTableOf(DirixModel::D2), kD2LEDs);
    static const ButtonLEDPlan s5(ledTableOf(DirixModel::S5), kS5LEDs);
    static const ButtonLEDPlan s8(ledTableOf(DirixModel::S8), kS8LEDs);
    switch (model) {
    case DirixModel::D2:
        return d2;
    case DirixModel::S5:
        return s5;
    // Stands for the S8. Callers make sure beforehand that the model has a screen, so other models
    // do not arrive here.
    default:
        return s8;
    }
}

// The variant (0 or 1) of the buttons of each two-LED entry, from the deck page positions read once per pass.
class VariantsOfPass {
public:
    // Meant to live for one pass only: positions are remembered once read, so an object kept
    // across a page change would go on answering for the old page.
    VariantsOfPass(DirixModel model, const ScreenModelLEDs& leds, const ControllerMap& map)
        : m_model(model), m_leds(leds), m_map(map) {}

    uint32_t variantOf(uint8_t entryIndex) {
        const TwoLEDButtons& entry = m_leds.twoLEDs[entryIndex];
        // Answered before any page is looked up, as this rule does not depend on the deck.
        if (entry.rule == VariantRule::Always)
            return 1;
        const uint32_t position = positionOf(entry.section);
        // At position 1 the FirstDeck rule gives 1 and the SecondDeck rule 0; at position 3 it is
        // 0 and 1.
        return entry.rule == VariantRule::FirstDeck ? (position < 2 ? 1 : 0) : (position >= 2 ? 1 : 0);
    }

private:
    uint32_t positionOf(uint32_t section) {
        // The tables use sections 0 and 2, so two slots are enough. Any other section would fall
        // into slot 1 and get section 2's remembered position, so a third one needs a slot of its
        // own.
        const size_t slot = section == 0 ? 0 : 1;
        if (!m_known[slot]) {
            m_positions[slot] = deckPosition(m_model, m_map, section);
            m_known[slot] = true;
        }
        return m_positions[slot];
    }

    DirixModel m_model;
    const ScreenModelLEDs& m_leds;
    const ControllerMap& m_map;
    std::array<uint32_t, 2> m_positions{};
    std::array<bool, 2> m_known{};
};

// --- the S4 MK2's fixed LEDs ---

struct S4MK2DeckLEDs {
    // Mind the order: the second deck's LED stands before the first deck's. In the first row,
    // position 3 lights 80 (shift), 100 and 132 and sets 97 to level 0.
    uint32_t section, shift, secondDeck, firstDeck, secondDeckToo;
};
constexpr S4MK2DeckLEDs kS4MK2Decks[] = {{0, 80, 100, 97, 132}, {2, 88, 106, 103, 135}};
// The status LEDs of the host values of knobs 0x68 ... 0x7B.
constexpr uint32_t kS4MK2StatusLEDs[20] = {15,  23,  7,  31, 96, 102, 99, 105, 98, 104,
                                           101, 107, 34, 35, 36, 37,  32, 33,  38, 39};
// Used in two places that belong together: the whole pass turns these off at its end, and the
// ownership count marks them as shared so that no button rewrites them alone.
constexpr std::initializer_list<uint32_t> kS4MK2HeldDark = {172, 173, 40, 42, 43, 44, 45};
constexpr uint32_t kS4MK2LedControls = DirixS4MK2::MapHandler::kLedControlCount;
using S4MK2ControlSet = std::bitset<kS4MK2LedControls>;

// The S4 MK2's LED-bearing controls whose RGB or single LED is theirs alone.
const S4MK2ControlSet& s4mk2ControlsWithOwnLEDs() {
    // Worked out on the first call and kept, since it depends on the fixed tables alone and not on
    // the template.
    static const S4MK2ControlSet alone = [] {
        const LEDTables::Table& table = LEDTables::SpindraDirixS4MK2;
        LEDWriters writers(table);
        std::array<std::vector<uint32_t>, kS4MK2LedControls> ledsOf;
        for (uint32_t i = 0; i < kS4MK2LedControls; ++i) {
            std::vector<uint32_t> own;
            uint32_t led = 0;
            // A control can have both an RGB and a single LED. Both go into its list, and it
            // counts as alone only if no other writer touches either.
            if (LEDTables::findRGBButtonLED(table, i, 0, led))
                own.push_back(led);
            if (LEDTables::findButtonLED(table, i, led, false))
                own.push_back(led);
            ledsOf[i] = writers.add(own);
        }
        for (const S4MK2DeckLEDs& deck : kS4MK2Decks)
            writers.addShared({deck.shift, deck.secondDeck, deck.firstDeck, deck.secondDeckToo});
        for (const uint32_t led : kS4MK2StatusLEDs)
            writers.addShared(led);
        writers.addShared(kS4MK2HeldDark);
        S4MK2ControlSet set;
        for (uint32_t i = 0; i < kS4MK2LedControls; ++i)
            set[i] = writers.alone(ledsOf[i]);
        return set;
    }();
    return alone;
}

// The assignment of each button 0..last as the template's lookup finds it (own store, then the current page of the
// first and of the third collection), gathered from each store's range of button ids instead of one lookup per
// button.
class ButtonSlots {
public:
    static constexpr uint32_t kCapacity = 176;

    ButtonSlots(const ControllerMap& map, uint32_t last) : m_map(map) {
        // Only a DirixMap gives access to its page collections by index, which the gathering
        // needs. For any other map, at() falls back to one lookup per button.
        const auto* dirix = dynamic_cast<const DirixMap*>(&map);
        m_gathered = dirix != nullptr && last < kCapacity;
        if (!m_gathered)
            return;
        // The array has no initial values of its own, and gather takes a null slot to mean that no
        // store has held the button yet.
        m_slots.fill(nullptr);
        // The order of these calls decides who wins: the map's own store comes first and pages
        // fill only the slots still empty. Gathering the pages first would let them hide the map's
        // own assignments.
        gather(*dirix, last);
        for (size_t c = 0; c < dirix->getSectionCount(); c += 2)
            if (const AssignmentMapCollBase* pages = dirix->collectionAt(c); pages != nullptr && pages->currentPage())
                gather(*pages->currentPage(), last);
    }

    // The button must not be above the last one given to the constructor; beyond the capacity the
    // slot array would be read out of range.
    const Assignment* at(uint32_t button) const {
        return m_gathered ? m_slots[button] : m_map.findAssignmentByControlId(buttonId(button));
    }

private:
    // The first store that holds a button wins, as in the lookup.
    void gather(const IMapAssignmentStorage& store, uint32_t last) {
        for (const ControlEntry& entry : store.assignmentsOfControls(buttonId(0), buttonId(last))) {
            const Assignment*& slot = m_slots[entry.controlId - ControlClass::Button];
            if (slot == nullptr)
                slot = entry.assignment;
        }
    }

    const ControllerMap& m_map;
    bool m_gathered = false;
    std::array<const Assignment*, kCapacity> m_slots;
};

} // namespace

// --- the handler ---

void DirixMapHandler::writeTrace(const char* category, const std::string& message) const {
    GP::trace(category, message.data(), message.size());
}

// Null means that nothing may be written now: no controller, one being detached or not connected,
// or no current template. Each update method asks here and leaves on null, so after a valid answer
// currentTemplate can be used.
Interfaces::LEDsV1* DirixMapHandler::ledsForUpdate() const {
    ControllerBase* proxy = getController();
    if (proxy == nullptr || detaching.load() || !connected.load() || currentTemplate == nullptr)
        return nullptr;
    if (LEDsV1* leds = proxy->getLEDsV1())
        return leds;
    // Reached when the controller gives no LEDsV1 directly. The cast yields null when its LEDs are
    // of another kind, which callers treat like a missing device.
    return dynamic_cast<LEDsV1*>(proxy->getLEDs());
}

// LEDs are brought up to date first, by rewriting only the moved controls if that gives the same
// bytes and by a whole pass otherwise; then the screens, and finally the list of moved controls is
// used up.
void DirixMapHandler::onMapChanged(const MapChange& change) {
    keepModifiedMark(change);
    // A change that may reach beyond values makes the thread forget which template it was filled
    // from. This comes before updateScreens, which chooses between refreshing values and a full
    // event.
    if (m_thread && !change.valuesOnly)
        m_thread->forgetFilledTemplate();
    // Every template of the family's handlers is one of its maps.
    auto* dirix = static_cast<DirixMap*>(currentTemplate);
    // After control events that moved values only: the controls they moved, when known.
    const bool movedKnown =
        dirix != nullptr && change.changeKind == ChangeValues && change.valuesOnly && dirix->changedControls().known();
    const std::span<const uint32_t> movedIds =
        movedKnown ? dirix->changedControls().ids() : std::span<const uint32_t>{};
    // Null and an empty list differ: null says the moved controls are not known and everything
    // must be refreshed, an empty list says that none moved. The pointer leads to a local variable
    // and is good for this call only.
    const std::span<const uint32_t>* moved = movedKnown ? &movedIds : nullptr;
    if (LEDsV1* leds = ledsForUpdate()) {
        const LedPassKey key = ledPassKey(*leds);
        bool changed = false;
        // Three things are needed: the moved controls are known, the last whole pass found the
        // shortcut usable, and the key shows that nothing else the LEDs depend on has changed
        // since.
        const bool movedOnly = moved != nullptr && m_movedLEDsOnly && key == m_lastLedPass &&
                               updateMovedLEDs(*currentTemplate, *leds, *moved, changed);
        if (!movedOnly) {
            // May overwrite the flag, because updateMovedLEDs returns false only before its first
            // write, so no change is lost.
            changed = updateAllLEDs(*currentTemplate, *leds);
            m_lastLedPass = key;
            // Asked after the pass, not before: for the screen models the answer depends on
            // whether this very pass failed to find an LED.
            m_movedLEDsOnly = allowsMovedLEDsOnly(*currentTemplate);
        }
        if (changed) {
            if (m_thread)
                m_thread->requestLEDRefresh();
            else
                leds->flush(false);
        }
    } else {
        // This change did not reach any buffer, so the next update has to be a whole pass to catch
        // up.
        m_movedLEDsOnly = false;
    }
    if (m_thread)
        updateScreens(change, moved);
    // Last, because the LED and screen steps above still read the ids through the span.
    if (dirix != nullptr)
        dirix->changedControls().consume();
}

// Called only when there is an update thread, which is used here without a further test.
void DirixMapHandler::updateScreens(const MapChange& change, const std::span<const uint32_t>* moved) {
    if (currentTemplate != nullptr && !reloading.load()) {
        // Control events move values only: the names of the last fill still hold.
        const uint32_t mode = displayMode();
        // With known controls only their values are refreshed, otherwise all of them. A false from
        // either refresh leads to the full control event below.
        const bool valuesOnly = change.changeKind == ChangeValues && change.valuesOnly &&
                                (moved != nullptr ? m_thread->refreshValuesOf(currentTemplate, mode, *moved)
                                                  : m_thread->refreshValues(currentTemplate, 0, mode));
        if (!valuesOnly)
            m_thread->onControlEvent(currentTemplate, 0);
        // The list is redrawn only for changes that can alter it or its marked entry; value
        // changes pass by.
        switch (change.changeKind) {
        case ChangeRefresh:
        case ChangeTemplateList:
        case ChangeCurrentTemplate:
        case ChangeCurrentPage:
            m_thread->drawList(mode, templates, getCurrentTemplateIndex());
            break;
        default:
            break;
        }
    }
    // Runs even when the block above was skipped during a reload or without a template.
    m_thread->wake();
}

DirixMapHandler::LedPassKey DirixMapHandler::ledPassKey(const LEDsV1& leds) const {
    const ControllerMap* map = currentTemplate;
    // Holds what a whole pass depends on apart from the control values: the template, its current
    // pages in sections 0 and 2, the buffer, the screen shown, and the template count and index
    // behind the arrows. A new input to a pass belongs here too, or the shortcut would leave old
    // LEDs standing. Needs a current template.
    return LedPassKey{map,
                      {map->getCurrentPage(0, 0), map->getCurrentPage(0, 2)},
                      &leds,
                      displayMode(),
                      templates.size(),
                      getCurrentTemplateIndex()};
}

bool DirixMapHandler::updateAllLEDs(const ControllerMap& map, LEDsV1& leds) {
    if (!m_info.updateThread)
        return updateScreenlessLEDs(map, leds);
    // The order matters where steps share an LED: the later one's value stays. Joining with |=
    // runs every step even after a change was found.
    bool changed = updateSectionLEDs(&map);
    changed |= updateMappedLEDs(&map);
    changed |= updateScreenButtonLEDs(&map);
    changed |= updateNavigationLEDs(&map);
    return changed;
}

bool DirixMapHandler::allowsMovedLEDsOnly(const ControllerMap& map) const {
    switch (m_info.model) {
    case DirixModel::D2:
    case DirixModel::S5:
    case DirixModel::S8:
        // After a pass that could not find some button's LEDs, whole passes continue, so the
        // failure is met and traced again on each of them.
        return !m_ledFailures;
    case DirixModel::S4MK2: {
        // The colour step writes a control once per store that holds it: held twice, its LED would change and
        // change back in every whole pass.
        const auto& dirix = static_cast<const DirixMap&>(map);
        std::array<uint8_t, kS4MK2LedControls> holders{};
        auto count = [&](const IMapAssignmentStorage& store) {
            for (const ControlEntry& entry : store.assignmentsOfControls(buttonId(0), buttonId(kS4MK2LedControls - 1)))
                ++holders[entry.controlId - ControlClass::Button];
        };
        // Counts the same stores that the colour step writes: the map's own and the current pages
        // of collections 0 and 2. If a button is in the map and on one page, its count is 2 and
        // the shortcut is refused.
        count(map);
        for (const size_t c : {size_t{0}, size_t{2}})
            if (const AssignmentMapCollBase* pages = dirix.collectionAt(c); pages && pages->currentPage())
                count(*pages->currentPage());
        return std::all_of(holders.begin(), holders.end(), [](uint8_t n) { return n <= 1; });
    }
    default:
        return false;
    }
}

// False means that nothing was written and the caller must do a whole pass; true means that the
// moved LEDs are done and changed tells whether a byte differs. All refusals therefore have to
// stay ahead of the first write.
bool DirixMapHandler::updateMovedLEDs(const ControllerMap& map, LEDsV1& leds, std::span<const uint32_t> moved,
                                      bool& changed) {
    // Buttons only: every other control (knob rings, meters) takes the whole pass.
    const auto isButton = [](uint32_t id) { return (id & ControlClass::Mask) == ControlClass::Button; };
    // An empty list passes this test; nothing is then written and the result is true with no
    // change.
    if (!std::all_of(moved.begin(), moved.end(), isButton))
        return false;
    if (m_info.model == DirixModel::S4MK2) {
        const S4MK2ControlSet& alone = s4mk2ControlsWithOwnLEDs();
        // Buttons numbered past the LED-bearing controls do not block the shortcut. The bound also
        // protects the bitset from being read outside its size.
        for (const uint32_t id : moved)
            if (const uint32_t i = id - ControlClass::Button; i < kS4MK2LedControls && !alone[i])
                return false;
        auto* s4 = dynamic_cast<DirixS4MK2::MapHandler*>(this);
        if (s4 == nullptr)
            return false;
        const auto& dirix = static_cast<const DirixMap&>(map);
        // The stores in the order of the whole pass.
        for (const uint32_t id : moved) {
            // The page of collection 2 is written first, then that of collection 0, then the map's
            // own store. Since the last write stays, this order has to match updateScreenlessLEDs.
            const uint32_t i = id - ControlClass::Button;
            for (const size_t c : {size_t{2}, size_t{0}})
                if (const AssignmentMapCollBase* pages = dirix.collectionAt(c); pages && pages->currentPage())
                    changed |= s4->updateRGBLEDsOf(*pages->currentPage(), i);
            changed |= s4->updateRGBLEDsOf(map, i);
        }
        return true;
    }
    const ScreenModelLEDs* model = screenModelLEDs(m_info.model);
    if (model == nullptr)
        return false;
    const ButtonLEDPlan& plan = buttonLEDPlan(m_info.model);
    // One moved button that shares an LED is enough to refuse. Buttons above the model's last one
    // are let through, because writeMappedLEDs ignores them.
    for (const uint32_t id : moved)
        if (const uint32_t n = id - ControlClass::Button; n <= model->lastButton && !plan.hasOwnLEDs(n))
            return false;
    changed = writeMappedLEDs(map, leds, &moved);
    return true;
}

bool DirixMapHandler::updateScreenlessLEDs(const ControllerMap& map, LEDsV1& leds) {
    LedWriter out(leds);
    // Dereferenced without a test: the buffer passed in came from ledsForUpdate, which gives none
    // without a controller.
    ControllerBase& proxy = *getController();
    switch (m_info.model) {
    case DirixModel::F1:
        f1LEDs(*this, map, out, proxy);
        return out.changed();
    case DirixModel::S2MK1:
        s2mk1LEDs(*this, map, out);
        return true; // sent after every change
    case DirixModel::S2MK2:
        s2mk2LEDs(*this, map, out);
        return out.changed();
    case DirixModel::S4MK1:
        s4mk1LEDs(*this, map, out);
        return true;
    case DirixModel::S4MK2:
        if (Interfaces::LEDDisplay* digits = proxy.getLEDDisplay()) {
            for (uint32_t group = 0; group < 4; ++group)
                out.add(digits->setSegments(group, group % 2 == 0 ? 0xFCu : 0x7Cu));
        }
        out.add(updateDeckLEDs(&map));
        out.add(updateMeterLEDs(&map));
        if (auto* s4 = dynamic_cast<DirixS4MK2::MapHandler*>(this)) {
            // The colour step reads one store: the current deck pages first and the template's own store last,
            // so that what the template's lookup finds first is what stays lit.
            const auto& dirix = static_cast<const DirixMap&>(map);
            for (const size_t c : {size_t{2}, size_t{0}})
                if (const AssignmentMapCollBase* pages = dirix.collectionAt(c); pages && pages->currentPage())
                    out.add(s4->updateRGBLEDs(*pages->currentPage()));
            out.add(s4->updateRGBLEDs(map));
        }
        // Comes after the colour step, so these LEDs end dark even if a button wrote to one of
        // them.
        out.off(kS4MK2HeldDark);
        return out.changed();
    case DirixModel::X1MK1:
        x1mk1LEDs(map, out);
        return true;
    case DirixModel::X1MK2:
        x1mk2LEDs(*this, map, out, proxy);
        return true;
    case DirixModel::Z1:
        z1LEDs(*this, map, out);
        return out.changed();
    case DirixModel::Z2:
        z2LEDs(map, out);
        return out.changed();
    default:
        return false;
    }
}

bool DirixMapHandler::updateDeckLEDs(const ControllerMap* map) {
    // For other models this yields null and the method returns false, so calling it there changes
    // nothing.
    LEDsV1* leds = m_info.model == DirixModel::S4MK2 && map != nullptr ? ledsForUpdate() : nullptr;
    if (leds == nullptr)
        return false;
    LedWriter out(*leds);
    for (const S4MK2DeckLEDs& deck : kS4MK2Decks) {
        const uint32_t k = currentPagePosition(*map, deck.section);
        // Position 1 is the first deck with shift: shift and first-deck LEDs lit, second-deck LEDs
        // at level 0. Position 2 is the second deck without shift.
        out.level(deck.shift, k % 2 == 1 ? kLit : 0);
        out.level(deck.secondDeck, k >= 2 ? kLit : 0);
        out.level(deck.firstDeck, k < 2 ? kLit : 0);
        out.level(deck.secondDeckToo, k >= 2 ? kLit : 0);
    }
    return out.changed();
}

bool DirixMapHandler::updateMeterLEDs(const ControllerMap* map) {
    LEDsV1* leds = m_info.model == DirixModel::S4MK2 && map != nullptr ? ledsForUpdate() : nullptr;
    if (leds == nullptr)
        return false;
    LedWriter out(*leds);
    // The last number but one is the ring, and the knobs are not in ring order: 0x66, 0x64, 0x65,
    // 0x67 go to rings 0 to 3. The S4 MK1 uses the same knobs with the rings counted the other
    // way.
    out.add(updateKnobLEDRing(map, *leds, ControlClass::Knob + 0x66, 0, false));
    out.add(updateKnobLEDRing(map, *leds, ControlClass::Knob + 0x64, 1, false));
    out.add(updateKnobLEDRing(map, *leds, ControlClass::Knob + 0x65, 2, false));
    out.add(updateKnobLEDRing(map, *leds, ControlClass::Knob + 0x67, 3, false));
    // Entry k of the table belongs to knob 0x68 + k, so 0x6C lights the LED at index 4, which is
    // 96. The bound must stay equal to the table's length.
    for (uint32_t k = 0; k < 20; ++k) {
        const Assignment* a = map->findAssignmentByControlId(ControlClass::Knob + 0x68 + k);
        if (a == nullptr)
            continue;
        // An assignment whose LED follows the control itself shows the control's last value, any
        // other the last value from the host. Either way a value above zero lights the LED.
        const int32_t value = a->isLedOnIfDown() ? a->lastValue : a->lastExtValue;
        out.level(kS4MK2StatusLEDs[k], value > 0 ? kLit : 0);
    }
    return out.changed();
}

bool DirixMapHandler::updateSectionLEDs(const ControllerMap* map) {
    const ScreenModelLEDs* model = screenModelLEDs(m_info.model);
    LEDsV1* leds = model != nullptr && map != nullptr ? ledsForUpdate() : nullptr;
    if (leds == nullptr)
        return false;
    LedWriter out(*leds);
    // Per deck: the shift LED, then the LEDs lit for the first deck and those lit for the second.
    for (const DeckSectionLEDs& deck : model->decks) {
        const uint32_t k = deckPosition(m_info.model, *map, deck.section);
        out.level(deck.shift, k % 2 == 1 ? kLit : 0);
        const bool first = k < 2;
        // The current deck's LEDs are lit and the other deck's are cleared completely, while the
        // shift LED only drops to level 0. At position 2 on the D2, LED 53 is lit and 54 is off.
        for (const uint32_t led : first ? deck.firstDeck : deck.secondDeck)
            out.level(led, kLit);
        for (const uint32_t led : first ? deck.secondDeck : deck.firstDeck)
            out.off(led);
    }
    return out.changed();
}

bool DirixMapHandler::updateMappedLEDs(const ControllerMap* map) {
    LEDsV1* leds = screenModelLEDs(m_info.model) != nullptr && map != nullptr ? ledsForUpdate() : nullptr;
    return leds != nullptr && writeMappedLEDs(*map, *leds, nullptr);
}

// Null for moved means a whole pass: every button, then the knob rings. With a list, only the
// buttons in it are written. The model must have a screen, as its entry is used without a null
// test.
bool DirixMapHandler::writeMappedLEDs(const ControllerMap& map, LEDsV1& leds, const std::span<const uint32_t>* moved) {
    const ScreenModelLEDs* model = screenModelLEDs(m_info.model);
    const bool s5 = m_info.model == DirixModel::S5;
    LedWriter out(leds);

    auto traceFailure = [&](const Assignment& a) {
        // Set before the trace test, so the shortcut is refused after a failure even when tracing
        // is off.
        m_ledFailures = true;
        // The S5 always writes the line; the D2 and S8 only build it when their category is on.
        if (!s5 && !GP::isTraceEnabled(model->traceCategory))
            return;
        writeTrace(model->traceCategory, "'updateMappedLEDs': failed to get LEDs for " + a.id);
    };

    const ButtonLEDPlan& plan = buttonLEDPlan(m_info.model);
    VariantsOfPass variants(m_info.model, *model, map);
    constexpr uint16_t kNone = ButtonLEDPlan::kNone;
    // The LEDs of button n from its assignment a (found by the template's lookup).
    auto writeButton = [&](uint32_t n, const Assignment* a) {
        // An unmapped button writes nothing, and its LEDs keep their bytes.
        if (a == nullptr)
            return;
        const ButtonLEDPlan::Button& button = plan[n];
        if (a->ledChildren.empty()) {
            const bool twoLEDs = button.twoLEDs != ButtonLEDPlan::kNoEntry;
            // Buttons outside the two-LED entries use variant 0, the LED that the table gives
            // without the second-LED flag.
            const uint32_t variant = twoLEDs ? variants.variantOf(button.twoLEDs) : 0;
            if (s5 && !a->enabled) {
                if (button.led[0] != kNone)
                    out.off(button.led[0]);
                return;
            }
            if (const uint16_t led = button.led[variant]; led != kNone) {
                out.byAssignment(*a, led);
                // The LED of the variant not showing is turned off, so a deck change does not
                // leave both lit. If both variants name the same LED this is skipped, as it would
                // clear what was just written.
                const uint16_t other = button.led[1 - variant];
                if (twoLEDs && other != kNone && other != led)
                    out.off(other);
                return;
            }
            // Reached only when the table has no LED for the chosen variant, as for a button that
            // drives a group instead. The loop finds nothing for other buttons, and they write
            // nothing.
            for (const LEDGroupButton& group : model->groups) {
                if (group.button != n)
                    continue;
                const bool one = variant == 1;
                const uint32_t lit = one ? group.variantOneFirst : group.variantZeroFirst;
                const uint32_t dark = one ? group.variantZeroFirst : group.variantOneFirst;
                for (uint32_t i = 0; i < 4; ++i)
                    out.rawByAssignment(*a, lit + i);
                for (uint32_t i = 0; i < 4; ++i)
                    out.off(dark + i);
            }
            return;
        }
        const bool hasPad = button.pad != kNone;
        const uint32_t pad = button.pad;
        if (s5) {
            // On the S5 this test comes before any look at the enabled state, so a disabled pad
            // with fewer than three children is reported as a failure too.
            if (a->ledChildren.size() < 3 || !hasPad) {
                traceFailure(*a);
                return;
            }
            uint32_t colour = 0;
            uint32_t level = 0;
            uint8_t hsb[4] = {};
            getLEDColor(a, colour, level, hsb, nullptr);
            if (hsb[3] != 0)
                out.add(leds.setHSB(pad, hsb[0], hsb[1], hsb[2]));
            else
                out.add(leds.setColorAndBrightness(pad, colour, level));
            return;
        }
        // On the D2 and S8 a disabled assignment turns its pad black without looking at the number
        // of children, so it does not count as a failure.
        if (!a->enabled) {
            if (hasPad)
                out.black(pad);
            return;
        }
        if (a->ledChildren.size() < 3 || !hasPad) {
            traceFailure(*a);
            return;
        }
        // The D2 packs the host colour differently, with the level in the two lowest bits, so
        // reading it with the other function would mix up colour and level.
        if (m_info.model == DirixModel::D2)
            out.colourByMode(*a, pad, hostColourHighBits);
        else
            out.colourByMode(*a, pad, hostColourLowBits);
    };

    // The short way looks up each moved button in the map and returns before the rings. Ids of
    // other classes or above the last button are passed over.
    if (moved != nullptr) {
        for (const uint32_t id : *moved)
            if ((id & ControlClass::Mask) == ControlClass::Button && id - ControlClass::Button <= model->lastButton)
                writeButton(id - ControlClass::Button, map.findAssignmentByControlId(id));
        return out.changed();
    }
    // Cleared only at the start of a whole pass, so the flag afterwards tells whether this pass
    // met a failure; allowsMovedLEDsOnly reads it right after.
    m_ledFailures = false;
    // Built anew for each pass, because it holds pointers to the assignments of the pages current
    // at this moment.
    const ButtonSlots slots(map, model->lastButton);
    for (uint32_t n = 0; n <= model->lastButton; ++n)
        writeButton(n, slots.at(n));

    switch (m_info.model) {
    case DirixModel::D2:
        out.add(updateKnobLEDRings(&map, leds, 1, true));
        break;
    case DirixModel::S5:
        out.add(updateKnobLEDRings(&map, leds, 2, true));
        // These four knobs are 11 ids apart (0xE3, 0xEE, 0xF9, 0x104) and use rings 2 to 5,
        // following the two that updateKnobLEDRings is asked for above.
        out.add(updateKnobLEDRing(&map, leds, ControlClass::Knob + 0xE3, 2, false));
        out.add(updateKnobLEDRing(&map, leds, ControlClass::Knob + 0xEE, 3, false));
        out.add(updateKnobLEDRing(&map, leds, ControlClass::Knob + 0xF9, 4, false));
        out.add(updateKnobLEDRing(&map, leds, ControlClass::Knob + 0x104, 5, false));
        break;
    default:
        out.add(updateKnobLEDRings(&map, leds, 2, false));
        break;
    }
    return out.changed();
}

bool DirixMapHandler::updateScreenButtonLEDs(const ControllerMap* map) {
    LEDsV1* leds = screenModelLEDs(m_info.model) != nullptr && map != nullptr ? ledsForUpdate() : nullptr;
    if (leds == nullptr)
        return false;
    LedWriter out(*leds);
    // The model's entry cannot be null here, since a buffer was asked for only when it exists.
    const ScreenButtons& buttons = screenModelLEDs(m_info.model)->screenButtons;

    out.levels(buttons.settings, kLit);
    const uint32_t mode = displayMode();
    if (mode == kTemplateScreen) {
        const size_t count = templates.size();
        const size_t index = getCurrentTemplateIndex();
        // Wrapping is on when the property is 0, which is also the default when the template does
        // not set it.
        const bool wraps = map->getIntProperty(PropertyKey::WrapMode, 0) == 0;
        // With three templates, the last one current and no wrapping, previous is lit and next is
        // at level 0; with wrapping both are lit. Fewer than two templates leave nothing to step
        // to, so both stay unlit.
        const bool previous = count >= 2 && (wraps || index != 0);
        const bool next = count >= 2 && (wraps || index + 1 < count);
        out.levels(buttons.previous, previous ? kLit : 0);
        out.levels(buttons.next, next ? kLit : 0);
    } else if (mode == kSettingsScreen) {
        // On the settings screen the S5 keeps both arrow buttons lit, while the D2 and S8 turn
        // theirs off.
        if (m_info.model == DirixModel::S5) {
            out.levels(buttons.previous, kLit);
            out.levels(buttons.next, kLit);
        } else {
            out.off(buttons.previous);
            out.off(buttons.next);
        }
    } else {
        return false;
    }
    out.off(buttons.others);
    return out.changed();
}

bool DirixMapHandler::updateNavigationLEDs(const ControllerMap* map) {
    LEDsV1* leds = m_info.model == DirixModel::S8 && map != nullptr ? ledsForUpdate() : nullptr;
    if (leds == nullptr)
        return false;
    LedWriter out(*leds);
    // Last step of the S8's whole pass, so these LEDs stay dark whatever an earlier step wrote.
    // The plan counts them as shared for the same reason.
    out.off(kS8LEDs.heldDark);
    return out.changed();
}

} // namespace OV::QHL2::Spindra

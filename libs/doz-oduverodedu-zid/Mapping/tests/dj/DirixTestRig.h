#pragma once

// A DJ handler on a fake proxy whose LED buffer is the model's own (its LED table, palette and LED maximum), with a
// flush log, segment digits, stored device values and recorded device modes.

#include "OV/QHL2/LEDTables.h"
#include "OV/QHL2/SpindraDirix.h"

#include "../MappingTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::QHL2::Testing {

struct DirixLedSetup {
    const LEDTables::Table* table;
    const Interfaces::Palette* palette;
    uint8_t maximum;
};

inline DirixLedSetup dirixLedSetup(Spindra::DirixModel model) {
    using M = Spindra::DirixModel;
    namespace P = Interfaces::Palettes;
    switch (model) {
    case M::D2:
        return {&LEDTables::SpindraDirixD2, &P::C, 127};
    case M::F1:
        return {&LEDTables::SpindraDirixF1, &P::Default, 127};
    case M::S2MK1:
        return {&LEDTables::SpindraDirixS2MK1, &P::Default, 31};
    case M::S2MK2:
        return {&LEDTables::SpindraDirixS2MK2, &P::D, 127};
    case M::S4MK1:
        return {&LEDTables::SpindraDirixS4MK1, &P::Default, 31};
    case M::S4MK2:
        return {&LEDTables::SpindraDirixS4MK2, &P::D, 127};
    case M::S5:
        return {&LEDTables::SpindraDirixS5, &P::S5, 127};
    case M::S8:
        return {&LEDTables::SpindraDirixS8, &P::C, 127};
    case M::X1MK1:
        return {&LEDTables::SpindraDirixX1MK1, &P::Default, 127};
    case M::X1MK2:
        return {&LEDTables::SpindraDirixX1MK2, &P::X1MK2, 127};
    case M::Z1:
        return {&LEDTables::SpindraDirixZ1, &P::Default, 127};
    case M::Z2:
    default:
        return {&LEDTables::SpindraDirixZ2, &P::Default, 127};
    }
}

class RecordingLEDs : public Interfaces::LEDsV1 {
public:
    explicit RecordingLEDs(const DirixLedSetup& setup)
        : LEDsV1(setup.table->ledCount, setup.table, setup.palette, setup.maximum) {}
    bool flush(bool force) override {
        ++flushes;
        forcedFlushes += force ? 1 : 0;
        return true;
    }
    // Counted from the update thread and the thread that refreshes alike.
    std::atomic<int> flushes = 0;
    std::atomic<int> forcedFlushes = 0;
};

class DirixProxy : public FakeController {
public:
    Interfaces::LEDDisplay* getLEDDisplay() override { return digits.get(); }
    bool getValueU(uint32_t key, uint32_t& value) override {
        const auto found = values.find(key);
        if (found == values.end())
            return false;
        value = found->second;
        return true;
    }
    bool setDeviceMode(uint32_t mode) override {
        deviceModes.push_back(mode);
        return true;
    }

    std::unique_ptr<FakeDigits> digits;
    std::map<uint32_t, uint32_t> values;
    std::vector<uint32_t> deviceModes;
};

// deviceOn false keeps a screen model's update thread stopped, so that its LED refresh request stays visible.
class DirixRig {
public:
    using Factory = std::function<std::unique_ptr<Spindra::DirixMapHandler>(ControllerBase*)>;

    explicit DirixRig(Spindra::DirixModel model, bool deviceOn = true, uint32_t digits = 0, const Factory& make = {})
        : leds(dirixLedSetup(model)) {
        proxy.leds = &leds;
        if (digits != 0)
            proxy.digits = std::make_unique<FakeDigits>(digits);
        handler = make ? make(&proxy) : Spindra::makeDirixMapHandler(model, &proxy, 0);
        handler->setInService(true);
        handler->attachController(&proxy, deviceOn);
        handler->onConnectionStateChanged(true);
        leds.flushes = 0;
        leds.forcedFlushes = 0;
    }

    ControllerMap& map() { return *handler->getCurrentTemplate(); }
    void refresh(uint32_t kind = ChangeRefresh) { handler->onMapChanged(MapChange{kind, 0}); }
    uint8_t at(uint32_t led) const { return leds.ledByte(led); }
    // Every LED byte, in LED order.
    std::vector<uint8_t> ledBytes() const {
        std::vector<uint8_t> bytes(leds.ledCount());
        for (uint32_t i = 0; i < bytes.size(); ++i)
            bytes[i] = at(i);
        return bytes;
    }
    // Every LED byte set to value, so that untouched LEDs show.
    void fill(uint8_t value) {
        for (uint32_t i = 0; i < leds.ledCount(); ++i)
            leds.Interfaces::LEDs::setLED(i, value);
    }
    void selectPage(uint32_t section, size_t position) {
        AssignmentMapCollBase& pages = *map().getPageCollection(0, section);
        pages.setCurrentPage(pages.getPage(position));
    }

    // The button's assignment in the template's own store (added when the template has none there), made a gate
    // button whose LED shows the host value: lit or not, enabled or not.
    Assignment& button(uint32_t n, bool enabled, bool lit) {
        const uint32_t id = ControlClass::Button + n;
        map().addAssignment(std::make_unique<Assignment>(KindButton, "Test" + std::to_string(n)), id, 0, enabled);
        Assignment& a = *map().findAssignmentByControlId(id);
        a.kind = KindButton;
        a.button.noLed = 0;
        a.controlFlags &= ~(FlagPush | FlagTouch);
        a.setBehavior(IButtonAssignment::BehaviorGate, false);
        a.setOnIfDown(false, false);
        a.lastExtValue = lit ? 127 : 0;
        a.enabled = enabled;
        EXPECT_EQ(a.isLit(), lit) << "button " << n;
        return a;
    }
    // The same with `children` LED children whose first child has the colour mode and the on and off colours.
    Assignment& rgbButton(uint32_t n, bool enabled, size_t children, int32_t mode, int32_t onIndex = 2,
                          int32_t offIndex = 1) {
        Assignment& a = button(n, enabled, false);
        for (Assignment* child : a.ledChildren)
            child->led.colorMode = mode;
        if (a.ledChildren.empty()) {
            const uint32_t first = 0xF0000000u + 0x400u + 3 * n;
            map().addRGBLEDAssignments(a, RGBLEDMode{onIndex, offIndex, true}, {first, first + 1, first + 2}, 0);
        }
        a.ledChildren.resize(std::min(a.ledChildren.size(), children));
        Assignment& first = *a.ledChildren.front();
        first.led.colorMode = mode;
        first.led.colorOnIndex = onIndex;
        first.led.colorOffIndex = offIndex;
        return a;
    }

    DirixProxy proxy;
    RecordingLEDs leds;
    std::unique_ptr<Spindra::DirixMapHandler> handler;
};

// One button event as the device sends it, and a press with its release.
inline void press(DirixRig& rig, uint32_t button, bool down) {
    rig.handler->onButtonEvents(buttonMessage({{button, down}}));
}
inline void click(DirixRig& rig, uint32_t button) {
    press(rig, button, true);
    press(rig, button, false);
}
// The model's state buttons: 0 SHIFT and 1 DECK of the first section (see DirixModelInfo::stateButtons).
inline uint32_t stateButton(Spindra::DirixModel model, size_t which) {
    return static_cast<uint32_t>(Spindra::dirixModelInfo(model).stateButtons[which]);
}

} // namespace OV::QHL2::Testing

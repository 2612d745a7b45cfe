// After control events the Studio and the Rove compute only the LEDs of what the events moved. Two handlers of a
// family take the same steps, one as it is, the other with a whole LED pass after every change: their LED bytes,
// their LED pass answers (Studio) and their flushes (Rove) must stay the same after every step.

#include "GrooveTestSupport.h"

#include "OV/QHL2/LEDTables.h"
#include "OV/QHL2/Palette.h"
#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace OV::QHL2 {
namespace {

using namespace GrooveTesting;
using Testing::PadEvent;

// A model's LED buffer with its real LED table; counts flushes.
class TableLEDs : public Interfaces::LEDsV1 {
public:
    TableLEDs(const LEDTables::Table& table, const Interfaces::Palette& palette)
        : LEDsV1(table.ledCount, &table, &palette, 127) {}
    bool flush(bool) override {
        ++flushes;
        return true;
    }
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> all(ledCount());
        for (uint32_t i = 0; i < ledCount(); ++i)
            all[i] = ledByte(i);
        return all;
    }
    std::atomic<int> flushes{0}; // the Studio's update thread flushes too
};

// The Studio, keeping the answer of each LED pass; with wholePasses it runs the whole pass after control events too.
class StudioUnderTest : public BrakkaStudio::MapHandler {
public:
    explicit StudioUnderTest(bool whole)
        : BrakkaStudio::MapHandler(nullptr, std::make_unique<RecordingUpdateThread>()), wholePasses(whole) {}
    const bool wholePasses;
    std::vector<bool> answers;

protected:
    bool updateDeviceLEDs(Interfaces::LEDs& leds) override {
        const bool changed = BrakkaStudio::MapHandler::updateDeviceLEDs(leds);
        if (m_inMovedPass == 0)
            answers.push_back(changed);
        return changed;
    }
    bool updateMovedLEDs(Interfaces::LEDs& leds) override {
        ++m_inMovedPass; // a partial pass may fall back to the whole one: one answer either way
        const bool changed = wholePasses ? BrakkaStudio::MapHandler::updateDeviceLEDs(leds)
                                         : BrakkaStudio::MapHandler::updateMovedLEDs(leds);
        --m_inMovedPass;
        answers.push_back(changed);
        return changed;
    }

private:
    int m_inMovedPass = 0;
};

// The Rove; with wholePasses every change runs the whole pass.
class RoveUnderTest : public BrakkaRove::MapHandler {
public:
    explicit RoveUnderTest(bool whole) : BrakkaRove::MapHandler(nullptr, 0), wholePasses(whole) {}
    void onMapChanged(const MapChange& change) override {
        MapChange seen = change;
        seen.valuesOnly = seen.valuesOnly && !wholePasses;
        BrakkaRove::MapHandler::onMapChanged(seen);
    }
    const bool wholePasses;
};

template <class H> struct Side {
    Side(bool whole, const LEDTables::Table& table, const Interfaces::Palette& palette, bool withMeter)
        : leds(table, palette), handler(whole) {
        proxy.leds = &leds;
        proxy.meter = withMeter ? &meter : nullptr;
        handler.setInService(true);
        handler.attachController(&proxy, true);
        handler.onConnectionStateChanged(true);
    }
    ~Side() { handler.setController(nullptr); }
    SysExController proxy;
    TableLEDs leds;
    Testing::FakeMeter meter;
    H handler;
};

// One step, taken on both handlers of a pair.
template <class H> struct Step {
    std::string name;
    std::function<void(Side<H>&)> take;
};

template <class H> void press(Side<H>& s, uint32_t button, bool down) {
    s.handler.onButtonEvents(Testing::buttonMessage({{button, down}}));
}
template <class H> void pad(Side<H>& s, uint32_t index, uint32_t kind, float value) {
    s.handler.onPadEvents(Testing::padMessage({PadEvent{index, kind, value}}));
}
template <class H> void knob(Side<H>& s, uint32_t index, float value) {
    s.handler.onEncoderEvents(Testing::valueMessage(Codes::EncoderEvents, {{index, value}}));
}
// An editor edit of the assignment with that id (kind 2, the whole pass).
template <class H> void edit(Side<H>& s, const std::string& id, const std::function<void(Assignment&)>& change) {
    Assignment copy;
    ASSERT_TRUE(s.handler.getAssignmentCopyById(id, copy)) << id;
    change(copy);
    s.handler.setAssignment(copy, false);
}

// What one handler shows after a step.
struct Seen {
    std::vector<uint8_t> bytes;
    int flushes = 0;
    std::vector<bool> answers;
    float level = 0.0f;
    bool operator==(const Seen&) const = default;
};

// The steps on one handler, with a program-data folder of its own: connection changes save and read the template
// file, which the other handler of the pair must not see.
// An editor edit that gives the assignment `follower` the message of `leader`: leader's output moves it.
template <class H> void shareMessage(Side<H>& s, const std::string& leader, const std::string& follower) {
    Assignment source;
    ASSERT_TRUE(s.handler.getAssignmentCopyById(leader, source)) << leader;
    edit(s, follower, [&](Assignment& a) {
        a.setMessageType(source.messageType);
        a.midiChannel = source.midiChannel;
        a.midiNumber = source.midiNumber;
    });
}

// A gate button on a control the default template leaves free (a template read from a file may hold one), sending
// control change `number` and lit by the host's value of it; the template is reported changed.
template <class H> void addButton(Side<H>& s, uint32_t button, uint8_t number) {
    auto a = std::make_unique<Assignment>(KindButton, "Extra" + std::to_string(button));
    a->setMessageType(MsgControlChange);
    a->midiNumber = number;
    a->setBehavior(IButtonAssignment::BehaviorGate, true);
    a->setOnIfDown(false, true);
    s.handler.getCurrentTemplate()->addAssignment(std::move(a), ControlClass::Button | button, 0, true);
    s.handler.onMapChanged(MapChange{ChangeCurrentTemplate, 0});
}

template <class H>
std::vector<Seen> runSide(bool whole, const LEDTables::Table& table, const Interfaces::Palette& palette, bool withMeter,
                          const std::vector<Step<H>>& steps,
                          const std::function<std::vector<bool>(const Side<H>&)>& answers, bool withFlushes) {
    TestSupport::ScratchFolder folder;
    TestSupport::ScopedEnvironment environment;
    environment.set("OV_PROGRAMDATA_DIR", folder.path().string());
    Side<H> side(whole, table, palette, withMeter);
    const auto seen = [&] {
        return Seen{side.leds.bytes(), withFlushes ? side.leds.flushes.load() : 0, answers(side), side.meter.levels[0]};
    };
    std::vector<Seen> all{seen()};
    for (const Step<H>& step : steps) {
        step.take(side);
        all.push_back(seen());
    }
    // A whole pass now changes nothing that the passes before left.
    const std::vector<uint8_t> before = side.leds.bytes();
    side.handler.onMapChanged(MapChange{ChangeRefresh, 0});
    EXPECT_EQ(side.leds.bytes(), before);
    return all;
}

template <class H>
void runPair(const LEDTables::Table& table, const Interfaces::Palette& palette, bool withMeter,
             const std::vector<Step<H>>& steps, const std::function<std::vector<bool>(const Side<H>&)>& answers,
             bool withFlushes) {
    const std::vector<Seen> partial = runSide<H>(false, table, palette, withMeter, steps, answers, withFlushes);
    const std::vector<Seen> whole = runSide<H>(true, table, palette, withMeter, steps, answers, withFlushes);
    ASSERT_EQ(partial.size(), whole.size());
    for (size_t i = 0; i < partial.size(); ++i) {
        const std::string after = i == 0 ? "coming online" : steps[i - 1].name;
        ASSERT_EQ(partial[i].bytes, whole[i].bytes) << "after " << after;
        ASSERT_EQ(partial[i].flushes, whole[i].flushes) << "after " << after;
        ASSERT_EQ(partial[i].answers, whole[i].answers) << "after " << after;
        ASSERT_EQ(partial[i].level, whole[i].level) << "after " << after;
    }
}

using StudioSide = Side<StudioUnderTest>;

std::vector<Step<StudioUnderTest>> studioSteps() {
    using S = StudioSide;
    return {
        {"pad 5 hit", [](S& s) { pad(s, 5, 1, 0.9f); }},
        {"pad 5 release", [](S& s) { pad(s, 5, 3, 0.0f); }},
        {"pad 0 pressure", [](S& s) { pad(s, 0, 4, 0.6f); }},
        {"pad 15 hit", [](S& s) { pad(s, 15, 1, 0.2f); }},
        {"copy pressed", [](S& s) { press(s, 0x2B, true); }},
        {"copy released", [](S& s) { press(s, 0x2B, false); }},
        {"button 3 pressed (arrow)", [](S& s) { press(s, 3, true); }},
        {"button 3 released", [](S& s) { press(s, 3, false); }},
        {"group B pressed", [](S& s) { press(s, 0x13, true); }},
        {"group B released", [](S& s) { press(s, 0x13, false); }},
        {"pad 2 hit on group B", [](S& s) { pad(s, 2, 1, 1.0f); }},
        {"level knob turned", [](S& s) { knob(s, 8, 0.25f); }},
        {"knob 0 turned", [](S& s) { knob(s, 0, -0.25f); }},
        {"shift held", [](S& s) { press(s, 26, true); }},
        {"play while shift is held", [](S& s) { press(s, 0x1D, true); }},
        {"shift released", [](S& s) { press(s, 26, false); }},
        {"play released", [](S& s) { press(s, 0x1D, false); }},
        {"jog page 1", [](S& s) { press(s, 53, true); }},
        {"level page Output 1", [](S& s) { press(s, 79, true); }},
        {"pads off group navigation",
         [](S& s) {
             s.handler.setTemplateOptionEnabled(1, false);
             press(s, 0x10, true);
         }},
        {"group A released", [](S& s) { press(s, 0x10, false); }},
        {"mute takes the note of copy", [](S& s) { shareMessage(s, "ButtonCopy", "ButtonMute"); }},
        {"copy pressed, mute follows", [](S& s) { press(s, 0x2B, true); }},
        {"copy released, mute follows", [](S& s) { press(s, 0x2B, false); }},
        {"an assignment on the shift button", [](S& s) { addButton(s, 26, 100); }},
        {"host lights it", [](S& s) { s.handler.onMidiIn(Testing::midiMessage(Testing::kHostPort, {0x7F64B0u})); }},
        {"copy pressed beside it", [](S& s) { press(s, 0x2B, true); }},
        {"copy released beside it", [](S& s) { press(s, 0x2B, false); }},
        {"mute behaviour edited",
         [](S& s) {
             edit(s, "ButtonMute", [](Assignment& a) { a.setBehavior(IButtonAssignment::BehaviorToggle, true); });
         }},
        {"group A colour edited",
         [](S& s) {
             edit(s, "ButtonGroupA", [](Assignment& a) {
                 if (!a.ledChildren.empty())
                     a.ledChildren.front()->led.colorOnIndex = 7;
             });
         }},
        {"mute toggled on", [](S& s) { press(s, 0x24, true); }},
        {"mute released", [](S& s) { press(s, 0x24, false); }},
        {"host lights mute", [](S& s) { s.handler.onMidiIn(Testing::midiMessage(Testing::kHostPort, {0x7F7A90u})); }},
        {"template added and selected", [](S& s) { s.handler.addTemplate("Second", true); }},
        {"pad 5 hit on the new template", [](S& s) { pad(s, 5, 1, 0.5f); }},
        {"focus lost", [](S& s) { s.handler.onConnectionStateChanged(false); }},
        {"pad 5 hit without focus", [](S& s) { pad(s, 5, 1, 0.7f); }},
        {"device reconnected",
         [](S& s) {
             s.handler.attachController(&s.proxy, true);
             s.handler.onConnectionStateChanged(true);
         }},
        {"copy pressed again", [](S& s) { press(s, 0x2B, true); }},
        {"templates reset to the default", [](S& s) { s.handler.resetTemplates(); }},
        {"pad 5 hit after the reset", [](S& s) { pad(s, 5, 1, 0.4f); }},
        {"many pads at once",
         [](S& s) {
             std::vector<PadEvent> all;
             for (uint32_t p = 0; p < 16; ++p)
                 for (uint32_t kind : {1u, 4u, 3u})
                     all.push_back(PadEvent{p, kind, 0.5f});
             s.handler.onPadEvents(Testing::padMessage(all));
         }},
    };
}

TEST(GrooveMovedLeds, StudioMatchesTheWholePassAfterEveryStep) {
    const auto answers = [](const StudioSide& s) { return s.handler.answers; };
    for (const bool withMeter : {true, false}) {
        SCOPED_TRACE(withMeter ? "with a level meter" : "without a level meter");
        runPair<StudioUnderTest>(LEDTables::BrakkaStudio, Interfaces::Palettes::Studio, withMeter, studioSteps(),
                                 answers, false);
    }
}

using RoveSide = Side<RoveUnderTest>;

TEST(GrooveMovedLeds, RoveMatchesTheWholePassAfterEveryStep) {
    using S = RoveSide;
    const std::vector<Step<RoveUnderTest>> steps = {
        {"matrix button pressed", [](S& s) { press(s, 0x30, true); }},
        {"matrix button released", [](S& s) { press(s, 0x30, false); }},
        {"play pressed", [](S& s) { press(s, 0x6A, true); }},
        {"play released", [](S& s) { press(s, 0x6A, false); }},
        {"arrange pressed", [](S& s) { press(s, 0x00, true); }},
        {"scene 3 selects matrix page 3", [](S& s) { press(s, 3, true); }},
        {"matrix button on page 3", [](S& s) { press(s, 0x31, true); }},
        {"matrix pages off, scene 3 pressed",
         [](S& s) {
             s.handler.setTemplateOptionEnabled(0, false);
             press(s, 3, true);
         }},
        {"scene 3 released", [](S& s) { press(s, 3, false); }},
        {"knob 2 turned", [](S& s) { knob(s, 2, 0.25f); }},
        {"strip 1 touched", [](S& s) { s.handler.onTouchstripEvents(Testing::touchstripMessage(1, {300})); }},
        {"host sets a ring", [](S& s) { s.handler.onMidiIn(Testing::midiMessage(Testing::kHostPort, {0x400BB0u})); }},
        {"step takes the message of arrange", [](S& s) { shareMessage(s, "BtnArrange", "BtnStep"); }},
        {"arrange pressed, step follows", [](S& s) { press(s, 0x00, true); }},
        {"arrange released, step follows", [](S& s) { press(s, 0x00, false); }},
        {"an assignment on button 105", [](S& s) { addButton(s, 105, 100); }},
        {"host lights it", [](S& s) { s.handler.onMidiIn(Testing::midiMessage(Testing::kHostPort, {0x7F64B0u})); }},
        {"matrix button pressed beside it", [](S& s) { press(s, 0x30, true); }},
        {"matrix button released beside it", [](S& s) { press(s, 0x30, false); }},
        {"matrix button colour edited",
         [](S& s) {
             edit(s, "BtnArrange", [](Assignment& a) { a.setBehavior(IButtonAssignment::BehaviorToggle, true); });
         }},
        {"arrange toggled", [](S& s) { press(s, 0x00, false); }},
        {"focus lost", [](S& s) { s.handler.onConnectionStateChanged(false); }},
        {"matrix button without focus", [](S& s) { press(s, 0x30, true); }},
        {"focus back", [](S& s) { s.handler.onConnectionStateChanged(true); }},
        {"unit 3 reads its templates", [](S& s) { s.handler.setUnitIndex(3); }},
        {"matrix button of unit 3", [](S& s) { press(s, 0x30, true); }},
        {"many buttons at once",
         [](S& s) {
             std::vector<std::pair<uint32_t, bool>> all;
             for (uint32_t b = 18; b < 60; ++b)
                 all.push_back({b, true});
             s.handler.onButtonEvents(Testing::buttonMessage(all));
         }},
    };
    runPair<RoveUnderTest>(
        LEDTables::BrakkaRove, Interfaces::Palettes::Default, false, steps,
        [](const RoveSide&) { return std::vector<bool>{}; }, true);
}

} // namespace
} // namespace OV::QHL2

// The map update thread's screen data: lists and their scrolling, texts, value records, the monitor page, screen
// modes, the handler's display modes and display settings, and the worker's redraws.

#include "TemplateFileTestSupport.h"

#include "OV/GP/RegistryKey.h"
#include "OV/QHL2/MapHandlerDisplay.h"
#include "OV/QHL2/MapHandlerUpdateThread.h"
#include "OV/QHL2/PictureResources.h"
#include "OV/QHL2/TemplateListXml.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/UIA/Picture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace OV::QHL2 {
namespace {

using namespace TemplateFileTesting;
using namespace std::chrono_literals;

// A family thread whose drawer only records what it was asked to draw.
class RecordingThread : public MapHandlerUpdateThread {
public:
    // The three base arguments are null, so these tests rest on the thread's own data and on the
    // objects handed to its methods.
    RecordingThread() : MapHandlerUpdateThread(nullptr, nullptr, nullptr) {}
    // Stops the worker while this class still exists: the mutex, condition variable and vector
    // used by drawScreen are destroyed before the base destructor runs.
    ~RecordingThread() override { setRunning(false); }

    uint32_t handleScreenButton(uint32_t, bool, int32_t&) override { return ScreenActionNone; }
    // Encoder 0 toggles the knob display mode, as the start pages of the families do.
    bool handleScreenEncoder(uint32_t encoder, float) override {
        if (encoder != 0)
            return false;
        // A nonzero mode goes back to 0, whatever it was; the amount turned plays no part.
        knobMode = knobMode == 0 ? 1 : 0;
        return true;
    }
    void drawScreen(uint32_t mode) override {
        // The worker appends here while the test thread counts, hence the lock; the notify wakes a
        // test blocked in waitForDraws.
        std::lock_guard<std::mutex> guard(mutex);
        drawn.push_back(mode);
        changed.notify_all();
    }
    void fillValues(const ControllerMap*) override { ++valueFills; }
    void onScreenModeChanged(uint32_t oldMode, uint32_t newMode) override {
        modeChanges.emplace_back(oldMode, newMode);
    }

    bool waitForDraws(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        // The count is the total since construction, so redraws that came before the call count
        // too. The predicate also absorbs spurious wakeups; after two seconds without enough draws
        // the answer is false.
        return changed.wait_for(lock, 2s, [&] { return drawn.size() >= count; });
    }
    size_t drawCount() {
        std::lock_guard<std::mutex> guard(mutex);
        return drawn.size();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint32_t> drawn;
    int valueFills = 0;
    std::vector<std::pair<uint32_t, uint32_t>> modeChanges;
};

// --- texts ---

TEST(ScreenTexts, CutAt299BytesOnACharacterBoundaryAndAtZero) {
    ScreenText text{};
    // 298 letters leave one of the 299 usable bytes, but é needs two, so the whole character goes
    // instead of leaving a lone lead byte.
    setScreenText(text, std::string(298, 'a') + "\xC3\xA9" + "tail"); // é straddles byte 299
    EXPECT_EQ(screenText(text).size(), 298u);
    setScreenText(text, std::string(297, 'a') + "\xC3\xA9" + "tail");
    EXPECT_EQ(screenText(text).size(), 299u);
    // The explicit length carries the zero into the function; a view made from the bare literal
    // would already end after "ab".
    setScreenText(text, std::string_view("ab\0cd", 5));
    EXPECT_EQ(screenText(text), "ab");

    // The prefix takes 3 bytes and the letters 295, together 298, so the three bytes of € would be
    // 299 to 301.
    formatScreenText(text, " - %s", (std::string(295, 'b') + "\xE2\x82\xAC").c_str()); // € over the end
    EXPECT_EQ(screenText(text).size(), 298u);
    formatScreenText(text, "%02u", 7u);
    EXPECT_EQ(screenText(text), "07");
}

// --- lists ---

struct ScrollCase {
    const char* name;
    uint32_t count;
    uint32_t rows;
    bool wrap;
    uint32_t top;
    uint32_t cursor;
    float delta; // in rows
    // Expected answer of scrollBy: true when the cursor ends on another entry, so a step clamped
    // back to where it started counts as no move.
    bool moved;
    uint32_t cursorAfter;
    uint32_t topAfter;
    friend void PrintTo(const ScrollCase& c, std::ostream* out) { *out << c.name; }
};

class ListScrolling : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ListScrolling, MovesTheCursorAndKeepsItInsideTheWindow) {
    const ScrollCase& c = GetParam();
    DisplayList list;
    for (uint32_t i = 0; i < c.count; ++i)
        list.add("entry");
    list.visibleRows = c.rows;
    list.wrap = c.wrap;
    list.top = c.top;
    list.placeCursor(c.cursor);
    // Dividing by step cancels the scaling inside scrollBy, so a delta of 3 in the table means
    // three rows whatever step is.
    EXPECT_EQ(list.scrollBy(c.delta / list.step), c.moved);
    EXPECT_EQ(list.cursor, c.cursorAfter);
    EXPECT_EQ(list.top, c.topAfter);
    // Position has to stay a valid index even after NaN or 1e30; a NaN left in it would fail both
    // comparisons. The test for zero keeps count - 1 from wrapping around as an unsigned number.
    EXPECT_GE(list.position, 0.0f);
    EXPECT_LE(list.position, c.count == 0 ? 0.0f : static_cast<float>(c.count - 1));
}

// Ten entries in five rows allow tops from 0 to 5. Moving from 3 to 4 would put the cursor on the
// window's last row, so the top follows to 1 and an entry stays visible below; at entry 9 there is
// none left, and the top ends at 5. Five entries fit whole, so their top stays 0. Without wrap a
// step is clamped at either end; with it, cursor and top jump to the other end. NaN goes to the
// last entry when wrapping and changes nothing otherwise.
const ScrollCase kScrollCases[] = {
    {"EmptyNeverMoves", 0, 5, true, 0, 0, 1, false, 0, 0},
    {"OneEntryNeverMoves", 1, 5, true, 0, 0, 1, false, 0, 0},
    {"DownIntoTheLastRowMovesTheWindow", 10, 5, false, 0, 3, 1, true, 4, 1},
    {"UpToTheFirstRowMovesTheWindow", 10, 5, false, 1, 1, -1, true, 0, 0},
    {"ShortListKeepsTheWindow", 5, 5, false, 0, 3, 1, true, 4, 0},
    {"WithoutWrapStopsAtTheEnd", 10, 5, false, 5, 9, 3, false, 9, 5},
    {"WithoutWrapStopsAtTheStart", 10, 5, false, 0, 0, -2, false, 0, 0},
    {"WrapAboveTheFirstGoesToTheLast", 10, 5, true, 0, 0, -1, true, 9, 5},
    {"WrapPastTheLastGoesToTheFirst", 10, 5, true, 5, 9, 1, true, 0, 0},
    {"NotANumberWithWrapGoesToTheLast", 10, 5, true, 0, 2, std::numeric_limits<float>::quiet_NaN(), true, 9, 5},
    {"NotANumberWithoutWrapStays", 10, 5, false, 0, 2, std::numeric_limits<float>::quiet_NaN(), false, 2, 0},
    {"HugeDeltaStopsAtTheEnd", 10, 5, false, 0, 0, 1e30f, true, 9, 5},
};

// The name field becomes the test's name. GoogleTest accepts letters, digits and underscores there
// and wants names to be unique, so new rows must follow that.
INSTANTIATE_TEST_SUITE_P(Cases, ListScrolling, ::testing::ValuesIn(kScrollCases),
                         [](const ::testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

TEST(DisplayLists, HoldAtMost99EntriesAndClearKeepsTheSelection) {
    DisplayList list;
    for (int i = 0; i < 99; ++i)
        EXPECT_TRUE(list.add("x"));
    EXPECT_FALSE(list.add("one too many"));
    list.selected = 7;
    // The selection outlives the clear and may then point past the end until the list is refilled;
    // text answers an empty string for an index without an entry.
    list.clear();
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.selected, 7u);
    EXPECT_EQ(list.text(0), "");
}

// --- MCU display lines ---

TEST(McuDisplayLines, SplitAtTheSpaceOrAfter28Characters) {
    std::string stored(110, 'x');
    for (size_t i = 0; i < 55; ++i)
        stored[i] = static_cast<char>('A' + i % 26);
    // The space at index 27 belongs to neither part: the left one is characters 0 to 26, the right
    // one 28 to 54.
    stored[27] = ' ';
    // Lines are 55 characters long, so index 65 is ten characters into the second line.
    stored[55 + 10] = '\0';
    ScreenText left{};
    ScreenText right{};
    McuDisplayText text(stored);
    text.splitLine(0, left, right);
    EXPECT_EQ(screenText(left), stored.substr(0, 27));
    EXPECT_EQ(screenText(right), stored.substr(28, 27));
    text.splitLine(1, left, right); // a zero after ten characters ends both parts
    EXPECT_EQ(screenText(left), std::string(10, 'x'));
    EXPECT_EQ(screenText(right), "");
    // With a letter at index 27 nothing is dropped, and the left part takes 28 characters, 0 to
    // 27.
    stored[27] = 'Q';
    McuDisplayText(stored).splitLine(0, left, right);
    EXPECT_EQ(screenText(left).size(), 28u);
}

// --- value records ---

TEST(ValueRecords, EmptyControlsAndButtonFlags) {
    ButtonValueRecord button;
    button.setFromAssignment(nullptr);
    EXPECT_EQ(screenText(button.text), "EMPTY");
    Assignment a(KindButton, "Play");
    a.enabled = true;
    a.setBehavior(IButtonAssignment::BehaviorIncrement, true);
    // Above the range on purpose: the record's level is held at 1.
    a.normalizedValue = 3.0f;
    button.setFromAssignment(&a);
    EXPECT_EQ(button.flags, ButtonValueRecord::FlagEnabled | ButtonValueRecord::FlagIncrement);
    EXPECT_EQ(button.level, 1.0f);

    KnobValueRecord knob;
    knob.setFromAssignment(nullptr);
    EXPECT_EQ(screenText(knob.text), "EMPTY");
    EXPECT_EQ(knob.centre, 0);
}

// The message type decides which stored value is read and on which scale. The VPot and MCU fader
// rows keep lastValue at 0, so their results come from lastExtValue; pitch bend and control change
// are read from lastValue.
TEST(ValueRecords, KnobRecordsByMessageType) {
    struct Case {
        const char* name;
        int32_t type;
        int32_t mode;
        int32_t lastValue;
        int32_t lastExt;
        int32_t value;
        int32_t centre;
        int32_t flags; // besides enabled
    };
    for (const Case& c : {
             // Pitch bend keeps 8192 as its value although its centre is 64. Of the VPot rows,
             // those whose lastExt has the high hex digit 1 are bipolar: 0x16 sits on the centre
             // 64, 0x13 left of it at 26, 0x19 right of it at 101. The fader's 20000 is clamped to
             // 16383, the largest 14-bit value. The relative knob has its centre at 63, not 64.
             Case{"PitchBendKeepsItsValue", MsgPitchBend, 0, 8192, 0, 8192, 64, KnobValueRecord::FlagPitchBend},
             Case{"VPotDotMode", MsgMcuVPot, 0, 0, 0x03, 56, 64, KnobValueRecord::FlagMcuVPot},
             Case{"VPotDotModeOff", MsgMcuVPot, 0, 0, 0x00, 0, 64, KnobValueRecord::FlagMcuVPot},
             Case{"VPotBoostCentre", MsgMcuVPot, 0, 0, 0x16, 64, 64,
                  KnobValueRecord::FlagMcuVPot | KnobValueRecord::FlagBipolar},
             Case{"VPotBoostLeft", MsgMcuVPot, 0, 0, 0x13, 26, 64,
                  KnobValueRecord::FlagMcuVPot | KnobValueRecord::FlagBipolar},
             Case{"VPotBoostRight", MsgMcuVPot, 0, 0, 0x19, 101, 64,
                  KnobValueRecord::FlagMcuVPot | KnobValueRecord::FlagBipolar},
             Case{"VPotSpread", MsgMcuVPot, 0, 0, 0x3B, 127, 64, KnobValueRecord::FlagMcuVPot},
             Case{"McuFader", MsgMcuChannel, 0, 0, 20000, 16383, 8192, KnobValueRecord::FlagMcu},
             Case{"RelativeOffsetKnob", MsgControlChange, 2, 66, 0, 66, 63,
                  KnobValueRecord::FlagRelative | KnobValueRecord::FlagBipolar},
         }) {
        Assignment a(KindKnob, "K");
        a.enabled = true;
        a.messageType = c.type;
        a.controllerMode = c.mode;
        a.increment = 2;
        a.lastValue = c.lastValue;
        a.lastExtValue = c.lastExt;
        KnobValueRecord record;
        record.setFromAssignment(&a);
        EXPECT_EQ(record.value, c.value) << c.name;
        EXPECT_EQ(record.centre, c.centre) << c.name;
        EXPECT_EQ(record.flags, KnobValueRecord::FlagEnabled | c.flags) << c.name;
    }
    Assignment relative(KindKnob, "K");
    relative.controllerMode = IMidiAssignment::ControllerRelativeOffset;
    relative.increment = 2;
    relative.lastValue = 66; // the step value: lit
    KnobValueRecord record;
    record.setFromAssignment(&relative);
    EXPECT_EQ(record.level, 1.0f);
}

// --- monitor page ---

std::string nameLine(const char* id) {
    RecordingThread thread;
    BoxTemplate map;
    Assignment a(KindKnob, id);
    a.name = "Vol";
    thread.drawControlInfo(&map, &a, ControlClass::Knob | 1);
    return std::string(screenText(thread.controlNameText));
}

TEST(MonitorPage, NameLineSpacesTheTrailingNumber) {
    // A space goes before the trailing digits. Without digits it stays, hence the two spaces after
    // "Play". An id of digits alone still keeps its first character as the name part, so "12"
    // becomes "1 2".
    EXPECT_EQ(nameLine("Knob12"), "Knob 12 ( Vol )");
    EXPECT_EQ(nameLine("Play"), "Play  ( Vol )");
    EXPECT_EQ(nameLine("12"), "1 2 ( Vol )");
}

TEST(MonitorPage, MessageTexts) {
    struct Case {
        int32_t type;
        int32_t lastValue;
        int32_t lastExt;
        const char* channel;
        const char* typeText;
        const char* number;
        const char* value;
    };
    for (const Case& c : {
             // Channels are stored from zero, so 2 shows as 3. The control change value 300 is
             // capped at 127. Program change shows lastValue as its number, not midiNumber. Pitch
             // bend 8192 is split as 64 * 128 + 0. For the VPot, 65 is 64 + 1 and reads as left by
             // 1, while 64 with nothing added reads as right by 64. The master's 16383 is the full
             // 14-bit range, so 100. The unknown type 99 ends up as GENERIC, with number and value
             // padded to three places.
             Case{MsgControlChange, 300, 0, "CH. 3", "CTRL CH", " 11", "127"},
             Case{MsgProgramChange, 5, 0, "CH. 3", "PROG CH", "  5", ""},
             Case{MsgPitchBend, 8192, 0, "CH. 3", "PITCHB", "64", " 0"},
             Case{MsgStop, 0, 0, "", "STOP", "", ""},
             Case{MsgMcuVPot, 64, 0, "MCU", "VPOT", "R64", ""},
             Case{MsgMcuVPot, 65, 0, "MCU", "VPOT", "L 1", ""},
             Case{MsgMcuButton, 1, 0, "MCU", "BUTTON", "DN", ""},
             Case{MsgMcuMaster, 0, 16383, "MCU", "MASTER ", "100", ""},
             Case{MsgMcuWheel, 0, 0, "MCU", "WHEEL", "R", ""},
             Case{99, 1, 0, "CH. 3", "GENERIC", " 11", "  1"},
         }) {
        // A new thread for each row, so a field that a message type leaves empty cannot show the
        // previous row's text.
        RecordingThread thread;
        Assignment a(KindKnob, "K");
        a.messageType = c.type;
        a.midiChannel = 2;
        a.midiNumber = 11;
        a.lastValue = c.lastValue;
        a.lastExtValue = c.lastExt;
        thread.drawControlInfo(nullptr, &a, ControlClass::Knob | 1);
        EXPECT_TRUE(thread.infoValid);
        EXPECT_EQ(screenText(thread.controlInfo.channel), c.channel) << c.type;
        EXPECT_EQ(screenText(thread.controlInfo.type), c.typeText) << c.type;
        EXPECT_EQ(screenText(thread.controlInfo.number), c.number) << c.type;
        EXPECT_EQ(screenText(thread.controlInfo.value), c.value) << c.type;
    }
}

TEST(MonitorPage, PadsKeepTriggerAndPressureTogetherUntilAnotherPad) {
    RecordingThread thread;
    Assignment trigger(KindPadTrigger, "Pad1");
    Assignment pressure(KindPadPressure, "Pressure1");
    trigger.messageType = pressure.messageType = MsgNote;
    thread.drawControlInfo(nullptr, &trigger, ControlClass::PadTrigger | 1);
    // The id carries the same number as the trigger's, so this is the other half of one pad and
    // the trigger's texts stay.
    thread.drawControlInfo(nullptr, &pressure, ControlClass::PadPressure | 1);
    EXPECT_TRUE(thread.infoIsPad);
    EXPECT_EQ(screenText(thread.padNameText).substr(0, 5), "Pad 1"); // the pressure kept the trigger's name
    EXPECT_EQ(screenText(thread.padTriggerInfo.type), "NOTE ON");
    EXPECT_EQ(screenText(thread.padPressureInfo.type), "NOTE ON");

    // The assignment is still Pressure1; it is the number in the id, not the name, that tells pads
    // apart.
    thread.drawControlInfo(nullptr, &pressure, ControlClass::PadPressure | 2); // another pad: texts start over
    EXPECT_EQ(screenText(thread.padTriggerInfo.type), "");
    EXPECT_EQ(screenText(thread.padNameText).substr(0, 10), "Pressure 1");

    thread.drawControlInfo(nullptr, nullptr, 5);
    EXPECT_FALSE(thread.infoValid);
}

TEST(MonitorPage, ControlEventsRefillTheValuesOrTheMonitorOfTheCurrentMode) {
    RecordingThread thread;
    BoxTemplate map;
    thread.screenMode = ScreenMonitor;
    thread.onControlEvent(&map, ControlClass::Button | 1);
    EXPECT_TRUE(thread.infoValid);
    EXPECT_EQ(screenText(thread.controlNameText).substr(0, 5), "Play ");
    thread.onControlEvent(&map, ControlClass::Button | 99); // no such control
    // A failed lookup has to withdraw the previous control's info, or the page would go on showing
    // Play.
    EXPECT_FALSE(thread.infoValid);
    thread.screenMode = ScreenValues;
    thread.onControlEvent(&map, ControlClass::Button | 1);
    EXPECT_EQ(thread.valueFills, 1);
    thread.screenMode = ScreenPads;
    thread.onControlEvent(&map, ControlClass::Button | 1);
    EXPECT_EQ(thread.valueFills, 1);
}

TEST(PictureResourcesTest, MissingResourceLoadsNothing) {
    UIA::Picture picture;
    EXPECT_FALSE(loadPNGResource(picture, 987654));
}

// --- lists from templates ---

TEST(TemplateLists, AtMost99TemplatesAndTheHeaderTexts) {
    RecordingThread thread;
    MapHandlerUpdateThread::TemplateList templates;
    for (int i = 0; i < 100; ++i)
        templates.push_back(std::make_unique<BoxTemplate>());
    templates[1]->setTemplateName("");
    // A null template still gets an entry; leaving it out would shift the later entries away from
    // their template index.
    templates[2].reset();
    templates[99]->setTemplateName("Last");
    auto& last = static_cast<BoxTemplate&>(*templates[99]);
    // This unnamed page becomes the second and the current one, which is why the header below
    // reads 02 of 02.
    last.pages().addPage("", true, 0);

    thread.drawList(ScreenTemplateList, templates, 99);
    EXPECT_EQ(thread.templateList.count, 99u);
    // The selection is not clamped to the list: it names template 99 although the last entry is
    // 98. The header number is that index plus one.
    EXPECT_EQ(thread.templateList.selected, 99u);
    EXPECT_EQ(thread.templateList.text(1), "<unnamed>");
    EXPECT_EQ(thread.templateList.text(2), "Error in List");
    EXPECT_EQ(screenText(thread.templateNumberText), "100");
    EXPECT_EQ(screenText(thread.templateNameText), " - Last");
    EXPECT_EQ(screenText(thread.pageNumberText), "02");
    EXPECT_EQ(screenText(thread.pageCountText), "02");
    EXPECT_EQ(screenText(thread.pageNameText), " - <unnamed>");

    thread.drawList(ScreenPageList, templates, 99);
    EXPECT_EQ(thread.pageList.count, 2u);
    // The same empty page name reads "Page" in the list but "<unnamed>" in the header.
    EXPECT_EQ(thread.pageList.text(1), "Page");
    EXPECT_EQ(thread.pageList.selected, 1u);
    thread.drawList(ScreenValues, templates, 0);
    EXPECT_EQ(thread.valueFills, 1);
}

TEST(InstanceList, AscendingIdsWithTheCurrentOneSelected) {
    RecordingThread thread;
    // The ids come unsorted and are compared as signed numbers: -4, 12, 30. The current id 12
    // therefore lands at index 1.
    thread.fillInstanceList({{30, "C"}, {-4, "A"}, {12, "B"}}, 12);
    EXPECT_EQ(thread.instanceList.text(0), "A");
    EXPECT_EQ(thread.instanceIds[2], 30);
    EXPECT_EQ(thread.instanceList.selected, 1u);
    // Filling marks the current instance but leaves the cursor alone; entering the mode moves it
    // to the selection.
    EXPECT_EQ(thread.instanceList.cursor, 0u);
    thread.setScreenMode(ScreenInstances, false, false);
    EXPECT_EQ(thread.instanceList.cursor, 1u);
}

// --- screen modes ---

TEST(ScreenModes, SameModeKeepsTheRepaintFlagAndANewModeStartsOver) {
    RecordingThread thread;
    thread.drawList(ScreenTemplateList, {}, 0);
    for (int i = 0; i < 5; ++i)
        thread.templateList.add("t");
    thread.templateList.selected = 3;
    thread.setScreenMode(ScreenTemplateList, false, false);
    EXPECT_EQ(thread.templateList.cursor, 3u);
    EXPECT_EQ(thread.modeChanges.size(), 1u);

    thread.redrawAll = false;
    thread.screenButtonDown[2] = 1;
    // The mode stays the same, so the repaint flag and the held buttons are left as they are. The
    // first flag sends the cursor to the start, the second brings it back to the selected entry.
    thread.setScreenMode(ScreenTemplateList, true, false);
    EXPECT_EQ(thread.templateList.cursor, 0u);
    EXPECT_FALSE(thread.redrawAll);
    EXPECT_EQ(thread.screenButtonDown[2], 1);
    thread.setScreenMode(ScreenTemplateList, false, true);
    EXPECT_EQ(thread.templateList.cursor, 3u);

    // A real change asks for a full repaint, reports the old and the new mode, and forgets held
    // buttons, so a press on the old page has no effect on the new one.
    thread.setScreenMode(ScreenPageList, false, false);
    EXPECT_TRUE(thread.redrawAll);
    EXPECT_EQ(thread.screenButtonDown[2], 0);
    EXPECT_EQ(thread.modeChanges.back(), std::make_pair(uint32_t(ScreenTemplateList), uint32_t(ScreenPageList)));
    thread.setScreenMode(ScreenValues, false, false);
    EXPECT_FALSE(thread.scrollListBy(1.0f));
    EXPECT_FALSE(thread.scrollList(0, 1));
}

TEST(UpdateWorker, RequestsBeforeAWakeGiveOneRedrawOfTheCurrentMode) {
    RecordingThread thread;
    thread.redrawAll = false;
    thread.setRunning(true);
    EXPECT_TRUE(thread.redrawAll);
    thread.wake(); // the start's pending request
    ASSERT_TRUE(thread.waitForDraws(1));
    thread.screenMode = ScreenMonitor;
    // The numbers passed do not choose what is drawn: the single redraw that follows shows the
    // current mode.
    thread.requestUpdate(1);
    thread.requestUpdate(2);
    thread.requestUpdate(0);
    thread.wake();
    ASSERT_TRUE(thread.waitForDraws(2));
    // waitForDraws returns as soon as the second draw arrives; the pause gives a surplus third one
    // time to show up before the count is checked.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(thread.drawCount(), 2u);
    EXPECT_EQ(thread.drawn.back(), uint32_t(ScreenMonitor));
    thread.setRunning(false);
}

// --- the handler's display modes ---

class ScreenHandler : public BoxHandler, public IXmlDisplaySettings {
public:
    ScreenHandler() : display(*this, &thread) {}
    void readDisplaySettingsXml(XmlNode element) override { display.readDisplaySettingsXml(element); }
    void writeDisplaySettingsXml(XmlOutput& out) override { display.writeDisplaySettingsXml(out); }
    void setDeviceOn() { deviceState.store(true); }

    // Has to be declared before display: members are built in this order and destroyed in reverse,
    // so the thread that display points to outlives it.
    RecordingThread thread;
    MapHandlerDisplay display;
};

TEST(DisplayModes, PagesOverlayAndStartPage) {
    ScreenHandler handler;
    handler.addTemplate("Second", true);
    handler.display.setDisplayMode(ScreenTemplateList, false);
    EXPECT_EQ(handler.thread.templateList.count, 2u);
    EXPECT_EQ(handler.display.lastPageMode, uint32_t(ScreenTemplateList));
    EXPECT_EQ(handler.thread.screenMode, uint32_t(ScreenTemplateList));

    handler.display.setDisplayMode(ScreenInstances, true); // the overlay keeps the page to return to
    EXPECT_EQ(handler.display.displayMode, uint32_t(ScreenInstances));
    EXPECT_EQ(handler.display.lastPageMode, uint32_t(ScreenTemplateList));

    // Emptied so that a refill by the next mode change would be noticed.
    handler.thread.templateList.clear();
    handler.display.setDisplayMode(ScreenDeviceSettings, true); // no list for the settings page
    EXPECT_EQ(handler.thread.templateList.count, 0u);
    EXPECT_EQ(handler.display.previousMode, uint32_t(ScreenDeviceSettings));
    EXPECT_EQ(handler.display.lastPageMode, uint32_t(ScreenDeviceSettings));
}

TEST(DisplayModes, EmptyInstanceListClosesTheOverlay) {
    ScreenHandler handler;
    handler.setDeviceOn();
    handler.display.setDisplayMode(ScreenPageList, true);
    handler.display.onDisplayEvent({{1, "One"}}, 1); // not in the overlay: ignored
    EXPECT_EQ(handler.thread.instanceList.count, 0u);
    handler.display.setDisplayMode(ScreenInstances, true);
    handler.display.onDisplayEvent({{1, "One"}, {2, "Two"}}, 2);
    EXPECT_EQ(handler.thread.instanceList.count, 2u);
    EXPECT_EQ(handler.thread.instanceList.cursor, 1u);
    handler.thread.redrawAll = false;
    // With no instances left to choose from, the handler goes back to the page under the overlay,
    // here the page list, and has it repainted.
    handler.display.onDisplayEvent({}, 0);
    EXPECT_EQ(handler.thread.screenMode, uint32_t(ScreenPageList));
    EXPECT_TRUE(handler.thread.redrawAll);
}

TEST(DisplayModes, KnobModeChangeCountsAsAnEditOfTheFirstCollection) {
    ScreenHandler handler;
    std::vector<uint32_t> changed;
    handler.setPageChangedCallback([&](uint32_t collection, bool) { changed.push_back(collection); });
    // Encoder 0 reaches the thread's toggle, and the new knob mode is reported as a change to
    // collection 0.
    EXPECT_TRUE(handler.display.handleNavigationEncoder(0, 1.0f));
    EXPECT_EQ(changed, std::vector<uint32_t>{0});
    EXPECT_FALSE(handler.display.handleNavigationEncoder(1, 1.0f));
    handler.display.setDisplayMode(ScreenTemplateList, true);
    // True says that the list page took the wheel, not that the cursor moved: the handler has a
    // single template here, and a one-entry list does not scroll.
    EXPECT_TRUE(handler.display.handleNavigationWheel(0, 1));
    EXPECT_FALSE(handler.display.handleNavigationEncoder(2, 1.0f));
}

TEST(DisplaySettings, TravelWithTheTemplateListAndDamagedModesAreRefused) {
    ScreenHandler writer;
    writer.display.setDisplayMode(ScreenTemplateList, true);
    writer.display.setDisplayMode(ScreenStart, true); // saved as the page behind the start page
    writer.thread.knobMode = 0;
    pugi::xml_document document;
    writeTemplatesXml(writer, document.append_child(kTemplateRootElement));
    const pugi::xml_node state = document.document_element().child("display_state");
    // 6 is the number of ScreenTemplateList, the mode in which the reader below comes back.
    EXPECT_STREQ(state.child_value("display_mode"), "6");
    EXPECT_STREQ(state.child_value("knob_mode"), "0");

    ScreenHandler reader;
    ASSERT_TRUE(readTemplatesXml(reader, document.document_element(), false));
    EXPECT_EQ(reader.thread.screenMode, uint32_t(ScreenTemplateList));
    EXPECT_EQ(reader.thread.knobMode, 0);
    EXPECT_EQ(reader.display.displayMode, uint32_t(ScreenTemplateList));
    EXPECT_EQ(reader.display.previousMode, uint32_t(ScreenTemplateList));

    state.child("display_mode").text().set(4000);
    ASSERT_TRUE(readTemplatesXml(reader, document.document_element(), false));
    // A damaged mode does not fail the read but falls back to the values page; the reader was on
    // the template list before, so this is no leftover.
    EXPECT_EQ(reader.thread.screenMode, uint32_t(ScreenValues));
}

TEST(ScreenshotSettings, ReadFromTheEditorsKeyAndKeptWhenItIsMissing) {
    TestSupport::ScratchFolder scratch;
    TestSupport::ScopedEnvironment environment;
    // Points the settings into the scratch folder, so the key written below stays within the test.
    environment.set("OV_SETTINGS_DIR", (scratch / "settings").string());
    setScreenshotSettings({true, true, "/nowhere"});
    MapHandlerDisplay::readScreenshotSettings(); // no key: unchanged
    EXPECT_TRUE(screenshotSettings().asPng);

    {
        GP::RegistryKey key;
        ASSERT_TRUE(key.open("Software\\Orvanta\\Assignery",
                             GP::RegistryKey::kCreate | GP::RegistryKey::kWrite | GP::RegistryKey::kCurrentUser));
        key.setBool("ScreenshotActive", true);
        key.setString("ScreenshotSaveLocation", scratch.path().string());
        key.reset();
    }
    MapHandlerDisplay::readScreenshotSettings();
    EXPECT_TRUE(screenshotSettings().active);
    // asPng was true and the key has no value for it: once the key exists, a value it lacks is
    // read as false instead of being kept.
    EXPECT_FALSE(screenshotSettings().asPng);
    EXPECT_EQ(screenshotSettings().folder, scratch.path());
    {
        GP::RegistryKey key;
        ASSERT_TRUE(key.open("Software\\Orvanta\\Assignery", GP::RegistryKey::kWrite | GP::RegistryKey::kCurrentUser));
        key.setString("ScreenshotSaveLocation", (scratch / "missing").string());
        key.reset();
    }
    MapHandlerDisplay::readScreenshotSettings();
    // A folder that does not exist empties the path; the previous valid one is not kept.
    EXPECT_TRUE(screenshotSettings().folder.empty());
}

} // namespace
} // namespace OV::QHL2

// The DJ screen update threads: touch groups, the cells of the template screen, the template texts and arrows, the
// send step (whole after a start or screen change, the changed rectangle otherwise, nothing for an unchanged
// redraw), the display settings with Reset, Undo and the commit, and the worker under a burst of requests.

#include "DirixScreenRig.h"

#include "../ScreenTestSupport.h"
#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/TemplateProperties.h"
#include "OV/UIA/PictureCombiner.h"
#include "dj/DirixUpdateThreads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace OV::QHL2 {

struct GroupStep {
    uint32_t group;
    uint32_t control;
    uint8_t state;
};
struct GroupCase {
    const char* name;
    std::vector<GroupStep> steps;
    std::vector<bool> activeAfter; // group 0's state after each step
    int callbacks;
};
void PrintTo(const GroupCase& c, std::ostream* out) {
    *out << c.name;
}

struct CellCase {
    const char* name;
    Spindra::DirixModel model;
    size_t cell;   // index in its row
    bool lowerRow; // false: the upper row
    bool exists;
    bool enabled;
    bool lit;
    size_t children; // LED children (lower row)
    int32_t colourMode;
    int32_t colourIndex;
    const char* text;
    uint32_t litState;
    uint32_t ledColour;  // lower row
    uint32_t background; // lower row
};
void PrintTo(const CellCase& c, std::ostream* out) {
    *out << c.name;
}

struct ListCase {
    const char* name;
    size_t count;
    size_t index;
    const char* templateName;
    const char* number;
    const char* shownName;
    bool previous;
    bool next;
};
void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.name;
}

namespace {

using namespace Testing;
using namespace std::chrono_literals;
using Spindra::DirixModel;
using Spindra::DirixUpdateThread;

constexpr uint32_t kButton = ControlClass::Button;

// ---------------------------------------------------------------------------------------------------------------------
// Touch groups

class TouchGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(TouchGroups, ActiveStateAndCallbackFollowTheMembers) {
    const GroupCase& c = GetParam();
    ControlGroupState state;
    int callbacks = 0;
    state.setChangeCallback([&] { ++callbacks; });
    for (size_t i = 0; i < c.steps.size(); ++i) {
        state.setMemberState(c.steps[i].group, c.steps[i].control, c.steps[i].state);
        EXPECT_EQ(state.hasActiveMember(0), c.activeAfter[i]) << "after step " << i;
    }
    EXPECT_EQ(callbacks, c.callbacks);
    EXPECT_FALSE(state.hasActiveMember(7)); // never touched
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TouchGroups,
    ::testing::Values(
        GroupCase{"two_touched_one_released_stays_active",
                  {{0, 56, 1}, {0, 61, 1}, {0, 56, 0}, {0, 61, 0}},
                  {true, true, true, false},
                  2},
        GroupCase{"release_of_untouched_control_fires_nothing", {{0, 56, 0}, {0, 61, 0}}, {false, false}, 0},
        GroupCase{"other_groups_leave_group_0_alone", {{1, 57, 1}, {0, 56, 1}, {1, 57, 0}}, {false, true, true}, 3},
        GroupCase{"any_non_zero_state_is_touched", {{0, 56, 7}, {0, 56, 1}, {0, 56, 0}}, {true, true, false}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TouchGroupsCleared, NoCallbackAndNoEntriesAfterClear) {
    ControlGroupState state;
    int callbacks = 0;
    state.setChangeCallback([&] { ++callbacks; });
    state.setMemberState(2, 62, 1);
    state.clear();
    EXPECT_FALSE(state.hasActiveMember(2));
    state.setMemberState(2, 62, 1);
    EXPECT_EQ(callbacks, 1);
}

// ---------------------------------------------------------------------------------------------------------------------
// Helpers

// A button assignment of the template's own store, lit or not (a gate button whose LED shows the host value).
Assignment& addButton(TestTemplate& map, uint32_t id, bool enabled, bool lit) {
    Assignment& a = map.add(KindButton, "Button" + std::to_string(id & 0xFFFF), id, enabled);
    a.name = "Button" + std::to_string(id & 0xFFFF);
    a.button.noLed = 0;
    a.setBehavior(IButtonAssignment::BehaviorGate, false);
    a.setOnIfDown(false, false);
    a.lastExtValue = lit ? 127 : 0;
    a.enabled = enabled;
    return a;
}

void addChildren(TestTemplate& map, Assignment& a, uint32_t id, size_t children, int32_t mode, int32_t colour) {
    if (children == 0)
        return;
    const uint32_t first = 0xF0000000u + 0x400u + 3 * (id & 0xFF);
    map.addRGBLEDAssignments(a, RGBLEDMode{colour, 0, true}, {first, first + 1, first + 2}, 0);
    a.ledChildren.resize(std::min(a.ledChildren.size(), children));
    a.ledChildren.front()->led.colorMode = mode;
    a.ledChildren.front()->led.colorOnIndex = colour;
}

std::unique_ptr<DirixUpdateThread> makeThread(DirixModel model, ControllerBase* proxy = nullptr) {
    return Spindra::makeDirixUpdateThread(model, proxy);
}

// The upper and lower row ids of the first cells (the tables of the templates' control names).
uint32_t upperId(DirixModel model, size_t cell) {
    static constexpr uint32_t d2[] = {0x07, 0x0a, 0x09, 0x08, 0x14, 0x13, 0x12, 0x11};
    static constexpr uint32_t s8[] = {0x07, 0x0a, 0x09, 0x08, 0x14, 0x13, 0x12, 0x11,
                                      0x47, 0x4a, 0x49, 0x48, 0x54, 0x53, 0x52, 0x51};
    static constexpr uint32_t s5[] = {0x12, 0x15, 0x13, 0x14, 0x36, 0x31, 0x37, 0x30,
                                      0x50, 0x51, 0x52, 0x53, 0x68, 0x6f, 0x67, 0x60};
    return kButton + (model == DirixModel::D2 ? d2[cell] : model == DirixModel::S5 ? s5[cell] : s8[cell]);
}
uint32_t lowerId(DirixModel model, size_t cell) {
    static constexpr uint32_t d2[] = {0x2b, 0x28, 0x20, 0x21, 0x2d, 0x2e, 0x2f, 0x29};
    static constexpr uint32_t s8[] = {0x23, 0x20, 0x18, 0x19, 0x25, 0x26, 0x27, 0x21,
                                      0x63, 0x60, 0x58, 0x59, 0x65, 0x66, 0x67, 0x61};
    static constexpr uint32_t s5[] = {0x34, 0x33, 0x35, 0x32, 0x2e, 0x29, 0x2f, 0x28,
                                      0x63, 0x65, 0x61, 0x6c, 0x64, 0x62, 0x66, 0x6b};
    return kButton + (model == DirixModel::D2 ? d2[cell] : model == DirixModel::S5 ? s5[cell] : s8[cell]);
}

class ScreenThreads : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ScreenTesting::registerResources(); }
};

// ---------------------------------------------------------------------------------------------------------------------
// Cells

class ButtonCells : public ScreenThreads, public ::testing::WithParamInterface<CellCase> {};

TEST_P(ButtonCells, TextLitStateAndColoursFollowTheAssignment) {
    const CellCase& c = GetParam();
    TestTemplate map(1, 0);
    const uint32_t id = c.lowerRow ? lowerId(c.model, c.cell) : upperId(c.model, c.cell);
    if (c.exists) {
        Assignment& a = addButton(map, id, c.enabled, c.lit);
        addChildren(map, a, id, c.children, c.colourMode, c.colourIndex);
    }
    auto thread = makeThread(c.model);
    thread->refreshValues(&map);
    const Spindra::DirixScreenCells cells = thread->cells();
    const ButtonValueRecord& cell = c.lowerRow ? cells.lower[c.cell] : cells.upper[c.cell];
    EXPECT_EQ(screenText(cell.text), c.text);
    EXPECT_EQ(static_cast<uint32_t>(cell.value), c.litState);
    if (c.lowerRow) {
        EXPECT_EQ(cells.ledColours[c.cell], c.ledColour);
        EXPECT_EQ(cells.backgrounds[c.cell], c.background);
    }
}

constexpr uint32_t kGrey = 0xff151515;
constexpr uint32_t kWhite = 0xffffffff;
constexpr auto D2 = DirixModel::D2;
constexpr auto S5 = DirixModel::S5;
constexpr auto S8 = DirixModel::S8;

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonCells,
    ::testing::Values(
        CellCase{"upper_missing", D2, 0, false, false, false, false, 0, 0, 0, "EMPTY", 0, 0, 0},
        CellCase{"upper_disabled_lit_shows_unlit", D2, 3, false, true, false, true, 0, 0, 0, "Button8", 0, 0, 0},
        CellCase{"upper_enabled_lit", D2, 4, false, true, true, true, 0, 0, 0, "Button20", 1, 0, 0},
        CellCase{"upper_enabled_unlit", S8, 9, false, true, true, false, 0, 0, 0, "Button74", 0, 0, 0},
        CellCase{"lower_missing_grey", D2, 0, true, false, false, false, 0, 0, 0, "EMPTY", 0, kGrey, kGrey},
        CellCase{"lower_disabled_grey", S8, 2, true, true, false, true, 3, 0, 3, "Button24", 0, kGrey, kGrey},
        CellCase{"lower_without_led_child_white", D2, 1, true, true, true, true, 0, 0, 0, "Button40", 1, kWhite, kGrey},
        CellCase{"lower_colour_mode_2_white", S8, 8, true, true, true, false, 3, 2, 5, "Button99", 0, kWhite, kGrey},
        CellCase{"lower_colour_mode_3_white", D2, 7, true, true, true, false, 3, 3, 5, "Button41", 0, kWhite, kGrey},
        CellCase{"lower_colour_3_amber", D2, 2, true, true, true, true, 3, 0, 3, "Button32", 1, 0xffffb800, 0xff101000},
        CellCase{"lower_colour_9_shared_background", S8, 15, true, true, true, false, 3, 0, 9, "Button97", 0,
                 0xff0078ff, 0xff000810},
        CellCase{"lower_colour_16_no_background", D2, 5, true, true, true, false, 3, 0, 16, "Button46", 0, 0xff000000,
                 0},
        CellCase{"lower_colour_outside_palette_black", S8, 0, true, true, true, false, 3, 0, 40, "Button35", 0, 0, 0},
        CellCase{"s5_lower_colour_18_own_palette", S5, 12, true, true, true, false, 3, 0, 18, "Button100", 0, kWhite,
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenThreads, DisabledValueCellsShowTheirTextWithValueZero) {
    TestTemplate map(1, 0);
    for (const uint32_t id : {0x20000004u, 0x20000000u}) { // D2 "Fader1" and "Erp1"
        Assignment& a = map.add(KindKnob, "Value" + std::to_string(id & 0xF), id, false);
        a.name = "Value" + std::to_string(id & 0xF);
        a.lastValue = 127;
        a.normalizedValue = 1.0f;
    }
    for (const uint32_t id : {0x20000005u, 0x20000001u}) { // "Fader2" and "Erp2", enabled
        Assignment& a = map.add(KindKnob, "Value" + std::to_string(id & 0xF), id, true);
        a.name = "Value" + std::to_string(id & 0xF);
        a.lastValue = 127;
        a.normalizedValue = 1.0f;
    }
    auto thread = makeThread(D2);
    thread->refreshValues(&map);
    const Spindra::DirixScreenCells cells = thread->cells();
    EXPECT_EQ(screenText(cells.faders[0].text), "Value4");
    EXPECT_EQ(cells.faders[0].level, 0.0f);
    EXPECT_EQ(screenText(cells.knobs[0].text), "Value0");
    EXPECT_EQ(cells.knobs[0].level, 0.0f);
    EXPECT_GT(cells.faders[1].level, 0.9f);
    EXPECT_GT(cells.knobs[1].level, 0.9f);
    EXPECT_EQ(screenText(cells.faders[2].text), "EMPTY");

    TestTemplate s5(1, 0);
    Assignment& encoder = s5.add(KindKnob, "Browse", 0x40000002u, false);
    encoder.name = "Browse";
    encoder.normalizedValue = 1.0f;
    auto s5Thread = makeThread(S5);
    s5Thread->refreshValues(&s5);
    EXPECT_EQ(screenText(s5Thread->cells().encoders[2].text), "Browse");
    EXPECT_EQ(s5Thread->cells().encoders[2].level, 0.0f);
}

TEST_F(ScreenThreads, TheResetUndoSelectionFollowsTheTemplateProperty) {
    TestTemplate map(1, 0);
    auto thread = makeThread(S8);
    thread->refreshValues(&map);
    EXPECT_FALSE(thread->undoSelected());
    map.setIntProperty(PropertyKey::ResetUndoSelection, 1, 0);
    thread->refreshValues(&map);
    EXPECT_TRUE(thread->undoSelected());
}

// ---------------------------------------------------------------------------------------------------------------------
// Template number, name and arrows

class TemplateTexts : public ScreenThreads, public ::testing::WithParamInterface<ListCase> {};

TEST_P(TemplateTexts, NumberNameAndArrowsOfTheCurrentTemplate) {
    const ListCase& c = GetParam();
    MapHandlerUpdateThread::TemplateList list;
    for (size_t i = 0; i < c.count; ++i) {
        list.push_back(std::make_unique<TestTemplate>(1, 0));
        list.back()->setTemplateName(i == c.index ? c.templateName : "Other");
    }
    auto thread = makeThread(D2);
    thread->drawList(DirixUpdateThread::kTemplateScreen, list, c.index);
    const Spindra::DirixScreenCells cells = thread->cells();
    EXPECT_EQ(screenText(cells.templateNumber), c.number);
    EXPECT_EQ(screenText(cells.templateName), c.shownName);
    EXPECT_EQ(screenText(thread->templateNumberText), c.number);
    EXPECT_EQ(cells.hasPrevious, c.previous);
    EXPECT_EQ(cells.hasNext, c.next);
}

INSTANTIATE_TEST_SUITE_P(Cases, TemplateTexts,
                         ::testing::Values(ListCase{"single", 1, 0, "Only", "01", "Only", false, false},
                                           ListCase{"first", 3, 0, "A", "01", "A", false, true},
                                           ListCase{"middle", 3, 1, "B", "02", "B", true, true},
                                           ListCase{"last", 3, 2, "C", "03", "C", true, false},
                                           ListCase{"hundredth", 100, 99, "Deck", "100", "Deck", true, false},
                                           ListCase{"unnamed", 2, 1, "", "02", "<unnamed>", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenThreads, AnEmptyListAnIndexOutsideItOrAnotherKindChangesNothing) {
    MapHandlerUpdateThread::TemplateList list;
    list.push_back(std::make_unique<TestTemplate>(1, 0));
    list.back()->setTemplateName("Kept");
    auto thread = makeThread(S8);
    thread->drawList(DirixUpdateThread::kTemplateScreen, list, 0);
    MapHandlerUpdateThread::TemplateList empty;
    thread->drawList(DirixUpdateThread::kTemplateScreen, empty, 0);
    thread->drawList(DirixUpdateThread::kTemplateScreen, list, 1);
    list.back()->setTemplateName("Changed");
    thread->drawList(DirixUpdateThread::kSettingsScreen, list, 0);
    EXPECT_EQ(screenText(thread->cells().templateName), "Kept");
    EXPECT_EQ(screenText(thread->cells().templateNumber), "01");
}

TEST_F(ScreenThreads, ALongNonAsciiNameIsCutAtACharacterBoundary) {
    MapHandlerUpdateThread::TemplateList list;
    list.push_back(std::make_unique<TestTemplate>(1, 0));
    std::string name = "x";
    while (name.size() < 400)
        name += "\xC3\xA9"; // é
    list.back()->setTemplateName(name);
    auto thread = makeThread(D2);
    thread->drawList(DirixUpdateThread::kTemplateScreen, list, 0);
    const auto cells = thread->cells(); // a copy: the text viewed below lives in it
    const std::string_view shown = screenText(cells.templateName);
    EXPECT_EQ(shown.size(), 299u);
    EXPECT_EQ(shown.substr(0, 1), "x");
    EXPECT_EQ(static_cast<unsigned char>(shown.back()), 0xA9);
}

// ---------------------------------------------------------------------------------------------------------------------
// Sending

// Draws the screen mode on the test's thread, as the worker does after a wake-up.
void compose(DirixUpdateThread& thread, uint32_t mode) {
    static_cast<MapHandlerUpdateThread&>(thread).drawScreen(mode);
}

class Sending : public ScreenThreads, public ::testing::WithParamInterface<DirixModel> {};

TEST_P(Sending, FirstPictureWholeThenOnlyTheChangedRectangleThenNothing) {
    const DirixModel model = GetParam();
    const size_t screens = model == D2 ? 1 : 2;
    ScreenProxy proxy;
    auto thread = makeThread(model, &proxy);
    TestTemplate map(1, 0);
    thread->refreshValues(&map);
    ASSERT_TRUE(thread->fullRefreshPending());

    compose(*thread, DirixUpdateThread::kTemplateScreen);
    std::vector<PictureSend> sends = proxy.screen.takeSends();
    ASSERT_EQ(sends.size(), screens);
    for (size_t s = 0; s < screens; ++s) {
        EXPECT_EQ(sends[s].screen, s);
        EXPECT_FALSE(sends[s].rect.has_value());
    }
    EXPECT_FALSE(thread->fullRefreshPending());

    compose(*thread, DirixUpdateThread::kTemplateScreen);
    EXPECT_TRUE(proxy.screen.takeSends().empty()) << "an unchanged redraw sends nothing";

    // The last upper cell of the last screen lights up: one rectangle inside that cell's column, on that screen.
    addButton(map, upperId(model, screens * 8 - 1), true, true);
    thread->refreshValues(&map);
    compose(*thread, DirixUpdateThread::kTemplateScreen);
    sends = proxy.screen.takeSends();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].screen, screens - 1);
    ASSERT_TRUE(sends[0].rect.has_value());
    EXPECT_GE(sends[0].rect->x0, 361);
    EXPECT_LE(sends[0].rect->x1, 476);
    EXPECT_GE(sends[0].rect->y0, 31);
    EXPECT_LE(sends[0].rect->y1, 53);
}

TEST_P(Sending, AnotherModeDrawsNothingAndKeepsTheWholeScreenPending) {
    ScreenProxy proxy;
    auto thread = makeThread(GetParam(), &proxy);
    compose(*thread, 5);
    compose(*thread, 0);
    EXPECT_TRUE(proxy.screen.takeSends().empty());
    EXPECT_TRUE(thread->fullRefreshPending());
    EXPECT_EQ(thread->compositions(), 0u);
    compose(*thread, DirixUpdateThread::kSettingsScreen);
    for (const PictureSend& send : proxy.screen.takeSends())
        EXPECT_FALSE(send.rect.has_value());
    EXPECT_FALSE(thread->fullRefreshPending());
}

TEST_P(Sending, AScreenChangeSendsWholeScreensAgain) {
    ScreenProxy proxy;
    auto thread = makeThread(GetParam(), &proxy);
    compose(*thread, DirixUpdateThread::kTemplateScreen);
    proxy.screen.takeSends();
    thread->setDisplayMode(DirixUpdateThread::kSettingsScreen);
    EXPECT_TRUE(thread->fullRefreshPending());
    compose(*thread, DirixUpdateThread::kSettingsScreen);
    const std::vector<PictureSend> sends = proxy.screen.takeSends();
    ASSERT_FALSE(sends.empty());
    for (const PictureSend& send : sends)
        EXPECT_FALSE(send.rect.has_value());
}

TEST_P(Sending, AFailedSendIsSentWholeAgainAndNoScreenSendsNothing) {
    ScreenProxy proxy;
    auto thread = makeThread(GetParam(), &proxy);
    proxy.screen.setFailing(true);
    compose(*thread, DirixUpdateThread::kTemplateScreen);
    EXPECT_FALSE(proxy.screen.takeSends().empty());
    EXPECT_TRUE(thread->fullRefreshPending()) << "a picture the device refused is not taken as shown";
    proxy.screen.setFailing(false);
    compose(*thread, DirixUpdateThread::kTemplateScreen);
    for (const PictureSend& send : proxy.screen.takeSends())
        EXPECT_FALSE(send.rect.has_value());

    ScreenProxy without;
    without.withScreen = false;
    auto blind = makeThread(GetParam(), &without);
    compose(*blind, DirixUpdateThread::kTemplateScreen);
    EXPECT_TRUE(without.screen.takeSends().empty());
    EXPECT_TRUE(blind->fullRefreshPending());
}

INSTANTIATE_TEST_SUITE_P(Models, Sending, ::testing::Values(DirixModel::D2, DirixModel::S5, DirixModel::S8),
                         [](const auto& info) {
                             return std::string(info.param == D2 ? "D2" : info.param == S5 ? "S5" : "S8");
                         });

// Screens whose data did not change are not drawn again: after every kind of change the pictures must equal what a
// whole redraw gives.
TEST_P(Sending, SkippedScreensShowWhatAWholeRedrawShows) {
    const DirixModel model = GetParam();
    ScreenProxy proxy;
    proxy.screen.brightness = 50;
    auto thread = makeThread(model, &proxy);
    auto& drawer = dynamic_cast<Spindra::DirixScreen&>(*thread);
    MapHandlerUpdateThread::TemplateList list;
    list.push_back(std::make_unique<TestTemplate>(1, 0));
    list.push_back(std::make_unique<TestTemplate>(1, 0));
    TestTemplate& map = static_cast<TestTemplate&>(*list.front());
    const size_t last = model == D2 ? 7 : 15;
    uint32_t mode = DirixUpdateThread::kTemplateScreen;
    size_t current = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"last upper cell lit", [&] { addButton(map, upperId(model, last), true, true); }},
        {"last lower cell coloured",
         [&] {
             Assignment& a = addButton(map, lowerId(model, last), true, true);
             addChildren(map, a, lowerId(model, last), 3, 0, 5);
         }},
        {"a knob or encoder",
         [&] {
             Assignment& knob = map.add(KindKnob, "Knob", model == S5 ? 0x40000003u : 0x20000003u, true);
             knob.name = "Knob";
             knob.normalizedValue = 0.75f;
         }},
        {"template name", [&] { map.setTemplateName("Renamed"); }},
        {"second template", [&] { current = 1; }},
        {"first template again", [&] { current = 0; }},
        {"settings screen", [&] { mode = DirixUpdateThread::kSettingsScreen; }},
        {"gain of the last screen", [&] { thread->handleScreenEncoder(model == S8 ? 4 : 0, 0.25f); }},
        {"undo selected", [&] { thread->scrollList(model == S5 ? 0 : 1, 1); }},
        {"s5 column", [&] { thread->stepSettingsColumn(1, true); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        thread->drawList(DirixUpdateThread::kTemplateScreen, list, current);
        thread->setDisplayMode(mode);
        compose(*thread, mode);
        std::vector<UIA::Picture> incremental(drawer.screenCount());
        for (size_t s = 0; s < drawer.screenCount(); ++s) {
            incremental[s].setSize(Spindra::DirixScreen::kWidth, Spindra::DirixScreen::kHeight);
            UIA::copyPicture(incremental[s], 0, 0, drawer.screen(s), 0);
        }
        // A screen change and back: the next composition draws everything.
        thread->setDisplayMode(mode == DirixUpdateThread::kTemplateScreen ? DirixUpdateThread::kSettingsScreen
                                                                          : DirixUpdateThread::kTemplateScreen);
        thread->setDisplayMode(mode);
        compose(*thread, mode);
        for (size_t s = 0; s < drawer.screenCount(); ++s) {
            Rect differs;
            EXPECT_FALSE(differenceBounds(incremental[s], drawer.screen(s), differs)) << "screen " << s;
        }
    }
}

TEST_F(ScreenThreads, SettingsScreenOfTheTwoScreenModelsHasResetUndoOnScreenZeroOnly) {
    for (const DirixModel model : {S5, S8}) {
        auto thread = makeThread(model);
        compose(*thread, DirixUpdateThread::kSettingsScreen);
        auto& drawer = dynamic_cast<Spindra::DirixScreen&>(*thread);
        UIA::Picture background;
        background.setSize(480, 272);
        background.fill(Spindra::DirixScreen::kBlack);
        UIA::copyPicture(background, 0, 0, drawer.calibration(), 0);
        const Rect reset(104, 37, 234, 66);
        bool screen0Differs = false;
        for (int32_t y = reset.y0; y < reset.y1; ++y)
            for (int32_t x = reset.x0; x < reset.x1; ++x) {
                const uint32_t expected = ScreenTesting::pixelAt(background, x, y);
                ASSERT_EQ(ScreenTesting::pixelAt(drawer.screen(1), x, y), expected) << x << ", " << y;
                screen0Differs |= ScreenTesting::pixelAt(drawer.screen(0), x, y) != expected;
            }
        EXPECT_TRUE(screen0Differs);
    }
}

// ---------------------------------------------------------------------------------------------------------------------
// Display settings

constexpr uint32_t kReset = 3;

class Settings : public ScreenThreads {
protected:
    // A thread in the settings screen on a device that answers brightness, gains and touch levels.
    std::unique_ptr<DirixUpdateThread> settingsThread(DirixModel model, uint32_t brightness = 60, float gain = 0.5f) {
        proxy.screen.brightness = brightness;
        for (const uint32_t p : {64u, 65u, 66u, 128u, 129u, 130u})
            proxy.screen.parameters[p] = gain;
        auto thread = makeThread(model);
        proxy.listenTo(*thread);
        thread->setDevice(&proxy);
        thread->setDisplayMode(DirixUpdateThread::kSettingsScreen);
        proxy.log.take();
        return thread;
    }
    static void press(DirixUpdateThread& thread, uint32_t button) {
        int32_t unused = 0;
        EXPECT_EQ(thread.handleScreenButton(button, true, unused), ScreenActionHandled);
    }
    // Starts the worker so that it reads the device and takes the values as the undo point, then stops it.
    static void startAndStop(DirixUpdateThread& thread) {
        thread.setRunning(true);
        thread.wake();
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (thread.compositions() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        thread.setRunning(false);
    }

    ScreenProxy proxy;
};

TEST_F(Settings, BrightnessStopsAtOnePercentAndASilentDeviceIsRaisedByTheFirstTurn) {
    auto thread = settingsThread(D2, 2);
    EXPECT_TRUE(thread->handleScreenEncoder(3, -0.004f));
    EXPECT_EQ(proxy.log.take(), Lines{}) << "2% stays 2% after less than half a percent";
    EXPECT_TRUE(thread->handleScreenEncoder(3, -0.5f));
    EXPECT_EQ(proxy.log.take(), (Lines{"B0=1", "notify DisB=1"}));
    EXPECT_TRUE(thread->handleScreenEncoder(3, -0.5f));
    EXPECT_EQ(proxy.log.take(), Lines{});
    EXPECT_FLOAT_EQ(thread->displaySettings().brightness, 0.01f);

    proxy.screen.setSilent(true);
    auto silent = settingsThread(D2);
    EXPECT_FALSE(silent->displaySettings().brightnessKnown);
    EXPECT_TRUE(silent->handleScreenEncoder(3, -0.2f));
    EXPECT_EQ(proxy.log.take(), (Lines{"B0=1", "notify DisB=1"}));
}

TEST_F(Settings, GainStepsSmallerThanAPercentAddUpAndSendOnlyWhenThePercentChanges) {
    auto thread = settingsThread(S8, 60, 0.501f);
    EXPECT_TRUE(thread->handleScreenEncoder(5, 0.003f)); // green of screen 1
    EXPECT_EQ(proxy.log.take(), Lines{});
    EXPECT_NEAR(thread->displaySettings().gains[4], 0.504f, 1e-6);
    EXPECT_TRUE(thread->handleScreenEncoder(5, 0.003f));
    EXPECT_EQ(proxy.log.take(), (Lines{"C129=0.507", "notify DCG1=0.507"}));
    EXPECT_TRUE(thread->handleScreenEncoder(7, 0.05f)); // the second brightness encoder
    EXPECT_EQ(proxy.log.take(), (Lines{"B0=65", "notify DisB=65"}));
    EXPECT_FALSE(thread->handleScreenEncoder(8, 0.05f));
}

TEST_F(Settings, EncodersAreNotHandledOutsideTheSettingsScreenAndNeverOnTheS5) {
    auto d2 = settingsThread(D2);
    d2->setDisplayMode(DirixUpdateThread::kTemplateScreen);
    EXPECT_FALSE(d2->handleScreenEncoder(0, 0.1f));
    auto s5 = settingsThread(S5);
    for (uint32_t encoder = 0; encoder < 8; ++encoder)
        EXPECT_FALSE(s5->handleScreenEncoder(encoder, 0.1f));
    EXPECT_EQ(proxy.log.take(), Lines{});
}

TEST_F(Settings, ResetAtTheDefaultsSendsNothingAndKeepsTheFlag) {
    auto thread = settingsThread(D2, 80, 1.0f);
    press(*thread, kReset);
    EXPECT_EQ(proxy.log.take(), Lines{});
    EXPECT_FALSE(thread->settingsChanged());
}

TEST_F(Settings, UndoAfterStartGivesTheReadValuesAndAfterResetTheDefaults) {
    auto thread = settingsThread(D2, 40, 0.25f);
    startAndStop(*thread);
    proxy.log.take();
    EXPECT_TRUE(thread->handleScreenEncoder(0, 0.5f));
    EXPECT_TRUE(thread->scrollList(1, 1)); // Undo
    press(*thread, kReset);
    EXPECT_EQ(proxy.log.take(), (Lines{"C64=0.750", "notify DCR0=0.750", "C64=0.250", "notify DCR0=0.250"}));

    EXPECT_TRUE(thread->scrollList(1, -1)); // Reset
    press(*thread, kReset);
    EXPECT_EQ(proxy.log.take(), (Lines{"C64=1.000", "notify DCR0=1.000", "C65=1.000", "notify DCG0=1.000", "C66=1.000",
                                       "notify DCB0=1.000", "B0=80", "notify DisB=80"}));
    EXPECT_TRUE(thread->handleScreenEncoder(3, -0.3f));
    proxy.log.take();
    EXPECT_TRUE(thread->scrollList(1, 1));
    press(*thread, kReset);
    EXPECT_EQ(proxy.log.take(), (Lines{"B0=80", "notify DisB=80"}));
}

TEST_F(Settings, UndoNeverSendsASettingTheDeviceDidNotAnswer) {
    proxy.screen.setSilent(true);
    auto thread = settingsThread(D2);
    startAndStop(*thread);
    proxy.log.take();
    EXPECT_TRUE(thread->scrollList(1, 1));
    press(*thread, kReset);
    EXPECT_EQ(proxy.log.take(), Lines{});
    EXPECT_FALSE(thread->settingsChanged());
    // Answered later (the device connects again): read, and Undo then has them.
    proxy.screen.setSilent(false);
    proxy.screen.brightness = 30;
    thread->onStateChanged(false);
    EXPECT_TRUE(thread->displaySettings().brightnessKnown);
    EXPECT_FLOAT_EQ(thread->displaySettings().brightness, 0.3f);
}

TEST_F(Settings, LeavingTheSettingsScreenCommitsOnceAndMovesTheUndoPoint) {
    auto thread = settingsThread(S8, 50);
    EXPECT_TRUE(thread->handleScreenEncoder(3, 0.2f));
    proxy.log.take();
    thread->setDisplayMode(DirixUpdateThread::kTemplateScreen);
    EXPECT_EQ(proxy.log.take(), Lines{"set FUsr=1"});
    EXPECT_FLOAT_EQ(thread->savedSettings().brightness, 0.7f);
    thread->setDisplayMode(DirixUpdateThread::kSettingsScreen);
    thread->setDisplayMode(DirixUpdateThread::kTemplateScreen);
    EXPECT_EQ(proxy.log.take(), Lines{});

    // Stopping commits too, without moving the undo point.
    thread->setDisplayMode(DirixUpdateThread::kSettingsScreen);
    EXPECT_TRUE(thread->handleScreenEncoder(3, -0.4f));
    proxy.log.take();
    thread->setRunning(false);
    EXPECT_EQ(proxy.log.take(), Lines{"set FUsr=1"});
    EXPECT_FLOAT_EQ(thread->savedSettings().brightness, 0.7f);
}

TEST_F(Settings, TouchLevelNotificationsSetBothSidesAndTopOutAtTwo) {
    auto thread = settingsThread(S8);
    thread->onDeviceValueU(makeFourCC('E', 'T', '0', 'r'), 2);
    EXPECT_EQ(proxy.log.take(), (Lines{"set ET0l=2", "set ET0r=2", "notify ET0l=2"}));
    thread->onDeviceValueU(makeFourCC('E', 'T', '0', 'l'), 7);
    EXPECT_EQ(proxy.log.take(), Lines{}) << "7 is taken as the top level 2, which it has";
    thread->onDeviceValueU(makeFourCC('F', 'T', '0', 'l'), 7);
    EXPECT_EQ(proxy.log.take(), (Lines{"set FT0l=2", "set FT0r=2", "notify FT0l=2"}));
    EXPECT_FLOAT_EQ(thread->displaySettings().touch[3], 1.0f);
    thread->onDeviceValueU(makeFourCC('D', 'i', 's', 'B'), 250);
    EXPECT_FLOAT_EQ(thread->displaySettings().brightness, 1.0f);
    thread->onDeviceValueU(makeFourCC('X', 'X', 'X', 'X'), 1);
    EXPECT_EQ(proxy.log.take(), Lines{});

    auto s5 = settingsThread(S5);
    s5->onDeviceValueU(makeFourCC('E', 'T', '0', 'r'), 2); // the S5 has no endless knobs
    EXPECT_EQ(proxy.log.take(), Lines{});
}

TEST_F(Settings, ResetUndoButtonReleaseAndOtherScreensAndTheS5Numbers) {
    auto thread = settingsThread(D2, 30);
    int32_t unused = 0;
    EXPECT_EQ(thread->handleScreenButton(kReset, false, unused), ScreenActionHandled);
    EXPECT_EQ(thread->handleScreenButton(4, true, unused), ScreenActionNone);
    thread->setDisplayMode(DirixUpdateThread::kTemplateScreen);
    EXPECT_EQ(thread->handleScreenButton(kReset, true, unused), ScreenActionNone);
    EXPECT_FALSE(thread->scrollList(1, 1));
    EXPECT_EQ(proxy.log.take(), Lines{});

    auto s5 = settingsThread(S5, 30);
    EXPECT_EQ(s5->handleScreenButton(kReset, true, unused), ScreenActionNone);
    EXPECT_FALSE(s5->scrollList(1, 1));
    EXPECT_TRUE(s5->scrollList(0, -1));
    EXPECT_EQ(s5->handleScreenButton(25, true, unused), ScreenActionHandled);
    EXPECT_EQ(proxy.log.take().size(), 14u) << "six gains and the brightness, each sent and reported";
    s5->setDisplayMode(DirixUpdateThread::kTemplateScreen);
    EXPECT_FALSE(s5->scrollList(0, 1)) << "the template screen only redraws";
}

TEST_F(Settings, S5StepsTheSelectedColumnOfEachScreen) {
    auto thread = settingsThread(S5, 50, 1.0f);
    thread->stepSettingsValue(1, true); // red of screen 1 at 100% stays
    EXPECT_EQ(proxy.log.take(), Lines{});
    thread->stepSettingsColumn(1, false); // wraps to the brightness
    EXPECT_EQ(thread->selectedColumns()[1], 3u);
    thread->stepSettingsValue(1, false);
    EXPECT_EQ(proxy.log.take(), (Lines{"B0=49", "notify DisB=49"}));
    thread->stepSettingsColumn(0, true);
    thread->stepSettingsValue(0, false);
    EXPECT_EQ(proxy.log.take(), (Lines{"C65=0.990", "notify DCG0=0.990"}));

    thread->setDisplayMode(DirixUpdateThread::kTemplateScreen);
    thread->stepSettingsColumn(0, true);
    thread->stepSettingsValue(0, true);
    EXPECT_EQ(thread->selectedColumns()[0], 1u);
    EXPECT_EQ(proxy.log.take(), Lines{"set FUsr=1"});
}

// ---------------------------------------------------------------------------------------------------------------------
// The worker

// An S8 thread whose first composition waits until the test lets it go.
class GatedS8 : public Spindra::DirixS8::MapUpdateThread {
public:
    using ModelUpdateThread::ModelUpdateThread;
    ~GatedS8() override { setRunning(false); }

    void drawScreen(uint32_t mode) override {
        if (entered.fetch_add(1) == 0) {
            std::unique_lock<std::mutex> hold(m_mutex);
            m_held = true;
            m_changed.notify_all();
            m_changed.wait(hold, [&] { return m_open; });
        }
        DirixUpdateThread::drawScreen(mode);
    }
    void waitUntilComposing() {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_changed.wait(hold, [&] { return m_held; });
    }
    void open() {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    std::atomic<int> entered{0};

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_open = false;
};

TEST_F(ScreenThreads, ABurstOfRequestsWhileComposingGivesAtMostTwoCompositionsAndStoppingJoinsPromptly) {
    ScreenProxy proxy;
    GatedS8 thread(&proxy);
    thread.setRunning(true);
    thread.requestUpdate(0);
    thread.wake();
    thread.waitUntilComposing();
    for (int i = 0; i < 1000; ++i) {
        thread.controlGroupState().setMemberState(static_cast<uint32_t>(i % 4), 48, static_cast<uint8_t>(i % 2));
        thread.requestUpdate(0);
        thread.wake();
    }
    thread.open();
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (thread.compositions() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(thread.compositions(), 2u);
    EXPECT_EQ(thread.entered.load(), 2);

    const auto before = std::chrono::steady_clock::now();
    thread.setRunning(false);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_FALSE(thread.isRunning());
}

} // namespace
} // namespace OV::QHL2

// Fixture states and cases of the colour groove-box pages (BrakkaMK3 and BrakkaStudio, both screens side by side)
// and of the DJ controllers' screens (D2 one screen, S5 and S8 two side by side).

#include "ScreenPageFixtures.h"

#include "OV/QHL2/DisplayDrawers.h"
#include "OV/UIA/PictureCombiner.h"

#include <memory>

namespace OV::ScreenPages {

using namespace QHL2;

namespace {

// Refills the list from scratch, so names from an earlier call do not remain. The cursor is placed
// last, when the names, the selection and the top row 0 are already set. Both selected and cursor
// are zero-based rows that the caller has to keep within the names given.
void fillList(DisplayList& list, std::initializer_list<const char*> names, uint32_t selected, uint32_t cursor) {
    list.clear();
    for (const char* name : names)
        list.add(name);
    list.selected = selected;
    list.top = 0;
    list.placeCursor(cursor);
}

// The level is the value as a fraction of 127: 127 gives 1.0, 64 about 0.504 and 0 gives 0.0.
// Values have to lie in 0 to 127 for the level to stay within 0 to 1.
void setButton(ButtonValueRecord& record, const char* name, int32_t flags, int32_t value) {
    setScreenText(record.text, name);
    record.flags = flags;
    record.value = value;
    record.level = static_cast<float>(value) / 127.0f;
}

void setInfo(MapHandlerUpdateThread::InfoTexts& info, const char* channel, const char* type, const char* number,
             const char* value) {
    setScreenText(info.channel, channel);
    setScreenText(info.type, type);
    setScreenText(info.number, number);
    setScreenText(info.value, value);
}

// What the colour pages read of the thread beyond the 1-bit sample: pad colours and states, a vertical-bar knob.
void colourThread(FixtureState& state) {
    FixtureThread& t = state.thread;
    // Pads 5 and 9 have colour 0, the first of them lit and the second not, while pad 12 is lit in
    // opaque black. Colour 0 and black are therefore both in the sample and must not be merged
    // into one value.
    constexpr uint32_t kPadColours[16] = {0xffe84a5f, 0xfff68e1a, 0xffffd900, 0xff3a88ff, 0xff08bae8, 0,
                                          0xffae5bf9, 0xff2ecc71, 0xffe84a5f, 0,          0xff776f6f, 0xffffffff,
                                          0xff000000, 0xff08bae8, 0xfff94642, 0xff2ecc71};
    constexpr uint8_t kPadLit[16] = {1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1};
    for (size_t i = 0; i < 16; ++i) {
        t.padColours[i] = kPadColours[i];
        t.padLit[i] = kPadLit[i];
    }
    // Replaces the flags 0x01 that fillSampleState gave this knob. The mono cases do not come
    // through here, so they keep 0x01.
    t.knobValues[4].flags = 0x41; // a vertical bar in the bars mode
}

// Switches on infoValid, which the sample state leaves off, and marks the texts as those of a
// control. The pad texts stay untouched, because a monitor case uses either this set-up or
// touchPad.
void touchControl(FixtureState& state) {
    FixtureThread& t = state.thread;
    t.infoValid = true;
    t.infoIsPad = false;
    setScreenText(t.controlNameText, "Knob 1 ( Cutoff )");
    setInfo(t.controlInfo, "CH. 1", "CC", " 74", "100");
}

// The pad counterpart of touchControl: it fills two records, one for the hit and one for the
// pressure, on the same channel and note number 38 but with different types and values (127 and
// 64).
void touchPad(FixtureState& state) {
    FixtureThread& t = state.thread;
    t.infoValid = true;
    t.infoIsPad = true;
    setScreenText(t.padNameText, "Pad 2 ( Snare )");
    setInfo(t.padTriggerInfo, "CH.10", "NOTE", " 38", "127");
    setInfo(t.padPressureInfo, "CH.10", "POLY", " 38", " 64");
}

// Wraps the case's own set-up so that colourThread runs before it; a case can thus override the
// pad colours or knob flags set there. The test for an empty function is needed because calling an
// empty std::function throws. The set-up is moved into the closure, which lives as long as the
// case does.
PageCase colourCase(const char* name, Family family, uint32_t mode, std::function<void(FixtureState&)> setUp = {}) {
    return PageCase{name, family, mode, [setUp = std::move(setUp)](FixtureState& state) {
                        colourThread(state);
                        if (setUp)
                            setUp(state);
                    }};
}

// The mode field of a DJ case carries a screen type of the Dirix model instead of one of the
// Screen... page numbers. An empty set-up is passed on as it is, since drawCase tests it before
// the call.
PageCase djCase(const char* name, Family family, uint32_t screenType, std::function<void(FixtureState&)> setUp = {}) {
    return PageCase{name, family, screenType, std::move(setUp)};
}

void setEntry(Spindra::DirixScreenModel::Entry& entry, const char* label, uint32_t flags, uint32_t lit) {
    setScreenText(entry.label, label);
    entry.flags = flags;
    entry.lit = lit;
}

} // namespace

// Runs at the end of fillSampleState, before a case's set-up. The colour arrays go by the same
// index as the names they belong to: button slots 2 and 6 and knob slot 6, named EMPTY in the
// thread's sample, have colour 0 here.
void fillColourSample(FixtureState& state) {
    BrakkaStudio::StudioFamilyState& c = state.colour;
    c.hasKnobPages = true;
    c.hasPadPages = true;
    setScreenText(c.knobPageNumberText, "02");
    setScreenText(c.padPageNumberText, "02");
    // Row 1, Percussion, fits the page number 02 above and the second page name in the thread's
    // sample: the number texts count from 1, the rows from 0. Changing one of them means changing
    // the others.
    fillList(c.padPageList, {"Drums", "Percussion", "Bass", "Keys", "Chops"}, 1, 1);
    c.buttonColours = {0xfff68e1a, 0xff3a88ff, 0, 0xffe84a5f, 0xffffd900, 0xff08bae8, 0, 0};
    c.knobColours = {0xfff68e1a, 0xff08bae8, 0xffae5bf9, 0xff2ecc71, 0xffe84a5f, 0xffffd900, 0, 0xff3a88ff};
    // Five colours for the five pad pages in the list; the three slots left over stay 0.
    c.padPageColours = {0xfff68e1a, 0xff08bae8, 0xffae5bf9, 0xff2ecc71, 0xffe84a5f, 0, 0, 0};
    constexpr const char* kSecond[8] = {"Shift", "Select", "EMPTY", "Erase", "Note Rep", "Fixed", "Lock", "EMPTY"};
    // The flags are 0 exactly in the two slots named EMPTY, 2 and 7, whose values and colours are
    // 0 as well.
    constexpr int32_t kSecondFlags[8] = {0x01, 0x01, 0x00, 0x01, 0x01, 0x01, 0x01, 0x00};
    constexpr int32_t kSecondValues[8] = {127, 0, 0, 127, 127, 0, 127, 0};
    for (size_t i = 0; i < 8; ++i)
        setButton(c.secondRow[i], kSecond[i], kSecondFlags[i], kSecondValues[i]);
    // Erase in slot 3 is on with opaque black, and Lock in slot 6 is on with colour 0, so both of
    // these colours occur together with the value 127.
    c.secondRowColours = {0xffffd900, 0xff3a88ff, 0, 0xff000000, 0xffe84a5f, 0xff2ecc71, 0, 0};

    c.hasIoPages = true;
    c.hasJogPages = true;
    setScreenText(c.ioPageNumberText, "01");
    setScreenText(c.ioPageNameText, "Inputs");
    setScreenText(c.jogPageNumberText, "03");
    // The same text is the third entry of jogPageList below, which is selected as row 2 and
    // numbered 03.
    setScreenText(c.jogPageNameText, "<unnamed>");
    fillList(c.ioPageList, {"Inputs", "Levels"}, 0, 0);
    fillList(c.jogPageList, {"Scrub", "Nudge", "<unnamed>"}, 2, 2);
    // Two rows of three levels, some close to the ends of the 0 to 1 range (0.004 and 0.996) and
    // one exactly at the end.
    c.calibration = {{{0.004f, 0.5f, 0.996f}, {0.25f, 0.75f, 1.0f}}};
    c.calibrationBrightness = 0.8f;
    c.padSensitivity = 0.35f;
    c.touchSensitivity = 3.0f / 7.0f;
}

// Fills the model and the touched groups of the DJ part. The loops use different remainders for
// flags and lit states, so that buttons and pads come out in several combinations without a table
// for each.
void fillDirixSample(FixtureState& state) {
    Spindra::DirixScreenModel& m = state.dj.model;
    // Just a starting value: drawDirix writes the case's own screen type over it before drawing.
    m.screenType = Spindra::DirixScreenModel::kMappingPage;
    setScreenText(m.pageName, "Deck A hot cues");
    constexpr const char* kButtons[16] = {"Play",   "Cue",   "Sync",   "Loop",   "FX 1",    "FX 2", "Shift",   "Load",
                                          "Play B", "Cue B", "Sync B", "Loop B", "Reverse", "Flux", "Keylock", "Tap"};
    constexpr const char* kPads[16] = {"Cue 1", "Cue 2",  "Cue 3",  "Cue 4",  "Loop 1", "Loop 2", "Roll", "Slicer",
                                       "Cue 9", "Cue 10", "Cue 11", "Cue 12", "Fx A",   "Fx B",   "Fx C", "Fx D"};
    for (uint32_t i = 0; i < 16; ++i) {
        // Flags are 0 for buttons 3, 7, 11 and 15, and even indices are lit. The four buttons with
        // flags 0 are therefore unlit ones.
        setEntry(m.buttons[i], kButtons[i], i % 4 == 3 ? 0 : 1, i % 2 == 0 ? 1 : 0);
        // Flags are 0 for pads 2, 6, 10 and 14, and multiples of 3 are lit. Pad 6 thus is lit with
        // flags 0, which does not occur among the buttons, and pad 10 has both at 0.
        setEntry(m.pads[i], kPads[i], i % 4 == 2 ? 0 : 1, i % 3 == 0 ? 1 : 0);
    }
    constexpr uint32_t kOn[16] = {0xFFFF0000, 0xFF000000, 0xFF00FF00, 0xFF3A88FF, 0xFFFFD900, 0xFFAE5BF9,
                                  0xFF08BAE8, 0xFFF68E1A, 0xFFE84A5F, 0xFF2ECC71, 0xFF000000, 0xFFFFFFFF,
                                  0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080};
    // The 32 entries are two banks of 16: the full colour of pad p at p and its dimmed colour at p
    // + 16.
    for (size_t p = 0; p < 16; ++p) {
        m.padColours[p] = kOn[p];
        // Divides each channel by four in one shift. The mask drops the two low bits that slide
        // into the channel below, and the alpha, which is then set to opaque again: 0xFF3A88FF
        // becomes 0xFF0E223F. Black stays black in both banks.
        m.padColours[p + 16] = 0xFF000000 | ((kOn[p] >> 2) & 0x3F3F3F);
    }
    constexpr const char* kFaders[8] = {"Vol A", "Vol B", "Filter", "Tempo", "Vol C", "Vol D", "Gain", "Crossfade"};
    constexpr float kFaderValues[8] = {1.0f, 0.0f, 0.5f, 0.75f, 0.25f, 0.9f, 0.1f, 0.6f};
    for (size_t i = 0; i < 8; ++i) {
        setScreenText(m.faders[i].label, kFaders[i]);
        m.faders[i].value = kFaderValues[i];
    }
    constexpr const char* kKnobs[8] = {"Filter", "Gain", "Mid", "Low", "Dry/Wet", "Pitch", "High", "Cue Mix"};
    // With flags 2 the values include the middle and the upper end, with flags 0 both ends, 0.0
    // and 1.0.
    constexpr uint32_t kKnobFlags[8] = {2, 2, 0, 2, 0, 2, 0, 0};
    constexpr float kKnobValues[8] = {0.5f, 1.0f, 0.3f, 0.2f, 0.0f, 0.8f, 1.0f, 0.45f};
    for (size_t i = 0; i < 8; ++i) {
        setScreenText(m.knobs[i].label, kKnobs[i]);
        m.knobs[i].flags = kKnobFlags[i];
        m.knobs[i].value = kKnobValues[i];
    }
    m.colours = {{{0.75f, 0.5f, 0.25f}, {1.0f, 0.0f, 0.6f}}};
    m.brightness = 0.9f;
    m.touchSensitivities = {0.2f, 0.3f, 0.6f, 1.0f};
    // Column 1 alone counts as touched; hasActiveMember answers false for columns beyond these
    // four.
    state.dj.groups.active = {false, true, false, false};
}

// Appends to the table, so the order here is the order in pageCases. Names have to be unique,
// because each one is also the name of a PNG file.
void addColourCases(std::vector<PageCase>& cases) {
    const Family mk3 = Family::BrakkaMK3, studio = Family::BrakkaStudio;
    // Mode 0 is what the sample state holds already; the cases that use this helper state it
    // outright and so do not depend on that default.
    const auto numbers = [](FixtureState& s) { s.thread.knobMode = 0; };
    const auto bars = [](FixtureState& s) { s.thread.knobMode = 1; };
    cases.push_back(colourCase("mk3-menu", mk3, ScreenStart, bars));
    cases.push_back(colourCase("mk3-menu-values-shown", mk3, ScreenStart, numbers));
    cases.push_back(colourCase("mk3-values-numbers-bend-at-centre-reads-zero", mk3, ScreenValues, numbers));
    cases.push_back(colourCase("mk3-values-bars-number-only-knob-keeps-number", mk3, ScreenValues, bars));
    cases.push_back(
        colourCase("mk3-values-page-info", mk3, ScreenValues, [](FixtureState& s) { s.thread.mcuShown = true; }));
    // The colour pages have their own hasPadPages in state.colour; the flag of the same name in
    // state.mono belongs to the mono cases.
    cases.push_back(colourCase("mk3-values-without-pad-pages", mk3, ScreenValues,
                               [](FixtureState& s) { s.colour.hasPadPages = false; }));
    cases.push_back(colourCase("mk3-templates", mk3, ScreenTemplateList));
    cases.push_back(colourCase("mk3-pages", mk3, ScreenPageList));
    // No set-up of its own is needed, as the sample state leaves infoValid false.
    cases.push_back(colourCase("mk3-monitor-none", mk3, ScreenMonitor));
    cases.push_back(colourCase("mk3-monitor-control", mk3, ScreenMonitor, touchControl));
    cases.push_back(colourCase("mk3-monitor-pad", mk3, ScreenMonitor, touchPad));
    cases.push_back(colourCase("studio-menu", studio, ScreenStart));
    cases.push_back(colourCase("studio-values-bars", studio, ScreenValues, bars));
    cases.push_back(colourCase("studio-templates", studio, ScreenTemplateList));
    cases.push_back(colourCase("studio-pages", studio, ScreenPageList));
    cases.push_back(colourCase("studio-settings", studio, ScreenDeviceSettings));
    // Marks one knob as touched. Nothing has to reset it, since drawCase builds a new state for
    // each drawing.
    cases.push_back(colourCase("studio-settings-knob-touched", studio, ScreenDeviceSettings,
                               [](FixtureState& s) { s.colour.knobTouched[5] = true; }));
    cases.push_back(colourCase("studio-calibration", studio, ScreenCalibration));
    cases.push_back(colourCase("studio-monitor-pad", studio, ScreenMonitor, touchPad));
}

void addDirixCases(std::vector<PageCase>& cases) {
    constexpr uint32_t kMapping = Spindra::DirixScreenModel::kMappingPage;
    constexpr uint32_t kSettings = Spindra::DirixScreenModel::kSettingsPage;
    // Captures nothing, so it can be passed directly as a set-up or copied into another closure.
    const auto touch = [](FixtureState& s) {
        s.djFlags.settingsShowsTouch = true;
        s.djFlags.undoAvailable = true;
    };
    cases.push_back(djCase("d2-mapping-first-page", Family::DirixD2, kMapping));
    cases.push_back(djCase("d2-mapping-long-page-name", Family::DirixD2, kMapping, [](FixtureState& s) {
        setScreenText(s.dj.model.pageName, "A page name far too long for the bar at the bottom of the screen");
        // The reverse of the defaults in DirixFlags, where a next page exists and a previous one
        // does not.
        s.djFlags.previousPageExists = true;
        s.djFlags.nextPageExists = false;
    }));
    cases.push_back(djCase("d2-settings-colours", Family::DirixD2, kSettings));
    cases.push_back(djCase("d2-settings-touch-undo", Family::DirixD2, kSettings, touch));
    cases.push_back(djCase("s5-mapping", Family::DirixS5, kMapping));
    cases.push_back(djCase("s5-settings-colours-column-2", Family::DirixS5, kSettings, [](FixtureState& s) {
        s.djFlags.selectedColorColumn = {2, 3};
    }));
    // The shared helper is captured by value. The case outlives this function, so a captured
    // reference to the local helper would dangle.
    cases.push_back(djCase("s5-settings-touch-column-1", Family::DirixS5, kSettings, [touch](FixtureState& s) {
        touch(s);
        s.djFlags.selectedTouchColumn = {1, 0};
    }));
    cases.push_back(djCase("s8-mapping", Family::DirixS8, kMapping));
    cases.push_back(djCase("s8-settings-touch", Family::DirixS8, kSettings, touch));
}

// Copies the flags one by one; a new member of DirixFlags reaches the drawer only if a line is
// added here. It has to run between building the drawer and drawing the first page.
void applyDirixFlags(const DirixFlags& flags, Spindra::DirixScreen& drawer) {
    drawer.settingsShowsTouch = flags.settingsShowsTouch;
    drawer.undoAvailable = flags.undoAvailable;
    drawer.previousPageExists = flags.previousPageExists;
    drawer.nextPageExists = flags.nextPageExists;
    drawer.selectedColorColumn = flags.selectedColorColumn;
    drawer.selectedTouchColumn = flags.selectedTouchColumn;
}

namespace {

// Both screens of a colour drawer side by side.
void bothScreens(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture) {
    // The picture gets its full width before the copies, as screen 1 starts at x kWidth and needs
    // room there.
    picture.setSize(2 * BrakkaStudio::DisplayDrawer::kWidth, BrakkaStudio::DisplayDrawer::kHeight);
    UIA::copyPicture(picture, 0, 0, drawer.screen(0), 0);
    UIA::copyPicture(picture, BrakkaStudio::DisplayDrawer::kWidth, 0, drawer.screen(1), 0);
}

// One body for the three DJ drawers, which share the calls used here. The drawer is given a
// pointer to state.dj, so the state has to outlive it, and both the screen type and the flags are
// in place before the first drawPage.
template <class Drawer> void drawDirix(FixtureState& state, uint32_t screenType, UIA::Picture& picture) {
    state.dj.model.screenType = screenType;
    Drawer drawer(&state.dj);
    applyDirixFlags(state.djFlags, drawer);
    const size_t count = drawer.screenCount();
    // The width follows from the drawer's own screen count: kWidth for one screen, twice that for
    // two.
    picture.setSize(static_cast<int32_t>(count) * Spindra::DirixScreen::kWidth, Spindra::DirixScreen::kHeight);
    // Held over the whole loop, so the drawing of all screens is one locked stretch. The lock is
    // declared after the drawer and is therefore released before the drawer is destroyed.
    std::lock_guard<std::mutex> fonts(drawer.fontMutex());
    for (size_t i = 0; i < count; ++i) {
        drawer.drawPage(i);
        UIA::copyPicture(picture, static_cast<int32_t>(i) * Spindra::DirixScreen::kWidth, 0, drawer.screen(i), 0);
    }
}

} // namespace

// Expects a state that is already filled and changed by the case's set-up. For another family it
// returns before it touches the picture, which lets drawCase try the next function.
bool drawColourCase(const PageCase& pageCase, FixtureState& state, UIA::Picture& picture) {
    if (pageCase.family != Family::BrakkaMK3 && pageCase.family != Family::BrakkaStudio)
        return false;
    // Both families draw into the same drawer class; what differs is the class of the pages that
    // do the drawing.
    BrakkaStudio::DisplayDrawer drawer;
    if (pageCase.family == Family::BrakkaMK3) {
        BrakkaMK3::ColorScreenPages pages(state.thread, state.colour, drawer, nullptr);
        pages.drawScreen(pageCase.mode);
    } else {
        BrakkaStudio::ColorScreenPages pages(state.thread, state.colour, drawer, nullptr);
        pages.drawScreen(pageCase.mode);
    }
    bothScreens(drawer, picture);
    return true;
}

// Passes the case's mode on as the screen type. The family picks the drawer class at compile time
// through the template argument, and another family leaves both state and picture unchanged.
bool drawDirixCase(const PageCase& pageCase, FixtureState& state, UIA::Picture& picture) {
    switch (pageCase.family) {
    case Family::DirixD2:
        drawDirix<Spindra::DirixD2::DisplayDrawer<DirixFixtureThread>>(state, pageCase.mode, picture);
        return true;
    case Family::DirixS5:
        drawDirix<Spindra::DirixS5::DisplayDrawer<DirixFixtureThread>>(state, pageCase.mode, picture);
        return true;
    case Family::DirixS8:
        drawDirix<Spindra::DirixS8::DisplayDrawer<DirixFixtureThread>>(state, pageCase.mode, picture);
        return true;
    default:
        return false;
    }
}

} // namespace OV::ScreenPages

/*
 * Builds the table of screen page cases and draws any one of them into a picture. The table is
 * made once, on the first call of pageCases, from the mono and Quill cases here and the colour and
 * DJ cases added by two functions from elsewhere. Drawing a case follows a fixed order: a new
 * state, the sample data, the case's own set-up, then the drawer of its family. As no state is
 * shared between drawings, cases can be drawn in any order and repeated.
 */
#include "ScreenPageFixtures.h"

#include "OV/QHL2/DisplayDrawers.h"

#include <memory>

namespace OV::ScreenPages {

using namespace QHL2;

// The base gets null for its three arguments. The cases just write its data fields and hand it to
// the page classes.
FixtureThread::FixtureThread() : MapHandlerUpdateThread(nullptr, nullptr, nullptr) {}

namespace {

// This helper and some others below have the same names as helpers in the colour fixtures. Both
// sets sit in unnamed namespaces, so they do not clash, but a change to one is not a change to the
// other.
void setButton(ButtonValueRecord& record, const char* name, int32_t flags, int32_t value) {
    setScreenText(record.text, name);
    record.flags = flags;
    record.value = value;
    record.level = static_cast<float>(value) / 127.0f;
}

// The level is passed in separately because the values do not share one range: 100 of 127 gives
// about 0.787, while the Bend knob holds 8192 at level 0.5. The centre is 64 for every knob filled
// here.
void setKnob(KnobValueRecord& record, const char* name, int32_t flags, int32_t value, float level) {
    setScreenText(record.text, name);
    record.flags = flags;
    record.value = value;
    record.centre = 64;
    record.level = level;
}

void fillList(DisplayList& list, std::initializer_list<const char*> names, uint32_t selected, uint32_t cursor) {
    list.clear();
    for (const char* name : names)
        list.add(name);
    list.selected = selected;
    list.top = 0;
    list.placeCursor(cursor);
}

void setInfo(MapHandlerUpdateThread::InfoTexts& info, const char* channel, const char* type, const char* number,
             const char* value) {
    setScreenText(info.channel, channel);
    setScreenText(info.type, type);
    setScreenText(info.number, number);
    setScreenText(info.value, value);
}

// Takes the set-up as it is, without the shared colour step that colourCase puts in front. An
// empty one is allowed.
PageCase mono(const char* name, Family family, uint32_t mode, std::function<void(FixtureState&)> setUp = {}) {
    return PageCase{name, family, mode, std::move(setUp)};
}

} // namespace

// Writes the data that case names and set-ups rely on, so a change here can alter many pictures at
// once. It has to run before the set-up, which it would otherwise overwrite.
void fillSampleState(FixtureState& state) {
    FixtureThread& t = state.thread;
    // The cases with numbers in their name rely on this 0; those with bars set it to 1.
    t.knobMode = 0;
    setScreenText(t.templateNumberText, "03");
    setScreenText(t.templateNameText, " - Drum Kit Live");
    setScreenText(t.pageNumberText, "02");
    setScreenText(t.pageCountText, "04");
    setScreenText(t.pageNameText, " - Filters");
    setScreenText(t.secondPageLetterText, " B");
    setScreenText(t.secondPageNameText, " - Percussion");

    setButton(t.buttonValues[0], "Play", 0x01, 127);
    setButton(t.buttonValues[1], "Rec", 0x09, 64);
    // Slots 2 and 6 are the unused ones among the buttons: the text EMPTY, flags 0 and value 0.
    setButton(t.buttonValues[2], "EMPTY", 0x00, 0);
    setButton(t.buttonValues[3], "Mute", 0x01, 0);
    setButton(t.buttonValues[4], "Solo", 0x09, 127);
    setButton(t.buttonValues[5], "Loop", 0x01, 0);
    setButton(t.buttonValues[6], "EMPTY", 0x00, 0);
    setButton(t.buttonValues[7], "Tap", 0x01, 127);

    setKnob(t.knobValues[0], "Cutoff", 0x01, 100, 100.0f / 127.0f);
    setKnob(t.knobValues[1], "Pan", 0x03, 40, 40.0f / 127.0f);
    // 8192 is the middle of the 14-bit range 0 to 16383; the cases about a bend at its centre
    // depend on it.
    setKnob(t.knobValues[2], "Bend", 0x05, 8192, 0.5f);
    setKnob(t.knobValues[3], "Mix", 0x11, 32, 0.25f);
    setKnob(t.knobValues[4], "Resonance", 0x01, 30, 30.0f / 127.0f);
    setKnob(t.knobValues[5], "Detune", 0x03, 120, 120.0f / 127.0f);
    setKnob(t.knobValues[6], "EMPTY", 0x00, 0, 0.0f);
    setKnob(t.knobValues[7], "Volume", 0x81, 90, 90.0f / 127.0f);

    // The empty name of pad 5 is what the case with the unnamed pad shows.
    constexpr const char* kPads[16] = {"Kick",  "Snare", "Clap",  "Rim",   "Hat C", "",       "Hat O", "Ride",
                                       "Tom 1", "Tom 2", "Tom 3", "Crash", "Perc",  "Shaker", "Cow",   "FX"};
    for (size_t i = 0; i < 16; ++i)
        setScreenText(t.padNames[i], kPads[i]);

    // Row 1 is selected while the cursor is on row 3, so the two marks fall on different rows. In
    // the page list below they fall on the same row.
    fillList(t.templateList,
             {"Basic", "Drum Kit Live", "Synth Leads", "Mixer", "Ableton Session", "Effects", "Keys", "Strings", "Bass",
              "Pads", "Arp", "Scratch"},
             1, 3);
    // Four names and row 1, Filters, fit the page count 04, the page number 02 and the page name
    // set above.
    fillList(t.pageList, {"Mixer", "Filters", "Envelopes", "FX"}, 1, 1);
    fillList(t.instanceList, {"Live 1", "Bitwig Studio", "Ardour"}, 0, 2);

    t.serviceVersion = 0x00020A03;
    t.firmwareVersion = 114;
    setScreenText(t.driverVersion, "1.4.2");
    setScreenText(t.serialNumber, "BK1-000123");

    setScreenText(t.mcuUpperLeft, "Kick   Snare  Hat    Clap");
    setScreenText(t.mcuUpperRight, "Bass   Lead   Pad    Master");
    setScreenText(t.mcuLowerLeft, " -6.0   0.0  -12    -3.5");
    setScreenText(t.mcuLowerRight, "  0.0  -4.5  -inf    0.0");
    // The four texts above are filled even though they are switched off; a page-info case then has
    // to set just this flag.
    t.mcuShown = false;
    t.infoValid = false;

    state.mono.hasPadPages = true;
    state.mono.contrastLeft = 0.5f;
    state.mono.contrastRight = 0.62f;
    state.mono.brightness = 0.8f;
    state.mono.padSensitivity = 0.35f;

    state.quill.hasPadPage = true;
    state.quill.brightnessLevel = 3;
    state.quill.contrast = 55;
    state.quill.padSensitivity = 40;

    // Both parts are filled for every family, so a case's set-up can rely on them without asking
    // which family it belongs to.
    fillColourSample(state);
    fillDirixSample(state);
}

namespace {

void touchControl(FixtureState& state) {
    FixtureThread& t = state.thread;
    t.infoValid = true;
    t.infoIsPad = false;
    setScreenText(t.controlNameText, "Knob 1 ( Cutoff )");
    setInfo(t.controlInfo, "CH. 1", "CC", " 74", "100");
}

void touchPad(FixtureState& state) {
    FixtureThread& t = state.thread;
    t.infoValid = true;
    t.infoIsPad = true;
    setScreenText(t.padNameText, "Pad 2 ( Snare )");
    setInfo(t.padTriggerInfo, "CH.10", "NOTE", " 38", "127");
    setInfo(t.padPressureInfo, "CH.10", "POLY", " 38", " 64");
}

// Only ever sets entries and never clears one, which is enough because each drawing starts from a
// new state. The indices are not checked against the array.
void holdButtons(FixtureState& state, std::initializer_list<size_t> buttons) {
    for (const size_t button : buttons)
        state.thread.screenButtonDown[button] = 1;
}

// Collects the cases in the order in which pageCases returns them. Cases without a set-up show the
// sample state itself, so their pictures change with fillSampleState.
std::vector<PageCase> makeCases() {
    const Family mk1 = Family::BrakkaMK1, mk2 = Family::BrakkaMK2, quill = Family::QuillMK1;
    std::vector<PageCase> cases = {
        mono("mk1-start", mk1, ScreenStart),
        mono("mk1-start-monitor-held", mk1, ScreenStart, [](FixtureState& s) { holdButtons(s, {2}); }),
        mono("mk1-start-settings-held-bars", mk1, ScreenStart,
             [](FixtureState& s) {
                 holdButtons(s, {3});
                 s.thread.knobMode = 1;
             }),
        mono("mk1-start-right-buttons-held", mk1, ScreenStart,
             [](FixtureState& s) {
                 // Indices 4 to 7 are the buttons of the right half; 4 and 7 are its two ends.
                 holdButtons(s, {4, 7});
             }),
        mono("mk1-instances", mk1, ScreenInstances),
        mono("mk1-hardware-info", mk1, ScreenHardwareInfo),
        mono("mk2-hardware-info-without-driver", mk2, ScreenHardwareInfo),
        mono("mk1-values-numbers-bend-at-centre-reads-zero", mk1, ScreenValues),
        mono("mk1-values-bars-bend-at-centre-without-bar", mk1, ScreenValues,
             [](FixtureState& s) { s.thread.knobMode = 1; }),
        mono("mk1-values-held-buttons", mk1, ScreenValues,
             [](FixtureState& s) {
                 holdButtons(s, {0, 1, 4});
             }),
        mono("mk1-values-without-pad-pages", mk1, ScreenValues, [](FixtureState& s) { s.mono.hasPadPages = false; }),
        mono("mk1-values-page-info", mk1, ScreenValues, [](FixtureState& s) { s.thread.mcuShown = true; }),
        mono("mk2-values-bars", mk2, ScreenValues, [](FixtureState& s) { s.thread.knobMode = 1; }),
        mono("mk1-pads-unnamed-pad-off", mk1, ScreenPads),
        mono("mk1-templates", mk1, ScreenTemplateList),
        mono("mk1-templates-load-held", mk1, ScreenTemplateList,
             [](FixtureState& s) {
                 holdButtons(s, {5, 7});
             }),
        mono("mk1-pages", mk1, ScreenPageList),
        mono("mk1-settings", mk1, ScreenDeviceSettings),
        mono("mk2-settings-without-driver", mk2, ScreenDeviceSettings),
        mono("mk1-monitor-none", mk1, ScreenMonitor),
        mono("mk1-monitor-control", mk1, ScreenMonitor, touchControl),
        mono("mk1-monitor-pad", mk1, ScreenMonitor, touchPad),
        mono("quill-main", quill, ScreenValues),
        mono("quill-main-menu-held", quill, ScreenValues, [](FixtureState& s) { s.quill.menuHeld = true; }),
        mono("quill-main-long-template-name", quill, ScreenValues,
             [](FixtureState& s) {
                 // Longer than the sample name, and set together with a missing pad page, so this
                 // one case covers two departures from the sample.
                 setScreenText(s.thread.templateNameText, " - A template name far too long for the band");
                 s.quill.hasPadPage = false;
             }),
        mono("quill-templates", quill, ScreenTemplateList),
        mono("quill-templates-menu-held", quill, ScreenTemplateList, [](FixtureState& s) { s.quill.menuHeld = true; }),
        mono("quill-instances", quill, ScreenInstances),
        mono("quill-instances-menu-held-no-header", quill, ScreenInstances,
             [](FixtureState& s) { s.quill.menuHeld = true; }),
        mono("quill-settings-brightness", quill, ScreenDeviceSettings),
        mono("quill-settings-contrast", quill, ScreenDeviceSettings,
             [](FixtureState& s) { s.quill.selectedSetting = 1; }),
        mono("quill-settings-menu-held", quill, ScreenDeviceSettings,
             [](FixtureState& s) {
                 s.quill.menuHeld = true;
                 s.quill.selectedSetting = 2;
             }),
        mono("quill-monitor-none", quill, ScreenMonitor),
        mono("quill-monitor-control", quill, ScreenMonitor, touchControl),
        mono("quill-monitor-pad", quill, ScreenMonitor, touchPad),
        mono("quillmk3-banner", Family::QuillMK3, ScreenValues),
    };
    // Appended after the cases above, first the colour groove boxes and then the DJ controllers.
    addColourCases(cases);
    addDirixCases(cases);
    return cases;
}

} // namespace

const std::vector<PageCase>& pageCases() {
    // A local static is built on the first call, once even if several threads call at the same
    // time. References to its elements stay valid until the program ends, because the vector is
    // const.
    static const std::vector<PageCase> cases = makeCases();
    return cases;
}

void drawCase(const PageCase& pageCase, UIA::Picture& picture) {
    // Built anew for every drawing and freed at the end of it. The page and drawer objects below
    // refer to it just while they are in scope.
    const auto state = std::make_unique<FixtureState>();
    fillSampleState(*state);
    if (pageCase.setUp)
        pageCase.setUp(*state);
    // Each of the two returns false without drawing when the family is not its own, so at most one
    // of them draws. After a true the picture is complete.
    if (drawColourCase(pageCase, *state, picture) || drawDirixCase(pageCase, *state, picture))
        return;
    switch (pageCase.family) {
    case Family::BrakkaMK1:
    case Family::BrakkaMK2: {
        // Set after the case's set-up, so the family decides and a set-up cannot change it. The
        // drawer's constructor argument follows from the same flag.
        state->mono.isMK2 = pageCase.family == Family::BrakkaMK2;
        Brakka::DisplayDrawer drawer(state->mono.isMK2 ? 256 : 255);
        Brakka::MonoScreenPages pages(state->thread, state->mono, drawer, nullptr);
        pages.drawScreen(pageCase.mode);
        drawer.copyScreens(picture, false);
        break;
    }
    case Family::QuillMK1: {
        BrakkaQuill::DisplayDrawer drawer;
        BrakkaQuill::QuillScreenPages pages(state->thread, state->quill, drawer, nullptr);
        pages.drawScreen(pageCase.mode);
        drawer.copyScreen(picture, false);
        break;
    }
    case Family::QuillMK3: {
        // Uses the same drawer class as the QuillMK1 but other pages, which take no family state;
        // the settings in state.quill have no effect on this case.
        BrakkaQuill::DisplayDrawer drawer;
        BrakkaQuillMK3::QuillBannerPages pages(state->thread, drawer, nullptr);
        pages.drawScreen(pageCase.mode);
        drawer.copyScreen(picture, false);
        break;
    }
    // The colour and DJ families have returned above. A family that no branch handles would end up
    // here and leave the picture as the caller passed it.
    default:
        break;
    }
}

} // namespace OV::ScreenPages

/*
 * Checks the way from a native key press to what a window receives: key codes, physical key ids,
 * text, dead keys, modifier changes and accelerator commands, under several keyboard layouts.
 * Tests script keys into the headless window system, a pump dispatches them through a sink to the
 * window's implementation, and the window writes its events down as short strings that are
 * compared with a list. Other tests call the translation functions directly with made-up key
 * messages. Layout and host kind are shared state beyond the single test, so the fixture sets them
 * before each test and again afterwards.
 */
#include "../src/Window/WindowImplSystem.h"
#include "AppTestSupport.h"
#include "HeadlessTestSupport.h"

#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/WindowBase.h"
#include "OV/UIA/WindowEvents.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OV::UIA {
namespace {

using Testing::headless;

// Native key numbers (kernel key code + 8) of the keys the tests press.
constexpr uint32_t kEscape = 9, kE = 26, kQPosition = 24, kCircumflexPosition = 34, kControl = 37, kA = 38, kS = 39,
                   kF = 41, kLeftShift = 50, kAlt = 64, kF5 = 71, kNumLock = 77, kKeypad7 = 79, kKeypadDecimal = 91,
                   kKeypadEnter = 104, kRightAlt = 108, kHome = 110, kZ = 52;

// Upper case without prefix or leading zeros, the form used in the expected strings. Eight digits
// and the terminator fit easily into the buffer.
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// A negative id means that the key has no physical id. It stays decimal, so -1 does not turn into
// FFFFFFFF.
std::string idText(int32_t id) {
    return id < 0 ? std::to_string(id) : hex(uint32_t(id));
}

// A window that writes down its key, text, modifier, command and zoom events in a short form, and answers the
// codes it is told to handle.
class KeyWindow : public PopupWindow {
public:
    std::vector<std::string> events;
    // The codes that are written down. Key-ups and modifier changes are not among them, so a test
    // that expects those replaces the set.
    std::set<uint32_t> watched{kKeyDownEventCode, kTextEventCode, kDeadKeyTextEventCode, kCommandEventCode,
                               kZoomSizeQueryEventCode};
    // The codes answered with true. This steers what follows, since a handled key-down or text
    // keeps the accelerator from firing.
    std::set<uint32_t> handled;
    // Key messages the facade takes untranslated, and what it was asked.
    std::set<uint32_t> intercepted;
    // Message and lParam of each question in order of arrival, kept whatever the answer was.
    std::vector<std::pair<uint32_t, intptr_t>> asked;

    // Returning true takes the message out of translation, so it leads to no event of its own.
    bool interceptKeyMessage(uint32_t message, uintptr_t, intptr_t lParam) override {
        asked.emplace_back(message, lParam);
        return intercepted.count(message) > 0;
    }

    // The event is written down before the answer is chosen, so handled events appear in the list
    // too. What is not in the handled set goes on to the base class.
    bool onEvent(uint32_t code, void* data) override {
        if (watched.count(code) > 0) {
            events.push_back(describe(code, data));
        }
        if (handled.count(code) > 0) {
            return true;
        }
        return PopupWindow::onEvent(code, data);
    }

    // The type behind the data pointer depends on the code, so each cast has to belong to its
    // case. Codes without a case are written as decimal numbers and their data is not touched.
    static std::string describe(uint32_t code, void* data) {
        switch (code) {
        case kKeyDownEventCode: {
            const auto* key = static_cast<KeyDownEventData*>(data);
            // firstPress is zero for the repeats of a key that is held down.
            return "down " + hex(key->keyCode) + " id " + idText(key->physicalKeyId) +
                   (key->firstPress != 0 ? "" : " repeat");
        }
        case kKeyUpEventCode: {
            const auto* key = static_cast<KeyUpEventData*>(data);
            return "up " + hex(key->keyCode) + " id " + idText(key->physicalKeyId);
        }
        case kTextEventCode:
            return std::string("text ") + static_cast<const char*>(data);
        case kModifiersChangedEventCode:
            return "mods " + hex(static_cast<ModifiersChangedEventData*>(data)->modifiers);
        case kDeadKeyTextEventCode:
            return std::string("dead ") + static_cast<DeadKeyEventData*>(data)->text;
        case kCommandEventCode:
            return "command " + std::to_string(static_cast<CommandEventData*>(data)->commandId);
        case kZoomSizeQueryEventCode:
            return "zoom query";
        default:
            return std::to_string(code);
        }
    }
};

// Hands the scripted input to the windows and refreshes the key tables on a layout change, as the loop does.
class Forward : public Platform::WindowInputSink {
public:
    // A layout change is dealt with first because it concerns the shared key tables and no window.
    // Input whose handle belongs to no implementation is dropped.
    void onWindowInput(const Platform::WindowInput& input) override {
        if (input.kind == Platform::WindowInputKind::KeyboardLayoutChanged) {
            refreshKeyboardLayout();
        } else if (auto* impl = DETAIL::WindowImplBase::fromNative(input.window)) {
            impl->handleInput(input);
        }
    }
};

// A standalone program (host kind 1) with a registered application, the US layout active and no key down.
class KeyboardTests : public ::testing::Test {
protected:
    void SetUp() override {
        std::unique_ptr<IApplication> application = std::make_unique<Testing::RecordingApplication>();
        ASSERT_TRUE(m_module.registerApplication(application));
        // hostKind() gives access to a shared value, so the old one is kept here for TearDown.
        m_hostKind = hostKind();
        hostKind() = 1;
        // The tables have to exist before a layout is chosen, because the layout change refreshes
        // them.
        ASSERT_TRUE(initKeyCodeTables());
        useLayout("us");
    }
    void TearDown() override {
        hostKind() = m_hostKind;
        // Puts the US layout back, so a test that chose another one does not affect the next.
        useLayout("us");
    }

    // Scripting only queues the change. The pump delivers it to the sink, which refreshes the key
    // tables; without it they would still describe the previous layout.
    void useLayout(const std::string& layout) {
        ASSERT_TRUE(headless().scriptKeyboardLayout(layout)) << layout;
        pump();
    }
    // Delivers what has been scripted so far. press and release do not pump, so their events show
    // up in the window after this call.
    void pump() { headless().dispatch(m_forward); }
    void press(uint32_t keycode) { headless().scriptKeycode(m_window.nativeHandle(), keycode, true); }
    void release(uint32_t keycode) { headless().scriptKeycode(m_window.nativeHandle(), keycode, false); }
    // Presses the keys in order and releases them in reverse order.
    void chord(std::initializer_list<uint32_t> keys) {
        for (const uint32_t key : keys) {
            press(key);
        }
        // Releasing in reverse keeps a modifier down until the key pressed with it is up again.
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) {
            release(*it);
        }
        pump();
    }
    void tap(uint32_t key) { chord({key}); }

    void createWindow() {
        WindowDescription description;
        description.flags = kDescSizeGiven | kDescPositionGiven;
        description.right = 400;
        description.bottom = 300;
        createPopupWindowFromDescription(m_window, description);
        // A null handle would give the scripted keys no window to go to.
        ASSERT_NE(m_window.nativeHandle(), 0u);
    }
    // Needs createWindow first, because the implementation is looked up by the native handle and
    // then dereferenced.
    DETAIL::WindowImplSystem& impl() {
        return *static_cast<DETAIL::WindowImplSystem*>(DETAIL::WindowImplBase::fromNative(m_window.nativeHandle()));
    }
    // The map belongs to the application registered in SetUp, so it must not be used before that.
    static AcceleratorManagerImplMap& accelerators() { return getApplication()->acceleratorMap(); }

    // Members are destroyed in reverse order, so the window goes before the module that holds the
    // application.
    Testing::TestModule m_module;
    KeyWindow m_window;
    Forward m_forward;
    uint32_t m_hostKind = 0;
};

struct KeyCase {
    // The defaults let a case end after its expected events. Host kind 1 is a standalone program
    // and 2 a plug-in host.
    KeyCase(std::string name_, std::string layout_, std::vector<std::vector<uint32_t>> chords_,
            std::vector<std::string> expected_, std::vector<std::pair<uint32_t, int32_t>> accelerators_ = {},
            std::set<uint32_t> handled_ = {}, uint32_t hostKind_ = 1, bool sysCharAccelerators_ = false)
        : name(std::move(name_)), layout(std::move(layout_)), chords(std::move(chords_)),
          expected(std::move(expected_)), accelerators(std::move(accelerators_)), handled(std::move(handled_)),
          hostKind(hostKind_), sysCharAccelerators(sysCharAccelerators_) {}
    std::string name;
    std::string layout;
    std::vector<std::vector<uint32_t>> chords; // each pressed in order, released in reverse
    std::vector<std::string> expected;
    // Pairs of key code with modifier bits and command id.
    std::vector<std::pair<uint32_t, int32_t>> accelerators;
    std::set<uint32_t> handled;
    uint32_t hostKind = 1;
    bool sysCharAccelerators = false;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class KeyEventTests : public KeyboardTests, public ::testing::WithParamInterface<KeyCase> {};

// Ctrl+S and F5 fire their accelerators after an unhandled key-down, a bare letter only after its
// unhandled text. Handling the earlier event therefore suppresses the command, and in a plug-in
// host none of them fires.
TEST_P(KeyEventTests, KeysGiveTheirCodesTextAndCommands) {
    const KeyCase& c = GetParam();
    // Has to be set before the keys are pumped, because it decides whether accelerators fire.
    // TearDown restores it.
    hostKind() = c.hostKind;
    useLayout(c.layout);
    createWindow();
    accelerators().clear();
    for (const auto& [key, command] : c.accelerators) {
        accelerators().add(key, command);
    }
    m_window.handled = c.handled;
    impl().setSysCharAccelerators(c.sysCharAccelerators);
    // All chords are queued before the single pump, so a dead key and the letter after it arrive
    // as one run of input.
    for (const auto& keys : c.chords) {
        for (const uint32_t key : keys) {
            press(key);
        }
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            release(*it);
        }
    }
    pump();
    EXPECT_EQ(m_window.events, c.expected);
    accelerators().clear();
}

// Codes are hexadecimal, with 0x10000000 for Shift, 0x20000000 for Ctrl, 0x40000000 for Alt and
// 0x800000 for the keypad. Ctrl+S is 0x20000000 + 0x53 = 20000053, and keypad 7 is 0x800000 + 0x37
// = 800037. The id names the physical key whatever it means at the moment: keypad 7 acting as Home
// gives code 80000A but keeps id 800037, and the French key at the Q position gives code 41 (A)
// with id 51 (Q). Cases that need Num Lock press it again at the end, which switches it off for
// the next case.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyEventTests,
    ::testing::Values(
        KeyCase{"keypad 7 with Num Lock on",
                "us",
                {{kNumLock}, {kKeypad7}, {kNumLock}},
                {"down 12 id -1", "down 800037 id 800037", "text 7", "down 12 id -1"}},
        // Text only with Num Lock on: keypad Home types nothing.
        KeyCase{"keypad 7 with Num Lock off is keypad Home", "us", {{kKeypad7}}, {"down 80000A id 800037"}},
        KeyCase{"the separate Home key", "us", {{kHome}}, {"down A id A"}},
        KeyCase{"keypad decimal is a comma on the US layout",
                "us",
                {{kNumLock}, {kKeypadDecimal}, {kNumLock}},
                {"down 12 id -1", "down 80002C id 80002C", "text .", "down 12 id -1"}},
        KeyCase{"keypad decimal is a comma on the German layout",
                "de",
                {{kNumLock}, {kKeypadDecimal}, {kNumLock}},
                {"down 12 id -1", "down 80002C id 80002C", "text ,", "down 12 id -1"}},
        KeyCase{"keypad Enter has the keypad bit and no id", "us", {{kKeypadEnter}}, {"down 800005 id -1"}},
        KeyCase{"scan 0x10 on the French layout types A at the Q position",
                "fr",
                {{kQPosition}},
                {"down 41 id 51", "text a"}},
        KeyCase{"Shift alone", "us", {{kLeftShift}}, {"down 10000000 id -1"}},
        KeyCase{"Escape", "us", {{kEscape}}, {"down 1 id 1"}},
        KeyCase{"Ctrl+S fires its accelerator from the key-down and types nothing",
                "us",
                {{kControl, kS}},
                {"down 20000000 id -1", "down 20000053 id 53", "command 7001"},
                {{0x20000053, 7001}},
                {kCommandEventCode}},
        KeyCase{"Ctrl+S unanswered fires once",
                "us",
                {{kControl, kS}},
                {"down 20000000 id -1", "down 20000053 id 53", "command 7001"},
                {{0x20000053, 7001}}},
        KeyCase{"a bare letter fires after its unhandled text",
                "us",
                {{kA}},
                {"down 41 id 41", "text a", "command 7002"},
                {{'A', 7002}}},
        KeyCase{"a handled text keeps the bare letter's accelerator",
                "us",
                {{kA}},
                {"down 41 id 41", "text a"},
                {{'A', 7002}},
                {kTextEventCode}},
        KeyCase{"a handled key-down keeps every accelerator",
                "us",
                {{kControl, kS}},
                {"down 20000000 id -1", "down 20000053 id 53"},
                {{0x20000053, 7001}},
                {kKeyDownEventCode}},
        KeyCase{"a function key fires from its key-down",
                "us",
                {{kF5}},
                {"down 10005 id 10005", "command 7003"},
                {{0x10005, 7003}}},
        KeyCase{"the zoom shortcut zooms",
                "us",
                {{kControl, kZ}},
                {"down 20000000 id -1", "down 2000005A id 5A", "zoom query"},
                {{0x2000005A, kZoomWindowCommandId}}},
        KeyCase{"a plug-in host fires no accelerator",
                "us",
                {{kControl, kS}, {kA}, {kF5}},
                {"down 20000000 id -1", "down 20000053 id 53", "down 41 id 41", "text a", "down 10005 id 10005"},
                {{0x20000053, 7001}, {'A', 7002}, {0x10005, 7003}},
                {},
                2},
        KeyCase{"a plug-in host does not zoom",
                "us",
                {{kControl, kZ}},
                {"down 20000000 id -1", "down 2000005A id 5A"},
                {{0x2000005A, kZoomWindowCommandId}},
                {},
                2},
        KeyCase{"dead circumflex then e",
                "fr",
                {{kCircumflexPosition}, {kE}},
                {"down 5E id 5B", "dead ^", "down 45 id 45", "text \u00EA"}},
        KeyCase{
            "AltGr is neither Ctrl nor Alt", "fr", {{kRightAlt, kE}}, {"down 0 id -1", "down 45 id 45", "text \u20AC"}},
        KeyCase{
            "Alt+F is a system key without text", "us", {{kAlt, kF}}, {"down 40000046 id 46"}, {{0x40000046, 7004}}},
        KeyCase{"Alt+F fires when system characters take accelerators",
                "us",
                {{kAlt, kF}},
                {"down 40000046 id 46", "command 7004"},
                {{0x40000046, 7004}},
                {},
                1,
                true}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
        // gtest allows letters, digits and underscores in these names, so other characters become
        // underscores. Two case names must not become equal by this, since names within a suite
        // have to be unique.
        std::string name;
        for (const char c : info.param.name) {
            // isalnum is undefined for negative values other than EOF, which a plain char can
            // hold; hence the cast.
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST_F(KeyboardTests, AutoRepeatIsNoFirstPressAndSetsNoAccelerator) {
    createWindow();
    accelerators().add('A', 7002);
    press(kA);
    // A second press without a release between them counts as a repeat: it types its text again,
    // but the command is not sent a second time.
    press(kA);
    release(kA);
    pump();
    EXPECT_EQ(m_window.events,
              (std::vector<std::string>{"down 41 id 41", "text a", "command 7002", "down 41 id 41 repeat", "text a"}));
    accelerators().clear();
}

TEST_F(KeyboardTests, ModifierChangesAndKeyUpsAreReported) {
    createWindow();
    m_window.watched = {kKeyDownEventCode, kKeyUpEventCode, kModifiersChangedEventCode};
    chord({kLeftShift, kA});
    // The modifier change comes before the key-down of Shift. On the way back, the Shift bit is
    // already gone when its release is reported, so that event has code 0 and the modifiers go to
    // 0 after it.
    EXPECT_EQ(m_window.events, (std::vector<std::string>{"mods 10000000", "down 10000000 id -1", "down 10000041 id 41",
                                                         "up 10000041 id 41", "up 0 id -1", "mods 0"}));
}

TEST_F(KeyboardTests, TheFacadeMayTakeKeyMessagesUntranslated) {
    createWindow();
    m_window.intercepted = {kKeyDownMessage};
    tap(kA);
    // The key-down went by untranslated; the character and the release were asked about and translated.
    EXPECT_EQ(m_window.events, (std::vector<std::string>{"text a"}));
    // Taking the key-down does not stop the character message, so one tap leads to three
    // questions.
    ASSERT_EQ(m_window.asked.size(), 3u);
    EXPECT_EQ(m_window.asked[0].first, kKeyDownMessage);
    EXPECT_EQ(m_window.asked[1].first, kCharMessage);
    EXPECT_EQ(m_window.asked[2].first, kKeyUpMessage);
    const intptr_t down = m_window.asked[0].second;
    // The scan code is the native key number less 8: 38 - 8 = 30, which is 0x1E.
    EXPECT_EQ(scanCodeOf(down), 0x1Eu);
    EXPECT_FALSE(isExtendedKey(down));
    EXPECT_FALSE(wasKeyDown(down));
    // The low 16 bits hold the repeat count, 1 for a single press.
    EXPECT_EQ(down & 0xFFFF, 1);
    const intptr_t up = m_window.asked[2].second;
    EXPECT_TRUE(wasKeyDown(up));
    // A release has bit 31 set and also counts the key as down before. The shift is done in
    // intptr_t because 1 << 31 does not fit into a signed int.
    EXPECT_NE(up & (intptr_t(1) << 31), 0);
    // Alt in the message and the extended flag of the separate Home key.
    m_window.asked.clear();
    chord({kAlt, kHome});
    ASSERT_FALSE(m_window.asked.empty());
    // Without this flag the test would pass when no message matches, because the checks inside the
    // loop would never run.
    bool sawHome = false;
    for (const auto& [message, lParam] : m_window.asked) {
        // The Home key and keypad 7 share scan code 0x47, so the extended flag is what tells them
        // apart. With Alt held, the key-down arrives as the system message.
        if (message == kSysKeyDownMessage && scanCodeOf(lParam) == 0x47) {
            sawHome = true;
            EXPECT_TRUE(isExtendedKey(lParam));
            EXPECT_TRUE(isAltHeld(lParam));
        }
    }
    EXPECT_TRUE(sawHome);
}

TEST_F(KeyboardTests, ACharacterOutsideSixteenBitsIsOneTextEvent) {
    createWindow();
    // The character goes straight to the implementation without a pump, and it must come out as
    // one event and not as two surrogate halves.
    impl().keyMessage(kCharMessage, 0x1F600, keyMessageLParam(0, false, false, false, false));
    EXPECT_EQ(m_window.events, (std::vector<std::string>{"text \U0001F600"}));
    // Below 32 and in the surrogate range nothing is text.
    m_window.events.clear();
    // 0x13 is the control character that belongs to Ctrl+S, and 0xD83D is the first surrogate half
    // of the character above; neither may turn into a text event.
    impl().keyMessage(kCharMessage, 0x13, 0);
    impl().keyMessage(kCharMessage, 0xD83D, 0);
    EXPECT_TRUE(m_window.events.empty());
}

TEST_F(KeyboardTests, FocusEventsFollowTheActivation) {
    createWindow();
    // These codes have no case in describe, so they are written as plain decimal numbers, and the
    // expected list is built in the same way.
    m_window.watched = {kActivatedEventCode, kKeyboardFocusGainedEventCode, kDeactivatedEventCode,
                        kKeyboardFocusLostEventCode};
    for (const auto kind : {Platform::WindowInputKind::FocusGained, Platform::WindowInputKind::FocusLost}) {
        Platform::WindowInput input;
        input.kind = kind;
        input.window = m_window.nativeHandle();
        headless().scriptInput(input);
    }
    pump();
    // Each focus change gives two events, with the activation change ahead of the keyboard focus
    // change both when gaining and when losing it.
    EXPECT_EQ(
        m_window.events,
        (std::vector<std::string>{std::to_string(kActivatedEventCode), std::to_string(kKeyboardFocusGainedEventCode),
                                  std::to_string(kDeactivatedEventCode), std::to_string(kKeyboardFocusLostEventCode)}));
}

// keyCodeTable() maps virtual keys to key codes for the active layout, while keyCodeDefaults()
// holds just the entries that no layout changes.
TEST_F(KeyboardTests, TheTablesFollowTheActiveLayout) {
    struct Case {
        const char* layout;
        uint32_t virtualKey;
        int32_t code;
    };
    // Digits and signs follow the layout: the top-row key 1 counts as & in French, since that is
    // what it types without Shift. Keypad and function keys are fixed, so 0x79 stays kKeyF1 + 9,
    // which is F10, under the French layout too.
    for (const Case& c : {
             Case{"us", 'Q', 'Q'},
             Case{"us", 0xDB, '['}, // the key right of P
             Case{"fr", 'Q', 'Q'},  // typed by the key at the A position
             Case{"fr", 0xDB, '^'}, // a dead key counts by its spacing character
             Case{"fr", '1', '&'},  // the top row types symbols without Shift
             Case{"de", 'Y', 'Y'},
             Case{"us", 0x6E, int32_t(kKeypadBit | ',')}, // fixed entries stay
             Case{"fr", 0x79, int32_t(kKeyF1 + 9)},
         }) {
        SCOPED_TRACE(std::string(c.layout) + " " + hex(c.virtualKey));
        // useLayout pumps, so the table is already refreshed when the entry is read.
        useLayout(c.layout);
        EXPECT_EQ(keyCodeTable()[c.virtualKey], c.code);
    }
    // Keys without a character keep no entry; the defaults hold only the fixed entries.
    EXPECT_EQ(keyCodeTable()[0x10], -1);
    // Q has a code in the active table, but the defaults are not touched by a layout change.
    EXPECT_EQ(keyCodeDefaults()['Q'], -1);
    EXPECT_EQ(keyCodeDefaults()[0x0D], int32_t(kKeyEnter));
}

// translateKey returns the key code and writes the physical id through its reference. Messages are
// made by hand here, so combinations that no scripted key produces can be tried as well.
TEST_F(KeyboardTests, TranslateKeyAddsTheKeypadBitAndStaysInsideItsTables) {
    struct Case {
        const char* name;
        uint32_t virtualKey;
        uint32_t scan;
        bool extended;
        uint32_t code;
        int32_t id;
    };
    // Both Enter keys share virtual key and scan code 0x1C, and the extended flag marks the keypad
    // one. For Delete it is the other way round: the separate key is extended, and the keypad key
    // keeps the id of its decimal sign. A virtual key past the table without a scan code gives
    // code 0 and id -1; a scan code past the table costs only the id, so 0x60 still gives keypad
    // 0.
    for (const Case& c : {
             Case{"Enter", kVkReturn, 0x1C, false, kKeyEnter, int32_t(kKeyEnter)},
             Case{"keypad Enter", kVkReturn, 0x1C, true, kKeypadBit | kKeyEnter, -1},
             Case{"keypad divide", 0x6F, 0x35, true, kKeypadBit | '/', int32_t(kKeypadBit | '/')},
             Case{"keypad multiply", 0x6A, 0x37, false, kKeypadBit | '*', int32_t(kKeypadBit | '*')},
             Case{"keypad Delete with Num Lock off", 0x2E, 0x53, false, kKeypadBit | kKeyDelete,
                  int32_t(kKeypadBit | ',')},
             Case{"Delete", 0x2E, 0x53, true, kKeyDelete, int32_t(kKeyDelete)},
             Case{"F12", 0x7B, 0x58, false, kKeyF1 + 11, int32_t(kKeyF1 + 11)},
             Case{"virtual key past the table, no scan code", 0x1234, 0, false, 0, -1},
             Case{"keypad key with a scan code past the table", 0x60, 0xFF, false, kKeypadBit | '0', -1},
         }) {
        SCOPED_TRACE(c.name);
        // Starts at 0, so an expected -1 has to come from the call itself.
        int32_t id = 0;
        EXPECT_EQ(translateKey(c.virtualKey, keyMessageLParam(c.scan, c.extended, false, false, false), id, false),
                  c.code);
        EXPECT_EQ(id, c.id);
    }
}

TEST_F(KeyboardTests, TranslateKeyKeepsANewCodeOnlyWhenAsked) {
    constexpr uint32_t kUnlisted = 0xFE; // no key of the layout gives it
    // The fallback to the scan code needs an empty entry, so this is checked before the calls.
    ASSERT_EQ(keyCodeTable()[kUnlisted], -1);
    int32_t id = 0;
    const intptr_t aKey = keyMessageLParam(0x1E, false, false, false, false);
    // The virtual key has no entry, so the code comes from scan code 0x1E, the A key of the US
    // layout. With false as the last argument the table stays as it was.
    EXPECT_EQ(translateKey(kUnlisted, aKey, id, false), uint32_t('A'));
    EXPECT_EQ(keyCodeTable()[kUnlisted], -1);
    // With true the code found is also stored, and later lookups of this virtual key find it in
    // the table.
    EXPECT_EQ(translateKey(kUnlisted, aKey, id, true), uint32_t('A'));
    EXPECT_EQ(keyCodeTable()[kUnlisted], 'A');
    // A refresh builds the entries from the layout again, so a stored code lasts only until the
    // next layout change. It also removes the entry for the tests that follow.
    refreshKeyboardLayout();
    EXPECT_EQ(keyCodeTable()[kUnlisted], -1);
}

} // namespace
} // namespace OV::UIA

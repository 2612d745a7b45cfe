// The V-OZ2's hardware pages at work on a simulated unit, with the controller's clients in the agent's client
// table: the set-up page's brightness, curve and user data, the instance-selection page's cursor, speech, LEDs and
// load, the MIDI-control page's texts, parameters, template and knob-page stepping, control values and octave text
// on the ticks, and the pictures both displays show for each page.

#include "KeyboardControllerFixture.h"
#include "KeyboardTestHelpers.h"

#include "OV/Dawlink/KeyboardDeviceParts.h"
#include "OV/TestSupport/Devices/TraceCapture.h"
#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/InstanceModeClient.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/KeyboardPages.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/MidiMappingClient.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace OV::dawcontrol::hw::testing::keyboard_pages {
namespace {

using namespace std::chrono_literals;
namespace cmm = plenara_dirix::mk2::cmm;
namespace pages = plenara_dirix::mk2::pages;
using plenara_dirix::mk2::InstanceModeClient;
using QHL2::makeFourCC;
using QHL2::SERVER::ClientProperties;

// The focus mode the instance tests hand to applyMode and read back from the focus control. While
// it is set, the instance-selection page is the one they expect to be current.
constexpr uint32_t kInstanceMode = makeFourCC('I', 'n', 's', 't');
constexpr uint8_t kOff = 0;
// The two white values differ only in ledByte's first argument. The tests read the dim one as a
// button that can be used and the bright one as the button of the page now shown: LED 40 is bright
// on the set-up page and dim again once it is left.
constexpr uint8_t kWhiteDim = ledByte(0, 31);
constexpr uint8_t kWhiteBright = ledByte(2, 31);

// Names carry their zero-based position so that a test can tell which page a parameter came from:
// "Knob 1.2" is slot 2 of the second page. Button names hold the slot alone and are the same on
// each page; their lower case lets the upper-casing of the labels show. The loop indexes
// made.pages up to pages - 1, so namedTemplate has to provide that many.
cmm::Template templateWith(const std::string& name, std::size_t pages) {
    cmm::Template made = namedTemplate(name, 20, pages);
    for (std::size_t page = 0; page < pages; ++page) {
        cmm::Page& named = made.pages[page];
        for (std::size_t slot = 0; slot < cmm::Page::kSlotCount; ++slot) {
            cmm::storeName("Knob " + std::to_string(page) + "." + std::to_string(slot), named.knobNames[slot].data(),
                           named.knobNames[slot].size());
            cmm::storeName("play " + std::to_string(slot), named.buttonNames[slot].data(),
                           named.buttonNames[slot].size());
        }
    }
    return made;
}

class KeyboardPagesTest : public KeyboardControllerFixture {
protected:
    // This has to be done in the destructor's body: the server is a member of this class and is
    // destroyed right after the body, before the base fixture with the keyboard. Members of a
    // derived fixture, such as the instance list below, are already gone by then.
    ~KeyboardPagesTest() override { endOnClientTable(server); }

    // The controller with its clients in the agent's client table, then the unit's arrival.
    void start(KeyboardSetup setup = {}) {
        // The client table is set before the internal clients are created, and both come before
        // the unit arrives, so the arrival finds the clients in place. A failed assertion here
        // leaves only this function; the calling test goes on.
        makeKeyboard(std::move(setup));
        keyboard->setClientManager(&server);
        keyboard->createInternalClients(keyboard);
        ASSERT_NO_FATAL_FAILURE(plugUnitAndArrive());
        ASSERT_EQ(pageManager().currentPageId(), kPageMidiControl);
    }

    plenara_dirix::mk2::PDS2HardwarePageManager<DirixS_MK2>& pageManager() { return keyboard->hardwarePageManager(); }
    template <class Page> std::shared_ptr<Page> current() {
        return std::dynamic_pointer_cast<Page>(pageManager().currentPage());
    }
    // Reads the value the controller holds, not a report sent to the unit. The index is the LED's
    // own and not the button's number: button 35 brings up the set-up page, whose LED is 40.
    uint8_t led(uint32_t index) const { return keyboard->layerValue(index, 0); }
    // A press or release as the unit reports it: the controller keeps the button's state, and the focus client
    // hands it to the page manager on its own thread.
    void button(uint32_t id, bool pressed) {
        // Going through handleButtons differs from calling onPageButton on the page manager, which
        // runs the page on the test's thread and returns its answer. After a press sent this way,
        // a page change has to be waited for with eventually. The shift button is sent this way
        // because the controller keeps its state.
        QHL2::Message message = eventMessage(QHL2::Codes::ButtonEvents, {{id, pressed ? 1u : 0u}});
        keyboard->handleButtons(message);
    }
    // The get() waits for the context's answer, which comes after the tasks queued earlier, so a
    // change posted by the page just before is already visible in the result. The pointer is
    // borrowed; the caller does not own it.
    const ov::pic::Parameter* encoderPageParameter() {
        return pageManager().context().getParameter(GP::InternedString::fromString(kScreenEncoderPage)).get();
    }
    // The downcast is unchecked and relies on the fixture building the keyboard with a
    // SilentSpeech, which records the spoken texts instead of saying them.
    SilentSpeech& speech() { return static_cast<SilentSpeech&>(keyboard->speechAssistance()); }
    // The slot is counted from 0, as in the template: prefix kScreenEncoderPrefix with 7 is the
    // eighth knob of the current page.
    const ov::pic::Parameter* parameter(const std::string& prefix, unsigned n) {
        return pageManager().context().getParameter(displayFieldId(prefix, n)).get();
    }
    QHL2::SERVER::IPCServer server{nullptr};
};

// The page-mode report as the unit receives it: the MIDI-control page's code when the output starts in MIDI mode,
// the set-up page's when its button shows it, and 0 when the output stops.
TEST_F(KeyboardPagesTest, ThePageModeReportFollowsTheShownPageAndTheOutput) {
    start();
    // Collected anew on each call, since other threads go on sending while the test waits.
    const auto modes = [&] { return reports(0xA0, 3); };
    // The checks below call back() on this list, which is undefined on an empty vector, so the
    // test stops here if no report was sent.
    ASSERT_FALSE(modes().empty());
    EXPECT_EQ(modes().back(), (std::vector<uint8_t>{0xA0, 0x93, 0x00}));
    button(35, true);
    ASSERT_TRUE(eventually([&] { return pageManager().currentPageId() == kPageSetup; }));
    // The page becomes current before its report goes out, both on the mapping client's thread.
    EXPECT_TRUE(eventually([&] {
        return modes().back() == std::vector<uint8_t>{0xA0, 0x90, 0x00};
    })) << "the set-up page's report; the last is "
        << ::testing::PrintToString(modes().back());
    button(35, false);
    pageManager().setRunning(false);
    // Checked without waiting: the report for the stopped output has to be out when setRunning
    // returns.
    EXPECT_EQ(modes().back(), (std::vector<uint8_t>{0xA0, 0x00, 0x00}));
}

// --- set-up page ---

TEST_F(KeyboardPagesTest, TheSetUpPageStepsTheBrightnessWithinItsRange) {
    start();
    ASSERT_TRUE(pageManager().onPageButton(35, true));
    auto setup = current<pages::HardwareSetup>();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(led(40), kWhiteBright);
    EXPECT_EQ(led(39), kWhiteDim);
    IControllerHandle& handle = keyboard->controllerHandle();
    struct Case {
        uint32_t before;
        bool shift;
        double delta;
        uint32_t after;
    };
    // One event steps by 1, or by 5 with shift, and the result stays within 0 to 100. So 50 with
    // shift goes to 55, 3 with shift and a turn down ends at 0 and not at -2, and 98 with shift
    // ends at 100 even for a half delta.
    const Case cases[] = {{50, true, 1, 55},    {50, false, -1, 49}, {3, true, -1, 0},
                          {100, false, 1, 100}, {0, false, -1, 0},   {98, true, 0.5, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + (c.shift ? " with shift " : " ") + std::to_string(c.delta));
        // Sets the starting value on the handle directly, past the page, so the page's parameter
        // may still hold the value of the row before.
        handle.setDisplayBrightness(c.before);
        button(15, c.shift);
        EXPECT_TRUE(pageManager().onEncoder(4, c.delta));
        EXPECT_EQ(handle.displayBrightness(), c.after);
        // For that reason the parameter is compared only when the turn changed the value. In the
        // fourth row the handle stays at 100, while the last change the page made was down to 0.
        if (c.before != c.after) {
            EXPECT_EQ(ov::pic::toInteger(pageManager().context().getParameter(kDisplayBrightness).get()->value()),
                      int64_t(c.after));
        }
    }
    button(15, false);
}

TEST_F(KeyboardPagesTest, TheFifteenthEncoderZeroEventMovesTheCurveInItsDirection) {
    start();
    ASSERT_TRUE(pageManager().onPageButton(35, true));
    IControllerHandle& handle = keyboard->controllerHandle();
    ASSERT_EQ(handle.velocityCurve(), 3);
    // Fourteen events are counted without any effect. The fifteenth turns the other way and the
    // curve goes from 3 down to 2: the direction is that of the last event, not of the sum, which
    // would be +13.
    for (int event = 0; event < 14; ++event)
        EXPECT_TRUE(pageManager().onEncoder(0, 1));
    EXPECT_EQ(handle.velocityCurve(), 3);
    EXPECT_TRUE(pageManager().onEncoder(0, -1));
    EXPECT_EQ(handle.velocityCurve(), 2) << "the fifteenth event's direction";
    // The count starts again at 0 after a step, so the next step needs another fifteen events.
    EXPECT_EQ(current<pages::HardwareSetup>()->scalingTicks(), 0);
    EXPECT_EQ(ov::pic::toInteger(pageManager().context().getParameter(kVelocityCurve).get()->value()), 2);
    // Ninety events are six steps. From 2, four of them reach the upper limit of 6 and the other
    // two must change nothing.
    for (int event = 0; event < 15 * 6; ++event)
        pageManager().onEncoder(0, 1);
    EXPECT_EQ(handle.velocityCurve(), 6) << "stays at 6";
    EXPECT_FALSE(pageManager().onEncoder(1, 1)) << "another encoder";
}

TEST_F(KeyboardPagesTest, TheSetUpPageSwallowsButtonsZeroToSevenAndWritesTheUserDataWhenLeft) {
    start();
    ASSERT_TRUE(pageManager().onPageButton(35, true));
    EXPECT_TRUE(pageManager().onPageButton(3, true));
    EXPECT_TRUE(pageManager().onPageButton(3, false));
    // Button 20 steps the templates on the MIDI-control page, but the set-up page does not use it
    // and reports so by returning false.
    EXPECT_FALSE(pageManager().onPageButton(20, true));
    // Counts the feature reports whose first byte is 0xD0. The test for an empty report comes
    // first because report[0] would otherwise read past its end.
    const auto userDataWrites = [&] {
        std::size_t count = 0;
        for (const auto& report : features(*unit))
            count += !report.empty() && report[0] == 0xD0;
        return count;
    };
    // Taken with the set-up page already shown, so that writes made during the start or on
    // entering the page are not counted as the one made on leaving.
    const std::size_t before = userDataWrites();
    ASSERT_TRUE(pageManager().onPageButton(37, true));
    EXPECT_EQ(userDataWrites(), before + 1) << "leaving writes the user data back";
    EXPECT_EQ(led(40), kWhiteDim);
}

// --- instance-selection page ---

class InstancePageTest : public KeyboardPagesTest {
protected:
    void startWithInstances(const std::vector<std::pair<uint32_t, std::string>>& applications) {
        start();
        // The applications are kept in the order of the argument, not in the order the page lists
        // them: instances[1] is the second one passed, wherever its name sorts.
        for (const auto& [owner, name] : applications) {
            instances.push_back(std::make_shared<NoticedApplication>(owner, name));
            keyboard->addInternalClient(keyboard, instances.back(), 0);
        }
        keyboard->applyMode(kInstanceMode, false);
        // The mode change is completed on a client's thread, and the page can be current before
        // its list is filled. Both are waited for; with no applications the count is 0 at once and
        // the page alone decides.
        ASSERT_TRUE(eventually([&] {
            const auto page = current<pages::InstanceSelection>();
            return page != nullptr && page->client().instanceCount() == applications.size();
        }));
        page = current<pages::InstanceSelection>();
    }
    // Works on one copy of the list, so the focused id is looked up among the entries it was read
    // with. Returns an empty string if no entry has that id, as with an empty list.
    std::string cursorName() {
        const ClientInstances list = page->client().instanceList();
        for (const ClientInstance& entry : list.entries)
            if (entry.clientId == list.focusedId)
                return entry.name;
        return {};
    }
    // Null until startWithInstances has succeeded, so cursorName must not be called after a plain
    // start(). The shared pointer keeps the page alive when the manager moves on to another one.
    std::shared_ptr<pages::InstanceSelection> page;
    std::vector<std::shared_ptr<NoticedApplication>> instances;
};

// The owner codes of the two kinds of application. The titles expected in speech differ with them:
// "Zed" under kGrooveApp is spoken as "Zed.bkprj", while "Keys" under kKeyboardApp is spoken as it
// is.
const uint32_t kKeyboardApp = makeFourCC('O', 'v', 'P', 'D');
const uint32_t kGrooveApp = makeFourCC('O', 'v', 'B', '2');

TEST_F(InstancePageTest, TheCursorMovesWithButtonsWheelAndEncoderAndSpeaksTheTitle) {
    // Added out of order on purpose of the check below: sorted by name the list is Keys, New
    // Project, Zed, so button 46 goes through them in that order and button 45 goes back.
    startWithInstances({{kGrooveApp, "Zed"}, {kKeyboardApp, "Keys"}, {kGrooveApp, "New Project"}});
    ASSERT_EQ(cursorName(), "Keys") << "ordered by name, the first under the cursor";
    EXPECT_TRUE(pageManager().onPageButton(46, true));
    ASSERT_EQ(cursorName(), "New Project");
    EXPECT_EQ(speech().spoken().back(), "Untitled Brakka Project");
    // The page sets these LEDs in its periodic work and not in the button call, so a tick is
    // needed before they are read. On the middle entry both 11 and 12 are lit; on the last one 12
    // goes off.
    tick();
    EXPECT_EQ(led(11), ledByte(0, 11));
    EXPECT_EQ(led(12), ledByte(0, 11));
    EXPECT_EQ(led(38), kWhiteBright);

    EXPECT_TRUE(pageManager().onPageButton(46, true));
    EXPECT_EQ(speech().spoken().back(), "Zed.bkprj");
    EXPECT_EQ(led(12), ledByte(0, 11)) << "until the next tick";
    tick();
    EXPECT_EQ(led(12), kOff);
    EXPECT_FALSE(pageManager().onPageButton(46, false)) << "releases are not used";

    EXPECT_TRUE(pageManager().onPageButton(45, true));
    EXPECT_TRUE(pageManager().onPageButton(45, true));
    // Two presses have brought the cursor from Zed back to Keys. The third is still reported as
    // used, but as the cursor cannot move, the count of spoken texts must stay the same.
    const std::size_t spoken = speech().spoken().size();
    EXPECT_TRUE(pageManager().onPageButton(45, true));
    EXPECT_EQ(cursorName(), "Keys");
    EXPECT_EQ(speech().spoken().size(), spoken) << "no move at the first, nothing said";
    EXPECT_TRUE(pageManager().onWheel(0, -1));
    EXPECT_EQ(speech().spoken().back(), "Keys") << "the wheel says the first title again";

    // Small turns add up: 0.04 and 0.08 are not enough and return false, while the third event
    // makes 0.12 and moves the cursor by one. The threshold therefore lies above 0.08 and no
    // higher than about 0.12.
    EXPECT_FALSE(pageManager().onEncoder(7, 0.04));
    EXPECT_FALSE(pageManager().onEncoder(7, 0.04));
    EXPECT_EQ(cursorName(), "Keys");
    EXPECT_TRUE(pageManager().onEncoder(7, 0.04));
    EXPECT_EQ(cursorName(), "New Project");
    // Encoder 6 is not used on this page, even with a delta far above that threshold.
    EXPECT_FALSE(pageManager().onEncoder(6, 1.0));
}

// The load is the keyboard's own focus change: the instance gets the keyboard, the server page becomes current and
// the instance learns whether spoken feedback is on.
TEST_F(InstancePageTest, TheLoadButtonGivesTheInstanceUnderTheCursorTheKeyboard) {
    startWithInstances({{kKeyboardApp, "Keys"}, {kGrooveApp, "Beat"}});
    // Beat sorts before Keys and so starts under the cursor, though it was added second and is
    // instances[1].
    ASSERT_EQ(cursorName(), "Beat");
    EXPECT_TRUE(pageManager().onPageButton(3, true));
    const uint64_t beat = server.findClient(keyboard.get(), [](const ClientProperties& p) { return p.name == "Beat"; });
    // Focus, mode and page are checked without waiting, since the load makes the change before
    // onPageButton returns. Only the notice to the instance travels as a message and is waited for
    // below.
    EXPECT_EQ(keyboard->focusControl().focusClient(), beat);
    EXPECT_EQ(keyboard->focusControl().mode(), QHL2::FourCC::App);
    EXPECT_EQ(pageManager().currentPageId(), kPageServer);
    const std::pair<uint32_t, uint32_t> spokenOff{makeFourCC('A', 'C', 'C', 'e'), 0};
    const NoticedApplication& loaded = *instances[1];
    EXPECT_TRUE(eventually([&] {
        const auto notices = loaded.notices();
        return std::find(notices.begin(), notices.end(), spokenOff) != notices.end();
    })) << "'VNf' 'ACCe' 0 to the loaded instance";
    // Read only after the loaded instance has its notice, so the check is not made before any
    // notice has been sent.
    const auto others = instances[0]->notices();
    EXPECT_EQ(std::find(others.begin(), others.end(), spokenOff), others.end()) << "not to the other one";
}

TEST_F(InstancePageTest, TheInstanceButtonAnnouncesThePageAndAnEmptyList) {
    startWithInstances({});
    button(36, true);
    button(36, false);
    ASSERT_FALSE(speech().spoken().empty());
    EXPECT_EQ(speech().spoken().back(), "Instance Selection. No instance available");
    EXPECT_EQ(led(9), kOff) << "nothing to load";
    // The press counts as used though there is nothing to load, and the focus mode must remain the
    // instance mode.
    EXPECT_TRUE(pageManager().onPageButton(3, true)) << "load with nothing under the cursor does nothing";
    EXPECT_EQ(keyboard->focusControl().mode(), kInstanceMode);
}

// Button 36 in the MIDI mode switches to instance selection; the instance page, once its client has shown it with
// the list read afresh, says once what it holds.
TEST_F(InstancePageTest, TheInstanceButtonInMidiModeAnnouncesTheInstancePageOnceItIsShown) {
    // A plain start, because the keyboard has to be in the MIDI mode when button 36 is pressed;
    // startWithInstances would already have switched it.
    start();
    // Compares everything spoken so far and not just the last text, so an announcement made twice
    // does not match.
    const auto heard = [&](std::vector<std::string> expected) {
        return eventually([&] { return speech().spoken() == expected; });
    };
    button(36, true);
    button(36, false);
    EXPECT_TRUE(heard({"Instance Selection. No instance available"})) << ::testing::PrintToString(speech().spoken());
    EXPECT_EQ(pageManager().currentPageId(), kPageInstanceSelection);

    button(35, true);
    button(35, false);
    ASSERT_EQ(keyboard->focusControl().mode(), QHL2::FourCC::MIDI);
    // The mapping client, which has the keyboard again, shows the set-up page for the press on its own thread.
    ASSERT_TRUE(eventually([&] { return pageManager().currentPageId() == kPageSetup; }));
    // Added while the mapping client has the keyboard and the set-up page is shown. The instance
    // page can know of them only by reading its list again when it is next shown; with the old,
    // empty list it would say "No instance available" a second time.
    for (const auto& [owner, name] : {std::pair{kKeyboardApp, "Keys"}, std::pair{kGrooveApp, "Beat"}})
        keyboard->addInternalClient(keyboard, std::make_shared<Application>(owner, 0, name), 0);
    button(36, true);
    button(36, false);
    EXPECT_TRUE(heard({"Instance Selection. No instance available", "Instance Selection"}))
        << ::testing::PrintToString(speech().spoken());
}

TEST(InstanceListRules, DawsHideTheKeyboardSoftwareAndPrefixedNamesLoseTheirMark) {
    // Puts the same name into both text fields, so the results show that the mark is taken off
    // name while secondText keeps the full client name.
    const auto entry = [](int32_t id, std::string name, int32_t kind) {
        return ClientInstance{id, name, name, kind, 1};
    };
    // The kinds decide what is listed: the entry of kind 0 is left out of both results, kind 2 is
    // left out only while a DAW is present, and kind 1 stays in both.
    const std::vector<ClientInstance> found = {entry(1, "Zed", 2), entry(2, "OVPB01Piano", 2), entry(3, "Beat", 1),
                                               entry(4, "MIDI Mapping", 0), entry(5, "OVPB", 1)};
    // The order is that of the full names: Beat, OVPB, OVPB01Piano, Zed. Sorting after the mark is
    // removed would put the empty name first. "OVPB01Piano" loses six characters but "OVPB" has
    // only four, so the removal has to cope with a name that ends early.
    const std::vector<ClientInstance> plain =
        plenara_dirix::mk2::listedInstances(found, {"Zed", "OVPB01Piano", "Beat", "MIDI Mapping", "OVPB"});
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain[0].name, "Beat");
    EXPECT_EQ(plain[1].name, "") << "a name of the mark alone becomes empty";
    EXPECT_EQ(plain[2].name, "Piano") << "ordered by the full client name";
    EXPECT_EQ(plain[2].secondText, "OVPB01Piano");
    EXPECT_EQ(plain[3].name, "Zed");
    // The second argument lists the client names present, apart from the entries themselves.
    // "Generic DAW" in it is enough to drop Zed and the piano, both of kind 2, leaving Beat and
    // OVPB.
    const std::vector<ClientInstance> withDaw = plenara_dirix::mk2::listedInstances(found, {"Zed", "Generic DAW"});
    ASSERT_EQ(withDaw.size(), 2u) << "no keyboard software while a DAW is there";
    EXPECT_EQ(withDaw[0].kind, 1);
    EXPECT_EQ(withDaw[1].kind, 1);
}

// --- MIDI-control page ---

TEST(OctaveInfo, TheShiftFromTheKeyboardsLowestNote) {
    struct Case {
        int32_t rootKey;
        uint32_t keys;
        std::optional<std::string> text;
    };
    // With 49 keys the lowest note is 36: 50 is 14 above it, one octave and two semitones. 23 is
    // 13 below and gives -1 and -1, as both parts take the sign of the difference; rounding down
    // would give -2 and +11. A semitone part of 0 is left out, and 37 keys, a size with no known
    // lowest note, gives no text.
    const Case cases[] = {{50, 49, "OCT: +1   SEMI: +2"},
                          {36, 49, "OCT: 0"},
                          {23, 49, "OCT: -1   SEMI: -1"},
                          {21, 88, "OCT: 0"},
                          {60, 25, "OCT: +1"},
                          {41, 32, "OCT: 0"},
                          {48, 61, "OCT: +1"},
                          {48, 37, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(pages::octaveInfoText(c.rootKey, c.keys), c.text) << c.rootKey << " on " << c.keys << " keys";
}

// Three templates rather than two, so that a step back from the first and a step forward from it
// end at different places. Each has the same number of knob pages, and the first is active.
KeyboardSetup threeTemplates(std::size_t knobPages) {
    cmm::Settings stored;
    stored.templates = {templateWith("First", knobPages), templateWith("Second", knobPages),
                        templateWith("Third", knobPages)};
    stored.activeTemplateIndex = 0;
    KeyboardSetup setup;
    setup.stored = stored;
    return setup;
}

TEST_F(KeyboardPagesTest, ButtonsTwentyAndTwentyTwoStepThroughTheTemplatesRoundTheEnds) {
    start(threeTemplates(2));
    EXPECT_EQ(led(22), kWhiteDim);
    EXPECT_EQ(led(27), kWhiteDim);
    EXPECT_TRUE(pageManager().onPageButton(20, true));
    // The index goes from 0 back to 2, then forward to 0 and 1. Both the stored settings and the
    // template in use on the device are checked, as a step has to change the two together.
    EXPECT_EQ(keyboard->storedSettings().activeTemplateIndex, 2u) << "before the first: the last";
    EXPECT_EQ(std::string(cmm::nameText(keyboard->deviceTemplate().name)), "Third");
    // Here the release is reported as used too, unlike the releases on the instance-selection
    // page, and it must not step again.
    EXPECT_TRUE(pageManager().onPageButton(20, false));
    EXPECT_TRUE(pageManager().onPageButton(22, true));
    EXPECT_EQ(keyboard->storedSettings().activeTemplateIndex, 0u) << "after the last: the first";
    EXPECT_TRUE(pageManager().onPageButton(22, true));
    EXPECT_EQ(keyboard->storedSettings().activeTemplateIndex, 1u);
    EXPECT_FALSE(pageManager().onPageButton(24, true));
}

TEST_F(KeyboardPagesTest, TheNextKnobPageIsSentAndItsValuesAsked) {
    start(threeTemplates(2));
    EXPECT_EQ(led(32), kOff) << "no page before the first";
    EXPECT_EQ(led(33), kWhiteDim);
    // Arrival has already caused requests and page reports, so the test compares with the counts
    // before the press.
    const std::size_t asked = gets().size();
    const std::size_t pageReports = reports(0xAF, 3).size();
    EXPECT_TRUE(pageManager().onPageButton(21, true));
    EXPECT_EQ(keyboard->deviceTemplate().currentPage, 1);
    const auto sent = reports(0xAF, 3);
    ASSERT_EQ(sent.size(), pageReports + 1);
    // The second byte is the new page counted from 0, the same value as currentPage.
    EXPECT_EQ(sent.back(), (std::vector<uint8_t>{0xAF, 1, 2}));
    const auto requests = gets();
    ASSERT_GT(requests.size(), asked);
    EXPECT_EQ(requests.back().first, 0xAA);
    // The two LEDs show where a step is possible: on the last of the two pages 32, for the way
    // back, is lit and 33, for the way forward, is off.
    EXPECT_EQ(led(32), kWhiteDim);
    EXPECT_EQ(led(33), kOff);
    EXPECT_EQ(ov::pic::toInteger(encoderPageParameter()->value()), 1);
    EXPECT_EQ(parameter(kScreenEncoderPrefix, 2)->name(), "Knob 1.2") << "the second page's knobs";
    // At the last page the press is still reported as used but changes nothing; unlike the
    // templates, the knob pages do not go round.
    EXPECT_TRUE(pageManager().onPageButton(21, true));
    EXPECT_EQ(keyboard->deviceTemplate().currentPage, 1) << "no third page";
    EXPECT_TRUE(pageManager().onPageButton(23, true));
    EXPECT_EQ(keyboard->deviceTemplate().currentPage, 0);
}

TEST_F(KeyboardPagesTest, KnobPageSteppingStopsAtTheKeyboardsFourthPage) {
    start(threeTemplates(6));
    // Six presses would reach the last of the template's six pages, index 5. The expected index 3
    // shows that the limit of four pages applies before the template's own count.
    for (int press = 0; press < 6; ++press)
        pageManager().onPageButton(21, true);
    EXPECT_EQ(keyboard->deviceTemplate().currentPage, 3);
}

TEST_F(KeyboardPagesTest, TheParametersShowTheCurrentPageWithUpperCaseButtonLabels) {
    start(threeTemplates(2));
    EXPECT_EQ(parameter(kScreenButtonPrefix, 0)->name(), "PLAY 0");
    EXPECT_EQ(parameter(kScreenEncoderPrefix, 7)->name(), "Knob 0.7");
    EXPECT_EQ(ov::pic::toInteger(parameter(kScreenEncoderPrefix, 7)->maximum()), 127);
    // The maximum is the number of pages, while the value counts from 0, so with two pages it only
    // takes 0 and 1.
    EXPECT_EQ(ov::pic::toInteger(encoderPageParameter()->maximum()), 2);
    EXPECT_EQ(encoderPageParameter()->name(), "EncoderPages");
}

TEST_F(KeyboardPagesTest, AControlWithAnEmptyRangeIsLeftOutAndTheOthersAreShown) {
    KeyboardSetup setup = threeTemplates(2);
    setup.stored->templates[0].pages[0].knobs[3].messageType = 4; // keeps its range
    setup.stored->templates[0].pages[0].knobs[3].minimum = 5;
    setup.stored->templates[0].pages[0].knobs[3].maximum = 5;
    // Has to exist before start(), since the page sets up its parameters, and traces the refused
    // range, while the unit arrives.
    QHL2::Testing::TraceCapture trace({"Dlnk.pds2"});
    start(setup);
    EXPECT_NE(ov::pic::toInteger(parameter(kScreenEncoderPrefix, 3)->maximum()), 5) << "the refused range";
    EXPECT_EQ(parameter(kScreenEncoderPrefix, 4)->name(), "Knob 0.4") << "the refresh goes on";
    EXPECT_NE(encoderPageParameter(), nullptr);
    EXPECT_NE(trace.text().find("MidiControl::setUpProperties(): Min is equal to max"), std::string::npos)
        << trace.text();
}

TEST_F(KeyboardPagesTest, TheKeyboardsControlValuesAreShownAndKept) {
    start(threeTemplates(2));
    auto midi = current<pages::MidiControl>();
    ASSERT_NE(midi, nullptr);
    // One report covers all the controls: buttons come first and knobs begin at index 8, so
    // values[9] is knob 1. Index 20 belongs to fsTipA, which is kept on the template itself and
    // not on a page.
    std::vector<uint16_t> values(25, 0);
    values[0] = 64;  // button 0 off its minimum 0
    values[9] = 100; // knob 1
    values[20] = 7;
    EXPECT_TRUE(midi->applyKnobValues(values));
    // A button's parameter only tells whether the value is off its minimum, so 64 shows as 1; the
    // template keeps the raw 64. Knobs show and keep the same number.
    EXPECT_EQ(ov::pic::toInteger(parameter(kScreenButtonPrefix, 0)->value()), 1);
    EXPECT_EQ(ov::pic::toInteger(parameter(kScreenButtonPrefix, 1)->value()), 0);
    EXPECT_EQ(ov::pic::toInteger(parameter(kScreenEncoderPrefix, 1)->value()), 100);
    EXPECT_EQ(keyboard->deviceTemplate().pages[0].buttons[0].currentValue, 64);
    EXPECT_EQ(keyboard->deviceTemplate().pages[0].knobs[1].currentValue, 100);
    EXPECT_EQ(keyboard->deviceTemplate().fsTipA.currentValue, 7);
    // The result tells whether the report could be used, not whether anything changed. Ten values
    // do not cover the controls and are refused.
    EXPECT_TRUE(midi->applyKnobValues(values)) << "the same values again";
    EXPECT_FALSE(midi->applyKnobValues(std::vector<uint16_t>(10, 0))) << "a short report";
}

TEST_F(KeyboardPagesTest, APageSettingFromTheEditorRefreshesTheShownPage) {
    start(threeTemplates(2));
    // The first number is the zero-based page to show. The message goes in under the mapping
    // client's id, as one from the editor would, and the shown names must follow without a button
    // press.
    QHL2::Message pageSetting = settingsMessage(QHL2::makeCode('E', 's', 'P'), {1, 2});
    EXPECT_TRUE(keyboard->handleClientMessage(mappingClient, pageSetting));
    EXPECT_EQ(ov::pic::toInteger(encoderPageParameter()->value()), 1);
    EXPECT_EQ(parameter(kScreenEncoderPrefix, 0)->name(), "Knob 1.0");
}

// The page manager updates the MIDI-control page on every tick of the service thread: with the keyboard unchanged
// that hands the page worker nothing; a new root key posts its octave text once, and a refresh posts it again.
TEST_F(KeyboardPagesTest, TicksPostTheOctaveTextOnlyWhenTheRootKeyMoved) {
    start();
    // The displays' render passes ask the context for its views with tasks of their own, up to 40 ms after each
    // change: with the update thread stopped, what the context counts is the ticks' and this test's own.
    pageManager().updateThread().setRunning(false);
    ov::pic::Context& context = pageManager().context();
    const auto drained = [&] { static_cast<void>(encoderPageParameter()); }; // queued behind everything before
    // Draining submits a task of its own, so the counter is read only after it. The difference is
    // then what the ticks alone have posted.
    const auto ticks = [&](int count) {
        drained();
        const std::uint64_t before = context.tasksSubmitted();
        for (int tick = 0; tick < count; ++tick)
            pageManager().updateCurrentPage();
        return context.tasksSubmitted() - before;
    };
    // The keyboard's first reports reach the page while it starts: its text settles (a tick that posts nothing), and
    // from then on the shown text is not posted again.
    const auto settled = [&] {
        std::uint64_t posted = 0;
        const bool quiet = eventually([&] {
            const std::uint64_t now = ticks(1);
            posted += now;
            return now == 0;
        });
        return quiet ? std::optional<std::uint64_t>(posted) : std::nullopt;
    };
    ASSERT_TRUE(settled());
    EXPECT_EQ(ticks(25), 0u) << "the shown text posted again";

    std::vector<uint8_t> controls(32, 0); // the control report with the root key in its last byte
    controls[0] = 1;
    controls[31] = 50;
    unit->sendInputReport(controls);
    // The report is taken in on another thread. Without this wait the ticks could settle on the
    // old root key and post nothing, and the count checked below would be 0.
    ASSERT_TRUE(eventually([&] {
        uint32_t rootKey = 0;
        return keyboard->controllerHandle().getValueU(QHL2::Plenara::kRKey, rootKey) && rootKey == 50;
    }));
    const std::optional<std::uint64_t> posted = settled();
    ASSERT_TRUE(posted);
    EXPECT_GE(*posted, 1u) << "the new octave text";
    EXPECT_EQ(ticks(25), 0u);

    drained();
    const std::uint64_t before = context.tasksSubmitted();
    // Called directly and not through a tick, so the counter is read around it. The refresh itself
    // has to post the text; the ticks after it then find nothing to do.
    current<pages::MidiControl>()->refreshProperties();
    EXPECT_GT(context.tasksSubmitted(), before);
    EXPECT_EQ(ticks(25), 0u) << "the refreshed text posted again";
}

// What both displays show of each page.
using PagePicturesTest = InstancePageTest;

// The order matters: the applications are added while the MIDI-control page is shown, so its
// picture is taken before any mode change. The brightness is set to a fixed 80 beforehand because
// the set-up page shows it.
TEST_F(PagePicturesTest, EachPageOnBothDisplays) {
    KeyboardSetup setup = threeTemplates(2);
    start(setup);
    keyboard->addInternalClient(keyboard, std::make_shared<Application>(kKeyboardApp, 0, "Grand Piano"), 0);
    keyboard->addInternalClient(keyboard, std::make_shared<Application>(kGrooveApp, 0, "Beat"), 0);
    keyboard->controllerHandle().setDisplayBrightness(80);
    SCOPED_TRACE("MIDI control");
    expectScreensShow("voz2-page-midi-control");
    ASSERT_TRUE(pageManager().onPageButton(35, true));
    expectScreensShow("voz2-page-setup");
    keyboard->applyMode(kInstanceMode, false);
    ASSERT_TRUE(eventually([&] {
        const auto page = current<pages::InstanceSelection>();
        return page != nullptr && page->client().instanceCount() == 2;
    }));
    tick(); // the list reaches the page with the page's periodic work
    expectScreensShow("voz2-page-instance-selection");
    // Shown directly by its id, without loading an instance, so neither application has been given
    // the keyboard in this picture.
    ASSERT_TRUE(pageManager().showPage(kPageServer));
    expectScreensShow("voz2-page-server");
}

} // namespace
} // namespace OV::dawcontrol::hw::testing::keyboard_pages

// The keyboard's map handler through a fake device proxy with the keyboard's LED table: device values, template
// navigation by buttons, the navigation and mapped LEDs, the key-zone edits and the map-changed signal.

#include "OV/QHL2/PlenaraDirix.h"

#include "OV/QHL2/LEDTables.h"

#include "../MappingTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace OV::QHL2::Plenara::DirixMK1 {
namespace {

using Testing::buttonMessage;
using Testing::FakeController;

// The codes under which the device reports its knob page and its footswitch mode. The tests pass
// them to onValueChangedU in place of a real device message.
constexpr uint32_t kCPag = makeFourCC('C', 'P', 'a', 'g');
constexpr uint32_t kFS0C = makeFourCC('F', 'S', '0', 'C');

// The byte of a mono LED at brightness 2 and 0.
constexpr uint8_t kLitByte = 228;
constexpr uint8_t kUnlitByte = 128;

// The keyboard's LED store with its own table; counts the flushes.
class KeyboardLEDs : public Interfaces::NumLEDsV1<289> {
public:
    KeyboardLEDs()
        : NumLEDsV1(Interfaces::LEDSetup{&LEDTables::PlenaraDirixMK1, &Interfaces::Palettes::Plenara, 127}) {}
    // Nothing is sent. Returning true reports success, and the count lets a test tell whether the
    // handler tried to send at all.
    bool flush(bool) override {
        ++flushes;
        return true;
    }
    int flushes = 0;
};

class KeyboardHandler : public testing::Test {
protected:
    // The LED store is put into the proxy before the controller is attached, and the connection is
    // reported last. The tests therefore start with a handler that is in service and connected.
    KeyboardHandler() {
        m_proxy.leds = &m_leds;
        handler.setInService(true);
        handler.attachController(&m_proxy, true);
        handler.onConnectionStateChanged(true);
    }

    // The dereference relies on the current template being a Map of this keyboard. Call it again
    // after changing the selection, since an earlier result still refers to the former template.
    Map& current() { return *dynamic_cast<Map*>(handler.getCurrentTemplate()); }
    int32_t currentPage() { return handler.getCurrentPageIndexOfCollection(0); }

    // The order of these members matters. The handler is given the proxy's address, and the proxy
    // is given that of the LEDs, so the handler must be built last and destroyed first.
    FakeController m_proxy;
    KeyboardLEDs m_leds;
    MapHandler handler{&m_proxy, 0};
};

TEST_F(KeyboardHandler, KnobPageFollowsTheDeviceWithinThePageCount) {
    handler.onValueChangedU(kCPag, 1);
    EXPECT_EQ(currentPage(), 1);
    // The page is 1 at this point, so a refused value that fell back to page 0 would be noticed as
    // well as one that was accepted.
    handler.onValueChangedU(kCPag, 2);
    EXPECT_EQ(currentPage(), 1) << "page 2 of two pages selects nothing";
    // The largest unsigned value would be -1 if read as a signed page index, and so slip past a
    // check of the upper bound alone.
    handler.onValueChangedU(kCPag, 0xFFFFFFFFu);
    EXPECT_EQ(currentPage(), 1);
    handler.onValueChangedU(kCPag, 0);
    EXPECT_EQ(currentPage(), 0);
}

TEST_F(KeyboardHandler, FootswitchModeIsStoredAsTemplateProperty) {
    // A new template already has the property at 1, so the first change tested is to 0. A test
    // that began with 1 would prove nothing.
    EXPECT_EQ(current().getIntProperty(PropertyKey::FootswitchContinuous, 0), 1u);
    handler.onValueChangedU(kFS0C, 0);
    EXPECT_EQ(current().getIntProperty(PropertyKey::FootswitchContinuous, 0), 0u);
    handler.onValueChangedU(kFS0C, 1);
    EXPECT_EQ(current().getIntProperty(PropertyKey::FootswitchContinuous, 0), 1u);
    // The same property is read through the handler as well, which must agree with the template.
    EXPECT_EQ(handler.getIntProperty(PropertyKey::FootswitchContinuous, PropertyFlagLocked), 1u);
    EXPECT_TRUE(handler.isModified());
}

// The starting index 1 has a neighbour on both sides, so neither step depends on whether the list
// wraps.
struct ButtonCase {
    const char* name;
    uint32_t button;
    bool pressed;
    size_t templateAfter; // starting from the second of three templates
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyboardButtons : public KeyboardHandler, public testing::WithParamInterface<ButtonCase> {};

TEST_P(KeyboardButtons, StepTemplatesAndNeverReachAnAssignment) {
    handler.addTemplate("Two", false);
    handler.addTemplate("Three", false);
    handler.selectTemplate(1, false);
    // An enabled button on every index the table presses: it must never send.
    for (const uint32_t index : {1u, 2u, 3u, 9u})
        for (size_t t = 0; t < handler.getTemplateCount(); ++t) {
            // Assignments are added through the current template, so each template has to be
            // selected in turn. All three need the extra buttons, because a press may make another
            // template current before any assignment would be looked up.
            handler.selectTemplate(t, false);
            handler.getCurrentTemplate()->addAssignment(
                std::make_unique<Assignment>(KindButton, "Extra" + std::to_string(index)), ControlClass::Button | index,
                0, true);
        }
    // Selecting templates above moved the index to 2, so the starting point is restored. Messages
    // sent during the preparation are then thrown away, or they would be taken for an answer to
    // the button.
    handler.selectTemplate(1, false);
    m_proxy.takeSent();

    handler.onButtonEvents(buttonMessage({{GetParam().button, GetParam().pressed}}));
    EXPECT_EQ(handler.getCurrentTemplateIndex(), GetParam().templateAfter);
    EXPECT_TRUE(m_proxy.takeSent().empty());
    // The opposite event, a release after a press or the reverse, must be consumed too. It comes
    // after the index check, since a press here may step the template again.
    EXPECT_TRUE(handler.handleNavigationButton(GetParam().button, !GetParam().pressed)) << "every event is consumed";
}

const ButtonCase kButtons[] = {
    {"PressOfButton1SelectsThePreviousTemplate", 1, true, 0},
    {"PressOfButton3SelectsTheNextTemplate", 3, true, 2},
    {"ReleaseOfButton1ChangesNothing", 1, false, 1},
    {"ReleaseOfButton3ChangesNothing", 3, false, 1},
    {"PressOfButton2ChangesNothing", 2, true, 1},
    {"PressOfButton9ChangesNothing", 9, true, 1},
};

INSTANTIATE_TEST_SUITE_P(KeyboardHandler, KeyboardButtons, testing::ValuesIn(kButtons),
                         [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// In the table, wrap mode 0 lets a list step past its ends and 1 stops it there. The last four
// fields are the LED bytes expected for that position.
struct NavigationCase {
    const char* name;
    uint32_t wrapMode;
    size_t templates;
    size_t currentTemplate;
    uint32_t currentPage;
    uint8_t previousTemplate, nextTemplate, previousPage, nextPage; // LEDs 12, 14, 9, 10
};

void PrintTo(const NavigationCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyboardNavigationLEDs : public KeyboardHandler, public testing::WithParamInterface<NavigationCase> {};

TEST_P(KeyboardNavigationLEDs, ShowWhereTheListsCanStep) {
    const NavigationCase& c = GetParam();
    // Counting starts at 1 because the handler already has one template.
    for (size_t t = 1; t < c.templates; ++t)
        handler.addTemplate("T" + std::to_string(t), false);
    // The mode is stored per template, so it is set after all of them have been added; one added
    // later would not be covered.
    handler.setPropertyInAllTemplates(TemplateProperty::ofUnsigned(PropertyKey::WrapMode, c.wrapMode, 0));
    handler.selectTemplate(c.currentTemplate, false);
    handler.selectSectionPage(0, c.currentPage, false);
    // These LEDs are expected to be dark. Starting them at 99 shows that the handler writes the 0
    // itself and that it was not there already.
    for (const uint32_t led : {21u, 22u, 23u, 24u, 0u, 3u, 4u, 5u, 6u, 7u, 8u, 11u, 13u, 15u, 17u, 2u, 1u})
        m_leds.setLED(led, 99);
    // The preparation may have flushed too, so the count starts again just before the refresh
    // under test.
    m_leds.flushes = 0;

    handler.onMapChanged(MapChange{ChangeRefresh, 0});

    EXPECT_EQ(m_leds.ledByte(12), c.previousTemplate);
    EXPECT_EQ(m_leds.ledByte(14), c.nextTemplate);
    EXPECT_EQ(m_leds.ledByte(9), c.previousPage);
    EXPECT_EQ(m_leds.ledByte(10), c.nextPage);
    for (const uint32_t led : {21u, 22u, 23u, 24u, 0u, 3u, 4u, 5u, 6u, 7u, 8u, 11u, 13u, 15u, 17u, 2u, 1u})
        EXPECT_EQ(m_leds.ledByte(led), 0) << "LED " << led;
    EXPECT_EQ(m_leds.flushes, 1);

    // A second refresh computes the same bytes. The count staying at 1 shows that a flush depends
    // on an LED having changed, not on the refresh itself.
    handler.onMapChanged(MapChange{ChangeRefresh, 0});
    EXPECT_EQ(m_leds.flushes, 1) << "nothing changed, nothing sent";
}

// Without wrapping, a step LED is lit only if there is a neighbour that way: the first of three
// templates has no previous, the last no next. The knob pages number two, so a lone template on
// page 0 still lights the next-page LED.
const NavigationCase kNavigation[] = {
    {"WrappingListsLightEveryStep", 0, 3, 0, 0, kLitByte, kLitByte, kLitByte, kLitByte},
    {"FirstOfThreeWithoutWrapping", 1, 3, 0, 0, kUnlitByte, kLitByte, kUnlitByte, kLitByte},
    {"MiddleOfThreeWithoutWrapping", 1, 3, 1, 0, kLitByte, kLitByte, kUnlitByte, kLitByte},
    {"LastOfThreeAndLastPageWithoutWrapping", 1, 3, 2, 1, kLitByte, kUnlitByte, kLitByte, kUnlitByte},
    {"OnlyTemplateWithoutWrapping", 1, 1, 0, 0, kUnlitByte, kUnlitByte, kUnlitByte, kLitByte},
    {"LastOfThreeWrapping", 0, 3, 2, 1, kLitByte, kLitByte, kLitByte, kLitByte},
};

INSTANTIATE_TEST_SUITE_P(KeyboardHandler, KeyboardNavigationLEDs, testing::ValuesIn(kNavigation),
                         [](const testing::TestParamInfo<NavigationCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(KeyboardHandler, NothingIsLitWhileTheDeviceIsAway) {
    handler.onDeviceStateChanged(false);
    // LED 12 is the one for the previous template, which a refresh would normally write. Keeping
    // the 7 shows that the handler left it alone.
    m_leds.setLED(12, 7);
    handler.onMapChanged(MapChange{ChangeRefresh, 0});
    EXPECT_EQ(m_leds.ledByte(12), 7);
}

// One state of a mapped button and the LED byte it must give. Cleared (0) and unlit (128) are
// different bytes, which separates a disabled assignment from one that is merely not lit.
struct MappedCase {
    const char* name;
    bool enabled;
    bool lit;
    bool withLedChild;
    uint8_t expected; // byte of LED 20 (button 11), which starts at 99
};

TEST_F(KeyboardHandler, MappedButtonLEDsFollowTheirAssignments) {
    const MappedCase cases[] = {
        {"enabled and lit", true, true, false, kLitByte},
        {"enabled and not lit", true, false, false, kUnlitByte},
        {"disabled clears its LED even when lit", false, true, false, 0},
        {"disabled and not lit", false, false, false, 0},
        {"an assignment with LED children is left alone", true, true, true, 99},
    };
    Assignment child(KindLed, "Child");
    for (const MappedCase& c : cases) {
        // A new template is built for each case, as the previous one was moved into the handler.
        auto map = std::make_unique<Map>(0);
        auto button = std::make_unique<Assignment>(KindButton, "Mapped");
        // As a toggle button, the assignment counts as lit at value 1 and as not lit at 0. The
        // assertion on isLit() below confirms this before the LED is judged.
        button->setBehavior(IButtonAssignment::BehaviorToggle, true);
        button->normalizedValue = c.lit ? 1.0f : 0.0f;
        if (c.withLedChild)
            button->ledChildren.push_back(&child);
        map->addAssignment(std::move(button), ControlClass::Button | 11, 0, c.enabled);
        ASSERT_EQ(map->findAssignmentById("Mapped")->isLit(), c.lit) << c.name;
        // The template reaches the handler as a loaded file's would.
        std::vector<std::unique_ptr<ControllerMap>> list;
        list.push_back(std::move(map));
        TemplateStore(handler).installTemplates(std::move(list), false, 0, 0);
        // Set after the template is installed, so that only the refresh can change it. A 99 that
        // remains means the handler did not write this LED.
        m_leds.setLED(20, 99);
        handler.onMapChanged(MapChange{ChangeRefresh, 0});
        EXPECT_EQ(m_leds.ledByte(20), c.expected) << c.name;
    }
}

TEST_F(KeyboardHandler, MappedLEDsReachTheDeviceWhenOnlyTheyChange) {
    // This first refresh settles the navigation LEDs. The next one then finds them unchanged, and
    // the single flush can only come from the mapped LED.
    handler.onMapChanged(MapChange{ChangeRefresh, 0});
    m_leds.flushes = 0;
    Assignment pedalLed(KindButton, "Lit");
    pedalLed.setBehavior(IButtonAssignment::BehaviorToggle, true);
    pedalLed.normalizedValue = 1.0f;
    // Button 12 drives LED 19, next to button 11 on LED 20. The template receives its own copy of
    // the assignment.
    current().addAssignment(std::make_unique<Assignment>(pedalLed), ControlClass::Button | 12, 0, true);
    handler.onMapChanged(MapChange{ChangeRefresh, 0});
    EXPECT_EQ(m_leds.ledByte(19), kLitByte);
    EXPECT_EQ(m_leds.flushes, 1);
}

// --- key zones ---

std::string ranges(const KeyZones& zones) {
    // A space follows each zone, the last one too, so the expected strings end with a space.
    std::string text;
    for (const KeyZone& z : zones.zones())
        text += std::to_string(z.lowerKey()) + "-" + std::to_string(z.upperKey()) + " ";
    return text;
}

TEST_F(KeyboardHandler, KeyZoneRangeMovesOneBoundary) {
    handler.addKeyZone();
    handler.addKeyZone();
    ASSERT_EQ(ranges(handler.getKeyZones()), "0-63 64-95 96-127 ");
    // A lower key of 0 or more is applied and the upper key is then ignored: zone 0 ends at 49,
    // while zone 1 still ends at 95 and not at 70.
    handler.setKeyZoneRange(1, 50, 70);
    EXPECT_EQ(ranges(handler.getKeyZones()), "0-49 50-95 96-127 ") << "only the lower key of zone 1";
    // With -1 the lower key stays as it is, and the upper key takes effect: zone 1 ends at 70 and
    // zone 2 starts at 71.
    handler.setKeyZoneRange(1, -1, 70);
    EXPECT_EQ(ranges(handler.getKeyZones()), "0-49 50-70 71-127 ");
    // Two cases that change nothing: both keys left out, and an index beyond the three zones.
    handler.setKeyZoneRange(1, -1, -1);
    handler.setKeyZoneRange(9, 5, -1);
    EXPECT_EQ(ranges(handler.getKeyZones()), "0-49 50-70 71-127 ");
    // The split gives 0-9, 10-49, 50-70 and 71-127. Removing index 2 hands 50-70 to the zone
    // before it, which becomes 10-70.
    handler.splitKeyZone(10);
    handler.removeKeyZone(2);
    EXPECT_EQ(ranges(handler.getKeyZones()), "0-9 10-70 71-127 ");
    KeyZone replacement;
    // The replacement has the range of the zone it takes over, so the set stays contiguous and no
    // upper key occurs twice.
    replacement.setRange(0, 9);
    replacement.setLabel("Drums");
    handler.setKeyZone(0, replacement);
    KeyZone out;
    ASSERT_TRUE(handler.getKeyZone(0, out));
    EXPECT_EQ(out.label(), "Drums");
}

// A failed lookup must report false and leave the caller's zone as it was. The label set
// beforehand makes any overwriting visible.
TEST_F(KeyboardHandler, KeyZoneOutsideTheZonesLeavesTheOutputAlone) {
    KeyZone out;
    out.setLabel("untouched");
    EXPECT_FALSE(handler.getKeyZone(1, out));
    EXPECT_EQ(out.label(), "untouched");
    EXPECT_TRUE(handler.getKeyZone(0, out));
    EXPECT_EQ(out.id(), "Key Zone 1");
}

TEST_F(KeyboardHandler, KeyZoneEditsMarkTheTemplateAndSignalAfterTheLock) {
    // Clears whatever the preparation left behind, so that the modified flag checked below comes
    // from the key-zone edit.
    handler.takeModifiedFlag();
    // Declared before the connection, whose callback refers to it, so it is destroyed after the
    // connection.
    std::vector<std::string> seen;
    GP::ScopedConnection connection = handler.mapChangedSignal().connect([&] {
        // Taking the reader lock here would never return while the edit still held the writer lock.
        seen.push_back(ranges(handler.getKeyZones()));
    });
    handler.addKeyZone();
    EXPECT_TRUE(handler.keyZonesChanged());
    EXPECT_TRUE(handler.isModified());
    handler.splitKeyZone(100);
    // Two edits give two entries, and each already shows the edited set. The signal is therefore
    // raised once per edit, after the change has been stored.
    EXPECT_EQ(seen, (std::vector<std::string>{"0-63 64-127 ", "0-63 64-99 100-127 "}));
}

TEST_F(KeyboardHandler, TheChangedFlagIsTakenAndGivenBackUnderTheLockAndTakingItSignalsAfterTheLock) {
    handler.addKeyZone();
    ASSERT_TRUE(handler.hasPendingChanges());
    std::vector<bool> seen;
    GP::ScopedConnection connection = handler.mapChangedSignal().connect([&] {
        // A reader lock here would never return while the handler still held its writer lock.
        seen.push_back(handler.hasPendingChanges());
    });
    // The observer must see the flag already cleared, which fixes the order: clear first, then
    // signal.
    handler.clearChangedFlag();
    EXPECT_FALSE(handler.hasPendingChanges());
    EXPECT_EQ(seen, (std::vector<bool>{false}));
    // Puts the flag back without a signal, as for a change that was taken but could not be dealt
    // with. An observer that reacts by taking the flag would otherwise be called again and again.
    handler.setChangedFlag();
    EXPECT_TRUE(handler.hasPendingChanges());
    EXPECT_EQ(seen.size(), 1u) << "giving a change back is no new change";
}

TEST_F(KeyboardHandler, TemplateStepsSignalTheObserversToo) {
    handler.addTemplate("Two", false);
    int calls = 0;
    GP::ScopedConnection connection = handler.mapChangedSignal().connect([&] {
        ++calls;
        // Reading the zones takes the reader lock, so this line also shows that a template step
        // signals outside the writer lock.
        EXPECT_EQ(handler.getKeyZones().size(), 1u);
    });
    // Two ways of moving, a template step by button 3 and a knob page reported by the device, must
    // each signal exactly once.
    handler.onButtonEvents(buttonMessage({{3, true}}));
    EXPECT_EQ(calls, 1);
    handler.onValueChangedU(kCPag, 1);
    EXPECT_EQ(calls, 2);
}

// Editors on two threads while an observer reads the zones from the signal: every edit finishes and the observer
// sees only valid sets (run under ThreadSanitizer by the sanitizer build).
TEST_F(KeyboardHandler, ObserverReadingZonesWhileTwoThreadsEditFinishes) {
    // The callback may run on either editor's thread, even on both at once, so its results are
    // kept in atomics. GoogleTest checks are left to the main thread at the end.
    std::atomic<int> observed{0};
    std::atomic<bool> brokenSet{false};
    GP::ScopedConnection connection = handler.mapChangedSignal().connect([&] {
        // The checks are made on one local set. Asking the handler again for each of them could
        // mix the states before and after another thread's edit. The size comes first because
        // indexing an empty set would be invalid.
        const KeyZones zones = handler.getKeyZones();
        if (zones.size() == 0 || zones[0].lowerKey() != 0 || zones[zones.size() - 1].upperKey() != 127)
            brokenSet.store(true);
        observed.fetch_add(1);
    });
    auto editor = [&](int seed) {
        for (int i = 0; i < 200; ++i) {
            // With seeds 0 and 2 the editors are two operations apart: on the same pass one adds a
            // zone while the other moves a boundary, or one splits while the other removes.
            switch ((i + seed) % 4) {
            case 0:
                handler.addKeyZone();
                break;
            case 1:
                handler.splitKeyZone((i * 7) % 128);
                break;
            case 2:
                // The index runs to 4 here and to 6 for the removal, so it is sometimes beyond the
                // zones present. Such calls must do nothing, even while the other thread changes
                // the number of zones.
                handler.setKeyZoneRange(static_cast<size_t>(i % 5), (i * 13) % 128, -1);
                break;
            default:
                handler.removeKeyZone(static_cast<size_t>(i % 7));
                break;
            }
        }
    };
    // The async policy forces a thread for each editor. With the default policy the work could be
    // deferred, and wait_for would then report deferred instead of ready.
    auto first = std::async(std::launch::async, editor, 0);
    auto second = std::async(std::launch::async, editor, 2);
    // The time limit turns a deadlock into a reported failure, where a plain wait would block
    // without a message.
    ASSERT_EQ(first.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "an editor hangs";
    ASSERT_EQ(second.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "an editor hangs";
    EXPECT_FALSE(brokenSet.load());
    // Shows that the observer ran at all, since without a call the broken flag would stay false
    // and prove nothing.
    EXPECT_GT(observed.load(), 0);
}

} // namespace
} // namespace OV::QHL2::Plenara::DirixMK1

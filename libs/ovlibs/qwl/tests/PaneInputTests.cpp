// The pane's input side: platform pointer, wheel and key events in, widget codes out.

#include "InputTestSupport.h"
#include "OV/QWL/HoverHelpController.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace OV::QWL {
namespace {

using Testing::CountingPane;
using Testing::Log;
using Testing::mouse;
using Testing::Recorder;

// Presses and releases share this code; the kind in the event data tells them apart.
constexpr unsigned kButton = UIA::kPointerButtonEventCode;
constexpr unsigned kHeldMove = UIA::kPointerCapturedMoveEventCode;
constexpr unsigned kMove = UIA::kPointerMoveEventCode;
constexpr unsigned kLeave = UIA::kPointerLeaveEventCode;

// A 200 x 100 pane: root R, A at (10, 10) and B at (100, 10), both 50 x 30; A holds A1 at (5, 5), 10 x 10.
class PaneInputTests : public ::testing::Test {
public:
    // settle() gives the widgets their geometry before any hit is tested, and the log is cleared
    // after it so that each test starts with an empty one.
    PaneInputTests() {
        pane.setSize(200, 100);
        root = Recorder::make("R", log, {200, 100});
        pane.setRootWidget(root, "root");
        a = add(*root, "A", {10, 10}, {50, 30});
        b = add(*root, "B", {100, 10}, {50, 30});
        a1 = add(*a, "A1", {5, 5}, {10, 10});
        settle();
        log.clear();
    }
    // The children write to the same log under their own name, so one list shows which widget was
    // told what, and in which order.
    std::shared_ptr<Recorder> add(Widget& parent, const std::string& name, Point position, Size size) {
        auto child = Recorder::make(name, log, size);
        parent.addChild(child, name);
        child->setPosition(position);
        return child;
    }
    // The dirty region is thrown away, as only the update itself matters. Tests call this after
    // changing the tree or a widget's enabled state, before they rely on a hit.
    void settle() {
        GP::Region dirty;
        pane.update(dirty);
    }
    // The event is taken by value, so whatever the pane writes into it does not reach the caller's
    // copy.
    bool send(unsigned code, UIA::MouseEventData data) { return pane.onEvent(code, &data); }
    void press(int x, int y, int button = 1, int kind = UIA::kMousePress) { send(kButton, mouse(x, y, button, kind)); }
    void release(int x, int y, int button = 1) { send(kButton, mouse(x, y, button, UIA::kMouseRelease)); }
    void wheel(int x, int y, int delta, int axis = 1) {
        UIA::MouseWheelEventData data{x, y, 0, delta, axis};
        pane.onEvent(UIA::kWheelEventCode, &data);
    }

    // Declared first and therefore destroyed last, so the log is still there while the pane and
    // the widgets go away.
    Log log;
    CountingPane pane;
    std::shared_ptr<Recorder> root, a, b, a1;
};

// A log entry is the widget's name, the code and the position relative to that widget: (30, 20) in
// the pane is 20,10 in A. Button words 1, 2 and 4 add 0, 1 and 3 to the code, so their presses are
// 100002, 100003 and 100005 and their releases 100008, 100009 and 100011.
TEST_F(PaneInputTests, ButtonsGiveWidgetCodes) {
    struct Case {
        const char* name;
        // The script gets the fixture as an argument, so the table's lambdas need no capture.
        std::function<void(PaneInputTests&)> script;
        Log expected;
    };
    // While A is pressed it gets everything: a release at (110, 20) over B still arrives at A, as
    // 100,10, and gives no click because it is off A. One release ends all held buttons, so
    // releasing button 2 also logs 100008 for button 1. A double click logs its own code between
    // press and release, and no click.
    const std::vector<Case> cases{
        {"click",
         [](PaneInputTests& t) {
             t.press(30, 20);
             t.release(31, 21);
         },
         {"A 100002 20,10", "A 100008 21,11", "A 100014 21,11"}},
        {"release elsewhere",
         [](PaneInputTests& t) {
             t.press(30, 20);
             t.release(110, 20);
         },
         {"A 100002 20,10", "A 100008 100,10"}},
        {"double click",
         [](PaneInputTests& t) {
             t.press(30, 20, 1, UIA::kMouseDoubleClick);
             t.release(30, 20);
         },
         {"A 100002 20,10", "A 100020 20,10", "A 100008 20,10"}},
        {"second button goes to the widget pressed first; one release ends both",
         [](PaneInputTests& t) {
             t.press(30, 20);
             t.press(120, 20, 2);
             t.release(120, 20, 2);
         },
         {"A 100002 20,10", "A 100003 110,10", "A 100008 110,10", "A 100009 110,10"}},
        {"both released over the pressed widget click both",
         [](PaneInputTests& t) {
             t.press(30, 20);
             t.press(31, 20, 4);
             t.release(31, 20, 1);
         },
         {"A 100002 20,10", "A 100005 21,10", "A 100008 21,10", "A 100014 21,10", "A 100011 21,10", "A 100017 21,10"}},
        {"the child hit, not its parent", [](PaneInputTests& t) { t.press(16, 16); }, {"A1 100002 1,1"}},
        {"button words outside the table are ignored",
         [](PaneInputTests& t) {
             t.press(30, 20, 8);
             t.press(30, 20, -1);
             t.press(30, 20, 0);
             t.release(30, 20);
         },
         {}},
        {"a disabled widget is not hit: its parent is",
         [](PaneInputTests& t) {
             t.a->setEnabled(false);
             t.settle();
             t.press(30, 20);
         },
         {"R 100002 30,20"}},
        {"held move without flag 0x200 keeps the hover",
         [](PaneInputTests& t) {
             t.press(30, 20);
             t.send(kHeldMove, mouse(120, 20));
             EXPECT_EQ(t.pane.getHoverWidget(), t.a.get());
         },
         {"A 100002 20,10", "A 100026 110,10"}},
        {"held move with flag 0x200 moves the hover",
         [](PaneInputTests& t) {
             t.a->setFlag(kWidgetHoverFollowsPress, true);
             t.press(30, 20);
             t.send(kHeldMove, mouse(120, 20));
             EXPECT_EQ(t.pane.getHoverWidget(), t.b.get());
         },
         {"A 100002 20,10", "A 100026 110,10"}},
        {"held move reports the lowest held button",
         [](PaneInputTests& t) {
             t.press(30, 20, 4);
             t.press(30, 20, 2);
             t.send(kHeldMove, mouse(31, 20));
         },
         {"A 100005 20,10", "A 100003 20,10", "A 100027 21,10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaneInputTests& fresh = *this;
        fresh.release(0, 0); // no press left from the case before
        fresh.a->setEnabled(true);
        fresh.a->setFlag(kWidgetHoverFollowsPress, false);
        fresh.settle();
        // The log is cleared last because the release above can itself add an entry, for example
        // for A1, which the child-hit case leaves pressed. The settle before it makes A's restored
        // enabled state count for the next hit.
        fresh.log.clear();
        c.script(fresh);
        EXPECT_EQ(fresh.log, c.expected);
    }
}

// A press looks upwards from the widget hit, separately for focus and for input, so the two can
// end at different widgets or at none.
TEST_F(PaneInputTests, PressGivesFocusAndInputToTheNearestWidgetsThatTakeThem) {
    a->setFocusable(true);
    b->setAcceptsInput(true);
    press(16, 16); // A1: its parent takes the focus, nobody the input
    EXPECT_EQ(pane.getFocusWidget(), a.get());
    EXPECT_EQ(pane.getInputWidget(), nullptr);
    EXPECT_EQ(pane.getPressedWidget(), a1.get());
    release(16, 16);
    EXPECT_EQ(pane.getPressedWidget(), nullptr);
    press(120, 20); // B takes the input, and with it the focus
    EXPECT_EQ(pane.getInputWidget(), b.get());
    // The pane is asked to drop the focus, which CountingPane counts, yet the focus widget still
    // reads as A afterwards.
    EXPECT_EQ(pane.getFocusWidget(), a.get()) << "B is not focusable and nothing above it is: the focus drops";
    EXPECT_GE(pane.dropFocusCalls, 1);
    release(120, 20);
    pane.setFocusWidget(root.get()); // nothing focusable from the root up
    EXPECT_GE(pane.dropFocusCalls, 2);
}

// The enter event alone sets the hover, and the first move over the same widget does not enter it
// twice: A gets a single 1004.
TEST_F(PaneInputTests, MovesEnterAndLeaveWidgets) {
    std::vector<Widget*> hovers;
    pane.setHoverCallback([&](Widget* w) { hovers.push_back(w); });
    send(UIA::kPointerEnterEventCode, mouse(30, 20));
    EXPECT_EQ(pane.getHoverWidget(), a.get());
    send(kMove, mouse(30, 20));
    send(kMove, mouse(120, 25));
    send(kLeave, mouse(0, 0));
    // A widget is told of leaving before the next one is told of entering. Positions stay relative
    // to the receiver, even outside it: the leave at (0, 0) is -100,-10 for B at (100, 10).
    EXPECT_EQ(
        log, (Log{"A 1004 20,10", "A 1002 20,10", "A 1005 110,15", "B 1004 20,15", "B 1002 20,15", "B 1005 -100,-10"}));
    // Going from A straight to B gives no null in between.
    EXPECT_EQ(hovers, (std::vector<Widget*>{nullptr, a.get(), b.get(), nullptr}));
    EXPECT_EQ(pane.getHoverWidget(), nullptr);
    EXPECT_EQ(pane.getEnteredWidget(), nullptr);
}

// A full notch is 120, and the step has the opposite sign of the delta, so 60 counts as -0.5 and
// -60 as +0.5. Whole steps are sent and the fraction waits in the pane, one for each axis.
TEST_F(PaneInputTests, WheelStepsKeepTheirRemainderPerAxis) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> deltas; // delta, axis
        Log expected;
        double remainder1;
        double remainder0;
    };
    // -180 is 1.5: one step goes out and 0.5 stays, and the next -60 makes that 1.0, a second
    // step. After 60 and then -60 the remainder is 0.5, not 0, so a change of direction drops the
    // old fraction instead of cancelling against it.
    const std::vector<Case> cases{
        {"two half notches up give one step up", {{60, 1}, {60, 1}}, {"A wheel -1 axis 1 at 20,10"}, 0.0, 0.0},
        {"a half notch up, then down: nothing, +0.5 kept", {{60, 1}, {-60, 1}}, {}, 0.5, 0.0},
        {"two notches down", {{-240, 1}}, {"A wheel 2 axis 1 at 20,10"}, 0.0, 0.0},
        {"one and a half notches, then a half",
         {{-180, 1}, {-60, 1}},
         {"A wheel 1 axis 1 at 20,10", "A wheel 1 axis 1 at 20,10"},
         0.0,
         0.0},
        {"axes keep their own remainders", {{-60, 0}, {-60, 1}, {-60, 0}}, {"A wheel 1 axis 0 at 20,10"}, 0.5, 0.0},
        {"an axis outside the table is ignored", {{-120, 2}, {-120, -1}}, {}, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The remainders live in the pane, so every case builds its own; a shared pane would carry
        // a fraction into the next case.
        CountingPane fresh;
        fresh.setSize(200, 100);
        Log wheelLog;
        auto top = Recorder::make("R", wheelLog, {200, 100});
        fresh.setRootWidget(top, "root");
        auto widget = Recorder::make("A", wheelLog, {50, 30});
        top->addChild(widget, "A");
        widget->setPosition({10, 10});
        GP::Region dirty;
        fresh.update(dirty);
        for (const auto& [delta, axis] : c.deltas) {
            UIA::MouseWheelEventData data{30, 20, 0, delta, axis};
            fresh.onEvent(UIA::kWheelEventCode, &data);
        }
        EXPECT_EQ(wheelLog, c.expected);
        EXPECT_DOUBLE_EQ(fresh.getWheelRemainder(1), c.remainder1);
        EXPECT_DOUBLE_EQ(fresh.getWheelRemainder(0), c.remainder0);
    }
}

// A1 and A decline the step, so it climbs to the root. The position is 16 - 10 - 5 = 1, as seen
// from A1; relative to R it would be 16.
TEST_F(PaneInputTests, WheelGoesUpToAnAncestorAndNotWhilePressed) {
    a->takesWheel = false;
    a1->takesWheel = false;
    wheel(16, 16, -120);
    EXPECT_EQ(log, (Log{"R wheel 1 axis 1 at 1,1"})) << "the hit widget's position, handed up unchanged";
    log.clear();
    // With B pressed the wheel logs nothing at all, so the press is the only entry.
    press(120, 20);
    wheel(120, 20, -120);
    EXPECT_EQ(log, (Log{"B 100002 20,10"}));
}

// A1 and A form the input chain, and the focusable root is reached through the focus chain. Each
// is asked until one takes the key, and onEvent returns whether one did.
TEST_F(PaneInputTests, KeysWalkTheInputChainThenTheFocusChain) {
    a->setAcceptsInput(true);
    a1->setAcceptsInput(true);
    root->setFocusable(true);
    pane.setInputWidget(a1.get());
    ASSERT_EQ(pane.getInputWidget(), a1.get());
    UIA::KeyDownEventData key{65, -1, 1};
    EXPECT_FALSE(pane.onEvent(UIA::kKeyDownEventCode, &key));
    EXPECT_EQ(log, (Log{"A1 key 1100 65", "A key 1100 65", "R key 1100 65"}));

    log.clear();
    // A taking the key ends the walk before the focus chain is tried.
    a->takesKeys = true;
    EXPECT_TRUE(pane.onEvent(UIA::kKeyDownEventCode, &key));
    EXPECT_EQ(log, (Log{"A1 key 1100 65", "A key 1100 65"}));

    log.clear();
    a->takesKeys = false;
    // Without keys to the focus only the input chain is asked, so R drops out of the log.
    pane.setKeysToFocus(false);
    EXPECT_FALSE(pane.onEvent(UIA::kKeyDownEventCode, &key));
    EXPECT_EQ(log, (Log{"A1 key 1100 65", "A key 1100 65"}));

    log.clear();
    // Disabling A also rules out its child A1, which leaves only the root to ask.
    a->setEnabled(false);
    settle();
    pane.setKeysToFocus(true);
    EXPECT_FALSE(pane.onEvent(UIA::kKeyDownEventCode, &key));
    EXPECT_EQ(log, (Log{"R key 1100 65"})) << "disabled widgets of both chains are passed over";
    EXPECT_FALSE(pane.onEvent(1300, &key)) << "neither a pointer nor a key code";
}

// A filter that returns true refuses the event for that widget. A refused or intercepted event is
// not delivered; the widget entered before is told that the pointer left.
TEST_F(PaneInputTests, FilterAndInterceptionTurnTheEventIntoALeave) {
    // Enters A, so that there is a widget to leave when the press on B is refused.
    send(kMove, mouse(30, 20));
    log.clear();
    std::vector<unsigned> asked;
    pane.setPointerFilter(
        [&](Widget* w, unsigned code, UIA::MouseEventData*) {
            asked.push_back(code);
            return w == b.get();
        },
        root.get());
    press(120, 20);
    EXPECT_EQ(log, (Log{"A 1005 110,10"})) << "a refused press leaves the entered widget, nothing else";
    EXPECT_EQ(pane.getPressedWidget(), nullptr);

    log.clear();
    press(30, 20);
    send(kHeldMove, mouse(120, 20));
    release(120, 20);
    EXPECT_EQ(log, (Log{"A 100002 20,10", "A 100026 110,10", "A 100008 110,10"}))
        << "while a widget is pressed the filter is not asked";
    // One entry is the refused press on B, the other the press on A; the held move and the release
    // that followed added none.
    EXPECT_EQ(asked, (std::vector<unsigned>{kButton, kButton}));

    log.clear();
    pane.setPointerFilter(nullptr, nullptr);
    // Interception is the widget's own doing, so the filter is removed first to show that it has
    // the same effect by itself.
    b->intercepts = true;
    send(kMove, mouse(30, 20));
    send(kMove, mouse(120, 20));
    EXPECT_EQ(log, (Log{"A 1004 20,10", "A 1002 20,10", "A 1005 110,10"}));
    EXPECT_EQ(pane.getHoverWidget(), nullptr);

    // The filter's owner leaving the pane takes the filter with it.
    pane.setPointerFilter([](Widget*, unsigned, UIA::MouseEventData*) { return true; }, b.get());
    // The fixture still holds a reference to B, so it is the removal from the tree, not B's
    // destruction, that drops the filter. Were it still in place, it would refuse the press on A
    // below.
    root->removeChild(b);
    log.clear();
    press(30, 20);
    EXPECT_EQ(log, (Log{"A 100002 20,10"}));
}

// A holds both the press and the hover when the event is sent to B. Afterwards B has the press,
// the focus and the input, nothing is hovered, and A is not told anything.
TEST_F(PaneInputTests, SendPointerEventToHandsThePressOver) {
    b->setFocusable(true);
    b->setAcceptsInput(true);
    press(30, 20);
    send(kMove, mouse(30, 20));
    log.clear();
    // The position in the data is not used: B gets the pane's last one, (30, 20) - (100, 10) =
    // (-70, 10).
    UIA::MouseEventData data = mouse(0, 0, 1, UIA::kMousePress, 0x10000000);
    pane.sendPointerEventTo(b.get(), kWidgetPressCode + 1, &data);
    EXPECT_EQ(log, (Log{"B 100002 -70,10"})) << "the last pointer position, relative to B";
    EXPECT_EQ(pane.getPressedWidget(), b.get());
    EXPECT_EQ(pane.getFocusWidget(), b.get());
    EXPECT_EQ(pane.getInputWidget(), b.get());
    EXPECT_EQ(pane.getHoverWidget(), nullptr);

    log.clear();
    // A filter that refuses everything stops the handover too: A gets no event and B keeps the
    // press.
    pane.setPointerFilter([](Widget*, unsigned, UIA::MouseEventData*) { return true; }, nullptr);
    pane.sendPointerEventTo(a.get(), kWidgetPressCode + 1, &data);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(pane.getPressedWidget(), b.get());
}

// P is a child of B but reaches further down: it covers y from 10 to 50 in the pane, while B ends
// at 40. The press at (110, 45) would therefore hit the root if popups were not tried first.
TEST_F(PaneInputTests, PopupsAreHitFirstAndCloseWhenThePaneResizes) {
    auto popup = add(*b, "P", {0, 0}, {40, 40});
    popup->setPopupLayer(true);
    settle();
    ASSERT_EQ(pane.getPopups().size(), 1u);
    press(110, 45); // outside B, inside the popup
    EXPECT_EQ(log, (Log{"P 100002 10,35"}));
    release(110, 45);
    // Closing also takes the popup out of its parent; the local pointer keeps it alive so that
    // this can be checked.
    pane.setSize(300, 100);
    EXPECT_TRUE(pane.getPopups().empty());
    EXPECT_EQ(popup->getParent(), nullptr);
    CountingPane empty;
    UIA::MouseEventData data = mouse(1, 1);
    EXPECT_FALSE(empty.onEvent(kMove, &data)) << "no root: not handled";
}

// The help key is looked up from the hovered widget towards the root, so A1 shows A's entry under
// its own name. The other four pointer steps each give a hide: a key without an entry, no key at
// all, a position outside A, and the leave.
TEST_F(PaneInputTests, HoverHelpShowsTheNearestEntry) {
    struct Help : HoverHelpController {
        std::vector<std::string> shown;
        void show(Widget* hover, const std::string& entry) override {
            shown.push_back(std::string(hover->getId().view()) + ":" + entry);
        }
        void hide() override { shown.push_back("hide"); }
    } help;
    help.setEntry(7, "about A");
    a->setHelpKey(7);
    b->setHelpKey(8); // no entry
    pane.setHoverHelp(&help);
    send(kMove, mouse(16, 16)); // A1, inside A
    send(kMove, mouse(120, 20));
    send(kMove, mouse(180, 80));            // the root: no key up the chain
    help.pointerMoved(a1.get(), {100, 90}); // the position outside A
    send(kLeave, mouse(0, 0));
    EXPECT_EQ(help.shown, (std::vector<std::string>{"A1:about A", "hide", "hide", "hide", "hide"}));
}

// A timer counts one down for each fireTimers() call, and only while its widget is active and in
// the pane. A fired entry stays at 0 for one more tick before it is removed.
TEST_F(PaneInputTests, TimersCountHostTicks) {
    a->startTimer(1);
    pane.fireTimers();
    EXPECT_EQ(log, (Log{"A timer"})) << "one tick after startTimer(1)";
    EXPECT_EQ(pane.getWidgetTimers().count(a.get()), 1u) << "expired, kept at 0 for one tick";
    pane.fireTimers();
    EXPECT_EQ(pane.getWidgetTimers().count(a.get()), 0u);

    log.clear();
    // Three ticks are asked for. One passes before the pause and leaves 2, the two paused ones do
    // not count, and the two after it bring the timer to its end.
    b->startTimer(3);
    pane.fireTimers();
    b->setActive(false);
    pane.fireTimers();
    pane.fireTimers();
    EXPECT_TRUE(log.empty()) << "inactive: paused";
    EXPECT_EQ(pane.getWidgetTimers().at(b.get()), 2);
    b->setActive(true);
    pane.fireTimers();
    pane.fireTimers();
    EXPECT_EQ(log, (Log{"B timer"}));

    log.clear();
    auto detached = Recorder::make("D", log);
    detached->startTimer(2);
    pane.fireTimers();
    pane.fireTimers();
    EXPECT_TRUE(log.empty()) << "not in a pane";
    root->addChild(detached, "D");
    settle();
    pane.fireTimers();
    pane.fireTimers();
    EXPECT_EQ(log, (Log{"D timer"})) << "counted from its attachment";

    log.clear();
    // It fires on the first tick and re-arms for two, so the second tick passes silently and the
    // third fires again: two entries in three ticks.
    a1->rearm = 2;
    a1->startTimer(1);
    pane.fireTimers();
    pane.fireTimers();
    pane.fireTimers();
    EXPECT_EQ(log, (Log{"A1 timer", "A1 timer"})) << "re-armed from onTimer";
    // The second firing armed it once more, so both the re-arming and the running timer are turned
    // off here to keep A1 out of the checks below.
    a1->rearm = 0;
    a1->startTimer(0);

    a->throwOnTimer = true;
    a->startTimer(1);
    // The exception comes out of fireTimers(), but the depth must be back at 0 by then. A still
    // throws when called, so the plain call below would fail the test if the timer fired again.
    EXPECT_THROW(pane.fireTimers(), std::runtime_error);
    EXPECT_EQ(pane.getTimerDepth(), 0u);
    log.clear();
    pane.fireTimers();
    EXPECT_EQ(pane.getWidgetTimers().count(a.get()), 0u);
    EXPECT_EQ(log, (Log{})) << "a throwing timer does not fire again";
}

// The widget leaves the tree in the middle of handling its own press, so the pane must cope with
// its target disappearing during delivery.
TEST_F(PaneInputTests, AWidgetRemovedByItsOwnCodeIsSafe) {
    struct Remover : Recorder {
        using Recorder::Recorder;
        void onPointer(unsigned code, void* data) override {
            Recorder::onPointer(code, data);
            removeFromParent();
        }
    };
    // Built by hand because Recorder::make creates a plain Recorder; hence the explicit init and
    // sizes.
    auto remover = std::make_shared<Remover>("X", log);
    remover->init(nullptr);
    remover->setMinimumSize({0, 0});
    remover->setSize({20, 20});
    root->addChild(remover, "X");
    remover->setPosition({160, 60});
    settle();
    // Gives up the test's own reference, so that removal from the tree can really destroy the
    // widget while its event is being handled.
    remover.reset();
    log.clear();
    press(165, 65);
    release(165, 65);
    // The press reaches X at (165, 65) - (160, 60) = 5,5. With X gone, the release goes to the
    // root under the pointer, and gives no click because the root was never pressed.
    EXPECT_EQ(log, (Log{"X 100002 5,5", "R 100008 165,65"}));
}

} // namespace
} // namespace OV::QWL

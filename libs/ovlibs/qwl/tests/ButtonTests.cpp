// Buttons: pointer, key and timer events in, signals out, driven through a pane with stepped ticks; text panels
// that fit their size to their text.

#include "InputTestSupport.h"
#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Button.h"
#include "OV/TestSupport/ControlTestSupport.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/KeyTranslation.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace OV::QWL {
namespace {

using Testing::paintAtScale;

using Testing::Log;
using Testing::mouse;

// A 100 x 100 pane with a 40 x 20 button at (10, 10); every signal is written to the log with the tick count at
// its emission ("5 repeated", "0 clicked 0,1,1" for modifiers, firstPress, doubleClick).
class ButtonScript {
public:
    // Settling before the slots are connected keeps the setup out of the log. The slots capture
    // this, so a ButtonScript must stay where it was built.
    ButtonScript() : button(std::make_shared<Button>()) {
        button->initTextPanel("OK", nullptr);
        tree.root->addChild(button, "button");
        button->setSize({40, 20});
        button->setPosition({10, 10});
        tree.settle();
        const auto data = [](const Button::tSignalData* d) {
            return std::to_string(d->modifiers) + "," + std::to_string(int(d->firstPress)) + "," +
                   std::to_string(int(d->doubleClick));
        };
        // The point arrives in the button's coordinates: a pointer at 25,15 in the pane is logged
        // as 15,5.
        button->pressed.connect([this, data](Button::tSignalData* d, GP::Point& at) {
            note("pressed " + data(d) + " at " + std::to_string(at.x) + "," + std::to_string(at.y));
        });
        button->clicked.connect([this, data](Button::tSignalData* d) { note("clicked " + data(d)); });
        button->doubleClicked.connect([this, data](Button::tSignalData* d) { note("doubleClicked " + data(d)); });
        button->entered.connect([this] { note("entered"); });
        button->secondClicked.connect([this](UIA::MouseEventData* e) {
            note("secondClicked " + std::to_string(e->x) + "," + std::to_string(e->y));
        });
        button->repeated.connect([this] { note("repeated"); });
        button->hoverElapsed.connect([this] { note("hoverElapsed"); });
        button->left.connect([this] { note("left"); });
        button->released.connect([this] { note("released"); });
    }

    // Steps, separated by ";": "in" / "out" (the pointer moves onto the button / beside it; it starts over the
    // button), "press N", "double N", "release N" (pointer button N where the pointer is), "tick N" (N host ticks;
    // what a tick emits is logged with the tick's number).
    void run(const std::string& script) {
        std::istringstream steps(script);
        std::string step;
        while (std::getline(steps, step, ';')) {
            std::istringstream words(step);
            std::string verb;
            int n = 1;
            // Steps after a ";" begin with a space, which the extraction skips. Without a number n
            // keeps its 1, since the read meets the end of the step and stores nothing.
            words >> verb >> n;
            if (verb == "in" || verb == "out") {
                // The position holds for the steps that follow, so a release after "out" happens
                // beside the button. Presses and releases send no move of their own.
                at = verb == "in" ? Point{25, 15} : Point{80, 80};
                pointer(UIA::kPointerMoveEventCode, mouse(at.x, at.y));
            } else if (verb == "press")
                pointer(UIA::kPointerButtonEventCode, mouse(at.x, at.y, n, UIA::kMousePress, UIA::kModifierShift));
            else if (verb == "double")
                pointer(UIA::kPointerButtonEventCode, mouse(at.x, at.y, n, UIA::kMouseDoubleClick));
            else if (verb == "release")
                pointer(UIA::kPointerButtonEventCode, mouse(at.x, at.y, n, UIA::kMouseRelease));
            else if (verb == "tick")
                for (int i = 0; i < n; ++i) {
                    // Counted before the timers fire, so what the first tick emits is logged with
                    // 1.
                    ++ticks;
                    tree.pane.fireTimers();
                }
            else
                ADD_FAILURE() << "unknown step " << step;
        }
    }
    void pointer(unsigned code, UIA::MouseEventData data) { tree.pane.onEvent(code, &data); }
    void note(const std::string& what) { log.push_back(std::to_string(ticks) + " " + what); }

    Testing::Tree tree;
    std::shared_ptr<Button> button;
    Log log;
    int ticks = 0;
    // Over the button from the start, though no move has been sent: a script that begins with a
    // press logs no "entered" for it.
    Point at{25, 15};
};

// The press step is the one sent with Shift. A signal carries the modifiers of the event behind
// it, so pressed logs Shift while the click, caused by the release, logs 0.
const std::string kShiftText = std::to_string(UIA::kModifierShift);

TEST(ButtonTests, PointerSequencesGiveTheirSignals) {
    struct Case {
        const char* name;
        bool separateDoubleClick;
        // In ticks; with 0 no hoverElapsed is expected.
        std::int32_t hoverDelay;
        const char* script;
        // Compared as a whole, so an extra signal or a changed order fails too.
        Log expected;
    };
    // An ordinary release emits released, then clicked. A double press emits pressed twice, first
    // without and then with doubleClick, and its click comes before released. "left" needs an
    // earlier "entered", so scripts that start with a press and go out log none. Repeats begin on
    // the fifth tick after the press: pressed at tick 3, the first repeat is at 8. A press or
    // release during the hover delay brings hoverElapsed forward, ahead of its own signals.
    const std::vector<Case> cases{
        {"a click",
         false,
         0,
         "press 1; release 1",
         {"0 pressed " + kShiftText + ",1,0 at 15,5", "0 released", "0 clicked 0,1,0"}},
        {"the second button: nothing on its press, secondClicked on its click",
         false,
         0,
         "press 2; release 2",
         {"0 secondClicked 15,5"}},
        {"the third button: nothing", false, 0, "press 4; release 4; tick 6", {}},
        {"a double press clicks with doubleClick set; the next click carries 0",
         false,
         0,
         "press 1; release 1; double 1; release 1; press 1; release 1",
         {"0 pressed " + kShiftText + ",1,0 at 15,5", "0 released", "0 clicked 0,1,0", "0 pressed 0,1,0 at 15,5",
          "0 pressed 0,1,1 at 15,5", "0 clicked 0,1,1", "0 released", "0 pressed " + kShiftText + ",1,0 at 15,5",
          "0 released", "0 clicked 0,1,0"}},
        {"separate double clicks",
         true,
         0,
         "double 1; release 1",
         {"0 pressed 0,1,0 at 15,5", "0 pressed 0,1,1 at 15,5", "0 doubleClicked 0,1,1", "0 released"}},
        {"holding repeats after 5 ticks, then every tick",
         false,
         0,
         "press 1; tick 7; release 1; tick 5",
         {"0 pressed " + kShiftText + ",1,0 at 15,5", "5 repeated", "6 repeated", "7 repeated", "7 released",
          "7 clicked 0,1,0"}},
        {"leaving while held keeps repeating until the release",
         false,
         0,
         "in; press 1; tick 5; out; tick 2; release 1; tick 3",
         {"0 entered", "0 pressed " + kShiftText + ",1,0 at 15,5", "5 repeated", "5 left", "6 repeated", "7 repeated",
          "7 released"}},
        {"the hover delay runs out", false, 7, "in; tick 10", {"0 entered", "7 hoverElapsed"}},
        {"a press during the hover delay ends it first",
         false,
         7,
         "in; tick 3; press 1; tick 5",
         {"0 entered", "3 hoverElapsed", "3 pressed " + kShiftText + ",1,0 at 15,5", "8 repeated"}},
        {"leaving during the hover delay ends it silently",
         false,
         7,
         "in; tick 3; out; tick 10",
         {"0 entered", "3 left"}},
        {"a release during the hover delay ends it",
         false,
         7,
         "press 1; out; in; tick 2; release 1; tick 10",
         {"0 pressed " + kShiftText + ",1,0 at 15,5", "0 entered", "2 hoverElapsed", "2 released", "2 clicked 0,1,0"}},
        {"a release beside the button does not click",
         false,
         0,
         "press 1; out; release 1",
         {"0 pressed " + kShiftText + ",1,0 at 15,5", "0 released"}},
        {"entering again while held replaces the repeat by the hover delay",
         false,
         7,
         "press 1; out; in; tick 8",
         {"0 pressed " + kShiftText + ",1,0 at 15,5", "0 entered", "7 hoverElapsed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pane and button for each case, so that a held button, a running delay or the tick
        // count cannot carry over.
        ButtonScript script;
        script.button->setSeparateDoubleClick(c.separateDoubleClick);
        script.button->hoverDelay = c.hoverDelay;
        script.run(c.script);
        EXPECT_EQ(script.log, c.expected);
    }
}

TEST(ButtonTests, ReturnFollowsTheMode) {
    // A bit in the modifier byte of the key word. The signal reports modifiers in place, not
    // shifted down, so the log shows 536870912.
    constexpr std::uint32_t kCtrl = 0x20000000;
    struct Case {
        std::int32_t mode;
        unsigned code;
        std::uint32_t keyWord;
        std::uint8_t firstPress;
        bool consumed;
        Log expected;
    };
    const std::uint32_t keypadReturn = UIA::kKeyEnter | UIA::kKeypadBit;
    // Return is consumed in each mode tried, even in 0 and 7, where no signal follows; mode 1
    // clicks and mode 2 double-clicks. firstPress is handed on from the event, and doubleClick
    // stays 0 even in doubleClicked. In mode 1 a key-up or another key is not consumed.
    const std::vector<Case> cases{
        {0, UIA::kKeyDownEventCode, UIA::kKeyEnter, 1, true, {}},
        {1, UIA::kKeyDownEventCode, UIA::kKeyEnter | kCtrl, 1, true, {"0 clicked " + std::to_string(kCtrl) + ",1,0"}},
        {2, UIA::kKeyDownEventCode, UIA::kKeyEnter, 0, true, {"0 doubleClicked 0,0,0"}},
        // The keypad bit lies outside the key code and outside the modifier byte: still Return, no modifier.
        {1, UIA::kKeyDownEventCode, keypadReturn, 1, true, {"0 clicked 0,1,0"}},
        {7, UIA::kKeyDownEventCode, UIA::kKeyEnter, 1, true, {}},
        {1, UIA::kKeyUpEventCode, UIA::kKeyEnter, 1, false, {}},
        {1, UIA::kKeyDownEventCode, 'A', 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " code " << c.code << " key " << c.keyWord);
        ButtonScript script;
        script.button->mode = c.mode;
        UIA::KeyDownEventData key{c.keyWord, -1, c.firstPress};
        // Called on the button itself, not through the pane, because the return value is part of
        // what is checked.
        EXPECT_EQ(script.button->onKey(c.code, &key), c.consumed);
        EXPECT_EQ(script.log, c.expected);
    }
}

// An auto-sized button in a pane at the given scale (with the library started, for the default font).
struct FittedButton {
    // Scale and autoSize are in place before attach, so the first fit already measures at the
    // pane's scale.
    explicit FittedButton(float scale) {
        tree.pane.setSize(400, 200);
        paintAtScale(tree.pane, scale);
        button->autoSize = true;
    }
    void attach(const std::string& text) {
        // The button has no pane yet when it gets its text, and without one it does not fit; the
        // fit comes once it is in the tree.
        button->initTextPanel(text, nullptr);
        tree.root->addChild(button, "button");
        tree.settle();
    }
    // The measure in device pixels back to widget units.
    std::int32_t units(std::int32_t pixels) const { return std::int32_t(std::lround(pixels / scale())); }
    float scale() const { return tree.pane.getScale(); }
    // The font carries its own scale, so it is set here before a test measures with it; the
    // measures are then device pixels of this pane.
    UIA::Font& font() const {
        UIA::Font* font = button->getFont();
        font->setScale(scale());
        return *font;
    }

    Testing::Tree tree;
    std::shared_ptr<Button> button = std::make_shared<Button>();
};

class TextPanelFit : public ::testing::TestWithParam<float> {};

TEST_P(TextPanelFit, SizeFollowsTheTextAndItsLimits) {
    struct Case {
        const char* name;
        std::string text;
        std::int32_t verticalText;
        // 0 sets no limit.
        std::int32_t maximumWidth;
        Margins margin;
    };
    const std::vector<Case> cases{
        {"one line", "Hello", 0, 0, {}},
        {"margins add", "Hello", 0, 0, {3, 1, 4, 2}},
        {"the widest of two lines, two line heights", "a\nbbbb", 0, 0, {}},
        {"vertical text swaps the extents", "a\nbbbb", 1, 0, {}},
        {"a maximum width of 50 limits a wide text", "WWWWWWWWWWWWWWWWWWWW", 0, 50, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the button so that it is destroyed after it; the button's default font
        // needs the library.
        Testing::LibraryScope library;
        FittedButton fitted(GetParam());
        // Set before attach, because changing the margin later does not fit the button again by
        // itself.
        fitted.button->verticalText = c.verticalText;
        fitted.button->setMaximumSize({c.maximumWidth, 0});
        fitted.button->setMargin(c.margin.left, c.margin.top, c.margin.right, c.margin.bottom);
        fitted.attach(c.text);

        const UIA::Font& font = fitted.font();
        const std::int32_t lines = std::int32_t(std::count(c.text.begin(), c.text.end(), '\n')) + 1;
        // The line height is multiplied in pixels and converted once: two lines of 29 pixels at
        // 2.0 are 58 / 2 = 29 units, while rounding each line first would give 15 + 15 = 30.
        std::int32_t along = fitted.units(font.measureLines(c.text));
        std::int32_t across = fitted.units(font.lineHeight() * lines);
        if (c.verticalText != 0)
            std::swap(along, across);
        // Margins are already in widget units, so they are added after the conversion. They are
        // also added after the swap, as vertical text turns the text's extents but not the
        // margins.
        std::int32_t width = along + c.margin.left + c.margin.right;
        if (c.maximumWidth > 0) {
            // A narrower text would pass without the limit having done anything.
            ASSERT_GT(width, c.maximumWidth) << "the text must be wider than the limit";
            width = c.maximumWidth;
        }
        EXPECT_EQ(fitted.button->getSize(), (Size{width, across + c.margin.top + c.margin.bottom}));
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, TextPanelFit, ::testing::Values(1.0f, 2.0f));

TEST(TextPanelTests, FitsOnlyInAPaneAndWhenAsked) {
    Testing::LibraryScope library;
    auto detached = std::make_shared<Button>();
    detached->autoSize = true;
    detached->initTextPanel("a long text for a button", nullptr);
    EXPECT_EQ(detached->getSize(), (Size{18, 18})) << "no pane, no fit";

    FittedButton fitted(1.0f);
    fitted.button->autoSize = false;
    fitted.attach("a long text for a button");
    EXPECT_EQ(fitted.button->getSize(), (Size{18, 18})) << "autoSize off";

    fitted.button->autoSize = true;
    // setText fits at once, without a settle in between, and does so although the text is
    // unchanged.
    fitted.button->setText("a long text for a button");
    const Size fit = fitted.button->getSize();
    EXPECT_GT(fit.width, 18) << "with autoSize now set, setting the same text fits";

    // The pass clears the dirty bits, so what is read next comes from the second setText alone.
    fitted.tree.settle();
    fitted.button->setText("a long text for a button");
    EXPECT_EQ(fitted.button->getDirtyBits(), 0u) << "the same text at the same size does not repaint";

    fitted.button->setMargin(5, 0, 5, 0);
    fitted.tree.settle();
    // The width must still be the old one here, otherwise the additional 5 + 5 = 10 expected below
    // could have come from setMargin.
    ASSERT_EQ(fitted.button->getSize().width, fit.width) << "a margin alone does not re-fit";
    fitted.button->setText("a long text for a button");
    EXPECT_EQ(fitted.button->getSize().width, fit.width + 10) << "the same text re-fits";
    fitted.tree.settle();
    fitted.button->setText("another text");
    EXPECT_NE(fitted.button->getDirtyBits(), 0u);
}

// Read without a pane, a started library or initTextPanel, so these are the values a button is
// constructed with.
TEST(TextPanelTests, ButtonDefaults) {
    Button button;
    EXPECT_EQ(button.getTypeName().view(), "Button");
    EXPECT_EQ(button.getText(), "");
    EXPECT_EQ(button.mode, 0);
    EXPECT_EQ(button.hoverDelay, 0);
    EXPECT_FALSE(button.autoSize);
    EXPECT_EQ(button.verticalText, 0);
    EXPECT_FALSE(button.isSeparateDoubleClick());
    EXPECT_EQ(button.getStyleName(), GP::InternedString::empty());
}

} // namespace
} // namespace OV::QWL

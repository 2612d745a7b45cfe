// The "buttons" page. Every button prints each signal it emits on standard output, one line each ("hold pressed 0
// 1 0" with the modifiers, first-press and double-click values, "hold repeated", "hold clicked 0 1 0", "hover
// hoverElapsed"); the switcher prints "mode value <index>".

#include "ButtonsPage.h"

#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/MultilineText.h"
#include "OV/QWL/Switcher.h"
#include "OV/UIA/WindowEvents.h"

#include <cstdio>
#include <string>

namespace OV::QwlDemo {

namespace {

using QWL::Button;

// Ticks of 40 ms before the "hover" button's hoverElapsed.
constexpr std::int32_t kHoverDelayTicks = 12;

// The literals join into one string with no newline in it, so every break seen on screen comes
// from the label's own wrapping.
constexpr const char* kWrappedText =
    "This label breaks its text into lines at spaces, hyphens and slashes to fit its width: make the window "
    "narrower or wider and the lines wrap anew, and the label's height follows the number of lines. A word "
    "longer than the width, such as Donaudampfschifffahrtsgesellschaftskapitaen, is split where it no longer fits.";

// Flushes after each line: standard output is buffered in blocks when it goes to a pipe or a file,
// and a program reading along would otherwise get the lines late.
void print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The two flags are turned into int so that they print as 0 or 1: a first press without modifiers
// that is no double-click gives "0 1 0".
std::string describe(const Button::tSignalData* data) {
    return std::to_string(data->modifiers) + " " + std::to_string(int(data->firstPress)) + " " +
           std::to_string(int(data->doubleClick));
}

// A button fitted to its text that prints its signals under its name.
std::shared_ptr<Button> loggingButton(const std::string& name, const std::string& text) {
    auto button = std::make_shared<Button>();
    button->autoSize = true;
    button->initTextPanel(text, nullptr);
    // The handlers live on in the button's signals after this function has returned, so each keeps
    // its own copy of the name. None of them captures the button, so the button does not end up
    // owning itself.
    button->pressed.connect([name](Button::tSignalData* data, GP::Point& at) {
        print(name + " pressed " + describe(data) + " at " + std::to_string(at.x) + " " + std::to_string(at.y));
    });
    button->clicked.connect([name](Button::tSignalData* data) { print(name + " clicked " + describe(data)); });
    button->doubleClicked.connect(
        [name](Button::tSignalData* data) { print(name + " doubleClicked " + describe(data)); });
    button->entered.connect([name] { print(name + " entered"); });
    button->secondClicked.connect([name](UIA::MouseEventData*) { print(name + " secondClicked"); });
    button->repeated.connect([name] { print(name + " repeated"); });
    button->hoverElapsed.connect([name] { print(name + " hoverElapsed"); });
    button->left.connect([name] { print(name + " left"); });
    button->released.connect([name] { print(name + " released"); });
    return button;
}

std::shared_ptr<QWL::Bar> row() {
    auto bar = std::make_shared<QWL::Bar>();
    bar->initBar(QWL::kDirectionLeftToRight, nullptr);
    bar->setMinimumSize({0, 0});
    bar->setSpacing(8);
    // The row is given no height of its own; it takes it from the widgets added later.
    bar->setBreadthFromChildren();
    return bar;
}

} // namespace

// Stacks three children: the row of logging buttons, the row with the switcher, and the wrapping
// label. The caller gets the page as a shared pointer. Handlers connected here hold strings at
// most and no widgets, so they put no condition on how long the page lives.
std::shared_ptr<QWL::Bar> buttonsPage() {
    auto page = std::make_shared<QWL::Bar>();
    page->initBar(QWL::kDirectionTopToBottom, nullptr);
    page->setMinimumSize({0, 0});
    page->setSpacing(8);
    page->setMargin(8, 8, 8, 8);

    auto buttons = row();
    buttons->addChild(loggingButton("click", "Click me"), "click");
    buttons->addChild(loggingButton("hold", "Hold to repeat"), "hold");
    auto hover = loggingButton("hover", "Hover here");
    // 12 ticks of 40 ms make 480 ms. The other buttons keep the library's default delay.
    hover->hoverDelay = kHoverDelayTicks;
    buttons->addChild(hover, "hover");
    auto twice = loggingButton("twice", "Double-click");
    // Set on this button alone, so its output can be compared with that of its three neighbours
    // for the same double-click.
    twice->setSeparateDoubleClick(true);
    buttons->addChild(twice, "twice");
    page->addChild(buttons, "buttons");

    auto switches = row();
    auto caption = std::make_shared<QWL::Label>();
    caption->autoSize = true;
    caption->initLabel("Switcher (click or Return):", "caption");
    switches->addChild(caption, "caption");
    auto mode = std::make_shared<QWL::Switcher>();
    mode->autoSize = true;
    mode->initSwitcher("Mode", 0, 4, nullptr);
    // The index is printed as the switcher reports it, without an offset.
    mode->valueChanged.connect([](int index) { print("mode value " + std::to_string(index)); });
    switches->addChild(mode, "mode");
    page->addChild(switches, "switches");

    // Added to the page itself and not to a row, since its wrapping depends on the width it is
    // given and its height on the number of lines that result.
    auto wrapped = std::make_shared<QWL::MultilineLabel>();
    wrapped->init(nullptr);
    wrapped->setMinimumSize({0, 0});
    wrapped->setAutoHeight(true);
    wrapped->setText(kWrappedText);
    page->addChild(wrapped, "wrapped");
    return page;
}

} // namespace OV::QwlDemo

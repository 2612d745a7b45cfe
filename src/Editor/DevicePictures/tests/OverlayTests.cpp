// The modal overlay and the link label on the headless pane: the overlay's tree, its buttons from the right edge,
// the checkbox that never closes it, the close through the host, body lines and links; the link's hover and press.

#include "PictureTestSupport.h"

#include "OV/DevicePictures/LinkLabel.h"
#include "OV/DevicePictures/ModalOverlay.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/MultilineText.h"
#include "OV/QWL/Switcher.h"
#include "OV/UIA/WindowEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OV {
namespace {

using PictureTesting::centreOf;
using PictureTesting::GrooveBoxPicture;
using PictureTesting::Stage;

// Shows overlays on a device picture, clicks them with the stage's pointer and checks which
// callbacks ran, whether the picture still shows the overlay and whether the overlay was
// destroyed. An overlay is filled first, then passed to showOverlay, and the stage settles before
// any position is read, since clicks need laid-out widgets. Where lifetime matters, a test keeps
// only a weak pointer and gives up its own reference, which leaves the picture as the owner. The
// link label is tried on a plain stage, with an opener that records targets instead of opening
// them.
std::vector<std::string> childIds(const QWL::Widget& widget) {
    std::vector<std::string> ids;
    for (const auto& child : widget.getChildren())
        ids.emplace_back(child->getId().view());
    return ids;
}

// A device picture on a pane that shows an overlay.
struct Host {
    // The order of the members matters: the picture is built from the model and the stage from the
    // picture, and they are destroyed in reverse.
    BrakkaMK2ModelBase model;
    std::shared_ptr<GrooveBoxPicture> picture = std::make_shared<GrooveBoxPicture>(model);
    Stage stage{picture, {640, 400}};
};

// An overlay as wide as the editor's style sheet makes it.
std::shared_ptr<IModalOverlay> makeOverlay() {
    auto overlay = std::make_shared<IModalOverlay>();
    overlay->setMinimumSize({400, 18});
    return overlay;
}

} // namespace

TEST(ModalOverlay, ButtonsLieFromTheRightEdgeAndTheCheckboxCallsBackWithoutClosing) {
    Host host;
    std::vector<std::string> calls;
    auto overlay = makeOverlay();
    overlay->setTitle("Firmware");
    overlay->setBodyLines({"A newer firmware is available."});
    overlay->addCheckboxBar(
        "Download", [&](std::int32_t value) { calls.push_back("download " + std::to_string(value)); }, true);
    overlay->addCheckboxBar("Close", {}, true);
    // The text decides what is added: this one makes a row with a checkbox and its title, while
    // other texts make a button through the same method.
    overlay->addCheckboxBar(
        IModalOverlay::kCheckboxText, [&](std::int32_t value) { calls.push_back("checkbox " + std::to_string(value)); },
        true);
    host.picture->showOverlay(overlay);
    host.stage.settle();

    EXPECT_EQ(childIds(*overlay), (std::vector<std::string>{"OverlayTitle", "OverlayMessage", "OverlayButtonBar"}));
    EXPECT_EQ(overlay->getStyleName().view(), "Overlay");
    EXPECT_EQ(overlay->title->getText(), "Firmware");
    const QWL::Bar& buttons = *overlay->buttonBar;
    EXPECT_EQ(buttons.getStyleName().view(), "ButtonBar");
    // The children keep the order in which they were added, though on screen they run from right
    // to left.
    ASSERT_EQ(childIds(buttons), (std::vector<std::string>{"OverlayButton", "OverlayButton", "OverlayCheckboxBar"}));
    // These three are references to the pointers held by the button bar, not owners of their own,
    // so they must not be used once the overlay has closed.
    const auto& download = buttons.getChildren()[0];
    const auto& close = buttons.getChildren()[1];
    const auto& checkboxRow = buttons.getChildren()[2];
    EXPECT_EQ(static_cast<QWL::Button&>(*download).getText(), "Download");
    EXPECT_GT(download->getAbsoluteRect().left, close->getAbsoluteRect().left) << "the first button at the right";
    EXPECT_GT(close->getAbsoluteRect().left, checkboxRow->getAbsoluteRect().left);
    EXPECT_EQ(checkboxRow->getStyleName().view(), "CheckboxBar");
    ASSERT_EQ(childIds(*checkboxRow), (std::vector<std::string>{"OverlayCheckbox", "OverlayCheckboxTitle"}));
    EXPECT_EQ(static_cast<QWL::Label&>(*checkboxRow->getChildren()[1]).getText(), "Don't show this again.");

    // Ticking and unticking call back 1 and 0; the overlay stays.
    const auto& box = checkboxRow->getChildren()[0];
    // The first click ticks the box and the second unticks it, hence 1 and then 0.
    host.stage.click(centreOf(*box));
    host.stage.click(centreOf(*box));
    EXPECT_EQ(calls, (std::vector<std::string>{"checkbox 1", "checkbox 0"}));
    EXPECT_TRUE(host.picture->isOverlayShown());

    // A button's callback runs with 1 while the overlay is still shown, then the host removes it.
    overlay.reset();
    // The test has just given up its own pointer, so the overlay is reached from the button: its
    // parent is the button bar, and the bar's parent is the overlay.
    std::weak_ptr<QWL::Widget> gone = download->getParent()->getParent()->weak_from_this();
    calls.clear();
    host.stage.click(centreOf(*download));
    EXPECT_EQ(calls, (std::vector<std::string>{"download 1"}));
    EXPECT_FALSE(host.picture->isOverlayShown());
    EXPECT_TRUE(gone.expired()) << "the host dropped the last reference";
}

TEST(ModalOverlay, CloseWithoutACallbackOnlyClosesAndTheFirstCallbackOfATextIsKept) {
    Host host;
    std::vector<std::int32_t> firstCalls;
    auto overlay = makeOverlay();
    overlay->addCheckboxBar(
        "Retry", [&](std::int32_t value) { firstCalls.push_back(value); }, true);
    // Would record -1 if it ever ran, so the single 1 below shows that the first callback was
    // kept.
    overlay->addCheckboxBar(
        "Retry", [&](std::int32_t) { firstCalls.push_back(-1); }, true);
    overlay->addCheckboxBar("Close", {}, true);
    bool shownInCallback = false;
    host.picture->showOverlay(overlay);
    host.stage.settle();
    ASSERT_EQ(overlay->buttonBar->getChildren().size(), 3u) << "a repeated text still adds its button";

    // Both "Retry" buttons call the first callback; each closes the overlay.
    const std::weak_ptr<QWL::Widget> weak = overlay;
    // Calls the handler by text, without a click. The callback is chosen by that text and receives
    // the value passed here.
    overlay->onButton("Retry", 1);
    EXPECT_EQ(firstCalls, (std::vector<std::int32_t>{1}));
    EXPECT_FALSE(host.picture->isOverlayShown());
    // The host has already let go, so this gives up the last reference; the weak pointer is
    // checked at the end of the test.
    overlay.reset();

    auto second = makeOverlay();
    second->addCheckboxBar("Close", {}, true);
    // Asks the host from inside the callback, which shows whether the overlay is still up at that
    // moment.
    second->addCheckboxBar(
        "Yes", [&](std::int32_t) { shownInCallback = host.picture->isOverlayShown(); }, true);
    host.picture->showOverlay(second);
    host.stage.settle();
    const std::weak_ptr<QWL::Widget> secondWeak = second;
    // "Yes" was added second, so it is child 1. Its position is taken while the test still holds
    // the overlay, because the pointer is given up before the click.
    const QWL::Point yes = centreOf(*second->buttonBar->getChildren()[1]);
    second.reset();
    host.stage.click(yes);
    EXPECT_TRUE(shownInCallback) << "the callback runs before the close";
    EXPECT_TRUE(secondWeak.expired());

    auto third = makeOverlay();
    third->addCheckboxBar("Close", {}, true);
    host.picture->showOverlay(third);
    host.stage.settle();
    const QWL::Point close = centreOf(*third->buttonBar->getChildren()[0]);
    third.reset();
    host.stage.click(close);
    EXPECT_FALSE(host.picture->isOverlayShown()) << "an empty callback only closes";
    // The overlay has left the picture's tree and is not merely hidden.
    EXPECT_TRUE(host.picture->getChildren().empty());

    // Without a host nothing listens: a button runs its callback and nothing else.
    IModalOverlay alone;
    int runs = 0;
    alone.addCheckboxBar(
        "OK", [&](std::int32_t) { ++runs; }, true);
    alone.onButton("OK", 1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(weak.expired());
}

TEST(ModalOverlay, BodyLinesAreSetOnceAndALinkSitsBetweenTheMessageAndTheButtons) {
    auto overlay = makeOverlay();
    overlay->setBodyLines({"First line.", "Second line."});
    // Different in text and number, so a second call that replaced or added lines would change the
    // count of 2 below.
    overlay->setBodyLines({"Ignored."});
    ASSERT_EQ(overlay->messageBar->getChildren().size(), 2u);
    const char* const positions[] = {"pos1", "pos2"};
    const char* const texts[] = {"First line.", "Second line."};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& line = overlay->messageBar->getChildren()[i];
        EXPECT_EQ(line->getId().view(), "OverlayBody");
        // Each line carries its place as a property, counted from 1: the first line has "pos1".
        const std::string* index = line->findProperty(WidgetPropertyNames::index);
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(*index, positions[i]);
        EXPECT_EQ(static_cast<QWL::MultilineLabel&>(*line).getText(), texts[i]);
    }

    overlay->addLink("https://www.orvanta.example/a", "Read more...", true);
    // The empty text is accepted, and the last argument decides whether the link is enabled: false
    // here, as checked below.
    overlay->addLink("https://www.orvanta.example/b", "", false);
    // Links go in ahead of the button bar and in the order they were added, so the second one is
    // child 3.
    EXPECT_EQ(childIds(*overlay), (std::vector<std::string>{"OverlayTitle", "OverlayMessage", "OverlayLink",
                                                            "OverlayLink", "OverlayButtonBar"}));
    // Two lines and two links: the list holds both kinds, but not the title or the buttons.
    ASSERT_EQ(overlay->bodyWidgets.size(), 4u);
    const auto& second = static_cast<LinkLabel&>(*overlay->getChildren()[3]);
    EXPECT_EQ(second.getLink(), "https://www.orvanta.example/b");
    EXPECT_FALSE(second.isEffectivelyEnabled());

    // Lines after a link are ignored, also on an overlay that has only the link.
    auto linkFirst = makeOverlay();
    linkFirst->addLink("https://www.orvanta.example/", "Home", true);
    // Body lines therefore have to be set before the first link is added.
    linkFirst->setBodyLines({"Too late."});
    EXPECT_TRUE(linkFirst->messageBar->getChildren().empty());
}

TEST(LinkLabel, APressOpensItsTargetOnlyAndThePointerOverItHoversIt) {
    auto root = std::make_shared<QWL::Bar>();
    root->initBar(QWL::kDirectionTopToBottom, nullptr);
    std::vector<std::string> opened;
    auto link = std::make_shared<LinkLabel>();
    link->setLink("https://www.orvanta.example/support/article");
    link->setText("Read more...");
    // Records the target in place of opening it, so the test can compare what would have been
    // opened.
    link->setOpener([&](const std::string& target) { opened.push_back(target); });
    // Gets no link, so its target stays empty. Its opener marks its entries with "empty ", so a
    // call would show in the shared list.
    auto empty = std::make_shared<LinkLabel>();
    empty->setOpener([&](const std::string& target) { opened.push_back("empty " + target); });
    for (const auto& label : {link, empty}) {
        // Both get a fixed size, so that their centres are real positions to click, whatever their
        // text; one of them has none.
        label->setMinimumSize({200, 20});
        label->setSize({200, 20});
        root->addChild(label, "OverlayLink");
    }
    Stage stage(root, {300, 100});
    stage.settle();

    EXPECT_EQ(link->shownText(), "Read more...");
    stage.move(centreOf(*link));
    EXPECT_TRUE(link->isHovered());
    stage.click(centreOf(*link));
    stage.click(centreOf(*empty));
    // Both labels were clicked once, yet there is a single entry. Moving the pointer over the link
    // beforehand opened nothing either.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.orvanta.example/support/article"}))
        << "a label without a target opens nothing";
    stage.move(centreOf(*empty));
    EXPECT_FALSE(link->isHovered());

    // Without a display text the target shows.
    link->setText("");
    EXPECT_EQ(link->shownText(), link->getLink());
}

} // namespace OV

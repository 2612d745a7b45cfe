// The picture base on the headless pane: the widget registry by section and group, label rectangles, labels, marks
// and show-all-labels, the overlay, section switching with page widgets, and how a selection box's rectangle
// becomes a selection.

#include "PictureTestSupport.h"

#include "OV/DevicePictures/CustomBoxDragger.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/SpindraDirixModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Menu.h"
#include "OV/UIA/InputState.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

using PictureTesting::GrooveBoxPicture;
using PictureTesting::SectionPicture;
using PictureTesting::selectedIds;
using PictureTesting::Stage;
using PictureTesting::widgetOf;
using Ids = std::vector<std::string>;
namespace Names = WidgetPropertyNames;

// Checks the picture base class without a display, over real models, by calling a picture directly
// or by sending pointer events to the pane that shows it. Most tests start from one fixture with a
// row of controls that differ in one respect each: registered twice, ignored, disabled or unbound.
// Positions are read from laid-out widgets, so a test settles the stage before it aims at a
// control. A box selection runs from the dragger's rectangle to the names under it, then to a
// preview signal while dragging or to a change of the model's selection on release, and the tests
// read both ends.
std::string text(const QWL::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Null when the property was never set, which the tests tell apart from "false". The shared helper
// of the same name gives "(none)" instead. Dereference the result only where the property must
// exist.
const std::string* property(const QWL::Widget& widget, GP::InternedString name) {
    return widget.findProperty(name);
}

// The test picture over the Brakka MK2's default template: in a container bar, Play twice (an assignable button
// registered by creation, then one from addAssignableButton for group 0), Knob1 as a label, Pad1 as a plain
// assignable, Pad2 marked "ignoreWidget", Pad3 disabled, and Button1 unbound.
std::shared_ptr<QWL::Bar> makeHolder() {
    // The bar has to be initialised before the stage takes it as root, and that happens in the
    // fixture's initialiser list, ahead of the constructor's body.
    auto holder = std::make_shared<QWL::Bar>();
    holder->initBar(QWL::kDirectionTopToBottom, nullptr);
    return holder;
}

// The picture fills the pane's root bar, which lays it out with the pane.
template <class Picture> struct TestPicture {
    // Members are built in the order they are declared, not the order written here: the model
    // comes first, as the picture keeps a reference to it, and for the same reason it is destroyed
    // after the other members.
    TestPicture() : holder(makeHolder()), picture(std::make_shared<Picture>(model)), stage(holder) {
        holder->addChild(picture, "Picture");
        holder->setFlexChild(picture.get());
        // The left and top margins differ, so a mix-up of x and y would show. Later tests subtract
        // this 5 and 7 from pane coordinates and sizes.
        picture->setMargin(5, 7, 0, 0);
        container = std::make_shared<QWL::Bar>();
        container->initBar(QWL::kDirectionLeftToRight, nullptr);
        container->setSpacing(2);
        container->setMargin(3, 4, 0, 0);
        container->setBreadthFromChildren();
        picture->addChild(container, "Controls");
        QWL::Bar& bar = *container;
        AssignableOptions sized;
        sized.sizeFromChildren = true;
        // This Play has to be created before the next one: the registry test expects the created
        // group to keep the earlier of two widgets with the same name.
        firstPlay = widgetOf(AssignableButton::create(*picture, bar, "Play", "play", "Play", sized));
        play = widgetOf(ControllerWidget::addAssignableButton(*picture, 0, 0, container, "Play", "play", "Play2",
                                                              QWL::kDirectionTopToBottom));
        // addAssignableButton is given no options, so the sizing that the others get from sized is
        // asked for here.
        play->setSizeFromChildren();
        knob = widgetOf(AssignableLabel::create(*picture, bar, "Knob1", "knob 1", "Knob1", sized));
        pad1 = widgetOf(AssignableWidgetBase::create(*picture, container, "Pad1", "Pad1", sized));
        pad2 = widgetOf(AssignableButton::create(*picture, bar, "Pad2", "pad 2", "Pad2", sized));
        // The mark does not keep Pad2 out of the registry; it is filed like the rest and only
        // passed over when a box collects controls.
        pad2->setProperty(Names::ignoreWidget, "true");
        pad3 = widgetOf(AssignableButton::create(*picture, bar, "Pad3", "pad 3", "Pad3", sized));
        pad3->setEnabled(false);
        AssignableOptions unbound = sized;
        // Unbound means no label from the model, no slot on the selected signal and no entry in
        // the registry. The widget is still a child of the bar.
        unbound.unbound = true;
        loose = widgetOf(AssignableButton::create(*picture, bar, "Button1", "b1", "Button1", unbound));
        dragger = widgetOf(AssignableDragger::create(*picture, bar, "Knob2", "knob 2", "Knob2", sized));
    }

    // Must stay the first member, because the picture and through it the widgets refer to it.
    BrakkaMK2ModelBase model;
    std::shared_ptr<QWL::Bar> holder;
    std::shared_ptr<Picture> picture;
    Stage stage;
    std::shared_ptr<QWL::Bar> container;
    std::shared_ptr<AssignableWidgetBase> firstPlay, play, knob, pad1, pad2, pad3, loose, dragger;
};

TEST(PictureRegistry, GroupsKeepTheFirstCreatedAndTheGivenGroupTheLast) {
    TestPicture<GrooveBoxPicture> t;
    ControllerWidget& picture = *t.picture;
    // The at() calls throw when a section or group is missing, which fails the test instead of
    // quietly creating an empty entry.
    const auto& group8 = picture.widgetMap.at(0).at(IControllerWidget::kCreatedGroup);
    EXPECT_EQ(group8.at("Play"), t.firstPlay) << "the first registration stays in group 8";
    EXPECT_EQ(picture.widgetMap.at(0).at(0).at("Play"), t.play) << "addAssignableButton replaces its own entry";
    // Play is filed in group 0 and in the created group 8. The lookup goes through the groups in
    // ascending order, so it returns the one in group 0.
    EXPECT_EQ(picture.findAssignableWidget("Play"), t.play) << "the lowest group wins";
    EXPECT_EQ(picture.findAssignableWidget("Knob1"), t.knob);
    EXPECT_EQ(group8.size(), 6u) << "Play, Knob1, Pad1, Pad2, Pad3, Knob2; the unbound Button1 is not filed";
    EXPECT_EQ(group8.count("Button1"), 0u);

    struct Label {
        std::shared_ptr<AssignableWidgetBase> widget;
        std::string label;
    };
    // Both Play widgets show the same text because the label belongs to the control in the model,
    // not to the widget.
    for (const Label& c : {Label{t.firstPlay, "CC108"}, Label{t.play, "CC108"}, Label{t.knob, "CC14"},
                           Label{t.pad1, "C-1"}, Label{t.loose, ""}, Label{t.dragger, "CC15"}}) {
        SCOPED_TRACE(c.widget->controlName);
        EXPECT_EQ(c.widget->getLabelEditor()->getButton().getText(), c.label);
        // The box test near the end depends on this property: a press on a widget that carries it
        // passes through the selection box. The label editor needs it as well, since it lies at
        // the pointer when a label is pressed.
        EXPECT_EQ(*property(*c.widget, Names::mouseInput), "true");
        EXPECT_EQ(*property(*c.widget->getLabelEditor(), Names::mouseInput), "true");
    }
    EXPECT_EQ(t.loose->selected.slotCount(), 0u) << "an unbound assignable is not bound to the model";
    EXPECT_EQ(t.play->selected.slotCount(), 1u);
    // The dragger form: the caption upper-cased as the face's label, the face disabled so the assignable gets the
    // pointer, bound like the others.
    const auto& face = *std::static_pointer_cast<AssignableDragger>(t.dragger)->inner;
    EXPECT_EQ(face.getLabel(), "KNOB 2");
    EXPECT_FALSE(face.isEffectivelyEnabled());
    EXPECT_EQ(t.dragger->selected.slotCount(), 1u);

    t.model.selectControl("Knob1");
    t.model.renameAssignment("Knob1", "Cutoff");
    // The rename goes to the model alone, so the label is read after the picture has been told to
    // refresh.
    picture.updateAllLabels();
    EXPECT_EQ(t.knob->getLabelEditor()->getButton().getText(), "Cutoff");
    EXPECT_EQ(picture.findAssignableWidget("Nowhere"), nullptr);
    EXPECT_EQ(text(picture.getControlLabelRect("Nowhere")), "0,0,0,0");
}

TEST(PictureRegistry, ASectionWithoutWidgetsGetsOnlyItsEmptyEntry) {
    BrakkaMK2ModelBase model;
    auto picture = std::make_shared<SectionPicture>(model);
    // Set directly, without selectSection, so that nothing but the section number changes. No
    // widget is filed under section 1.
    picture->currentSection = 1;
    EXPECT_EQ(picture->findAssignableWidget("Play"), nullptr);
    EXPECT_EQ(text(picture->getControlLabelRect("Play")), "0,0,0,0");
    EXPECT_TRUE(picture->widgetMap.empty()) << "finding creates nothing";
    // From here on the calls may create the section's entry, but none of them may put a group into
    // it or fail on the missing widgets.
    picture->markSelected("Play");
    picture->clearSelectedMarks();
    picture->updateAllLabels();
    std::vector<std::string> names;
    picture->collectControlsInRect({0, 0, 50, 50}, names);
    EXPECT_TRUE(names.empty());
    // One entry, for section 1: work on the current section must not create one for section 0.
    ASSERT_EQ(picture->widgetMap.size(), 1u);
    EXPECT_TRUE(picture->widgetMap.at(1).empty());
}

TEST(PictureLabelRect, APictureNotYetLaidOutIsLaidOutFirst) {
    TestPicture<GrooveBoxPicture> t;
    // Guards the point of the test. Once laid out in the 200 wide stage the picture would reach
    // much further right, and the next call would have nothing left to lay out.
    ASSERT_EQ(t.picture->getAbsolutePosition().x + t.picture->getSize().width, 18) << "never laid out";
    const QWL::Rect before = t.picture->getControlLabelRect("Knob1");
    EXPECT_FALSE(before.left >= before.right || before.top >= before.bottom) << text(before);
    // A real layout at another pane size must give the same rectangle: the controls take their
    // size from their children and are placed from the top left, so the pane's size does not move
    // them.
    t.stage.pane.setSize(100, 100);
    t.stage.settle();
    EXPECT_EQ(text(before), text(t.picture->getControlLabelRect("Knob1")));
    // Relative to the picture's inner origin (its margins 5, 7): the container's margins 3, 4 and the labels before.
    const QWL::Rect label = t.knob->getLabelRect();
    // getLabelRect is in pane coordinates while getControlLabelRect starts at the picture's inner
    // origin, so 5 and 7 come off.
    EXPECT_EQ(text(before), text({label.left - 5, label.top - 7, label.right - 5, label.bottom - 7}));
    EXPECT_EQ(before.top, 4 + std::static_pointer_cast<AssignableLabel>(t.knob)->inner->getSize().height)
        << "the label sits under the control";

    t.picture->setVisible(false);
    EXPECT_EQ(text(t.picture->getControlLabelRect("Knob1")), "0,0,0,0") << "a hidden container";
}

TEST(PictureMarks, MarksAndShowAllLabelsWorkOnTheCurrentSection) {
    TestPicture<SectionPicture> t;
    SectionPicture& picture = *t.picture;
    EXPECT_FALSE(picture.framesSelection("Play"));
    EXPECT_TRUE(picture.framesMarkedSelection("Play"));
    EXPECT_TRUE(picture.supportsShowAllLabels());

    // A mark goes to the one widget the lookup finds, so the second widget of the same name in
    // group 8 stays without the property.
    picture.markSelected("Play");
    EXPECT_EQ(*property(*t.play, Names::selected), "true") << "marked in group 0";
    EXPECT_EQ(property(*t.firstPlay, Names::selected), nullptr);
    // A name that is not filed is ignored.
    picture.markSelected("Nowhere");

    // Clearing writes "false" to the filed widgets of both groups, including those never marked.
    // Showing labels depends on that, since it passes over widgets without the property.
    picture.clearSelectedMarks();
    for (const auto& widget : {t.firstPlay, t.play, t.knob, t.pad1, t.pad2, t.pad3})
        EXPECT_EQ(*property(*widget, Names::selected), "false") << widget->controlName;
    EXPECT_EQ(property(*t.loose, Names::selected), nullptr) << "not filed";

    picture.markSelected("Knob1");
    t.stage.settle();
    struct Case {
        bool all;
        std::vector<std::pair<std::shared_ptr<AssignableWidgetBase>, bool>> visible;
    };
    // Without all labels only the marked Knob1 stays visible. With them Play and Pad1 come back,
    // but Pad3 stays hidden because it is disabled.
    for (const Case& c : {Case{false, {{t.knob, true}, {t.play, false}, {t.pad1, false}, {t.pad3, false}}},
                          Case{true, {{t.knob, true}, {t.play, true}, {t.pad1, true}, {t.pad3, false}}}}) {
        picture.showAllLabels(c.all);
        for (const auto& [widget, visible] : c.visible)
            EXPECT_EQ(widget->isVisible(), visible) << widget->controlName << (c.all ? " all" : " marked only");
    }
    // Hidden by hand first: if the call touched widgets without the property, it would show this
    // one again.
    t.loose->setVisible(false);
    picture.showAllLabels(true);
    EXPECT_FALSE(t.loose->isVisible()) << "a widget without the property is left alone";
}

// Overlay content of a fixed size that closes when asked.
class Notice : public QWL::Bar, public IClosingOverlay {
public:
    // Equal minimum and maximum sizes keep the layout from stretching the content, so the centring
    // sums in the test hold.
    Notice() {
        initBar(QWL::kDirectionTopToBottom, nullptr);
        setMinimumSize({50, 20});
        setMaximumSize({50, 20});
        setSize({50, 20});
    }
};

TEST(PictureOverlay, ShownOnceClosedByItsContentShownAgainAndCentred) {
    BrakkaMK2ModelBase model;
    auto picture = std::make_shared<GrooveBoxPicture>(model);
    Stage stage(picture, {101, 61});
    stage.settle();
    ASSERT_EQ(picture->getSize().width, 101);

    auto first = std::make_shared<Notice>();
    picture->showOverlay(first);
    // While one overlay is shown, a further one and a null one are both ignored and the first
    // stays.
    picture->showOverlay(std::make_shared<Notice>());
    picture->showOverlay(nullptr);
    stage.settle();
    ASSERT_TRUE(picture->isOverlayShown());
    ASSERT_EQ(picture->overlay->getChildren().size(), 1u);
    EXPECT_EQ(picture->overlay->getChildren().front(), first) << "the second overlay is ignored";
    EXPECT_EQ(picture->overlay->getSize().width, 101);
    EXPECT_EQ(picture->overlay->getSize().height, 61);
    EXPECT_EQ(first->getPosition().x, 25) << "101 / 2 - 50 / 2";
    EXPECT_EQ(first->getPosition().y, 20) << "61 / 2 - 20 / 2";
    EXPECT_EQ(picture->overlay->getId().view(), "ControllerWidgetOverlayBackground");

    // The content only raises its signal; the picture answers by taking the whole overlay,
    // background included, out of its children.
    first->closed();
    EXPECT_FALSE(picture->isOverlayShown());
    EXPECT_EQ(picture->getChildren().size(), 0u);

    auto second = std::make_shared<Notice>();
    picture->showOverlay(second);
    stage.settle();
    EXPECT_TRUE(picture->isOverlayShown());
    first->closed();
    EXPECT_TRUE(picture->isOverlayShown()) << "a closed overlay's content no longer reaches the picture";
    // Hiding twice must do no harm, and hiding has to cut the content's slot as closing does,
    // since the content may live on in other hands.
    picture->hideOverlay();
    picture->hideOverlay();
    second->closed();
    EXPECT_FALSE(picture->isOverlayShown());
    EXPECT_EQ(second->closed.slotCount(), 0u);

    // Content that was hidden can be shown again. It is then connected once more, which the last
    // call needs to be a real check.
    picture->showOverlay(second);
    // The pane shares ownership of its root, so the picture is destroyed only after both the pane
    // and the local pointer have let go.
    stage.pane.setRootWidget(nullptr, "picture");
    picture.reset();
    second->closed(); // the picture is gone: nothing may reach it
}

// Keeps the calls in order together with the force flag, so a test can tell a repeated call from a
// missing one.
class RecordingSelector : public ISectionSelector {
public:
    void select(std::uint32_t index, bool force) override {
        calls.push_back(std::to_string(index) + (force ? " forced" : ""));
    }
    std::vector<std::string> calls;
};

TEST(PictureSections, SwitchingShowsOneSectionAndItsPageWidgets) {
    SpindraDirixS8ModelBase model;
    auto picture = std::make_shared<SectionPicture>(model);
    RecordingSelector selector;
    picture->selector = &selector;
    Stage stage(picture);
    // The two numbers after the picture are the section and the group: this button belongs to
    // section 0, the next one to section 1.
    auto left = widgetOf(ControllerWidget::addAssignableButton(*picture, 0, 0, picture, "BtnPlayButtonLeft", "play",
                                                               "Left", QWL::kDirectionTopToBottom));
    auto right = widgetOf(ControllerWidget::addAssignableButton(*picture, 1, 0, picture, "BtnPlayButtonRight", "play",
                                                                "Right", QWL::kDirectionTopToBottom));
    auto page0 = std::make_shared<QWL::Bar>();
    auto page1 = std::make_shared<QWL::Bar>();
    // The page widgets are stored per page set and section; here both belong to page set 0, one
    // for each of two sections.
    picture->setPageWidget(page0, 0, 0, true);
    picture->setPageWidget(page1, 0, 1, false);
    EXPECT_TRUE(page0->isActive());
    EXPECT_FALSE(page1->isActive());
    EXPECT_EQ(picture->getPageWidget(0), page0) << "the model shows section 0";

    picture->selectSection(1, true, true, false);
    EXPECT_EQ(picture->currentSection, 1u);
    EXPECT_EQ(picture->sectionPropertyUpdates, 1);
    EXPECT_FALSE(left->isVisible());
    EXPECT_FALSE(left->isEffectivelyEnabled());
    // Created while section 0 was shown, the right button is filed under section 0's group 8 too: the shown
    // section's widgets are shown after the others are hidden.
    EXPECT_TRUE(right->isVisible());
    EXPECT_TRUE(right->isEffectivelyEnabled());
    // Just one page widget of a page set is active at a time, the shown section's.
    EXPECT_FALSE(page0->isActive());
    EXPECT_TRUE(page1->isActive());
    // The property counts from 1, so section 1 reads "S2". It is written on a switch, not when the
    // widget is stored, so page0 has none yet.
    EXPECT_EQ(*property(*page1, Names::section), "S2");
    EXPECT_EQ(property(*page0, Names::section), nullptr);
    EXPECT_EQ(model.getCurrentSection(), 1u) << "notifyModel";
    // getPageWidget goes by the model's section, so it gives page1 because the model was told of
    // the switch.
    EXPECT_EQ(picture->getPageWidget(0), page1);
    EXPECT_EQ(selector.calls, Ids{"1 forced"});

    picture->selectSection(1, true, true, false);
    EXPECT_EQ(picture->sectionPropertyUpdates, 1) << "the same section again: only the selector";
    EXPECT_EQ(selector.calls, (Ids{"1 forced", "1 forced"}));
    picture->selectSection(3, true, false, true);
    EXPECT_EQ(picture->currentSection, 1u) << "beyond the model's three sections";

    // Leaves the picture on section 0 and the model on section 1, which shows that the page
    // widgets follow the picture's own switch.
    picture->selectSection(0, false, false, false);
    EXPECT_TRUE(left->isVisible());
    EXPECT_TRUE(page0->isActive());
    EXPECT_FALSE(page1->isActive());
    EXPECT_EQ(*property(*page0, Names::section), "S1");
    EXPECT_EQ(model.getCurrentSection(), 1u) << "the model was not told";

    // The model is brought back to section 0 by hand, since the switch above did not tell it and
    // the left button belongs to that section.
    model.setCurrentSection(0);
    model.selectControl("BtnPlayButtonLeft");
    model.renameAssignment("BtnPlayButtonLeft", "Go");
    picture->updateLabels(0);
    EXPECT_EQ(left->getLabelEditor()->getButton().getText(), "Go");
}

TEST(PictureBoxSelection, RectanglesBecomeSelections) {
    // Both pictures hold the same controls and are laid out alike, so a rectangle measured in one
    // can be used in the other further down.
    TestPicture<SectionPicture> section;
    TestPicture<GrooveBoxPicture> groove;
    section.stage.settle();
    groove.stage.settle();
    const auto labelOf = [](const AssignableWidgetBase& widget) { return widget.getLabelRect(); };

    {
        SCOPED_TRACE("collecting");
        // Starts with a name already in the list: collecting appends and skips names that are
        // there. Group 0 adds Play; group 8 then adds Knob2 and Pad1, while its Knob1 and Play are
        // repeats.
        std::vector<std::string> names{"Knob1"};
        const QWL::Rect all{0, 0, 200, 120};
        section.picture->collectControlsInRect(all, names);
        EXPECT_EQ(names, (Ids{"Knob1", "Play", "Knob2", "Pad1"}))
            << "group 0, then group 8 by name, each name once; ignored, disabled and unbound ones are left out";
        names.clear();
        const QWL::Rect knob = labelOf(*section.knob);
        // A rectangle's right edge is exclusive, so a strip that begins at knob.right shares no
        // pixel with the label.
        section.picture->collectControlsInRect({knob.right, knob.top, knob.right + 1, knob.bottom}, names);
        EXPECT_TRUE(names.empty()) << "touching edges do not overlap";
        // Left equals right, so the rectangle has no width although it touches the label's last
        // column.
        section.picture->collectControlsInRect({knob.right - 1, knob.bottom - 1, knob.right - 1, knob.bottom}, names);
        EXPECT_TRUE(names.empty()) << "an empty rectangle";
    }

    std::vector<std::vector<std::string>> changes;
    int empties = 0;
    section.picture->boxSelectionChanged.connect(
        [&](const std::vector<std::string>& names) { changes.push_back(names); });
    section.picture->boxSelectionEmpty.connect([&] { ++empties; });

    section.model.selectControlMode("Pad1", AssignmentSelectionMode::Replace);
    // The last argument says that the drag is still going on: the names are reported through the
    // signal and the model is not changed.
    section.picture->selectControlsInRect({0, 0, 200, 120}, true);
    section.picture->selectControlsInRect({150, 100, 151, 101}, true);
    EXPECT_EQ(changes, (std::vector<std::vector<std::string>>{{"Knob1", "Knob2"}, {}}))
        << "the two knobs (a label and a dragger face) outnumber Pad1 and Play, then an empty spot";
    EXPECT_EQ(selectedIds(section.model), Ids{"Pad1"}) << "dragging leaves the selection alone";

    // With the drag finished, an empty spot raises the other signal.
    section.picture->selectControlsInRect({150, 100, 151, 101}, false);
    EXPECT_EQ(empties, 1) << "a click on an empty spot";

    const QWL::Rect play = labelOf(*section.play);
    // A single pixel in the label's corner, enough for an overlap and too small to reach a second
    // control.
    const QWL::Rect onPlay{play.left, play.top, play.left + 1, play.top + 1};
    // Rec has no widget in this picture. As the starting selection it shows whether a step
    // replaces the selection, leaving Play alone, or adds to it.
    section.model.selectControlMode("Rec", AssignmentSelectionMode::Replace);
    section.picture->selectControlsInRect(onPlay, false);
    EXPECT_EQ(selectedIds(section.model), Ids{"Play"}) << "one control without a box: as a plain click";
    section.model.selectControlMode("Rec", AssignmentSelectionMode::Replace);
    section.picture->createBoxDraggers();
    // The picture keeps weak pointers to its boxes; this strong one allows the flags to be set
    // here and must be given up before the last step.
    auto box = section.picture->boxDraggers.front().lock();
    // The flags are set by hand, as no pointer event runs here. With both held, Ctrl decides: the
    // first call adds Play and the second takes it out, where Shift would have kept it.
    box->ctrlHeld = true;
    box->shiftHeld = true;
    section.picture->selectControlsInRect(onPlay, false);
    EXPECT_EQ(selectedIds(section.model), (Ids{"Rec", "Play"})) << "one control with Ctrl toggles it in";
    section.picture->selectControlsInRect(onPlay, false);
    EXPECT_EQ(selectedIds(section.model), Ids{"Rec"}) << "and out";
    box->ctrlHeld = false;
    section.picture->selectControlsInRect(onPlay, false);
    EXPECT_EQ(selectedIds(section.model), (Ids{"Rec", "Play"})) << "Shift extends";
    section.picture->createBoxDraggersFor(section.container);
    box->shiftHeld = false;
    // The second box claims Ctrl, yet the result is that of a plain click, because only the front
    // box's flags are read.
    section.picture->boxDraggers.back().lock()->ctrlHeld = true;
    section.picture->selectControlsInRect(onPlay, false);
    EXPECT_EQ(selectedIds(section.model), Ids{"Play"}) << "the first box's keys count, whichever box was dragged";
    // The picture and the local pointer both own the box, so both must let go before the weak
    // pointer at the front expires.
    section.picture->removeChild(box);
    box.reset();
    section.model.selectControlMode("Rec", AssignmentSelectionMode::Replace);
    section.picture->selectControlsInRect(onPlay, false);
    EXPECT_EQ(selectedIds(section.model), Ids{"Play"}) << "a first box that is gone holds no keys";

    groove.model.selectControlMode("Rec", AssignmentSelectionMode::Replace);
    // No box was created for this picture, so no keys are held and Play replaces Rec.
    groove.picture->selectControlsInRect(onPlay, false);
    EXPECT_EQ(selectedIds(groove.model), Ids{"Play"}) << "a groove-box picture selects the one control";
    EXPECT_EQ(empties, 1);
}

} // namespace
} // namespace OV

namespace OV {
namespace {

TEST(PictureBoxSelection, TheBoxLetsPressesThroughToWidgetsThatTakeThePointer) {
    TestPicture<GrooveBoxPicture> t;
    ControllerWidget& picture = *t.picture;
    auto menu = std::make_shared<QWL::ButtonMenu>();
    menu->initTextPanel("Pages", nullptr);
    // A free position takes the widget out of the bar's layout, so that setPosition decides where
    // it lies.
    menu->setFreePosition(true);
    picture.addChild(menu, "PageMenu");
    menu->setPosition({150, 10});
    auto decor = std::make_shared<QWL::Bar>();
    decor->initBar(QWL::kDirectionLeftToRight, nullptr);
    decor->setFreePosition(true);
    decor->setProperty(Names::ignoreWidget, "true");
    picture.addChild(decor, "Decor");
    decor->setPosition({150, 60});
    // Created after the menu and the decor, since later children lie on top and the box has to
    // cover them both.
    picture.createBoxDraggers();
    ASSERT_EQ(picture.boxDraggers.size(), 1u);
    const std::shared_ptr<CustomBoxDragger> box = picture.boxDraggers.front().lock();
    EXPECT_EQ(picture.getChildren().back(), box) << "the box lies over everything";
    EXPECT_EQ(box->getId().view(), "BoxDragger");
    int empties = 0;
    picture.boxSelectionEmpty.connect([&] { ++empties; });
    t.stage.settle();
    struct Case {
        const char* what;
        QWL::Point at;
        bool accepted;
    };
    const auto centre = [](const QWL::Widget& w) { return PictureTesting::centreOf(w); };
    const std::vector<Case> cases{
        {"an assignable's label (mouseInput)", centre(*t.knob->getLabelEditor()), false},
        {"an assignable's control: the assignable (mouseInput)",
         centre(*std::static_pointer_cast<AssignableLabel>(t.knob)->inner), false},
        {"a button menu", centre(*menu), false},
        {"a widget marked ignoreWidget", centre(*decor), false},
        {"an empty spot", {195, 115}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The function wants coordinates relative to the box, which starts inside the picture's
        // margins: the empty spot (195, 115) becomes (190, 108).
        const QWL::Point local{c.at.x - box->getAbsolutePosition().x, c.at.y - box->getAbsolutePosition().y};
        EXPECT_EQ(ControllerWidget::boxAcceptsPointer(picture, box, local), c.accepted);
    }

    t.stage.click(centre(*t.knob->getLabelEditor()));
    EXPECT_EQ(selectedIds(t.model), Ids{"Knob1"}) << "the press reached the assignable beneath the box";
    t.stage.press(centre(*menu));
    EXPECT_FALSE(box->isDragging()) << "a press on a button menu reaches the menu";
    EXPECT_NE(menu->getOpenMenu(), nullptr);
    t.stage.release(centre(*menu));
    t.stage.click(centre(*menu));
    t.stage.press({195, 115});
    EXPECT_TRUE(box->isDragging()) << "a press elsewhere starts a box";
    // The same label let the pointer through a moment ago. During a drag the box must keep it, or
    // a band crossing a control would lose its events.
    EXPECT_TRUE(ControllerWidget::boxAcceptsPointer(picture, box, centre(*t.knob->getLabelEditor())))
        << "while pressed the box takes every pointer event";
    t.stage.release({195, 115});
    EXPECT_EQ(empties, 1) << "a click on an empty spot: a 1 by 1 box over nothing";
    EXPECT_EQ(selectedIds(t.model), Ids{"Knob1"});

    std::weak_ptr<QWL::Widget> gone;
    // A box that no longer exists refuses nothing.
    EXPECT_TRUE(ControllerWidget::boxAcceptsPointer(picture, gone, {1, 1}));
}

TEST(PictureBoxSelection, ABandDraggedWithThePointerPreviewsThenSelects) {
    TestPicture<SectionPicture> t;
    SectionPicture& picture = *t.picture;
    // Done before the stage is settled, so that the box is laid out with the picture and can take
    // the press.
    picture.createBoxDraggers();
    std::vector<std::vector<std::string>> changes;
    picture.boxSelectionChanged.connect([&](const std::vector<std::string>& names) { changes.push_back(names); });
    t.stage.settle();
    const QWL::Rect first = t.firstPlay->getLabelRect();
    const QWL::Rect bar = t.container->getAbsoluteRect();

    t.model.selectControlMode("Rec", AssignmentSelectionMode::Replace);
    t.stage.press({195, 115});
    // A band of a few pixels over nothing, which accounts for the empty first report; the press
    // itself reports nothing.
    t.stage.dragTo({190, 110});
    // Drags up and to the left, so the rectangle has to be put in order before it is compared. It
    // now covers all the controls, and the two knobs outnumber the single Pad1 and the single
    // Play.
    t.stage.dragTo({0, 0});
    EXPECT_EQ(changes, (std::vector<std::vector<std::string>>{{}, {"Knob1", "Knob2"}}))
        << "every move reports the reduced list, an empty one too";
    EXPECT_EQ(selectedIds(t.model), Ids{"Rec"}) << "dragging leaves the selection alone";
    t.stage.release({0, 0});
    EXPECT_EQ(selectedIds(t.model), (Ids{"Knob1", "Knob2"})) << "the release selects the controls of the dominant kind";

    // From the empty strip below the controls up onto the first Play's label, Ctrl held: one control toggles.
    const QWL::Point below{first.left + 1, bar.bottom + 5};
    // The band runs from first.left + 1 to first.left + 2, narrow enough to touch only the first
    // Play's label, and ends on that label's last row.
    const QWL::Point onLabel{first.left + 2, first.bottom - 1};
    t.model.selectControlMode("Rec", AssignmentSelectionMode::Replace);
    // Each drag starts from the selection the one before it left: Rec, then Rec and Play, Rec, Rec
    // and Play, and at last Play alone. The order of these steps cannot be changed without
    // changing the expected values.
    t.stage.drag(below, onLabel, UIA::kModifierCtrl);
    EXPECT_EQ(selectedIds(t.model), (Ids{"Rec", "Play"}));
    t.stage.drag(below, onLabel, UIA::kModifierShift | UIA::kModifierCtrl);
    EXPECT_EQ(selectedIds(t.model), Ids{"Rec"}) << "Ctrl wins over Shift";
    t.stage.drag(below, onLabel, UIA::kModifierShift);
    EXPECT_EQ(selectedIds(t.model), (Ids{"Rec", "Play"})) << "Shift extends";
    t.stage.drag(below, onLabel);
    EXPECT_EQ(selectedIds(t.model), Ids{"Play"});

    // Kept past the picture's end so that its signals can still be examined.
    const std::shared_ptr<CustomBoxDragger> box = picture.boxDraggers.front().lock();
    t.stage.pane.setSize(300, 200);
    t.stage.settle();
    ASSERT_EQ(picture.getSize().width, 300);
    EXPECT_EQ(box->getSize().width, 300 - 5) << "the box follows the picture's size, inside its margins";
    EXPECT_EQ(box->getSize().height, picture.getSize().height - 7);

    // The pane, the holder and the fixture each keep the picture alive, directly or as a parent,
    // so all three must let go. The local reference to it must not be used after this.
    t.stage.pane.setRootWidget(nullptr, "picture");
    t.holder.reset();
    t.picture.reset();
    EXPECT_EQ(box->selectionChanging.slotCount(), 0u) << "the picture cut the box's slots when it went";
    EXPECT_EQ(box->selectionFinished.slotCount(), 0u);
}

} // namespace
} // namespace OV

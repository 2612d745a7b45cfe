// The templates bar and the page-set panels on a Brakka Controller MK2 model: which property rows show, the
// exclusion of the external MIDI port and host transport control, the names shown for stored values (hostile ones
// included), the factory templates menu and its badge, and what the four panels show, with and without the shift
// mode of page set 0.

#include "ListsTestSupport.h"

#include "OV/QHL2/TemplateProperties.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace OV {
namespace {

using ListsTesting::labelsOf;
using ListsTesting::ListStage;
using ListsTesting::marksOf;
using Names = std::vector<std::string>;
namespace Key = QHL2::PropertyKey;

// Takes the base class pointer so that bar members of different widget types can all be passed.
// The pointer must not be null.
bool active(const std::shared_ptr<QWL::Widget>& widget) {
    return widget->isActive();
}

// The rows shown for the default template of the family (the MK2's has a velocity curve and host transport
// control, the Z1's neither) with and without the MIDI port choice: curve, port, transport, the whole block.
template <class Family> std::vector<bool> rowsShown(bool portChoice) {
    // The port choice has to be set before refresh, which brings the bar up to date with the
    // settings. It is set on the stage, so a family can be tested with a choice that its own model
    // does not offer.
    ListStage stage = ListStage::of<Family>();
    stage.settings().portChoice = portChoice;
    stage.refresh();
    const auto& bar = stage.lists->templatesBarWidgets();
    return {active(bar.veloCurveBar), active(bar.midiPortBar), active(bar.transportModeBar),
            active(bar.templateProperties)};
}

TEST(TemplatesBar, ThePropertyRowsFollowTheCurrentTemplate) {
    // These models are built only to be asked for their family's answer; the rowsShown checks
    // below set the choice themselves.
    EXPECT_TRUE(SpindraDirixS4ModelBase().offersMidiPortChoice()) << "the first four-deck family";
    EXPECT_FALSE(SpindraDirixS2ModelBase().offersMidiPortChoice()) << "the first two-deck family";
    EXPECT_FALSE(SpindraDirixS4MK2ModelBase().offersMidiPortChoice());
    EXPECT_FALSE(BrakkaMK2ModelBase().offersMidiPortChoice());
    using Shown = std::vector<bool>;
    EXPECT_EQ(rowsShown<BrakkaMK2ModelBase>(false), (Shown{true, false, true, true}));
    EXPECT_EQ(rowsShown<BrakkaMK2ModelBase>(true), (Shown{true, true, true, true}));
    // The Z1's block depends on the port row alone: with the choice the block shows for that one
    // row, and without it no row is left, so the whole block is hidden.
    EXPECT_EQ(rowsShown<SpindraDirixZ1ModelBase>(true), (Shown{false, true, false, true}));
    EXPECT_EQ(rowsShown<SpindraDirixZ1ModelBase>(false), (Shown{false, false, false, false}));
}

// Switches transport on, then the port to External, then transport on again, and checks after each
// step that the other setting has given way in the model as well as in the widgets. No refresh is
// called in between, so the widgets must follow by themselves.
TEST(TemplatesBar, TheExternalPortAndHostTransportControlExcludeEachOther) {
    ListStage stage;
    // Needed because this stage's model does not offer the choice by itself.
    stage.settings().portChoice = true;
    auto& properties = stage.model().templateProperties();
    const auto& bar = stage.lists->templatesBarWidgets();
    // Joins the highlight of the switch and of its label into one string, so that a single
    // comparison catches the two getting out of step.
    const auto highlighted = [&] {
        return *bar.transSwitch->findProperty(WidgetPropertyNames::isHighlighted) + " " +
               *bar.transportModeLabel->findProperty(WidgetPropertyNames::isHighlighted);
    };
    stage.refresh();
    EXPECT_EQ(bar.midiPortMenu->getText(), "Internal");
    EXPECT_EQ(highlighted(), "false false");

    // Moving the switch must by itself write the property and light both widgets.
    bar.transSwitch->setIndex(1, true);
    EXPECT_EQ(properties.getIntProperty(Key::HandleTransport, 0), 1u);
    EXPECT_EQ(highlighted(), "true true");

    // Port values start at 1, so the second entry, at index 1, stores 2.
    bar.midiPortMenu->getMenu()->items.at(1).action();
    EXPECT_EQ(properties.getIntProperty(Key::MidiPort, 0), 2u);
    EXPECT_EQ(bar.midiPortMenu->getText(), "External");
    EXPECT_EQ(properties.getIntProperty(Key::HandleTransport, 0), 0u);
    EXPECT_EQ(bar.transSwitch->getIndex(), 0);
    EXPECT_EQ(highlighted(), "false false");

    // The opposite direction: transport goes on and the port falls back to 1, which is shown as
    // Internal.
    bar.transSwitch->setIndex(1, true);
    EXPECT_EQ(properties.getIntProperty(Key::HandleTransport, 0), 1u);
    EXPECT_EQ(properties.getIntProperty(Key::MidiPort, 0), 1u);
    EXPECT_EQ(bar.midiPortMenu->getText(), "Internal");
}

TEST(TemplatesBar, StoredValuesShowTheirNamesAndUnknownOnesShowInvalid) {
    struct Case {
        std::uint32_t key;
        std::uint32_t value;
        const char* shown;
    };
    // The seven curve names cover 0 to 6, so 7 is the first value past the end. Port values start
    // at 1, so 0 is as invalid as 3. 0xFFFFFFFF would turn into -1 in a signed 32-bit comparison
    // and slip past a check of the upper bound alone.
    const std::vector<Case> cases{
        {Key::VelocityCurve, 3, "Linear"},     {Key::VelocityCurve, 0, "Soft 3"},
        {Key::VelocityCurve, 6, "Hard 3"},     {Key::VelocityCurve, 7, "<Invalid>"},
        {Key::VelocityCurve, 12, "<Invalid>"}, {Key::VelocityCurve, 0xFFFFFFFFu, "<Invalid>"},
        {Key::MidiPort, 2, "External"},        {Key::MidiPort, 0, "<Invalid>"},
        {Key::MidiPort, 3, "<Invalid>"},
    };
    ListStage stage;
    const auto& bar = stage.lists->templatesBarWidgets();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " = " + std::to_string(c.value));
        // Writes the value directly into the properties, since the menus could not produce the
        // invalid ones, and then asks the bar to show it.
        stage.model().templateProperties().setIntProperty(c.key, c.value, 0);
        stage.lists->showTemplateProperties();
        EXPECT_EQ((c.key == Key::VelocityCurve ? bar.veloCurveEditMenu : bar.midiPortMenu)->getText(), c.shown);
    }
    // The shift mode is tested on a Z2 stage of its own. It has two names, Gate for 0 and Toggle
    // for 1, so 2 is the first invalid value.
    ListStage dj = ListStage::of<SpindraDirixZ2ModelBase>();
    for (const auto& [mode, shown] : std::vector<std::pair<std::uint32_t, const char*>>{
             {1, "Toggle"}, {0, "Gate"}, {2, "<Invalid>"}, {0xFFFFFFFFu, "<Invalid>"}}) {
        SCOPED_TRACE(mode);
        dj.model().templateProperties().setIntProperty(Key::ShiftMode, mode, 0);
        dj.lists->showTemplateProperties();
        EXPECT_EQ(dj.lists->getShiftModeMenu(0)->getText(), shown);
    }

    // The order of the entries is the stored value: entry 4 is Hard 1 and its action stores 4.
    // Reordering the menu without the values would break this.
    EXPECT_EQ(labelsOf(*bar.veloCurveEditMenu->getMenu()),
              (Names{"Soft 3", "Soft 2", "Soft 1", "Linear", "Hard 1", "Hard 2", "Hard 3"}));
    bar.veloCurveEditMenu->getMenu()->items.at(4).action();
    EXPECT_EQ(stage.model().templateProperties().getIntProperty(Key::VelocityCurve, 0), 4u);
    EXPECT_EQ(bar.veloCurveEditMenu->getText(), "Hard 1");
}

// Goes from no factory templates, with the menu disabled and no badge, to twelve with a badge of
// 5, and then opens the menu, which must reset the count in the model too.
TEST(TemplatesBar, OpeningTheFactoryMenuListsTheTemplatesAndClearsTheBadge) {
    ListStage stage;
    const auto& bar = stage.lists->templatesBarWidgets();
    Model& model = stage.model();
    stage.refresh();
    EXPECT_FALSE(bar.templateFactoryMenu->isEffectivelyEnabled()) << "no factory templates";
    EXPECT_FALSE(bar.factoryIndicator->isActive());

    Names names;
    for (int n = 1; n <= 12; ++n) {
        // The zero padding makes alphabetical and numeric order agree. Unpadded, "Factory 10"
        // would sort before "Factory 2" and the expected list would no longer match a sorted menu.
        const std::string name = "Factory " + std::string(n < 10 ? "0" : "") + std::to_string(n);
        names.push_back(name);
        model.templateFiles[name] = stage.world.root() / (name + ".tpl");
    }
    // The numbers differ so that the badge text tells which one is shown: it must be 5, not the
    // twelve templates in all.
    model.factoryContentCounts = {12, 5, 0};
    model.factoryContentCountsValid = true;
    stage.lists->showFactoryTemplateCount();
    stage.settle();
    EXPECT_EQ(bar.factoryIndicator->getText(), "5");
    EXPECT_TRUE(bar.factoryIndicator->isActive());
    ASSERT_TRUE(bar.templateFactoryMenu->isEffectivelyEnabled());

    // A real click is used because opening the menu is what clears the badge. The assertion above
    // makes sure that the menu can be opened at all.
    stage.click(ListStage::centreOf(*bar.templateFactoryMenu));
    ASSERT_NE(bar.templateFactoryMenu->getOpenMenu(), nullptr);
    EXPECT_EQ(labelsOf(*bar.templateFactoryMenu->getMenu()), names);
    EXPECT_FALSE(bar.factoryIndicator->isActive());
    // Hiding the badge is not enough: the count behind it must be 0 too, or the next update could
    // bring the badge back.
    EXPECT_EQ(model.getFactoryContentCounts().added, 0u);
}

TEST(PagePanels, ThePanelsShowTheirPageSets) {
    ListStage stage;
    // Only three entries for four panels: page set 3 has none and must be hidden just like page
    // set 1, which is set to false.
    stage.settings().visiblePageSets = {true, false, true};
    stage.refresh();
    for (std::uint32_t pageSet = 0; pageSet < 4; ++pageSet) {
        SCOPED_TRACE(pageSet);
        const auto panel = stage.lists->getPagePanel(pageSet);
        EXPECT_EQ(*panel->findProperty(WidgetPropertyNames::pageSet), "PS" + std::to_string(pageSet));
        EXPECT_EQ(panel->isActive(), pageSet == 0 || pageSet == 2);
    }
    const auto panel = stage.lists->getPagePanel(0);
    EXPECT_EQ(panel->heading()->getText(), "Knob Pages") << "the groove box's page-set name";
    EXPECT_EQ(*panel->findProperty(WidgetPropertyNames::DeviceModel), "X111F");
    EXPECT_EQ(*panel->findProperty(WidgetPropertyNames::PageEnabled), "true");
    // Index 1 is the on position, in step with the PageEnabled property checked above.
    EXPECT_EQ(panel->enableSwitch()->getIndex(), 1);
    PageList& pages = stage.pageList();
    ASSERT_EQ(pages.getPageNames().size(), 2u);
    EXPECT_EQ(marksOf(pages), (std::vector<std::uint64_t>{stage.model().getSelectedPageIndex(0)}));
    // The next line takes the first row's height, so an empty row container has to stop the test
    // here.
    ASSERT_FALSE(pages.getRows().getChildren().empty());
    EXPECT_EQ(pages.getSize().height, 2 * pages.getRows().getChildren().front()->getSize().height)
        << "a page list is as high as its pages";
    // Without a shift mode the panel offers the page edit menu and hides the option label; the
    // shift mode test below checks the reverse.
    EXPECT_TRUE(panel->pageEditMenu()->isActive());
    EXPECT_FALSE(panel->optionLabel()->isActive());

    // A click on a page row selects the page; the model's notification marks it alone.
    stage.click(ListStage::centreOf(*stage.rowShowing(pages, 1)));
    EXPECT_EQ(stage.model().getSelectedPageIndex(0), 1u);
    EXPECT_EQ(marksOf(pages), (std::vector<std::uint64_t>{1}));
}

TEST(PagePanels, APageSetWithoutPagesKeepsItsPanelHidden) {
    ListStage stage;
    // A maximum of 0 hides the panel, while no maximum at all means no limit, as the page menu
    // test shows.
    stage.settings().maxPages = 0;
    stage.refresh();
    EXPECT_FALSE(stage.lists->getPagePanel(0)->isActive());
}

TEST(PagePanels, TheShiftModeOfPageSetZeroReplacesItsEditMenu) {
    ListStage stage = ListStage::of<SpindraDirixZ2ModelBase>();
    stage.settings().visiblePageSets = {true, true};
    // Stored before refresh so that the option menu already has a value to show: 1 reads as
    // Toggle.
    stage.model().templateProperties().setIntProperty(Key::ShiftMode, 1, 0);
    stage.refresh();
    const auto panel = stage.lists->getPagePanel(0);
    EXPECT_TRUE(panel->pageList()->isActive()) << "shown although its page count cannot be edited";
    EXPECT_FALSE(panel->pageEditMenu()->isActive());
    EXPECT_TRUE(panel->optionLabel()->isActive());
    EXPECT_EQ(panel->optionLabel()->getText(), "Shift Mode");
    EXPECT_EQ(panel->optionLabel()->getId().view(), "ShiftModeLabel");
    EXPECT_EQ(panel->optionMenu()->getId().view(), "ShiftModeMenu");
    EXPECT_TRUE(panel->optionMenu()->isActive());
    EXPECT_EQ(panel->optionMenu()->getText(), "Toggle");
    // Page set 1 is visible too, but the shift mode belongs to page set 0 alone, so its option
    // label and menu stay hidden.
    const auto other = stage.lists->getPagePanel(1);
    EXPECT_FALSE(other->optionLabel()->isActive());
    EXPECT_FALSE(other->optionMenu()->isActive());

    QWL::ButtonMenu& menu = *panel->optionMenu();
    stage.lists->fillShiftModeMenu(menu, 0);
    EXPECT_EQ(labelsOf(*menu.getMenu()), (Names{"Gate", "Toggle"}));
    // Gate is the first entry and stores 0, which replaces the 1 set at the start.
    menu.getMenu()->items.front().action();
    EXPECT_EQ(stage.model().templateProperties().getIntProperty(Key::ShiftMode, 0), 0u);
    QWL::ButtonMenu& otherMenu = *other->optionMenu();
    // Filling the menu for a page set without the shift mode must leave it empty, not offer
    // entries that would change page set 0.
    stage.lists->fillShiftModeMenu(otherMenu, 1);
    EXPECT_TRUE(otherMenu.getMenu()->items.empty());

    // Rows of a page set with the shift mode are neither dragged nor shown as editing marks.
    stage.refresh();
    PageList& pages = stage.pageList();
    // The marks are set through the list itself, so that the rows are tested with marks present
    // and not merely because nothing was marked.
    pages.markByClick(0, false);
    pages.markByClick(1, false);
    stage.settle();
    for (std::uint64_t page = 0; page < pages.getPageNames().size(); ++page) {
        ListBar& row = *stage.rowShowing(pages, page);
        EXPECT_EQ(*row.findProperty(WidgetPropertyNames::editingActive), "false");
        // A left press inside the row, put directly to the drag source, so that the refusal is
        // checked without playing a whole drag.
        UIA::MouseEventData press{2, 2, 0, UIA::kMouseButtonLeft, UIA::kMousePress};
        EXPECT_FALSE(row.DragDropSource::askDragDelegate(&press));
    }
}

TEST(PagePanels, ThePageMenuFollowsTheCountAndTheLimit) {
    struct Case {
        // An empty optional means that the page set has no limit.
        std::optional<std::int64_t> maximum;
        Names labels;
    };
    // The stage starts with two pages, so a maximum of 2 is already reached. The entries that
    // would add a page, New, Duplicate and Paste, are then off, while Copy and Delete stay usable.
    const std::vector<Case> cases{
        {std::nullopt, {"New", "Duplicate", "-", "Copy", "Paste", "Delete"}},
        {2, {"New (off)", "Duplicate (off)", "-", "Copy", "Paste (off)", "Delete"}},
    };
    for (const Case& c : cases) {
        ListStage stage;
        stage.settings().maxPages = c.maximum;
        stage.refresh();
        // Copied pages make Paste possible while the page set has room.
        stage.pageList().setMarked(0);
        stage.lists->copyMarked(std::static_pointer_cast<EditingRowList>(stage.lists->getPageList(0)), nullptr);
        QWL::ButtonMenu& edit = *stage.lists->getPageEditMenu(0);
        // Filled only after the copy, because the entries reflect what is possible at the time of
        // filling.
        stage.lists->fillPageEditMenu(edit, 0);
        EXPECT_EQ(labelsOf(*edit.getMenu()), c.labels);
        // New is usable only in the case without a limit. It adds a third page at the end, and
        // both the model and the list on screen must know it.
        if (!c.maximum) {
            edit.getMenu()->items.front().action();
            Names names;
            stage.model().getPageNames(0, names);
            EXPECT_EQ(names.size(), 3u);
            EXPECT_EQ(names.back(), "Knob Page 3");
            EXPECT_EQ(stage.pageList().getPageNames().size(), 3u) << "the model's notification reloads the list";
        }
    }
}

} // namespace
} // namespace OV

// The section pictures of the Spindra Dirix S5 and S8 on the headless pane with their family's sheet: the strip
// above the main panel, the trees they build in the devices' build orders, every control's box against the devices'
// position tables, the section switch with "section" on the main panel, the labels a page change refreshes, and the
// plates the sections show.

#include "SectionPictureTestSupport.h"

#include "SpindraDirixS2MK2/SpindraDirixS2MK2Widget.h"
#include "SpindraDirixS4MK2/SpindraDirixS4MK2Widget.h"
#include "SpindraDirixS5/SpindraDirixS5Widget.h"
#include "SpindraDirixS8/SpindraDirixS8Widget.h"

#include "OV/Editor/ControlNames.h"
#include "OV/Editor/SpindraDirixModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Menu.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/Picture.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace OV::SectionPanelPictureTesting {
namespace {

using PictureTesting::Stage;
using Ids = std::vector<std::string>;

// The picture's pane, and in the plates test also the canvas it is painted on, so a position in
// the pane is the same position in the canvas.
constexpr QWL::Size kPaneSize{1100, 800};

// Rows of "y name x name x ...", a section's position table.
const char* const kS5DeckRows = R"(
58 KnbFX1 29 KnbFX2 95 KnbFX3 161 KnbFX4 227
97 BtnFX1 29 BtnFX2 95 BtnFX3 161 BtnFX4 227
308 EncBrowse 29 BtnBrowseLeft 87 EncLoop 227
350 BtnHotcue 29 BtnFreeze 95 BtnRemix 161 BtnFlux 227
396 BtnPad1 29 BtnPad2 95 BtnPad3 161 BtnPad4 227
462 BtnPad5 29 BtnPad6 95 BtnPad7 161 BtnPad8 227
531 TstTS 127
582 BtnSync 95 BtnCue 161 BtnPlay 227
)";
// "name y xC xA xB xD": a mixer strip control of each channel.
const char* const kS5MixerStrips = R"(
KnbGain 58 27 103 253 331
BtnArrowLeft 95 10 92 246 323
BtnArrowRight 95 48 130 284 361
Mtr 164 10 92 283 365
KnbHi 131 23 101 255 333
KnbMid 192 23 101 255 333
KnbLow 251 23 101 255 333
KnbFilter 316 23 101 255 333
BtnFilter 355 10 92 283 365
BtnCue 386 23 101 255 333
Fad 476 23 101 255 333
)";
// Same row form as the deck tables, but the names are already complete: they are added with an
// empty suffix and an unmoved x, so BtnS lands at (169, 95) in section 1.
const char* const kS5MixerCentre = "95 BtnS 169 BtnQ 207\n212 EncTempo 178\n589 FadXFader 178\n";

// Written for the left deck; the right deck reuses these rows with its columns exchanged in
// s8Places. A new x value here also needs an entry in the column map there.
const char* const kS8DeckRows = R"(
58 KnbFx1Knob 141 KnbFx2Knob 207 KnbFx3Knob 273 KnbFx4Knob 339
92 BtnSelectButton 63 BtnFx1Button 141 BtnFx2Button 207 BtnFx3Button 273 BtnFx4Button 339
178 EncBrowseKnob 63
235 BtnBackButton 63
295 BtnCaptureButton 63 EndKnob1 141 EndKnob2 207 EndKnob3 273 EndKnob4 339
333 BtnEditButton 63 BtnOnButton1 141 BtnOnButton2 207 BtnOnButton3 273 BtnOnButton4 339
391 EncLoopKnob 63 FadFader1 141 FadFader2 207 FadFader3 273 FadFader4 339
445 BtnHotcueButton 63
460 BtnPad1 141 BtnPad2 207 BtnPad3 273 BtnPad4 339
476 BtnLoopButton 63
510 BtnSliceButton 63
526 BtnPad5 141 BtnPad6 207 BtnPad7 273 BtnPad8 339
541 BtnRemixButton 63
595 BtnFluxButton 63 TstTouchstrip 240
641 BtnSyncButton 207 BtnCueButton 273 BtnPlayButton 339
)";
// The channel is already part of each name, so these rows are added without a suffix, unlike the
// S5's strips, which get their letter while parsing.
const char* const kS8MixerRows = R"(
58 KnbGainCMixer 41 KnbGainAMixer 119 KnbGainBMixer 275 KnbGainDMixer 353
129 BtnFxassLCMixer 31 BtnFxassRCMixer 70 BtnFxassLAMixer 109 BtnFxassRAMixer 148 BtnSnapMixer 188 BtnQuantizeMixer 227 BtnFxassLBMixer 266 BtnFxassRBMixer 305 BtnFxassLDMixer 344 BtnFxassRDMixer 383
179 KnbHiCMixer 41 KnbHiAMixer 119 KnbHiBMixer 275 KnbHiDMixer 353
239 KnbMidCMixer 41 KnbMidAMixer 119 KnbMidBMixer 275 KnbMidDMixer 353
268 EncTempoMixer 197
299 KnbLowCMixer 41 KnbLowAMixer 119 KnbLowBMixer 275 KnbLowDMixer 353
365 KnbFilterCMixer 41 KnbFilterAMixer 119 KnbFilterBMixer 275 KnbFilterDMixer 353
540 FadLinefaderCMixer 41 FadLinefaderAMixer 119 FadLinefaderBMixer 275 FadLinefaderDMixer 353
628 XfdCrossfaderMixer 197
685 KnbXfCurvef2 197
)";

// Where the tables expect one control: section 0 is the left deck, 1 the mixer, 2 the right deck,
// and the point is the top left corner of its box, relative to the main panel.
struct Place {
    std::uint32_t section;
    QWL::Point at;
};
using Places = std::map<std::string, Place>;

// Each row's names with their x, given suffix and moved by the rule for x.
template <class MoveX>
void addRows(Places& places, std::uint32_t section, const char* rows, const std::string& suffix, MoveX moveX) {
    // The raw strings start with a line break, so the first line read is empty. Reading y fails on
    // it and the line is skipped rather than taken as a row at y 0.
    std::istringstream in(rows);
    for (std::string line; std::getline(in, line);) {
        std::istringstream row(line);
        std::int32_t y = 0;
        if (!(row >> y))
            continue;
        std::string name;
        std::int32_t x = 0;
        // Takes name and x pairs until the row runs out. The rule for x sees the name with its
        // suffix, so it can single out a control of one deck. With the suffix "Right" and x + 2,
        // "58 KnbFX1 29" gives KnbFX1Right at (31, 58). A name that turns up twice keeps its last
        // place, which would make the map smaller than the tables.
        while (row >> name >> x)
            places[name + suffix] = {section, {moveX(name + suffix, x), y}};
    }
}

// For tables whose x values are already final: both left decks and the mixer rows.
const auto kSameX = [](const std::string&, std::int32_t x) { return x; };

// Builds the S5's 102 expected places: 27 on each deck and 48 on the mixer, of which 44 come from
// the four channel strips and 4 from the centre table.
Places s5Places() {
    Places places;
    addRows(places, 0, kS5DeckRows, "Left", kSameX);
    // The right deck is the left one moved 2 to the right, except for one button: BtnBrowseLeft
    // stands at 87 on the left, and its right counterpart is at 91 instead of 89.
    addRows(places, 2, kS5DeckRows, "Right",
            [](const std::string& name, std::int32_t x) { return name == "BtnBrowseLeftRight" ? 91 : x + 2; });
    std::istringstream strips(kS5MixerStrips);
    for (std::string line; std::getline(strips, line);) {
        std::istringstream row(line);
        std::string base;
        std::int32_t y = 0;
        if (!(row >> base >> y))
            continue;
        // The letters must stay in the order of the table's columns, xC xA xB xD: "KnbGain 58 27
        // 103 253 331" puts KnbGainC at (27, 58) and KnbGainD at (331, 58). A std::string is
        // walked instead of the bare literal, because the literal's closing zero character would
        // count as a fifth channel.
        for (const char letter : std::string("CABD")) {
            std::int32_t x = 0;
            row >> x;
            places[base + letter] = {1, {x, y}};
        }
    }
    addRows(places, 1, kS5MixerCentre, "", kSameX);
    return places;
}

Places s8Places() {
    Places places;
    addRows(places, 0, kS8DeckRows, "Left", kSameX);
    // Left column to right column. The four inner columns keep their order, while the column at
    // 63, on the left deck's outer edge, goes to 334 on the other side: BtnBackButtonLeft is at x
    // 63 and BtnBackButtonRight at x 334.
    static const std::map<std::int32_t, std::int32_t> rightColumns{
        {141, 57}, {207, 124}, {273, 190}, {339, 258}, {63, 334}};
    // The touchstrip's 240 is not a column of the map, so it is answered before the lookup. For
    // any other x missing from the map, at() throws, so an unmapped column stops the test instead
    // of giving a wrong place.
    addRows(places, 2, kS8DeckRows, "Right", [](const std::string& name, std::int32_t x) {
        return name == "TstTouchstripRight" ? 158 : rightColumns.at(x);
    });
    addRows(places, 1, kS8MixerRows, "", kSameX);
    return places;
}

// Splits at white space. The lists passed in are adjacent literals joined by the compiler, so each
// piece but the last needs its trailing space, or two names would melt into one that matches
// nothing.
std::set<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::set<std::string> all;
    for (std::string word; in >> word;)
        all.insert(word);
    return all;
}

// The expected box of an S5 control: 40 by 23 for the twenty names listed, 58 by 21 for the
// others. A name that is not listed falls through to the wide size without notice.
QWL::Size s5Size(const std::string& name) {
    static const std::set<std::string> narrow =
        words("BtnBrowseLeftLeft BtnBrowseLeftRight BtnFilterC BtnFilterA BtnFilterB BtnFilterD BtnArrowLeftC "
              "BtnArrowRightC BtnArrowLeftA BtnArrowRightA BtnArrowLeftB BtnArrowRightB BtnArrowLeftD "
              "BtnArrowRightD BtnS BtnQ MtrC MtrA MtrB MtrD");
    return narrow.contains(name) ? QWL::Size{40, 23} : QWL::Size{58, 21};
}

// The expected box of an S8 control. The ten buttons in the mixer's row at y 129 stand 39 apart
// and are 39 wide, so they touch; one knob is 24 high, and the others share 58 by 21.
QWL::Size s8Size(const std::string& name) {
    static const std::set<std::string> row =
        words("BtnFxassLCMixer BtnFxassRCMixer BtnFxassLAMixer BtnFxassRAMixer BtnSnapMixer BtnQuantizeMixer "
              "BtnFxassLBMixer BtnFxassRBMixer BtnFxassLDMixer BtnFxassRDMixer");
    if (row.contains(name))
        return {39, 21};
    if (name == "KnbXfCurvef2")
        return {58, 24};
    return {58, 21};
}

// The devices' build orders.
Ids s5Order() {
    // The base names of one deck in tree order, which is not the order of the position table's
    // rows: here the pads and effect buttons come in runs, whatever their y. Both sides use the
    // list with their own suffix.
    const Ids deck{"KnbFX1",  "KnbFX2",    "KnbFX3",        "KnbFX4",  "BtnFX1",    "BtnFX2",    "BtnFX3",
                   "BtnFX4",  "EncBrowse", "BtnBrowseLeft", "EncLoop", "BtnHotcue", "BtnFreeze", "BtnRemix",
                   "BtnFlux", "BtnPad1",   "BtnPad2",       "BtnPad3", "BtnPad4",   "BtnPad5",   "BtnPad6",
                   "BtnPad7", "BtnPad8",   "TstTS",         "BtnSync", "BtnCue",    "BtnPlay"};
    const Ids strip{"KnbGain", "BtnArrowLeft", "BtnArrowRight", "Mtr",    "KnbHi", "KnbMid",
                    "KnbLow",  "KnbFilter",    "BtnFilter",     "BtnCue", "Fad"};
    Ids order;
    for (const auto& base : deck)
        order.push_back(base + "Left");
    // Channel by channel, each strip complete before the next. C and A come before the four centre
    // controls, B and D after them, which gives 27 + 22 + 4 + 22 + 27 = 102 names.
    for (const char* letter : {"C", "A"})
        for (const auto& base : strip)
            order.push_back(base + letter);
    order.insert(order.end(), {"BtnS", "BtnQ", "EncTempo", "FadXFader"});
    for (const char* letter : {"B", "D"})
        for (const auto& base : strip)
            order.push_back(base + letter);
    for (const auto& base : deck)
        order.push_back(base + "Right");
    return order;
}

// The S8 deck is split into blocks because its two sides build the same blocks in a different
// order. The four blocks hold 1, 8, 10 and 24 names, together the 43 of a deck. s8Group also reads
// the last two, so moving a name from one block to another changes its expected group as well as
// its place in the order.
const Ids kS8BlockS{"BtnSelectButton"};
const Ids kS8BlockF{"KnbFx1Knob",   "KnbFx2Knob",   "KnbFx3Knob",   "KnbFx4Knob",
                    "BtnFx1Button", "BtnFx2Button", "BtnFx3Button", "BtnFx4Button"};
const Ids kS8BlockB{"EncBrowseKnob",   "BtnBackButton", "BtnCaptureButton", "BtnEditButton",  "EncLoopKnob",
                    "BtnHotcueButton", "BtnLoopButton", "BtnSliceButton",   "BtnRemixButton", "BtnFluxButton"};
const Ids kS8BlockP{"EndKnob1",     "EndKnob2",     "EndKnob3",      "EndKnob4",      "BtnOnButton1", "BtnOnButton2",
                    "BtnOnButton3", "BtnOnButton4", "FadFader1",     "FadFader2",     "FadFader3",    "FadFader4",
                    "BtnPad1",      "BtnPad2",      "BtnPad3",       "BtnPad4",       "BtnPad5",      "BtnPad6",
                    "BtnPad7",      "BtnPad8",      "TstTouchstrip", "BtnSyncButton", "BtnCueButton", "BtnPlayButton"};

Ids s8Order() {
    Ids order;
    // Appends the blocks in the order given, each name with the side's suffix. The list holds
    // pointers, so the vectors themselves are not copied.
    const auto blocks = [&order](std::initializer_list<const Ids*> list, const std::string& side) {
        for (const Ids* block : list)
            for (const auto& base : *block)
                order.push_back(base + side);
    };
    blocks({&kS8BlockS, &kS8BlockF, &kS8BlockB, &kS8BlockP}, "Left");
    // The order is the tree's and not that of the positions: KnbXfCurvef2 is built first although
    // it sits lowest, at y 685.
    const Ids mixer = {
        "KnbXfCurvef2",       "KnbGainCMixer",     "KnbGainAMixer",      "KnbGainBMixer",      "KnbGainDMixer",
        "BtnFxassLCMixer",    "BtnFxassRCMixer",   "BtnFxassLAMixer",    "BtnFxassRAMixer",    "BtnSnapMixer",
        "BtnQuantizeMixer",   "BtnFxassLBMixer",   "BtnFxassRBMixer",    "BtnFxassLDMixer",    "BtnFxassRDMixer",
        "KnbHiCMixer",        "KnbMidCMixer",      "KnbLowCMixer",       "KnbFilterCMixer",    "KnbHiAMixer",
        "KnbMidAMixer",       "KnbLowAMixer",      "KnbFilterAMixer",    "EncTempoMixer",      "KnbHiBMixer",
        "KnbMidBMixer",       "KnbLowBMixer",      "KnbFilterBMixer",    "KnbHiDMixer",        "KnbMidDMixer",
        "KnbLowDMixer",       "KnbFilterDMixer",   "FadLinefaderCMixer", "FadLinefaderAMixer", "FadLinefaderBMixer",
        "FadLinefaderDMixer", "XfdCrossfaderMixer"};
    order.insert(order.end(), mixer.begin(), mixer.end());
    // Not the left side's order: here the effect block precedes the select button, and the
    // performance block precedes the browse block.
    blocks({&kS8BlockF, &kS8BlockS, &kS8BlockP, &kS8BlockB}, "Right");
    return order;
}

// The group each S8 button is filed under: the deck's browse and performance blocks follow the page.
std::int32_t s8Group(const std::string& name) {
    // Compares whole names, side included, so BtnPad1Left gives 0 while KnbFx1KnobLeft, whose
    // block is not in this list, falls through to 8, as do the mixer's controls.
    for (const Ids* block : {&kS8BlockB, &kS8BlockP})
        for (const auto& base : *block)
            if (name == base + "Left" || name == base + "Right")
                return 0;
    return 8;
}

// What differs between the two devices, so that one set of test bodies serves both. The
// expectations are plain function pointers, called by the tests when they need them; places() and
// order() build a new container at each call.
struct Family {
    std::string name;
    std::string panelId;
    std::string sheet;
    QWL::Size mainPanelSize;
    // Buttons by section index. They must add up to the length of the build order: 27 + 48 + 27 =
    // 102 for the S5 and 43 + 37 + 43 = 123 for the S8.
    std::size_t perSection[3];
    // Top left corner of the page menu in the main panel, the same on both decks. The mixer is not
    // checked for it, as the menu is inactive there.
    QWL::Point menuAt;
    // A point of the main panel clear of every control in the left deck and the mixer.
    QWL::Point clear;
    Places (*places)();
    QWL::Size (*sizeOf)(const std::string&);
    Ids (*order)();
    std::int32_t (*groupOf)(const std::string&);
};

// Lets the test framework print the device's name for a failing parameter instead of the bytes of
// the struct.
std::ostream& operator<<(std::ostream& out, const Family& family) {
    return out << family.name;
}

// The S5 files its buttons under group 8 whatever their name, so the last entry ignores its
// argument. A lambda without captures converts to the function pointer, and std::int32_t{8} gives
// it exactly the return type the pointer asks for.
const Family kS5{"Spindra Dirix S5",
                 "SpindraDirixS5Panel",
                 "SpindraDirixS5.txt",
                 {890, 800},
                 {27, 48, 27},
                 {18, 146},
                 {20, 520},
                 s5Places,
                 s5Size,
                 s5Order,
                 [](const std::string&) { return std::int32_t{8}; }};
const Family kS8{"Spindra Dirix S8",
                 "SpindraDirixS8Panel",
                 "SpindraDirixS8.txt",
                 {889, 800},
                 {43, 37, 43},
                 {47, 136},
                 {40, 520},
                 s8Places,
                 s8Size,
                 s8Order,
                 s8Group};

// The fixture for both devices: the constructor shows the picture of the current parameter, so
// each test starts with a new model and picture in section 0.
class SectionPanelPictureTest : public PictureTesting::SectionPictureTest<Family> {
protected:
    SectionPanelPictureTest() {
        show(
            [](std::unique_ptr<Model>& model, std::shared_ptr<SectionStripPicture>& picture) {
                // The model is made first because the picture's constructor takes a reference to
                // it. The device is told apart by its display name, so the names of kS5 and kS8
                // must stay different.
                if (GetParam().name == kS5.name) {
                    model = std::make_unique<SpindraDirixS5ModelBase>();
                    picture = std::make_shared<SpindraDirixS5Widget>(*model);
                } else {
                    model = std::make_unique<SpindraDirixS8ModelBase>();
                    picture = std::make_shared<SpindraDirixS8Widget>(*model);
                }
            },
            kPaneSize);
    }

    // Read from the position tables and not from the picture, so comparing it with the buttons
    // shown really tests the picture. The set is sorted, which makes its first name the same in
    // each run.
    std::set<std::string> namesOfSection(std::uint32_t section) const {
        std::set<std::string> names;
        for (const auto& [name, place] : GetParam().places())
            if (place.section == section)
                names.insert(name);
        return names;
    }
    std::string labelOf(const AssignableWidgetBase& b) const { return b.getLabelEditor()->getButton().getText(); }
};

TEST_P(SectionPanelPictureTest, TheStripComesFirstAndIsPaintedAboveTheMainPanelWhichHoldsTheButtonsInBuildOrder) {
    const Family& family = GetParam();
    Ids children;
    for (const auto& child : picture->getChildren())
        children.emplace_back(child->getId().view());
    EXPECT_EQ(children, (Ids{"WidgetNavi", "MainPanel", "BoxDragger"}));
    const auto& strip = *picture->getNavigationWidget();
    // Being first among the children does not put the strip on top, so its z-index has to be
    // greater than that of both siblings.
    for (const auto& child : picture->getChildren())
        if (child.get() != &strip) {
            EXPECT_GT(strip.getZIndex(), child->getZIndex()) << child->getId().view();
        }
    EXPECT_EQ(strip.getDirection(), QWL::kDirectionTopToBottom);

    EXPECT_EQ(std::string(mainPanel().getStyleName().view()), "SubPanel");
    EXPECT_EQ(mainPanel().getDirection(), QWL::kDirectionTopToBottom);
    EXPECT_EQ(mainPanelSizeBeforeLayout, family.mainPanelSize);

    // The buttons all carry the id "AssignableButton", so their control names tell them apart; a
    // child of another type is listed by its id. The page menu is expected as the last child.
    Ids order;
    for (const auto& child : mainPanel().getChildren())
        if (const auto* b = dynamic_cast<const AssignableWidgetBase*>(child.get()))
            order.push_back(b->controlName);
        else
            order.emplace_back(child->getId().view());
    Ids expected = family.order();
    expected.push_back("PageSelectionMenu");
    EXPECT_EQ(order, expected);

    const Places places = family.places();
    std::size_t perSection[3] = {0, 0, 0};
    for (const auto& b : buttons()) {
        const std::string& name = b->controlName;
        SCOPED_TRACE(name);
        const auto place = places.find(name);
        // Has to stop the test here, because the next line reads through the iterator.
        ASSERT_NE(place, places.end()) << "a control the device's tables do not place";
        const std::uint32_t section = place->second.section;
        ++perSection[section];
        EXPECT_EQ(std::string(b->getId().view()), "AssignableButton");
        EXPECT_EQ(std::string(b->getStyleName().view()), name);
        EXPECT_EQ(b->getDirection(), QWL::kDirectionRightToLeft);
        EXPECT_EQ(property(*b, WidgetPropertyNames::page), "<Page>");
        EXPECT_EQ(property(*b, WidgetPropertyNames::selected), "false");
        const std::int32_t group = family.groupOf(name);
        // Checked under the button's own section and group. On the S8, BtnPad1Right is looked up
        // under (2, 0) and KnbFx1KnobRight under (2, 8).
        const auto& filed = picture->widgetMap[section][group];
        // A fatal check again: at() below would throw for a name that is not filed.
        ASSERT_EQ(filed.count(name), 1u) << "group " << group;
        EXPECT_EQ(filed.at(name).get(), b.get());
        EXPECT_EQ(picture->widgetMap[0][8].count(name), 1u) << "every button is also under (0, 8)";
    }
    for (std::uint32_t section = 0; section < 3; ++section) {
        EXPECT_EQ(perSection[section], family.perSection[section]) << "section " << section;
        // A set of names, since one button can be filed in two groups: BtnPad1Left of the S8 is
        // under (0, 0) and (0, 8) but must count once.
        std::set<std::string> filed;
        for (const auto& [group, widgets] : picture->widgetMap[section])
            for (const auto& [name, widget] : widgets)
                filed.insert(name);
        // Section 0 counts the buttons of the whole picture, 102 or 123, because its group 8 holds
        // those of the other sections too. The other two sections hold just their own.
        EXPECT_EQ(filed.size(), section == 0 ? buttons().size() : family.perSection[section]) << "section " << section;
    }

    // Both decks share one menu object, so what is set on it for one deck is also seen on the
    // other.
    EXPECT_EQ(picture->pageWidgetMap.at(0).at(0).get(), picture->pageWidgetMap.at(2).at(0).get());
    // A missing section, a missing entry and a null entry each count as no page widget; only a
    // real widget under (1, 0) fails.
    EXPECT_FALSE(picture->pageWidgetMap.contains(1) && picture->pageWidgetMap.at(1).count(0) == 1 &&
                 picture->pageWidgetMap.at(1).at(0) != nullptr)
        << "the mixer has no page widget";
    EXPECT_EQ(std::string(menu().getId().view()), "PageSelectionMenu");
    EXPECT_EQ(std::string(menu().getStyleName().view()), "PageSelectionStyle");
    EXPECT_EQ(dynamic_cast<QWL::ButtonMenu&>(menu()).getText(), "Page");
    EXPECT_EQ(property(menu(), WidgetPropertyNames::section), "S1") << "the constructor showed section 0";
}

// A section picture built as the S5's and S8's are, that notes what its build leaves on the page menu before the
// constructor shows section 0.
class MenuNotingPicture final : public SectionStripPicture {
public:
    // The steps depend on their order: the menu has to exist before its property can be read, and
    // the reading has to come before finishConstruction, after which the menu says "S1". A
    // property that was not set is noted as "(none)", so it can't pass for a section.
    explicit MenuNotingPicture(Model& model) : SectionStripPicture(model, StripPlacement::aboveMainPanel) {
        styleMainPanelBelowStrip({890, 800});
        addPageSelectionMenu();
        const std::string* section = pageWidgetMap.at(0).at(0)->findProperty(WidgetPropertyNames::section);
        sectionAfterBuild = section == nullptr ? "(none)" : *section;
        finishConstruction();
    }
    std::string sectionAfterBuild;
};

// The property counts from one: "S1" is section 0 and "S3" section 2. The library scope and the
// model are declared before the picture so that they outlive it.
TEST(SectionPictureMenu, TheBuildLeavesTheLastDeckSectionOnTheMenuAndTheConstructorTheFirst) {
    QWL::Testing::LibraryScope library;
    SpindraDirixS5ModelBase model;
    MenuNotingPicture picture(model);
    EXPECT_EQ(picture.sectionAfterBuild, "S3");
    const std::string* section = picture.pageWidgetMap.at(0).at(0)->findProperty(WidgetPropertyNames::section);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(*section, "S1");
}

// The names are a base plus a side: BtnBrowseLeftRight is the base BtnBrowseLeft on the right
// deck. A mirrored BtnBrowseRightRight must not appear.
TEST(SpindraDirixS5Picture, TheRightDeckKeepsTheBrowseButtonsInnerLeft) {
    QWL::Testing::LibraryScope library;
    SpindraDirixS5ModelBase model;
    SpindraDirixS5Widget picture(model);
    EXPECT_EQ(picture.widgetMap[2][8].count("BtnBrowseLeftRight"), 1u);
    EXPECT_EQ(picture.widgetMap[2][8].count("BtnBrowseRightRight"), 0u);
}

TEST(SpindraDirixS8Picture, OnlyTheTablesControlsHaveAButton) {
    QWL::Testing::LibraryScope library;
    SpindraDirixS8ModelBase model;
    SpindraDirixS8Widget picture(model);
    const Places places = s8Places();
    std::size_t without = 0;
    // Compares in both directions: a listed name with a button but no place fails, and so does one
    // with a place but no button. Group 8 of section 0 is enough to look in, as it holds the
    // buttons of all sections.
    for (const std::string_view name : ControlNames::SpindraDirixS8::kAll) {
        const bool pictured = picture.widgetMap[0][8].contains(std::string(name));
        EXPECT_EQ(pictured, places.contains(std::string(name))) << name;
        without += pictured ? 0 : 1;
    }
    EXPECT_EQ(without, 35u);
    // The browse and performance blocks of one deck: 10 + 24 = 34.
    EXPECT_EQ(picture.widgetMap[0][0].size(), 34u);
    EXPECT_EQ(picture.widgetMap[2][0].size(), 34u);
}

TEST_P(SectionPanelPictureTest, EveryButtonAndTheMenuSitWhereTheDevicesTablesPutThem) {
    const Family& family = GetParam();
    EXPECT_EQ(inPanel(mainPanel().getAbsoluteRect()).left, 0);
    // Offsets are taken from the picture's own corner, so they do not depend on where the stage
    // puts the picture in the pane.
    const QWL::Rect own = picture->getAbsoluteRect();
    const QWL::Rect panel = mainPanel().getAbsoluteRect();
    EXPECT_EQ((QWL::Point{panel.left - own.left, panel.top - own.top}), (QWL::Point{367, 10}));
    const QWL::Rect strip = picture->getNavigationWidget()->getAbsoluteRect();
    EXPECT_EQ((QWL::Point{strip.left - own.left, strip.top - own.top}), (QWL::Point{202, 21}));

    const Places places = family.places();
    std::size_t checked = 0;
    for (std::uint32_t section = 0; section < 3; ++section) {
        // Each section is shown and settled before its boxes are read, so that the layout measured
        // is that of the section being checked.
        picture->selectSection(section, true, true, false);
        stage->settle();
        for (const auto& [name, place] : places) {
            if (place.section != section)
                continue;
            SCOPED_TRACE(name);
            ++checked;
            const AssignableWidgetBase& b = button(name);
            const QWL::Size size = family.sizeOf(name);
            const QWL::Rect box = inPanel(b.getAbsoluteRect());
            // Right and bottom are the corner plus the size: KnbFX1Left of the S5, at (29, 58) and
            // 58 by 21, must give {29, 58, 87, 79}.
            EXPECT_EQ(box, (QWL::Rect{place.at.x, place.at.y, place.at.x + size.width, place.at.y + size.height}));
            const QWL::Rect label = inPanel(b.getLabelRect());
            EXPECT_EQ(label.right - label.left, size.width);
            // The label's height is compared for the wide controls only, 24 for KnbXfCurvef2 and
            // 21 for the rest; for the 39 and 40 wide ones the width alone is held.
            if (size.width == 58) {
                EXPECT_EQ(label.bottom - label.top, size.height);
            }
        }
        if (section != 1) {
            const QWL::Rect r = inPanel(menu().getAbsoluteRect());
            EXPECT_EQ(r, (QWL::Rect{family.menuAt.x, family.menuAt.y, family.menuAt.x + 193, family.menuAt.y + 32}))
                << "section " << section;
        }
    }
    // Without this total, a place whose section is not 0, 1 or 2 would be passed over silently by
    // the loop above.
    EXPECT_EQ(checked, places.size());

    // Labels hidden while only the marked one shows, and shown again, keep their sizes.
    picture->markSelected(places.begin()->first);
    picture->showAllLabels(false);
    stage->settle();
    picture->showAllLabels(true);
    stage->settle();
    for (const auto& b : buttons())
        if (b->isVisible()) {
            const QWL::Rect label = inPanel(b->getLabelRect());
            EXPECT_EQ(label.right - label.left, family.sizeOf(b->controlName).width) << b->controlName;
        }
}

TEST_P(SectionPanelPictureTest, TheStripsThirdsSwitchTheSectionWithSectionOnTheMainPanel) {
    std::vector<bool> sectionSignals;
    // Declared after the vector its callback writes to, so the connection is cut before the vector
    // is destroyed.
    const GP::ScopedConnection changes = model->sectionChanged.connect([&](bool b) { sectionSignals.push_back(b); });
    const auto& strip = *picture->getNavigationWidget();
    // Turns the strip's two flags into a number: only isMiddle gives 1, only isRight gives 2.
    // Neither gives 0, and so would both at once, which then fails the checks that expect 1 or 2.
    const auto frameOfStrip = [&] {
        const bool middle = property(strip, WidgetPropertyNames::isMiddle) == "true";
        const bool right = property(strip, WidgetPropertyNames::isRight) == "true";
        return middle && !right ? 1 : !middle && right ? 2 : 0;
    };

    EXPECT_EQ(property(mainPanel(), WidgetPropertyNames::section), "S1");
    EXPECT_EQ(property(*picture, WidgetPropertyNames::section), "(none)") << "the main panel holds it";
    EXPECT_EQ(shownButtons(), namesOfSection(0));
    EXPECT_EQ(frameOfStrip(), 0);
    EXPECT_TRUE(menu().isActive());

    // The strip positions used here are 1, 3 and 5, for sections 0, 1 and 2. After this click the
    // main panel, the buttons, the strip, the model and its map handler must agree on section 1.
    stage->click(stripAt(3));
    EXPECT_EQ(property(mainPanel(), WidgetPropertyNames::section), "S2");
    EXPECT_EQ(shownButtons(), namesOfSection(1));
    EXPECT_EQ(frameOfStrip(), 1);
    EXPECT_FALSE(menu().isActive());
    EXPECT_EQ(model->getCurrentSection(), 1u);
    EXPECT_EQ(model->getMapHandler().getCurrentSection(), 1u);
    EXPECT_EQ(sectionSignals, (std::vector<bool>{false}));

    stage->click(stripAt(5));
    EXPECT_EQ(property(mainPanel(), WidgetPropertyNames::section), "S3");
    EXPECT_EQ(shownButtons(), namesOfSection(2));
    EXPECT_EQ(frameOfStrip(), 2);
    EXPECT_TRUE(menu().isActive());
    EXPECT_EQ(property(menu(), WidgetPropertyNames::section), "S3");
    EXPECT_EQ(model->getMapHandler().getCurrentSection(), 2u);

    stage->click(stripAt(5));
    // The two signals are those of the clicks to sections 1 and 2; the repeated click must not add
    // a third.
    EXPECT_EQ(sectionSignals.size(), 2u) << "the current section again changes nothing";
    // Goes back and forth between the mixer and the right deck without passing section 0. Section
    // 0's group 8 also holds the other sections' buttons, so showing one of those must not bring
    // the left deck back.
    for (const std::uint32_t section : {1u, 2u, 1u, 2u}) {
        picture->selectSection(section, true, true, false);
        EXPECT_EQ(shownButtons(), namesOfSection(section)) << "section 0's buttons stay hidden";
    }
    stage->click(stripAt(1));
    EXPECT_EQ(property(menu(), WidgetPropertyNames::section), "S1");
    EXPECT_EQ(shownButtons(), namesOfSection(0));
}

// The label's frames: 0 at rest, 2 once its control is marked selected, 0 again when the marks are cleared.
TEST_P(SectionPanelPictureTest, AMarkedControlsLabelShowsTheSelectedFrame) {
    const std::string name = *namesOfSection(0).begin();
    const auto frameOf = [&](const std::string& control) {
        stage->settle();
        // The default of -1 keeps a style property that is not set apart from frame 0.
        return button(control).getLabelEditor()->getButton().getStyleInt("animation-index", -1);
    };
    EXPECT_EQ(frameOf(name), 0);
    picture->markSelected(name);
    EXPECT_EQ(frameOf(name), 2);
    // One unmarked neighbour is enough to show that the mark stays on its own control, so the loop
    // ends after the first.
    for (const auto& other : namesOfSection(0))
        if (other != name) {
            EXPECT_EQ(frameOf(other), 0) << other;
            break;
        }
    picture->clearSelectedMarks();
    EXPECT_EQ(frameOf(name), 0);
}

TEST_P(SectionPanelPictureTest, APageChangeRelabelsTheButtonsThatFollowThePage) {
    model->addPage(0, "Second");
    // The text is planted on the buttons of all sections, so a label that still reads "stale"
    // afterwards was not rewritten.
    for (const auto& b : buttons())
        b->setLabelText("stale");
    model->selectPage(0, 1);
    picture->updateLabels(0);
    std::size_t relabelled = 0;
    for (const auto& b : buttons()) {
        // The S5 is named outright because its groups do not tell: its buttons are filed under 8
        // and still follow the page. On the S8 only group 0 does. Buttons outside section 0 are
        // left unchecked below.
        const bool followsThePage = GetParam().name == kS5.name || s8Group(b->controlName) == 0;
        const bool shown = namesOfSection(0).contains(b->controlName);
        SCOPED_TRACE(b->controlName);
        if (shown && followsThePage) {
            EXPECT_EQ(labelOf(*b), picture->getAssignmentLabel(b->controlName));
            // Needed next to the line above, which would also hold if the assignment label itself
            // read "stale".
            EXPECT_NE(labelOf(*b), "stale");
            ++relabelled;
        } else if (shown) {
            EXPECT_EQ(labelOf(*b), "stale") << "a page change leaves group 8 alone";
        }
    }
    // The S5's whole left deck of 27, but on the S8 only 34 of the deck's 43: the select button
    // and the eight effect controls keep their text.
    EXPECT_EQ(relabelled, GetParam().name == kS5.name ? 27u : 34u);
    EXPECT_EQ(picture->currentSection, 0u);
    EXPECT_EQ(picture->getNavigationWidget()->getSection(), 0u);
}

// A pixel of the main panel clear of every control: the plates of the deck and the mixer differ there.
TEST_P(SectionPanelPictureTest, TheDeckAndTheMixerShowTheirOwnPlates) {
    // Updates the pane and then paints all of it, not just the region reported as dirty, so the
    // pixel does not depend on what changed since the last painting. Pixels lie row by row: in a
    // picture 1100 wide, (20, 520) is index 520 * 1100 + 20 = 572020. The point is not checked
    // against the bounds, so it must lie inside the pane.
    const auto pixelAt = [&](QWL::Point at) {
        QWL::BackgroundDrawingCanvas canvas;
        canvas.resize({kPaneSize.width, kPaneSize.height});
        GP::Region dirty;
        stage->pane.update(dirty);
        GP::Region whole(GP::Rect{0, 0, kPaneSize.width, kPaneSize.height});
        stage->pane.paint(canvas, whole, QWL::kPaintAllLayers);
        const UIA::Picture& drawn = canvas.getPicture();
        return drawn.pixels()[std::size_t(at.y) * std::size_t(drawn.width()) + std::size_t(at.x)];
    };
    const QWL::Rect panel = mainPanel().getAbsoluteRect();
    // The family's point is relative to the main panel and is moved into the pane's coordinates
    // once; the same pixel is then read for each section.
    const QWL::Point clear{panel.left + GetParam().clear.x, panel.top + GetParam().clear.y};
    const auto deck = pixelAt(clear);
    picture->selectSection(1, true, true, false);
    const auto mixer = pixelAt(clear);
    EXPECT_NE(deck, mixer);
    picture->selectSection(0, true, true, false);
    // Going back must bring the first pixel again, which ties the difference to the section and
    // not to the repainting.
    EXPECT_EQ(pixelAt(clear), deck);
}

// Under the editor's own sheet, whose plain buttons and edits have least sizes, margins and fills, every section
// picture's control still shows only its label, which fills the control's box.
struct EditorSheetCase {
    const char* panelId;
    std::shared_ptr<SectionStripPicture> (*make)(std::unique_ptr<Model>& model);
};

// Found by the test framework through the argument's namespace; prints the panel id instead of the
// raw bytes of two pointers.
void PrintTo(const EditorSheetCase& c, std::ostream* out) {
    *out << c.panelId;
}

// Each pair of model and picture types gives one function with the signature EditorSheetCase::make
// asks for. The caller's pointer owns the model, and it has to be set before the picture is built
// on it.
template <class ModelType, class Picture>
std::shared_ptr<SectionStripPicture> makeSectionPicture(std::unique_ptr<Model>& model) {
    model = std::make_unique<ModelType>();
    return std::make_shared<Picture>(*model);
}

class SectionPicturesInTheEditorsSheet : public ::testing::TestWithParam<EditorSheetCase> {};

TEST_P(SectionPicturesInTheEditorsSheet, EveryLabelFillsItsControlsBoxAndTheFaceTakesNoRoom) {
    QWL::Testing::LibraryScope library;
    // Loaded before the picture is made, and fatal on failure, since the boxes measured below are
    // meant to be those under this sheet.
    ASSERT_TRUE(library.mainSheet().loadText("@import url(\"DefaultStyles.txt\");\n"));
    // Declared before the picture so that it is destroyed after it.
    std::unique_ptr<Model> model;
    const auto picture = GetParam().make(model);
    Stage stage(picture, kPaneSize, GetParam().panelId);
    for (std::uint32_t section = 0; section < 3; ++section) {
        picture->selectSection(section, false, true, false);
        stage.settle();
        for (const auto& [name, widget] : picture->widgetMap[section][8]) {
            // The group can hold buttons of sections that are not on show, as section 0's group 8
            // does on the S5 and S8; their boxes are not measured in this pass.
            if (!widget->isVisible())
                continue;
            SCOPED_TRACE(name);
            const QWL::Rect box = widget->getAbsoluteRect();
            const QWL::Rect label = widget->getLabelRect();
            EXPECT_EQ(label.right, box.right);
            EXPECT_EQ(label.left, box.right - (label.right - label.left));
            EXPECT_GE(label.left, box.left) << "the label lies inside the box";
            // The face is the child with the id "Button". Its width must be 0 even though the
            // sheet gives plain buttons a least size, or it would take room from the label.
            for (const auto& child : widget->getChildren())
                if (std::string(child->getId().view()) == "Button") {
                    EXPECT_EQ(child->getSize().width, 0) << "the face";
                }
        }
    }
}

// One case for each of the four section pictures. The panel ids serve as test names because they
// consist of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Families, SectionPicturesInTheEditorsSheet,
    ::testing::Values(
        EditorSheetCase{"SpindraDirixS2MK2Panel",
                        makeSectionPicture<SpindraDirixS2MK2ModelBase, SpindraDirixS2MK2Widget>},
        EditorSheetCase{"SpindraDirixS4MK2Panel",
                        makeSectionPicture<SpindraDirixS4MK2ModelBase, SpindraDirixS4MK2Widget>},
        EditorSheetCase{"SpindraDirixS5Panel", makeSectionPicture<SpindraDirixS5ModelBase, SpindraDirixS5Widget>},
        EditorSheetCase{"SpindraDirixS8Panel", makeSectionPicture<SpindraDirixS8ModelBase, SpindraDirixS8Widget>}),
    [](const auto& info) { return std::string(info.param.panelId); });

// Named by panel id and not by the family's display name, whose spaces are not allowed in a test
// name.
INSTANTIATE_TEST_SUITE_P(Families, SectionPanelPictureTest, ::testing::Values(kS5, kS8),
                         [](const auto& info) { return info.param.panelId; });

} // namespace
} // namespace OV::SectionPanelPictureTesting

// The section pictures of the Spindra Dirix S2 MK2 and S4 MK2 on the headless pane with their family's sheet: the
// trees they build, every control's box against the device's position tables, the section switch through the strip
// and in code, the selection marks and the labels shown, and a press where two boxes overlap.

#include "SectionPictureTestSupport.h"

#include "SpindraDirixS2MK2/SpindraDirixS2MK2Widget.h"
#include "SpindraDirixS4MK2/SpindraDirixS4MK2Widget.h"

#include "OV/Editor/SpindraDirixModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QWL/Menu.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace OV::SectionStripPictureTesting {
namespace {

using PictureTesting::selectedIds;
using PictureTesting::Stage;
using Ids = std::vector<std::string>;

// Both main panels are 999 wide and at most 666 high before layout, so either one fits into this
// pane.
constexpr QWL::Size kPaneSize{1000, 800};

// One control's place as the device's tables give it: section, box in main-panel coordinates, label width.
struct Place {
    // Runs from 0 to 2 and serves as an index into perSection and as the first key of widgetMap. A
    // larger number in a table row would write past the end of the counting array in the tree
    // test.
    std::uint32_t section;
    // Holds left, top, right and bottom, not a width and a height, so that it compares directly
    // with the rectangles the widgets report.
    QWL::Rect box;
    // Can be less than the width of the box, in which case the label fills only the right-hand
    // part of it.
    std::int32_t labelWidth;
};

// Rows of "section y name x name x ...", the position tables of the device.
const char* const kS2MK2Rows = R"(
0 70 PotiFx1Dw 250 PotiFx1K1 319 PotiFx1K2 385 PotiFx1K3 452
0 95 ButtonFx1On 277 ButtonFx1B1 344 ButtonFx1B2 410 ButtonFx1B3 476
0 256 JogwheelJogturnA 359
0 371 ButtonTemporstA 244
0 428 DialLoopmtA 314 ButtonLoopinA 374 ButtonLoopoutA 426 DialLoopstA 471
0 466 PotiTempofA 244
0 482 ButtonCue1A 322 ButtonCue2A 374 ButtonCue3A 426 ButtonCue4A 478
0 532 ButtonSyncA 374 ButtonCueA 426 ButtonPlayA 478
1 67 DialGaintA 278 DialGaintB 437
1 97 ButtonFx1A 264 ButtonFx2A 307 ButtonFx2B 412 ButtonFx1B 423
1 155 PotiEqhiA 278 PotiVolume 357 PotiEqhiB 437
1 189 ButtonAssignC 328 ButtonAssignD 386
1 215 PotiEqmidA 278 PotiEqmidB 437
1 264 DialBrowset 357
1 275 PotiEqlowA 278 PotiEqlowB 437
1 301 ButtonLoadA 328 ButtonLoadB 386
1 334 ButtonMcueA 278 ButtonMcueB 437
1 425 PotiFaderA 278 LedchainLevelmeterA 343 LedchainLevelmeterB 386 PotiFaderB 437
1 527 PotiXfader 357
2 70 PotiFx2Dw 249 PotiFx2K1 316 PotiFx2K2 383 PotiFx2K3 450
2 95 ButtonFx2On 274 ButtonFx2B1 341 ButtonFx2B2 407 ButtonFx2B3 473
2 255 JogwheelJogturnB 355
2 371 ButtonTemporstB 469
2 428 DialLoopmtB 243 ButtonLoopinB 303 ButtonLoopoutB 356 DialLoopstB 401
2 466 PotiTempofB 469
2 482 ButtonCue1B 251 ButtonCue2B 303 ButtonCue3B 355 ButtonCue4B 407
2 532 ButtonSyncB 303 ButtonCueB 355 ButtonPlayB 407
2 581 PotiCuemixK 295
)";

// Boxes are compared for exact equality, so one-pixel differences between rows count.
// ButtonPlay4Ac stands at y 507 while ButtonPlay1Ac to ButtonPlay3Ac stand at 508; merging those
// rows would make the box test fail.
const char* const kS4MK2Rows = R"(
0 23 Footswitch 481
0 44 ButtonFx1mode 481
0 70 PotiFx1dw 245 PotiFx1k1 311 PotiFx1k2 378 PotiFx1k3 444
0 97 ButtonFx1on 271 ButtonFx1b1 337 ButtonFx1b2 403 ButtonFx1b3 469
0 145 ButtonJogmodeAc 479
0 265 JogwheelJogturnAc 361
0 396 ButtonPitchupAc 249
0 409 LedchainOnairLedAc 324 LedchainKeylockLedAc 428
0 425 LedchainRemixLedAc 324 LedchainMasterLedAc 428
0 437 ButtonPitchdnAc 249
0 457 DialLoopmtAc 324 ButtonLoopinAc 376 ButtonLoopoutAc 428 DialLoopstAc 480
0 507 ButtonPlay4Ac 480
0 508 ButtonPlay1Ac 324 ButtonPlay2Ac 376 ButtonPlay3Ac 428
0 532 PotiPitchfAc 249
0 548 ButtonCue1Ac 324 ButtonCue2Ac 376 ButtonCue3Ac 428 ButtonCue4Ac 480
0 597 ButtonSyncAc 376 ButtonCueAc 428 ButtonPlayAc 480
1 67 DialGaintC 247 DialGaintA 325 DialGaintB 479 DialGaintD 556
1 97 ButtonFx1C 234 ButtonFx2C 276 ButtonFx1A 319 ButtonFx2A 361 ButtonFx1B 457 ButtonFx2B 499 ButtonFx1D 542 ButtonFx2D 584
1 152 PotiEqhiC 247 PotiEqhiA 325 DialTempot 401 PotiEqhiB 479 PotiEqhiD 556
1 203 ButtonMmaster 401
1 212 PotiEqmidC 247 PotiEqmidA 325 PotiEqmidB 479 PotiEqmidD 556
1 224 ButtonMsnap 379 ButtonMquant 439
1 272 PotiEqlowC 247 PotiEqlowA 325 PotiMdw 401 PotiEqlowB 479 PotiEqlowD 556
1 314 ButtonMsize 388 ButtonMdelete 430
1 332 PotiEqfiltC 247 PotiEqfiltA 325 PotiEqfiltB 479 PotiEqfiltD 556
1 350 ButtonMrec 388 ButtonMplay 430
1 384 ButtonCueC 247 ButtonCueA 325 ButtonMbrowse 401 ButtonCueB 479 ButtonCueD 556
1 416 LedchainStatusLedC 247 LedchainStatusLedA 325 LedchainStatusLedB 479 LedchainStatusLedD 556
1 439 LedchainLevelmeterC 277 LedchainLevelmeterA 354 LedchainLevelmeterB 448 LedchainLevelmeterD 525
1 495 PotiFaderC 247 PotiFaderA 325 PotiFaderB 479 PotiFaderD 556
1 541 LedchainLLedC 274 LedchainLLedA 351 LedchainLLedB 451 LedchainLLedD 528
1 574 LedchainRLedC 279 LedchainRLedA 357 LedchainRLedB 444 LedchainRLedD 523
1 609 PotiXfader 400
2 44 ButtonFx2mode 475
2 70 PotiFx2dw 238 PotiFx2k1 303 PotiFx2k2 370 PotiFx2k3 438
2 97 ButtonFx2on 263 ButtonFx2b1 329 ButtonFx2b2 395 ButtonFx2b3 462
2 145 ButtonJogmodeBd 244
2 265 JogwheelJogturnBd 361
2 396 ButtonPitchupBd 473
2 409 LedchainOnairLedBd 257 LedchainKeylockLedBd 361
2 425 LedchainRemixLedBd 257 LedchainMasterLedBd 361
2 437 ButtonPitchdnBd 473
2 457 DialLoopmtBd 257 ButtonLoopinBd 309 ButtonLoopoutBd 361 DialLoopstBd 413
2 507 ButtonPlay1Bd 257 ButtonPlay2Bd 309 ButtonPlay3Bd 361 ButtonPlay4Bd 413
2 531 PotiPitchfBd 473
2 549 ButtonCue1Bd 257 ButtonCue2Bd 309 ButtonCue3Bd 361 ButtonCue4Bd 413
2 598 ButtonSyncBd 309 ButtonCueBd 361 ButtonPlayBd 413
2 644 PotiHpmix 250 PotiMicVol 406
)";

// The box sizes the tables name apart from 58 by 20 with a 58-wide label.
struct Size {
    std::int32_t width;
    std::int32_t height;
    // The width of the label alone; it has no height of its own here because the tests compare
    // only the label's horizontal extent.
    std::int32_t label;
};

// Splits at whitespace and drops duplicates. String literals joined over several source lines
// therefore need a space at each seam, or the last name of one line and the first of the next fuse
// into a single word that matches no control.
std::set<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::set<std::string> all;
    for (std::string word; in >> word;)
        all.insert(word);
    return all;
}

// A name that is in no list falls through to 58 by 20, so a misspelt entry raises no error here
// and only shows up later as a box that does not match.
Size s2mk2Size(const std::string& name) {
    static const std::set<std::string> narrow =
        words("ButtonLoopinA ButtonLoopoutA ButtonCue1A ButtonCue2A ButtonCue3A ButtonCue4A ButtonSyncA ButtonCueA "
              "ButtonPlayA "
              "ButtonLoopinB ButtonLoopoutB ButtonCue1B ButtonCue2B ButtonCue3B ButtonCue4B ButtonSyncB ButtonCueB "
              "ButtonPlayB "
              "ButtonFx1A ButtonFx2A ButtonFx1B LedchainLevelmeterA LedchainLevelmeterB");
    // The one control whose label is narrower than its box. The box starts at x 412 and ends at
    // 509, and the 43-wide label covers 466 to 509, directly after the box of ButtonFx1B, which
    // runs from 423 to 466.
    if (name == "ButtonFx2B")
        return {97, 20, 43};
    if (name == "PotiCuemixK")
        return {58, 25, 58};
    return narrow.contains(name) ? Size{43, 20, 43} : Size{58, 20, 58};
}

// Works like s2mk2Size with this family's lists. No name stands in both sets, so the order of the
// two lookups does not affect the result.
Size s4mk2Size(const std::string& name) {
    static const std::set<std::string> arrows = words(
        "ButtonFx1mode ButtonFx2mode ButtonPitchupAc ButtonPitchupBd ButtonPitchdnAc ButtonPitchdnBd PotiHpmix "
        "PotiMicVol ButtonMmaster LedchainLevelmeterA LedchainLevelmeterB LedchainLevelmeterC LedchainLevelmeterD "
        "LedchainLLedA LedchainLLedB LedchainLLedC LedchainLLedD LedchainRLedA LedchainRLedB LedchainRLedC "
        "LedchainRLedD Footswitch");
    // Built once, on the first call, from 6 fixed names, 19 stems for each of the two sides and 8
    // FX buttons, 52 names in all. The stem ButtonCue gives ButtonCueAc and ButtonCueBd; the
    // mixer's ButtonCueA to ButtonCueD are not in the set and keep the 58-wide default.
    static const std::set<std::string> narrow = [] {
        std::set<std::string> all = words("ButtonMsnap ButtonMquant ButtonMsize ButtonMdelete ButtonMrec ButtonMplay");
        for (const char* side : {"Ac", "Bd"})
            for (const std::string& stem :
                 words("LedchainOnairLed LedchainKeylockLed LedchainRemixLed LedchainMasterLed DialLoopmt ButtonLoopin "
                       "ButtonLoopout DialLoopst ButtonPlay1 ButtonPlay2 ButtonPlay3 ButtonPlay4 ButtonCue1 "
                       "ButtonCue2 ButtonCue3 ButtonCue4 ButtonSync ButtonCue ButtonPlay"))
                all.insert(stem + side);
        for (const char* channel : {"A", "B", "C", "D"}) {
            all.insert(std::string("ButtonFx1") + channel);
            all.insert(std::string("ButtonFx2") + channel);
        }
        return all;
    }();
    if (arrows.contains(name))
        return {58, 25, 58};
    return narrow.contains(name) ? Size{43, 20, 43} : Size{58, 20, 58};
}

// Turns a position table into a map from control name to place, asking sizeOf for the dimensions,
// which the rows do not contain. A name that occurs twice keeps the place of its last occurrence.
std::map<std::string, Place> placesOf(const char* rows, Size (*sizeOf)(const std::string&)) {
    std::map<std::string, Place> places;
    std::istringstream in(rows);
    for (std::string line; std::getline(in, line);) {
        std::istringstream row(line);
        std::uint32_t section = 0;
        std::int32_t y = 0;
        // The raw strings begin with a line break, so the first line read is empty. It fails to
        // parse and is skipped here.
        if (!(row >> section >> y))
            continue;
        std::string name;
        std::int32_t x = 0;
        // Reads name and x pairs until one fails. A name without a number ends the row, and
        // whatever follows it on that row is dropped without a message.
        while (row >> name >> x) {
            const Size size = sizeOf(name);
            // The row "0 70 PotiFx1Dw 250" gives section 0 and the box 250, 70, 308, 90 with a
            // label width of 58.
            places[name] = {section, {x, y, x + size.width, y + size.height}, size.label};
        }
    }
    return places;
}

// What differs between the two pictures.
struct Family {
    // Also tells the families apart: the fixture compares it with kS2MK2.name to decide which
    // model and picture to build.
    std::string name;
    // Doubles as the suffix of the test names, so it may hold only letters, digits and
    // underscores.
    std::string panelId;
    std::string sheet;
    // Compared with the size recorded before layout, not with the size the panel has once it is
    // shown.
    QWL::Size mainPanelSize;
    // Written out by hand and not derived from the rows, so that a control lost from both the
    // table and the picture is still noticed.
    std::size_t perSection[3];
    // Counts both decks together. These buttons are the children that follow the menu, and each
    // deck owns half of them.
    std::size_t deckButtons;
    // The menu's top left corner in main-panel coordinates; its size, 193 by 32, is the same for
    // both families.
    QWL::Point menuAt;
    // The main panel's children around the menu.
    std::string beforeMenu;
    std::string afterMenu;
    const char* rows;
    // Supplies the sizes for the names in rows, so the two fields have to come from the same
    // family.
    Size (*sizeOf)(const std::string&);
};

// GoogleTest prints a parameter through this operator when it reports a test; without it the
// output would be a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const Family& family) {
    return out << family.name;
}

// The section counts add up to the 70 names in the rows, and the 28 deck buttons are 14 for each
// deck.
const Family kS2MK2{"Spindra Dirix S2 MK2",
                    "SpindraDirixS2MK2Panel",
                    "SpindraDirixS2MK2.txt",
                    {999, 666},
                    {22, 25, 23},
                    28,
                    {238, 114},
                    "PotiCuemixK",
                    "JogwheelJogturnA",
                    kS2MK2Rows,
                    s2mk2Size};
// The section counts add up to the 132 names in the rows, and the 48 deck buttons are 24 for each
// deck.
const Family kS4MK2{"Spindra Dirix S4 MK2",
                    "SpindraDirixS4MK2Panel",
                    "SpindraDirixS4MK2.txt",
                    {999, 642},
                    {34, 63, 35},
                    48,
                    {242, 117},
                    "PotiMicVol",
                    "ButtonJogmodeAc",
                    kS4MK2Rows,
                    s4mk2Size};

// The family's model and picture, shown under the panel id with the family's sheet.
class SectionStripPictureTest : public PictureTesting::SectionPictureTest<Family> {
protected:
    SectionStripPictureTest() {
        // The callback fills in the model before the picture, because the picture's constructor
        // takes a reference to the model.
        show(
            [](std::unique_ptr<Model>& model, std::shared_ptr<SectionStripPicture>& picture) {
                if (GetParam().name == kS2MK2.name) {
                    model = std::make_unique<SpindraDirixS2MK2ModelBase>();
                    picture = std::make_shared<SpindraDirixS2MK2Widget>(*model);
                } else {
                    model = std::make_unique<SpindraDirixS4MK2ModelBase>();
                    picture = std::make_shared<SpindraDirixS4MK2Widget>(*model);
                }
            },
            kPaneSize);
    }

    // Yields the expected set that shownButtons() is compared with. It comes from the tables and
    // not from the picture, so the two sides of the comparison stay independent.
    std::set<std::string> namesOfSection(std::uint32_t section) const {
        std::set<std::string> names;
        for (const auto& [name, place] : placesOf(GetParam().rows, GetParam().sizeOf))
            if (place.section == section)
                names.insert(name);
        return names;
    }
};

TEST_P(SectionStripPictureTest, TheTreeHoldsOneButtonPerControlFiledUnderItsSectionAndGroupWithTheMenuInItsPlace) {
    const Family& family = GetParam();
    Ids children;
    for (const auto& child : picture->getChildren())
        children.emplace_back(child->getId().view());
    EXPECT_EQ(children, (Ids{"MainPanel", "WidgetNavi", "BoxDragger"}));
    const QWL::Bar& panel = *picture->getMainPanel();
    EXPECT_EQ(std::string(panel.getStyleName().view()), "SubPanel");
    EXPECT_EQ(panel.getDirection(), QWL::kDirectionTopToBottom);
    EXPECT_EQ(mainPanelSizeBeforeLayout, family.mainPanelSize);
    EXPECT_TRUE(panel.isOutOfFlow());
    EXPECT_EQ(picture->getNavigationWidget()->getDirection(), QWL::kDirectionTopToBottom);

    // Records the child order of the main panel. Buttons enter under their control name, since
    // they all share the id AssignableButton, and other children under their id, which is how the
    // menu can be found among them.
    Ids order;
    for (const auto& child : panel.getChildren())
        if (const auto* b = dynamic_cast<const AssignableWidgetBase*>(child.get()))
            order.push_back(b->controlName);
        else
            order.emplace_back(child->getId().view());
    const auto menuAt = std::find(order.begin(), order.end(), "PageSelectionMenu");
    // These two are assertions that end the test, since the code below steps back from menuAt and
    // would leave the range if the menu were first.
    ASSERT_NE(menuAt, order.end());
    ASSERT_NE(menuAt, order.begin());
    EXPECT_EQ(*(menuAt - 1), family.beforeMenu);
    EXPECT_EQ(*(menuAt + 1), family.afterMenu);
    // Subtracting one leaves out the menu itself, so this counts the children behind it.
    EXPECT_EQ(order.end() - menuAt - 1, static_cast<std::ptrdiff_t>(family.deckButtons));

    const auto places = placesOf(family.rows, family.sizeOf);
    std::size_t perSection[3] = {0, 0, 0};
    for (const auto& b : buttons()) {
        const std::string& name = b->controlName;
        SCOPED_TRACE(name);
        const auto place = places.find(name);
        // Has to end the test on failure, because place is dereferenced right after.
        ASSERT_NE(place, places.end()) << "a control the device's tables do not place";
        ++perSection[place->second.section];
        EXPECT_EQ(std::string(b->getId().view()), "AssignableButton");
        EXPECT_EQ(std::string(b->getStyleName().view()), name);
        EXPECT_EQ(b->getDirection(), QWL::kDirectionRightToLeft);
        EXPECT_EQ(property(*b, WidgetPropertyNames::page), "<Page>");
        EXPECT_EQ(property(*b, WidgetPropertyNames::selected), "false");
        // A deck button is one of the last deckButtons children. On the S2 MK2, JogwheelJogturnA
        // directly behind the menu is 28 from the end and counts as deck; PotiCuemixK directly
        // before the menu is 30 from the end and does not.
        const bool deck = order.end() - std::find(order.begin(), order.end(), name) <=
                          static_cast<std::ptrdiff_t>(family.deckButtons);
        // Deck buttons are filed under group 0 of their section, the others under group 8.
        const std::int32_t group = deck ? 0 : 8;
        const auto& filed = picture->widgetMap[place->second.section][group];
        EXPECT_EQ(filed.count(name), 1u) << "group " << group;
        // Keeps at() from throwing when the expectation above has already failed, so the loop goes
        // on to the remaining buttons.
        if (filed.count(name) == 1) {
            EXPECT_EQ(filed.at(name).get(), b.get());
        }
        EXPECT_EQ(picture->widgetMap[0][8].count(name), 1u) << "every button is also under (0, 8)";
    }
    // The loop has shown that each button has a place; equal counts add that no place is left
    // without a button, provided that no name occurs twice.
    EXPECT_EQ(buttons().size(), places.size());
    for (std::uint32_t section = 0; section < 3; ++section)
        EXPECT_EQ(perSection[section], family.perSection[section]) << "section " << section;

    // The list mixes names of both families, and neither picture may have a button for any of
    // them.
    for (const char* push : {"ButtonGainpA", "ButtonJogpushAc", "ButtonLoopmpBd", "ButtonLoopspAc", "ButtonTempop"})
        for (const auto& b : buttons())
            EXPECT_NE(b->controlName, push) << "a push function has no widget of its own";

    // Both deck sections hold the same menu object, so a change made to it in one section is there
    // in the other as well.
    EXPECT_EQ(picture->pageWidgetMap.at(0).at(0).get(), picture->pageWidgetMap.at(2).at(0).get());
    // Accepts three forms of absence: no entry for section 1, an entry without key 0, or a null
    // pointer under that key.
    EXPECT_FALSE(picture->pageWidgetMap.contains(1) && picture->pageWidgetMap.at(1).count(0) == 1 &&
                 picture->pageWidgetMap.at(1).at(0) != nullptr)
        << "the mixer has no page widget";
    EXPECT_EQ(std::string(menu().getId().view()), "PageSelectionMenu");
    EXPECT_EQ(std::string(menu().getStyleName().view()), "PageSelectionStyle");
}

TEST_P(SectionStripPictureTest, EveryButtonHasTheBoxAndLabelOfTheDevicesTablesAndTheMenuItsPlaceInTheDeckSections) {
    const Family& family = GetParam();
    const auto places = placesOf(family.rows, family.sizeOf);
    std::size_t checked = 0;
    for (std::uint32_t section = 0; section < 3; ++section) {
        // Each section is selected and laid out before its boxes are read, so the rectangles
        // belong to the section being shown.
        picture->selectSection(section, true, true, false);
        stage->settle();
        for (const auto& [name, place] : places) {
            if (place.section != section)
                continue;
            SCOPED_TRACE(name);
            // Counted so that the test cannot pass by skipping places; a row with a section
            // outside 0 to 2 would leave the total short at the end.
            ++checked;
            const AssignableWidgetBase& b = button(name);
            EXPECT_EQ(inPanel(b.getAbsoluteRect()), place.box);
            const QWL::Rect label = inPanel(b.getLabelRect());
            EXPECT_EQ(label.right - label.left, place.labelWidth);
            // With the right edge and the width both fixed, the left edge follows: for ButtonFx2B
            // on the S2 MK2 it is 509 - 43 = 466.
            EXPECT_EQ(label.right, place.box.right) << "the label sits at the box's right end";
        }
        // The menu is not active in the mixer section, so its place is checked only in sections 0
        // and 2.
        if (section != 1) {
            const QWL::Rect r = inPanel(menu().getAbsoluteRect());
            EXPECT_EQ(r, (QWL::Rect{family.menuAt.x, family.menuAt.y, family.menuAt.x + 193, family.menuAt.y + 32}));
        }
    }
    EXPECT_EQ(checked, places.size());
}

TEST_P(SectionStripPictureTest, TheStripsThirdsSwitchTheSectionInThePictureTheModelAndTheMapHandler) {
    std::vector<bool> sectionSignals;
    // Declared after the vector its callback writes to, so the connection is destroyed first and
    // cannot reach a vector that is gone.
    const GP::ScopedConnection changes = model->sectionChanged.connect([&](bool b) { sectionSignals.push_back(b); });
    const auto& strip = *picture->getNavigationWidget();

    // The property counts from one while the indices count from zero: section 0 reads S1 and
    // section 2 reads S3.
    EXPECT_EQ(property(*picture, WidgetPropertyNames::section), "S1");
    EXPECT_EQ(shownButtons(), namesOfSection(0));
    EXPECT_EQ(strip.getSection(), 0u);
    EXPECT_TRUE(menu().isActive());
    EXPECT_EQ(property(menu(), WidgetPropertyNames::section), "S1");

    // stripAt(3) lands in the middle third and selects section 1; stripAt(5) lands in the last
    // third and selects section 2.
    stage->click(stripAt(3));
    EXPECT_EQ(property(*picture, WidgetPropertyNames::section), "S2");
    EXPECT_EQ(picture->currentSection, 1u);
    EXPECT_EQ(shownButtons(), namesOfSection(1));
    EXPECT_FALSE(menu().isActive());
    EXPECT_EQ(model->getCurrentSection(), 1u);
    EXPECT_EQ(model->getMapHandler().getCurrentSection(), 1u);
    // One click gives exactly one signal, and the flag it carries is false.
    EXPECT_EQ(sectionSignals, (std::vector<bool>{false}));

    stage->click(stripAt(5));
    EXPECT_EQ(property(*picture, WidgetPropertyNames::section), "S3");
    EXPECT_EQ(shownButtons(), namesOfSection(2));
    EXPECT_TRUE(menu().isActive());
    EXPECT_EQ(property(menu(), WidgetPropertyNames::section), "S3");
    EXPECT_EQ(model->getMapHandler().getCurrentSection(), 2u);
    EXPECT_EQ(sectionSignals.size(), 2u);

    // Repeats section 2 both by click and by call; the signal count has to stay at the two real
    // changes made so far.
    stage->click(stripAt(5));
    picture->selectSection(2, true, false, false);
    EXPECT_EQ(sectionSignals.size(), 2u) << "the current section again changes nothing";
    // The valid indices are 0 to 2, so 3 is the first one out of range. The picture refuses it and
    // stays at section 2, as does the strip.
    picture->selectSection(3, true, true, false);
    EXPECT_EQ(picture->currentSection, 2u) << "no such section";
    EXPECT_EQ(strip.getSection(), 2u);

    // Goes back and forth twice, so that buttons left visible by an earlier switch would turn up
    // as extra names in the set.
    for (const std::uint32_t section : {1u, 2u, 1u, 2u}) {
        picture->selectSection(section, true, true, false);
        EXPECT_EQ(shownButtons(), namesOfSection(section)) << "section 0's buttons stay hidden";
    }
}

TEST_P(SectionStripPictureTest, ALabelRefreshOfThePageSetRelabelsOnlyTheShownDecksButtonsAndKeepsTheSection) {
    stage->click(stripAt(5));
    // A marker text that no refresh would produce, so any button that is relabelled afterwards can
    // be told by having lost it.
    for (const auto& b : buttons())
        b->setLabelText("stale");
    // Section 1 has nothing under group 0, so the refresh that follows must leave every marker in
    // place.
    picture->selectSection(1, false, false, false);
    picture->updateLabels(0);
    for (const auto& b : buttons())
        EXPECT_EQ(b->getLabelEditor()->getButton().getText(), "stale") << "the mixer has no deck controls";

    picture->selectSection(2, false, false, false);
    picture->updateLabels(0);
    const auto& deck = picture->widgetMap[2][0];
    // Only one deck lies in a section: 14 buttons on the S2 MK2 and 24 on the S4 MK2.
    EXPECT_EQ(deck.size(), GetParam().deckButtons / 2);
    // Comparing the two conditions checks both directions at once: a deck button must have lost
    // the marker, and any other button must still have it.
    for (const auto& b : buttons())
        EXPECT_EQ(b->getLabelEditor()->getButton().getText() == "stale", !deck.contains(b->controlName))
            << b->controlName;
    EXPECT_EQ(picture->currentSection, 2u);
    EXPECT_EQ(picture->getNavigationWidget()->getSection(), 2u) << "the strip shows the section again";
}

TEST_P(SectionStripPictureTest, AMarkSetsOnlyItsButtonAndShowingMarkedLabelsHidesTheOthersOfTheSection) {
    stage->click(stripAt(3));
    EXPECT_TRUE(picture->supportsShowAllLabels());
    // The two queries differ for the same button: the picture frames a marked selection but not a
    // plain one.
    EXPECT_FALSE(picture->framesSelection("ButtonFx1B"));
    EXPECT_TRUE(picture->framesMarkedSelection("ButtonFx1B"));
    picture->markSelected("ButtonFx1B");
    for (const auto& b : buttons())
        EXPECT_EQ(property(*b, WidgetPropertyNames::selected), b->controlName == "ButtonFx1B" ? "true" : "false")
            << b->controlName;

    // The mark set above decides what stays visible, so it has to be in place before the labels
    // are hidden.
    picture->showAllLabels(false);
    EXPECT_EQ(shownButtons(false), (std::set<std::string>{"ButtonFx1B"}));
    picture->showAllLabels(true);
    EXPECT_EQ(shownButtons(false), namesOfSection(1));
    picture->clearSelectedMarks();
    EXPECT_EQ(property(button("ButtonFx1B"), WidgetPropertyNames::selected), "false");
}

// The suffix is the panel id because GoogleTest does not allow the spaces in the family name
// within a test name.
INSTANTIATE_TEST_SUITE_P(Families, SectionStripPictureTest, ::testing::Values(kS2MK2, kS4MK2),
                         [](const auto& info) { return info.param.panelId; });

// The S2 MK2's channel B FX buttons: FX 2's wide box lies over FX 1's label, but takes the pointer only on its own.
class S2MK2Overlap : public ::testing::Test {
protected:
    // The order matters: the sheet is loaded before the picture is staged, and section 1 is
    // selected and settled last because both FX buttons belong to the mixer and their label
    // rectangles are read afterwards.
    S2MK2Overlap() {
        EXPECT_TRUE(library.mainSheet().loadText("@import url(\"SpindraDirixS2MK2.txt\");\n"));
        picture = std::make_shared<SpindraDirixS2MK2Widget>(model);
        stage.emplace(picture, kPaneSize, "SpindraDirixS2MK2Panel");
        picture->selectSection(1, true, true, false);
        stage->settle();
    }
    // Releases the stage before the picture it shows, and both while the model and the library
    // scope still exist.
    ~S2MK2Overlap() override {
        stage.reset();
        picture.reset();
    }
    // Looks the button up under section 1, group 8, where the mixer's controls are filed, and
    // returns the middle of its label, not of its box. For ButtonFx2B the two differ: the box
    // centre is at x 460 in the panel, which lies over the label of ButtonFx1B.
    QWL::Point labelCentre(const std::string& name) {
        const QWL::Rect r = picture->widgetMap[1][8].at(name)->getLabelRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // Declared first so that it is destroyed last, after the model and the widgets.
    QWL::Testing::LibraryScope library;
    SpindraDirixS2MK2ModelBase model;
    std::shared_ptr<SpindraDirixS2MK2Widget> picture;
    // Optional because it can be built only after the sheet is loaded and the picture exists,
    // which happens in the constructor's body.
    std::optional<Stage> stage;
};

TEST_F(S2MK2Overlap, APressOnEitherLabelSelectsThatButton) {
    // The decisive press: in panel coordinates the label's centre is at x 444, inside the box of
    // ButtonFx1B (423 to 466) and also inside that of ButtonFx2B (412 to 509).
    stage->click(labelCentre("ButtonFx1B"));
    EXPECT_EQ(selectedIds(model), (Ids{"ButtonFx1B"}));
    // This point, x 487 in the panel, lies in the box of ButtonFx2B alone. The single id expected
    // next also shows that the new selection replaces the previous one.
    stage->click(labelCentre("ButtonFx2B"));
    EXPECT_EQ(selectedIds(model), (Ids{"ButtonFx2B"}));
}

} // namespace
} // namespace OV::SectionStripPictureTesting

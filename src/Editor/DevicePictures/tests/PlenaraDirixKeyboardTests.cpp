// The key-bed keyboard of the keyboard picture under the family's sheet: the notes laid out from the key shapes'
// pictures and margins, the hit tests, the look of each key, the pointer's selection, boundary drags and hovering,
// the zone menus, the frame label over the attached keyboard, and a golden key bed.

#include "PictureTestSupport.h"

#include "PlenaraDirix/PlenaraDirixWidget.h"

#include "OV/Editor/PlenaraDirixControllers.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/TestSupport/ControlTestSupport.h"
#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/PictureCombiner.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OV {
namespace {

using KeyZone = QHL2::Plenara::DirixMK1::KeyZone;
using KeyZones = QHL2::Plenara::DirixMK1::KeyZones;
using KeyType = PlenaraDirixKeys::KeyType;
using PictureTesting::Stage;
using Range = std::pair<int, int>;

// The id handed to the stage together with the picture, and the pane size. The keys take 1005 of
// the 1045 columns, so points past their right end still lie in the pane.
constexpr const char* kPanelId = "PlenaraDirixSPanel";
constexpr QWL::Size kPanelSize{1045, 723};
// Below the black keys, and over their upper part.
constexpr std::int32_t kWhiteY = 70;
// Heights inside the keyboard, counted from its top. With the family's pictures each key has 85
// rows, so both heights hit a key there; with a black shape of 50 rows, 20 hits it and 70 passes
// below it.
constexpr std::int32_t kBlackY = 20;

// The keyboard picture under the family's sheet, in a pane of its size.
class KeyBed : public ::testing::Test {
protected:
    // The sheet is loaded before the picture is built and settled, so that the first layout
    // already finds the key shapes. The check is an EXPECT because a fatal ASSERT cannot be used
    // in a constructor.
    KeyBed() {
        EXPECT_TRUE(library.mainSheet().loadText("@import url(\"PlenaraDirix.txt\");\n"));
        picture = std::make_shared<PlenaraDirixWidget>(model());
        stage = std::make_unique<Stage>(picture, kPanelSize, kPanelId);
        stage->settle();
    }
    // The stage goes before the picture it shows, and both go before the controller whose model
    // the picture was built on.
    ~KeyBed() override {
        stage.reset();
        picture.reset();
    }

    // The cast is unchecked: it relies on the controller's model being of this type. The reference
    // belongs to the controller and is valid as long as that lives.
    PlenaraDirixInstanceModel& model() { return static_cast<PlenaraDirixInstanceModel&>(*controller.getModel()); }
    QHL2::Plenara::DirixMK1::MapHandler& handler() { return model().getMapHandler(); }
    PlenaraDirixKeyboardWidget& keyboard() { return *picture->keybedPanel->keyzoneEditor; }
    // Zones that start at 0 and at each of the given keys, shown.
    void zonesStartingAt(const std::vector<int>& starts) {
        // Each split cuts the zone that holds the key, so the key becomes the first of a new zone.
        // From one zone 0-127, the keys 12 and 24 give 0-11 and 12-127, then 0-11, 12-23 and
        // 24-127.
        for (const int key : starts)
            handler().splitKeyZone(key);
        // Splitting through the handler goes past the keyboard, which has to be told to read the
        // zones again before a test looks at it.
        keyboard().reloadZones();
        stage->settle();
    }
    // Read from the map handler and not from the keyboard, so a comparison shows what was really
    // stored and not merely what is displayed.
    std::vector<Range> ranges() {
        std::vector<Range> out;
        // Kept in a local so that the list being walked lives until the loop ends.
        const KeyZones held = handler().getKeyZones();
        for (const KeyZone& zone : held.zones())
            out.emplace_back(zone.lowerKey(), zone.upperKey());
        return out;
    }
    // The pane point over the note's key (its middle), at the height given.
    QWL::Point over(int note, std::int32_t y) {
        const PlenaraDirixKeyboardWidget::KeyEntry key = keyboard().keyOfNote(note);
        // Key positions count from the keyboard's left edge, while pointer events are given in
        // pane coordinates, so the keyboard's absolute position is added.
        const QWL::Point origin = keyboard().getAbsolutePosition();
        // White keys: the middle of the part no black key covers; black keys: their middle.
        const std::int32_t middle = key.type == KeyType::Black ? key.shape.width / 2 : 6;
        return {origin.x + key.x + middle, origin.y + y};
    }
    // The same point counted from the keyboard's own corner, which is how its children, such as
    // the menu, are anchored.
    QWL::Point local(int note, std::int32_t y) {
        const QWL::Point point = over(note, y);
        return {point.x - keyboard().getAbsolutePosition().x, point.y - keyboard().getAbsolutePosition().y};
    }
    std::set<int> selected() { return model().selectedKeyZoneIndices(); }
    // Looks among the keyboard's direct children, and gives null while no menu is open. The
    // pointer is not an owning one and must not be used after the menu is removed.
    QWL::PopupMenu* contextMenu() {
        for (const auto& child : keyboard().getChildren())
            if (child->getId().view() == "pContextMenu")
                return dynamic_cast<QWL::PopupMenu*>(child.get());
        return nullptr;
    }
    // Empty when no menu is open, so comparing with a list of labels also proves that the menu
    // came up.
    std::vector<std::string> menuItems() {
        std::vector<std::string> labels;
        if (QWL::PopupMenu* menu = contextMenu())
            for (const QWL::MenuItem& item : menu->getMenu()->items)
                labels.push_back(item.label);
        return labels;
    }
    // Does nothing but settle when no menu is open. A menu left behind could be the one
    // contextMenu() finds after the next right click.
    void closeMenu() {
        if (QWL::PopupMenu* menu = contextMenu())
            menu->removeFromParent();
        stage->settle();
    }
    // The pointer is moved there first, so the hovered zone is up to date when the button goes
    // down. Press and release share one point, so no drag comes in between, and settling lays the
    // menu out before it is read.
    void rightPress(QWL::Point at) {
        stage->move(at);
        UIA::MouseEventData data{at.x, at.y, 0, UIA::kMouseButtonRight, UIA::kMousePress};
        stage->pane.onEvent(UIA::kPointerButtonEventCode, &data);
        UIA::MouseEventData up{at.x, at.y, 0, UIA::kMouseButtonRight, UIA::kMouseRelease};
        stage->pane.onEvent(UIA::kPointerButtonEventCode, &up);
        stage->settle();
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse, so the library scope and the controller are there before the picture and outlive
    // it.
    QWL::Testing::LibraryScope library;
    PlenaraDirixController controller{0};
    std::shared_ptr<PlenaraDirixWidget> picture;
    std::unique_ptr<Stage> stage;
};

// Each key starts where the one before ends, shifted by its own margin. Note 0 is 18 wide and note
// 1 starts at 18 - 4 = 14; it is 7 wide and ends at 21, and note 2 starts at 17, so four of its
// columns lie under the black key.
TEST_F(KeyBed, TheFamilysShapesLayTheNotesOutFromTheirPicturesAndMargins) {
    const PlenaraDirixKeyboardWidget& keys = keyboard();
    EXPECT_EQ(keys.layout().size(), 128u);
    EXPECT_EQ(keys.keyOfNote(0).x, 0);
    EXPECT_EQ(keys.keyOfNote(1).x, 14);
    EXPECT_EQ(keys.keyOfNote(2).x, 17);
    EXPECT_EQ(keys.keyOfNote(12).x, 96);
    // The width is where the last key ends: note 127 is 18 wide and covers columns 987 to 1004.
    EXPECT_EQ(keys.contentSize(), (QWL::Size{1005, 85}));
    const std::pair<int, std::int32_t> widths[] = {{0, 18}, {12, 15}, {4, 14}, {127, 18}, {2, 14}, {1, 7}};
    for (const auto& [note, width] : widths) {
        EXPECT_EQ(keys.keyOfNote(note).shape.width, width) << "note " << note;
        EXPECT_EQ(keys.keyOfNote(note).shape.height, 85) << "note " << note;
    }
    // One past the last note gives an entry without a shape, which callers can test instead of
    // having to check the range first.
    EXPECT_EQ(keys.keyOfNote(128).hasShape, false);
    EXPECT_EQ(keyboard().keyPicture.width(), 18) << "the scratch holds the widest key";
    EXPECT_EQ(keyboard().keyPicture.height(), 85);
    // White keys are painted before the black keys, which lie on top.
    EXPECT_EQ(keys.layout().rbegin()->second.type, KeyType::Black);
}

// The splits make note 0 zone 0, note 1 zone 1 and the notes from 2 up zone 2, so a zone index
// tells which of two overlapping keys was hit. Column 15 lies in both note 0 (0 to 17) and note 1
// (14 to 20); column 13 lies in note 0 alone.
TEST_F(KeyBed, TheTopMostKeyIsHitKeyAtIgnoresHeightAndNothingIsHitPastTheContent) {
    zonesStartingAt({1, 2});
    const PlenaraDirixKeyboardWidget& keys = keyboard();
    ASSERT_NE(keys.keyAt({15, kWhiteY}), nullptr);
    EXPECT_EQ(keys.keyAt({15, kWhiteY})->note, 1) << "the black key over note 0's picture";
    EXPECT_EQ(keys.keyAt({15, 500})->note, 1) << "y is not tested";
    EXPECT_EQ(keys.keyAt({13, kWhiteY})->note, 0);
    EXPECT_EQ(keys.zoneAt({15, kBlackY}), 1);
    EXPECT_EQ(keys.zoneAt({13, kBlackY}), 0);
    // Unlike keyAt, zoneAt does test the height: the keys have rows 0 to 84, so row 85 is already
    // outside.
    EXPECT_EQ(keys.zoneAt({15, 85}), -1) << "below the keys";
    EXPECT_EQ(keys.keyAt({1004, 10})->note, 127);
    EXPECT_EQ(keys.keyAt({1005, 10}), nullptr);
    EXPECT_EQ(keys.zoneAt({1005, 10}), -1);
    // A zone edge is a zone index with an edge code: 1 for the zone's first key, 2 for its last
    // and 3 for a key that is both. The default value stands for no edge, and is also the answer
    // for zone -1.
    EXPECT_EQ(keys.edgeAt(-1, {15, 10}), (PlenaraDirixKeyboardWidget::ZoneEdge{}));
    EXPECT_EQ(keys.edgeAt(1, {15, 10}), (PlenaraDirixKeyboardWidget::ZoneEdge{1, 3})) << "a single-key zone";
    EXPECT_EQ(keys.edgeAt(2, {500, 10}), (PlenaraDirixKeyboardWidget::ZoneEdge{})) << "inside the zone";
    // Column 1000 lies in note 127, the last key of zone 2.
    EXPECT_EQ(keys.edgeAt(2, {1000, 10}), (PlenaraDirixKeyboardWidget::ZoneEdge{2, 2}));
}

// Uses a sheet of its own instead of the fixture's, so that some shapes have a picture, one has
// only a size and the others have no rule at all.
TEST(KeyBedShapes, AShapeWithoutPictureTakesItsStyleSizeAndAShapeWithoutTemplateIsNotLaidOutOrHit) {
    QWL::Testing::LibraryScope library;
    ASSERT_TRUE(library.mainSheet().loadText(
        "Bar#KeyShape[shape=whiteLeftMost] { image: url(\"midimapping/pd_key_white_left_most.png\"); }\n"
        "Bar#KeyShape[shape=whiteB] { image: url(\"midimapping/pd_key_white_B.png\"); outer-margin-left: -1; }\n"
        "Bar#KeyShape[shape=black] { width: 7; height: 50; outer-margin-left: -4; }\n"));
    PlenaraDirixController controller(0);
    auto& model = static_cast<PlenaraDirixInstanceModel&>(*controller.getModel());
    // Note 0 becomes zone 0 and the notes from 1 up zone 1, so the zone tells the black key from
    // the white key it overlaps.
    model.getMapHandler().splitKeyZone(1);
    auto keys = std::make_shared<PlenaraDirixKeyboardWidget>(nullptr, &model, 128);
    keys->initBar(QWL::kDirectionTopToBottom, nullptr);
    Stage stage(keys, {2200, 120}, "KeyzoneEditor");
    stage.settle();
    // Note 0 is 18 wide, note 1 black (7 at -4), note 2 14 at -1; the shapes without rule take 16 by 100.
    EXPECT_EQ(keys->keyOfNote(1).x, 14);
    // Note 1 ends at 14 + 7 = 21, and the margin of -1 pulls note 2 back to 20.
    EXPECT_EQ(keys->keyOfNote(2).x, 20);
    EXPECT_EQ(keys->keyOfNote(1).shape.picture, nullptr);
    EXPECT_EQ(keys->keyOfNote(1).shape.height, 50);
    EXPECT_EQ(keys->keyOfNote(4).shape.width, 16);
    EXPECT_EQ(keys->contentSize().height, 100) << "the tallest shape";
    // Column 16 lies in both note 0 and note 1. keyAt looks at the column alone and still names
    // the black key at row 70, whereas zoneAt goes on to the white key once the row is past the
    // black shape's height.
    EXPECT_EQ(keys->keyAt({16, 70})->note, 1);
    EXPECT_EQ(keys->zoneAt({16, 20}), 1) << "the black key's own zone";
    EXPECT_EQ(keys->zoneAt({16, 70}), 0) << "below its 50 rows, the white key under it";

    // Without its template the black shape is gone: no black key is laid out or hit.
    for (const auto& child : keys->getChildren())
        if (const std::string* shape = child->findProperty(WidgetPropertyNames::shape); shape && *shape == "black") {
            // The loop has to end right after the removal, because the list it walks has just
            // changed.
            keys->removeChild(child);
            break;
        }
    // The keys already laid out stay until the keyboard is styled again, so it is marked and then
    // settled.
    keys->markStyleDirty();
    stage.settle();
    EXPECT_FALSE(keys->keyOfNote(1).hasShape);
    // Ten full octaves hold 50 black keys, and the last eight notes, 120 to 127, hold three more,
    // which leaves 75 white keys.
    EXPECT_EQ(keys->layout().size(), 128u - 53u) << "the 53 black keys";
    // With note 1 gone, note 2 moves back to 18 - 1 = 17, so column 20 is inside it.
    EXPECT_EQ(keys->keyAt({20, 20})->note, 2);
    EXPECT_EQ(keys->zoneAt({20, 20}), 1) << "note 2 lies in zone 1";
}

// The zones are 0-11, 12-23, the single key 24 and 25-127. A zone is edited as a copy: fetched,
// changed and then stored with setKeyZone, since changing the copy alone leaves the map as it was.
TEST_F(KeyBed, EachKeyLooksAsItsZoneSelectionHoverAndStateSay) {
    zonesStartingAt({12, 24, 25});
    KeyZone transposed;
    ASSERT_TRUE(handler().getKeyZone(3, transposed));
    transposed.setTranspose(12);
    transposed.setColorIndex(19);
    handler().setKeyZone(3, transposed);
    KeyZone off;
    ASSERT_TRUE(handler().getKeyZone(0, off));
    off.setOff(true);
    handler().setKeyZone(0, off);
    keyboard().reloadZones();
    // Selected after the edits, because the model keeps copies of the selected zones and an
    // earlier selection would have copied the old values.
    model().setSelectedKeyZones({1, 2});
    stage->move(over(14, kWhiteY));
    ASSERT_EQ(keyboard().hoveredZone(), 1);

    const std::set<int> chosen = selected();
    const auto look = [&](int note) { return keyboard().keyLook(keyboard().keyOfNote(note), chosen); };
    EXPECT_TRUE(look(5).grey) << "zone 0 is off";
    EXPECT_FALSE(look(5).marker);
    EXPECT_TRUE(look(14).marker && look(14).tint) << "selected and hovered";
    EXPECT_EQ(look(14).colour, QHL2::Interfaces::Palettes::Plenara[keyboard().zones()[1].colorIndex()].fullScale);
    EXPECT_FALSE(look(13).marker) << "a black key of a wider zone carries no marker";
    EXPECT_TRUE(look(13).tint) << "but the hover tint";
    EXPECT_TRUE(look(24).marker) << "zone 2 is one key";
    // 115 + 12 is 127, the highest note there is, so this key still sounds; the next one up is the
    // first to turn grey.
    EXPECT_FALSE(look(115).grey);
    EXPECT_TRUE(look(116).grey) << "116 + 12 passes 127";
    EXPECT_TRUE(look(127).grey);
    EXPECT_EQ(look(40).colour, 0xFFFF0000u) << "colour 19";
}

// Ctrl is looked at before Shift, so both together toggle. Shift keeps just the unbroken run
// around the nearest selected zone and extends it to the clicked one: from 2, 3 and 6 a click on 0
// gives 0 to 3 and drops 6.
TEST_F(KeyBed, APlainClickSelectsCtrlTogglesFirstAndShiftExtendsFromTheNearestSelectedZone) {
    std::vector<int> starts;
    // Seven splits, at 12 to 84, make zones 0 to 7; the last one runs from 84 to 127.
    for (int key = 12; key < 96; key += 12)
        starts.push_back(key);
    zonesStartingAt(starts); // eight zones of an octave each
    // The sixth key of a zone is white and is neither its first nor its last, so the click does
    // not take hold of a boundary.
    const auto zoneMiddle = [this](int zone) { return over(zone * 12 + 5, kWhiteY); };
    struct Case {
        std::set<int> before;
        int zone;
        std::uint32_t modifiers;
        std::set<int> after;
    };
    const std::uint32_t shift = UIA::kModifierShift;
    const std::uint32_t ctrl = UIA::kModifierCtrl;
    // Edge cases among these: Shift on the only selected zone clears the selection, Shift with
    // nothing selected just selects, and in the last case zones 2 and 6 are equally far from 4 and
    // the lower one wins.
    const Case cases[] = {
        {{4}, 2, 0, {2}},
        {{2, 3, 6}, 0, shift, {0, 1, 2, 3}},
        {{1, 4, 5}, 7, shift, {4, 5, 6, 7}},
        {{3}, 3, shift, {}},
        {{}, 5, shift, {5}},
        {{1}, 4, ctrl | shift, {1, 4}},
        {{1, 4}, 4, ctrl, {1}},
        {{2, 6}, 4, shift, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        model().setSelectedKeyZones(c.before);
        stage->click(zoneMiddle(c.zone), c.modifiers);
        EXPECT_EQ(selected(), c.after) << "zone " << c.zone << " modifiers " << c.modifiers;
        // Holds after each case, even the one that leaves no zone selected.
        EXPECT_TRUE(model().keyZonesSelected);
    }
}

// The key under the pointer becomes the dragged zone's new first or last key, and the neighbour
// gives up or takes over the keys between. Pulling the end of 12-23 to 31 makes the next zone
// start at 32.
TEST_F(KeyBed, DraggingAZonesFirstOrLastKeyMovesThatBoundaryAndKeepsTheZonesContiguous) {
    zonesStartingAt({12, 24});
    stage->press(over(0, kWhiteY));
    EXPECT_EQ(keyboard().drag(), (PlenaraDirixKeyboardWidget::ZoneEdge{0, 1})) << "note 0 starts a lower drag";
    stage->release(over(0, kWhiteY));
    EXPECT_EQ(keyboard().drag(), (PlenaraDirixKeyboardWidget::ZoneEdge{}));

    stage->press(over(23, kWhiteY));
    EXPECT_EQ(keyboard().drag(), (PlenaraDirixKeyboardWidget::ZoneEdge{1, 2}));
    // The press alone selects the zone, before the pointer has moved.
    EXPECT_EQ(selected(), (std::set<int>{1}));
    stage->dragTo(over(28, kWhiteY));
    stage->dragTo(over(31, kWhiteY));
    stage->release(over(31, kWhiteY));
    EXPECT_EQ(ranges(), (std::vector<Range>{{0, 11}, {12, 31}, {32, 127}}));
    EXPECT_EQ(keyboard().zones()[1].upperKey(), 31) << "the keyboard shows the new range";
    // The selection is keyed by zone index, and at() throws if zone 1 is no longer selected.
    EXPECT_EQ(model().selectedKeyZones.at(1).upperKey(), 31) << "the selection's copy follows";

    stage->drag(over(12, kWhiteY), over(4, kWhiteY));
    EXPECT_EQ(ranges(), (std::vector<Range>{{0, 3}, {4, 31}, {32, 127}}));
    // This drag would leave zone 0 without a key. What is checked is what must hold whatever the
    // outcome: the zones start at 0, end at 127 and have neither gap nor overlap.
    stage->drag(over(4, kWhiteY), over(0, kWhiteY));
    const std::vector<Range> after = ranges();
    // Fatal, because front() and back() must not be called on an empty vector.
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front().first, 0);
    EXPECT_EQ(after.back().second, 127);
    for (std::size_t index = 1; index < after.size(); ++index)
        EXPECT_EQ(after[index].first, after[index - 1].second + 1) << "zone " << index;
}

// A press on the only key of a zone cannot tell which boundary is meant, so the drag starts with
// edge 3 and the first move to another key decides: to the left gives 1, to the right 2.
TEST_F(KeyBed, ASingleKeyZoneDraggedLeftBecomesALowerDragAndRightAnUpperDrag) {
    zonesStartingAt({12, 13});
    ASSERT_EQ(ranges(), (std::vector<Range>{{0, 11}, {12, 12}, {13, 127}}));
    stage->press(over(12, kWhiteY));
    EXPECT_EQ(keyboard().drag(), (PlenaraDirixKeyboardWidget::ZoneEdge{1, 3}));
    stage->dragTo(over(12, kWhiteY));
    EXPECT_EQ(keyboard().drag().edge, 3) << "on its own key nothing changes";
    stage->dragTo(over(9, kWhiteY));
    EXPECT_EQ(keyboard().drag(), (PlenaraDirixKeyboardWidget::ZoneEdge{1, 1}));
    stage->release(over(9, kWhiteY));
    EXPECT_EQ(ranges(), (std::vector<Range>{{0, 8}, {9, 12}, {13, 127}}));

    // Puts the zone back to its one key for the second half: the first key returns to 12, the -1
    // leaves the last key alone, and zone 0 grows back to 11.
    handler().setKeyZoneRange(1, 12, -1);
    keyboard().reloadZones();
    stage->settle();
    ASSERT_EQ(ranges(), (std::vector<Range>{{0, 11}, {12, 12}, {13, 127}}));
    stage->press(over(12, kWhiteY));
    stage->dragTo(over(16, kWhiteY));
    EXPECT_EQ(keyboard().drag(), (PlenaraDirixKeyboardWidget::ZoneEdge{1, 2}));
    stage->release(over(16, kWhiteY));
    EXPECT_EQ(ranges(), (std::vector<Range>{{0, 11}, {12, 16}, {17, 127}}));
}

// The zones are 0-11 and 12-127. The pending flag stays set until the stage settles, so each
// settle clears it and the next check sees only the moves made since.
TEST_F(KeyBed, HoveringAsksForOneLayoutPerZoneItEntersNotPerMove) {
    zonesStartingAt({12});
    stage->move(over(2, kWhiteY));
    EXPECT_EQ(keyboard().hoveredZone(), 0);
    EXPECT_TRUE(keyboard().isRelayoutPending());
    stage->settle();
    stage->move(over(4, kWhiteY));
    stage->move(over(5, kWhiteY));
    EXPECT_FALSE(keyboard().isRelayoutPending()) << "the same zone";
    stage->move(over(14, kWhiteY));
    EXPECT_EQ(keyboard().hoveredZone(), 1);
    EXPECT_TRUE(keyboard().isRelayoutPending());
    stage->settle();
    // Leaving the keyboard counts as a change of zone too: a layout is needed to take the tint off
    // the zone left behind.
    stage->move({2, 2}); // outside the keyboard
    EXPECT_EQ(keyboard().hoveredZone(), -1);
    EXPECT_TRUE(keyboard().isRelayoutPending());
}

// The expected labels depend on how many zones there are, how wide the clicked one is, which zones
// are off and whether the click falls in a selection of several. A click outside that selection
// gets the menu for one zone.
TEST_F(KeyBed, TheZoneMenusOfferWhatTheZonesAllowAndOpenBesideThePointer) {
    struct Case {
        const char* what;
        std::vector<int> starts;
        std::vector<int> offZones;
        std::set<int> selection;
        int note;
        std::vector<std::string> items;
    };
    std::vector<int> sixteen;
    // Fifteen splits, at 8 to 120, give sixteen zones of eight keys.
    for (int key = 8; key < 128; key += 8)
        sixteen.push_back(key);
    // Delete is missing where it would leave no zone: with a single zone and with each zone
    // selected. A selection that mixes off and on zones offers both Enable and Disable.
    const Case cases[] = {
        {"one zone", {}, {}, {}, 40, {"Split key zone", "Disable key zone"}},
        {"sixteen zones", sixteen, {}, {}, 40, {"Disable key zone", "Delete key zone"}},
        {"a single-key zone", {12, 13}, {}, {}, 12, {"Disable key zone", "Delete key zone"}},
        {"an off zone", {12}, {1}, {}, 40, {"Split key zone", "Enable key zone", "Delete key zone"}},
        {"one of two selected, off and on",
         {12, 24},
         {1},
         {0, 1},
         14,
         {"Enable key zones", "Disable key zones", "Delete key zones"}},
        {"every zone selected", {12}, {}, {0, 1}, 40, {"Disable key zones"}},
        {"a zone outside the selection",
         {12, 24},
         {},
         {0, 1},
         40,
         {"Split key zone", "Disable key zone", "Delete key zone"}},
    };
    for (const Case& c : cases) {
        // All cases share one model, so each starts by removing zones from the end until one is
        // left. The size is read again at each step because it shrinks, and zone 0 is not removed.
        while (handler().getKeyZones().size() > 1)
            handler().removeKeyZone(handler().getKeyZones().size() - 1);
        // Resets the remaining zone too, since the case before may have changed it.
        handler().setKeyZone(0, KeyZone::defaultZone());
        for (const int key : c.starts)
            handler().splitKeyZone(key);
        for (const int zone : c.offZones)
            model().disableKeyZone(zone);
        model().setSelectedKeyZones(c.selection);
        keyboard().reloadZones();
        stage->settle();
        rightPress(over(c.note, kWhiteY));
        EXPECT_EQ(menuItems(), c.items) << c.what;
        closeMenu();
    }
}

TEST_F(KeyBed, AMenuOpensSixUpAndLeftOfThePointerAndItsActionsReachTheModel) {
    zonesStartingAt({12, 24, 36, 48, 60});
    // Note 40 lies inside zone 3, which runs from 36 to 47.
    const QWL::Point at = over(40, kWhiteY);
    rightPress(at);
    QWL::PopupMenu* menu = contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getStyleName().view(), "TemplateEditStyle");
    const QWL::Point inside = local(40, kWhiteY);
    EXPECT_EQ(menu->getAnchor().left, inside.x - 6);
    EXPECT_EQ(menu->getAnchor().top, inside.y - 6);
    EXPECT_EQ(selected(), (std::set<int>{3})) << "a right click selects the zone first";
    // "Split key zone" at the key under the pointer.
    menu->getMenu()->items.at(0).action();
    EXPECT_EQ(ranges()[3], (Range{36, 39}));
    EXPECT_EQ(ranges()[4], (Range{40, 47}));
    EXPECT_EQ(selected(), (std::set<int>{4}));
    closeMenu();

    // Zones 1, 3 and 4 of seven deleted from the selection's menu: 4, then 3, then 1; zone 0 is left selected.
    model().setSelectedKeyZones({1, 3, 4});
    // Note 14 is in zone 1, which belongs to the selection, so the right click keeps all three
    // zones selected.
    rightPress(over(14, kWhiteY));
    ASSERT_EQ(menuItems().back(), "Delete key zones");
    // A deleted zone's keys go to the zone below it: 40-47 joins 36-39, that joins 24-35 to make
    // 24-47, and 12-23 joins 0-11. Going from the highest index down keeps the lower indices
    // valid.
    contextMenu()->getMenu()->items.back().action();
    EXPECT_EQ(ranges(), (std::vector<Range>{{0, 23}, {24, 47}, {48, 59}, {60, 127}}));
    EXPECT_EQ(selected(), (std::set<int>{0}));
    closeMenu();

    // A menu whose zone went away changes nothing.
    rightPress(over(62, kWhiteY));
    ASSERT_EQ(menuItems().back(), "Delete key zone");
    // The menu was opened for zone 3. Removing zones 3 and 2 leaves just zones 0 and 1, so its
    // index no longer names a zone when the actions run.
    handler().removeKeyZone(3);
    handler().removeKeyZone(2);
    const std::vector<Range> before = ranges();
    model().setSelectedKeyZones({1});
    for (const QWL::MenuItem& item : contextMenu()->getMenu()->items)
        item.action();
    EXPECT_EQ(ranges(), before);
    EXPECT_EQ(selected(), (std::set<int>{1}));
}

TEST_F(KeyBed, TheFrameLabelMarksTheAttachedKeyboardFromItsRootKeyAndHidesWhileDisconnected) {
    QWL::Label& frame = *picture->keybedPanel->keyboardFrame;
    // The values below are stored straight into the model, so the panel is asked for a layout to
    // make the label follow them.
    const auto relayout = [this] {
        picture->keybedPanel->requestLayout();
        stage->settle();
    };
    relayout();
    EXPECT_FALSE(frame.isVisible()) << "disconnected";

    model().connected.store(true);
    model().keyCount.store(61);
    model().rKey.store(36);
    relayout();
    const PlenaraDirixKeyboardWidget& keys = keyboard();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.getText(), "Plenara Dirix S61");
    // The label starts at the root key's left edge and sits directly on top of the keyboard, 14
    // rows high.
    EXPECT_EQ(frame.getPosition(),
              (QWL::Point{keys.getPosition().x + keys.keyOfNote(36).x, keys.getPosition().y - 14}));
    // The width is measured from note 0 and not from the root key: where note 61 starts is how far
    // 61 keys reach.
    EXPECT_EQ(frame.getSize(), (QWL::Size{keys.keyOfNote(61).x - keys.keyOfNote(0).x, 14}));

    model().keyCount.store(88);
    // 88 keys from note 60 would run to note 147, past the last note at 127, so the label cannot
    // have its full width.
    model().rKey.store(60);
    relayout();
    EXPECT_EQ(frame.getText(), "Plenara Dirix S88");
    const std::int32_t right = keys.getPosition().x + keys.getSize().width;
    EXPECT_EQ(frame.getPosition().x + frame.getSize().width, right) << "cut at the keyboard's right edge";

    // The key count and the root key are still set, so the connection alone decides whether the
    // label shows.
    model().connected.store(false);
    relayout();
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(KeyBed, PaintsTheKeyBedWithSelectedHoveredOffAndTransposedZones) {
    zonesStartingAt({24, 36, 37, 48, 72, 96});
    // The ASSERT leaves only this lambda: if a zone cannot be fetched, its edit is skipped, the
    // failure is recorded and the test goes on.
    const auto change = [this](size_t index, auto&& edit) {
        KeyZone zone;
        ASSERT_TRUE(handler().getKeyZone(index, zone));
        edit(zone);
        handler().setKeyZone(index, zone);
    };
    // 0-23 red, 24-35 lime and 36 (one key) red 19, both selected, 37-47 blue, 48-71 orange under the pointer,
    // 72-95 off, 96-127 purple transposed up an octave (greyed from 116).
    change(0, [](KeyZone& z) { z.setColorIndex(0); });
    change(1, [](KeyZone& z) { z.setColorIndex(5); });
    change(2, [](KeyZone& z) { z.setColorIndex(19); });
    change(3, [](KeyZone& z) { z.setColorIndex(10); });
    change(4, [](KeyZone& z) { z.setColorIndex(2); });
    change(5, [](KeyZone& z) { z.setOff(true); });
    change(6, [](KeyZone& z) {
        z.setColorIndex(13);
        z.setTranspose(12);
    });
    keyboard().reloadZones();
    model().setSelectedKeyZones({1, 2});
    stage->move(over(50, kWhiteY));
    // Fatal, because a picture painted without the hover tint could not match the golden one.
    ASSERT_EQ(keyboard().hoveredZone(), 4);

    QWL::BackgroundDrawingCanvas canvas;
    canvas.resize({kPanelSize.width, kPanelSize.height});
    // Filled with opaque black first, so pixels that nothing paints have a known value in the
    // comparison.
    canvas.fill(0xFF000000);
    QWL::Testing::updateAndPaint(stage->pane, canvas);
    const QWL::Rect bed = picture->keybedPanel->getAbsoluteRect();
    UIA::Picture keyBed;
    ASSERT_TRUE(keyBed.setSize(bed.right - bed.left, bed.bottom - bed.top));
    // The canvas has the pane's size, so the panel's absolute position is also its place on the
    // canvas. Only the key bed is cut out, which keeps the rest of the picture from affecting the
    // comparison.
    UIA::copyPictureRect(keyBed, 0, 0, keyBed.width(), keyBed.height(), canvas.getPicture(), bed.left, bed.top);
    QWL::Testing::expectGoldenPng(keyBed, "plenara-dirix-keybed.png");
}

} // namespace
} // namespace OV

/*
 * Checks the mixer display from its parts up to the whole page: the volume and pan texts, the
 * level meter, a single strip, then the page with its rows. The strip tests hand a Track straight
 * to update and read positions back after a layout. The page tests post values instead, such as
 * track lists, the focus or a bank, and read the strips after a render. The result of a value call
 * tells whether the post changed the page at once. Fixtures built on QuietLibraryTest also fail
 * when the widget library reports a message.
 */
#include "GuiTestSupport.h"

#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/MixerPageFocus.h"
#include "OV/dawcontrol/Tracks.h"
#include "OV/dawcontrol/hw/gui/MixerBar.h"
#include "OV/dawcontrol/hw/gui/MultilineTextEdit.h"
#include "OV/dawcontrol/hw/gui/PageMixer.h"
#include "OV/dawcontrol/hw/gui/QWLPage.h"
#include "OV/dawcontrol/hw/gui/TrackListPool.h"

#include "ov/pic/Parameter.h"

#include "OV/GP/ResourceRegistry.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/LevelMeter.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/VectorExt.h"
#include "OV/QWL/WidgetTreeText.h"

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace OV::dawcontrol::hw::gui {
namespace {

using testing::property;
using testing::renderPage;

// From 0.36 up the cases lie on a straight line of 40 dB per unit through 0.85: 0.5 gives (0.5 -
// 0.85) x 40 = -14.0, and 1.0 gives 6.0. At 0.35 that line would give -20.0, but -20.6 is
// expected, so 0.35 and 0.36 sit on either side of the change to a steeper curve. Zero has a text
// of its own, and 0 dB is shown without its unit.
TEST(MixerValueTextTest, LiveVolumesInDecibels) {
    const std::pair<float, const char*> cases[] = {{0.0f, "-inf"},      {0.001f, "-67.8 dB"}, {0.35f, "-20.6 dB"},
                                                   {0.36f, "-19.6 dB"}, {0.5f, "-14.0 dB"},   {0.85f, "0.0"},
                                                   {1.0f, "6.0 dB"}};
    for (const auto& [volume, text] : cases)
        EXPECT_EQ(liveVolumeText(volume), text) << volume;
}

TEST(MixerValueTextTest, PanPositions) {
    // Full pan counts as 50 and the fraction is dropped: 0.25 x 50 = 12.5 shows 12, and 0.01 x 50
    // = 0.5 already shows as the centre. The left side keeps its minus sign next to the letter.
    const std::pair<float, const char*> cases[] = {{0.0f, "C"},   {0.25f, "12 R"}, {-0.5f, "-25 L"}, {0.01f, "C"},
                                                   {-0.01f, "C"}, {1.0f, "50 R"},  {-1.0f, "-50 L"}};
    for (const auto& [pan, text] : cases)
        EXPECT_EQ(panValueText(pan), text) << pan;
}

TEST(LevelMeterTest, FollowsItsTargetWithAPeakThatHoldsUntilZero) {
    QWL::LevelMeter meter;
    // The fall rate of 0 lets the level drop to its target in one tick; the flag before it turns
    // the peak on.
    meter.initLevelMeter(QWL::kDirectionBottomToTop, 1000, true, 0.0f, nullptr);
    const QWL::Rect rectangle{0, 0, 25, 200};
    meter.targetLevel = 500;
    meter.onTimer();
    EXPECT_EQ(meter.shownLevel, 500u);
    auto parts = meter.split(rectangle);
    // 500 of 1000 lights half of the 200 rows, counted from the bottom, so the lit part begins at
    // row 100. The peak equals the level at this point and gets no mark of its own.
    EXPECT_EQ(parts.lit, (QWL::Rect{0, 100, 25, 200}));
    EXPECT_TRUE(parts.peak.isEmpty());

    // 100 of 1000 is 20 rows, from 180 to 200, while the peak still stands at 500.
    meter.targetLevel = 100;
    meter.onTimer();
    parts = meter.split(rectangle);
    EXPECT_EQ(parts.lit, (QWL::Rect{0, 180, 25, 200}));
    EXPECT_EQ(parts.peak, (QWL::Rect{0, 100, 25, 101})); // one pixel just below 100 from the bottom
    // A small level keeps the old peak, as the step before shows; a target of zero clears it in
    // the same tick.
    meter.targetLevel = 0;
    meter.onTimer();
    EXPECT_TRUE(meter.split(rectangle).peak.isEmpty());
}

TEST(LevelMeterTest, AFallRateLetsTheLevelDownOneStepEveryFewTicks) {
    QWL::LevelMeter meter;
    // A fall rate of 2 means one unit down every second tick, with the first step on the first
    // tick after the target drops.
    meter.initLevelMeter(QWL::kDirectionBottomToTop, 1000, false, 2.0f, nullptr);
    meter.targetLevel = 500;
    // Rising is not slowed down: this one tick has to reach 500, or the expected values below
    // would not start at 499.
    meter.onTimer();
    meter.targetLevel = 100;
    const std::uint32_t expected[] = {499, 499, 498, 498, 497};
    for (const std::uint32_t level : expected) {
        meter.onTimer();
        EXPECT_EQ(meter.shownLevel, level);
    }
}

// A meter drawn with a two-frame picture (the Live meters' slots: frame 0 at rest, frame 1 darker).
const char kPicturedMeterSheet[] = "LevelMeter.Pictured { image: url(\"HW/Mixer/mp_bg_meters_live.png\"); "
                                   "animations: 2; background-color: no; }\n";

class LevelMeterPaintTest : public testing::QuietLibraryTest {};

TEST_F(LevelMeterPaintTest, ATwoFramePictureShowsFrameOneOverTheLitPart) {
    // The sheet must be in the registry before the pane asks for it by name. The size leaves out
    // the terminating zero of the string, which is not part of the sheet.
    GP::ResourceRegistry::add(
        GP::InternedString::fromString("STYLESHEET"), GP::InternedString::fromString("Tests/PicturedMeter.txt"), 9003,
        {reinterpret_cast<const std::uint8_t*>(kPicturedMeterSheet), sizeof kPicturedMeterSheet - 1});
    QWLPage pane(60, 138);
    pane.setStyleSheet("Tests/PicturedMeter.txt");
    auto meter = std::make_shared<QWL::LevelMeter>();
    pane.rootBar().addChild(meter, "meter");
    meter->initLevelMeter(QWL::kDirectionBottomToTop, 1000, false, 0.0f, "Pictured");
    pane.rootBar().setFlexChild(meter.get());
    meter->targetLevel = 500;
    // The tick moves the target into the shown level, so it has to come before the render.
    meter->onTimer();
    UIA::Picture picture;
    picture.setSize(60, 138, true);
    picture.fill(0xFF000000);
    GP::Rect rectangle{0, 0, 60, 138};
    pane.render(picture, rectangle, true);
    // Pixels are stored row by row, 60 to a row.
    const auto pixel = [&](std::int32_t x, std::int32_t y) { return picture.pixels()[std::size_t(y) * 60 + x]; };
    // Half of 138 rows is 69, so the border between the frames lies at row 69. Rows 10 and 60 are
    // above it, rows 80 and 130 below, all clear of the border itself.
    EXPECT_EQ(pixel(20, 10), 0xFF141618u); // the upper, unlit half: frame 0
    EXPECT_EQ(pixel(20, 60), 0xFF141618u);
    EXPECT_EQ(pixel(20, 80), 0xFF0C0D0Eu); // the lit half: frame 1
    EXPECT_EQ(pixel(20, 130), 0xFF0C0D0Eu);
}

// A strip as the mixer page's sheet lays it out.
class MixerBarTest : public testing::QuietLibraryTest {
protected:
    // The strip is 120 wide because eight of them fill the 960 pixels that renderPage covers. The
    // sheet and the root widget are set before the layout, so a test starts with sizes and
    // positions already worked out.
    MixerBarTest() {
        m_pane.setSize(120, 272);
        m_pane.setStyleSheet("HW/PageMixer.txt");
        m_pane.setRootWidget(strip, "generic_MixerBar_1");
        layOut();
    }
    // The strip is declared before the pane and therefore outlives it. Taking it out here means
    // the pane does not end with the strip still as its root.
    ~MixerBarTest() override { m_pane.setRootWidget(nullptr, "strip"); }
    // Tests call this again after changing the strip, since positions are read from the last
    // layout. The dirty region is needed by the call only and is dropped.
    void layOut() {
        GP::Region dirty;
        m_pane.update(dirty);
    }

    std::shared_ptr<MixerBar> strip = std::make_shared<MixerBar>();

private:
    QWL::Pane m_pane;
};

TEST_F(MixerBarTest, ANewStripShowsItsInitialTextsAndItsTree) {
    EXPECT_EQ(strip->nameShort->getText(), "X1");
    EXPECT_EQ(strip->value->getText(), "0.0");
    EXPECT_EQ(strip->getTypeName().view(), "MixerBar");
    // These three are placed by the strip's own update and not by the layout of their bar, so they
    // must be out of its flow.
    EXPECT_FALSE(strip->nameLong->getScrollbar().isActive());
    for (const QWL::Widget* free :
         {static_cast<QWL::Widget*>(strip->panStrip.get()), static_cast<QWL::Widget*>(strip->panArrow.get()),
          static_cast<QWL::Widget*>(strip->volumeArrow.get())})
        EXPECT_TRUE(free->isOutOfFlow()) << free->getId().view();
    // The maximum of 1000 is what turns a track's meter value of 0.5 into a target of 500 in the
    // tests below.
    EXPECT_EQ(strip->leftMeter->maximum, 1000u);
    EXPECT_EQ(strip->rightMeter->direction, QWL::kDirectionBottomToTop);
    // The lines are looked up as substrings, so their leading spaces only set a least depth: a
    // widget nested deeper than expected would still be found.
    const std::string tree = QWL::describeWidgetTree(*strip, true);
    for (const char* line :
         {"  m_header Bar style=\"\"", "      m_nameShort Label style=\"MixerNameShort\" text=\"X1\"",
          "      m_nameLong MultilineTextEdit style=\"MixerNameLong\"", "  m_separator Label style=\"MixerSeparator\"",
          "        m_leftMeter LevelMeter style=\"\"", "          m_volumeStripSpacer Bar style=\"\"",
          "      m_value Label style=\"MixerValue\" text=\"0.0\""})
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
}

TEST_F(MixerBarTest, UpdatePlacesStripsAndArrowsThatARelayoutKeeps) {
    const std::int32_t height = strip->volumeStripContainer->getSize().height;
    const std::int32_t width = strip->panStripContainer->getSize().width;
    // The expected numbers in the cases are worked out from these two sizes, so a change in the
    // sheet stops the test here instead of failing every case.
    ASSERT_EQ(height, 130);
    ASSERT_EQ(width, 90);
    struct Case {
        float volume;
        float pan;
        std::int32_t spacer;
        std::int32_t panX;
        std::int32_t panWidth;
    };
    // The spacer takes the part of the 130 rows above the volume: 0.5 leaves 65 and full volume
    // leaves none. The pan strip grows from the centre at 45: -1 covers 0 to 45, and 0.5 covers 22
    // from 45 on, as 22.5 loses its fraction.
    const Case cases[] = {{0.0f, -1.0f, 130, 0, 45}, {0.5f, 0.0f, 65, 45, 0}, {1.0f, 0.5f, 0, 45, 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        Track track;
        track.kind = 0;
        track.volume = c.volume;
        track.pan = c.pan;
        track.meterLeft = 0.5f;
        track.meterRight = 0.25f;
        strip->update(track, kDawLive, kMixerFocusVolume);
        // The layout runs after update on purpose: what update placed has to survive it.
        layOut();
        EXPECT_EQ(strip->volumeStripSpacer->getSize().height, c.spacer);
        // The arrow's middle sits on the lower edge of the spacer, which is why half its height is
        // taken off.
        const std::int32_t arrowY = strip->volumeArrow->getOuterMargin().top +
                                    strip->volumeStripContainer->getPosition().y + c.spacer -
                                    strip->volumeArrow->getSize().height / 2;
        EXPECT_EQ(strip->volumeArrow->getPosition().y, arrowY);
        EXPECT_EQ(strip->panStrip->getPosition().x, c.panX);
        EXPECT_EQ(strip->panStrip->getSize().width, c.panWidth);
        // The pan arrow marks the end of the pan strip away from the centre: for 0.5 it stands at
        // 45 + 22 = 67, for -1 at 0.
        EXPECT_EQ(strip->panArrow->getPosition().x, width / 2 + std::int32_t(width / 2 * c.pan));
        EXPECT_EQ(strip->leftMeter->targetLevel, 500u);
        EXPECT_EQ(strip->rightMeter->targetLevel, 250u);
    }
}

TEST_F(MixerBarTest, TheValueShowsTheDawsTextOnlyForTheKindsThatSendOne) {
    // The sent text and the volume disagree on purpose. A volume of 0.5 reads -14.0 dB when it is
    // worked out here, so the result shows which of the two sources was used. The unlisted kind 7
    // gets an empty text.
    Track track;
    track.volume = 0.5f;
    track.volumeText = "-6.0";
    track.pan = -0.5f;
    const std::pair<std::int32_t, const char*> cases[] = {
        {kDawCubase, "-6.0"}, {kDawLive, "-14.0 dB"}, {kDawLogic, "-6.0"}, {kDawLiveGeneric, "-6.0"}, {7, ""}};
    for (const auto& [kind, text] : cases) {
        strip->update(track, kind, kMixerFocusVolume);
        EXPECT_EQ(strip->value->getText(), text) << kind;
    }
    // With the focus on pan the value follows the pan, and the volume text plays no part.
    strip->update(track, kDawLive, kMixerFocusPan);
    EXPECT_EQ(strip->value->getText(), "-25 L");
}

// Tracks of the given count, kind 0, each "n" with name "Track n".
Tracks makeTracks(std::size_t count) {
    Tracks tracks;
    tracks.resizeTracks(count);
    for (std::size_t i = 0; i < count; ++i) {
        tracks.tracks()[i].label = std::to_string(i + 1);
        tracks.tracks()[i].name = "Track " + std::to_string(i + 1);
        tracks.tracks()[i].kind = 0;
    }
    return tracks;
}

class MixerPageTest : public testing::QuietLibraryTest {
protected:
    explicit MixerPageTest(std::int32_t kind = kDawLive) : page(kPageLiveMixer, kind) {}

    // The cast is unchecked and relies on the rows being MixerBar widgets. An index past the last
    // row throws, so render after posting tracks before calling this.
    MixerBar& strip(std::size_t n) { return static_cast<MixerBar&>(*page.trackList->rows->getChildren().at(n)); }

    PageMixer page;
};

TEST_F(MixerPageTest, RowsComeInWholeBanks) {
    // Rows are rounded up to a multiple of 8: 9 tracks need 16 rows, while 8 stay at 8 and none
    // need none.
    const std::pair<std::size_t, std::uint64_t> cases[] = {{0, 0}, {1, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 24}};
    for (const auto& [count, rows] : cases) {
        page.tracks = makeTracks(count);
        EXPECT_EQ(page.trackRowCount(), rows) << count;
    }
}

TEST_F(MixerPageTest, TheSameTracksTwiceChangeNothingAndATypeChangeDoes) {
    EXPECT_TRUE(page.valueAdded(kParameterTracks, boost::any(makeTracks(5))));
    // This render settles the relayout of the first post, so that one found pending afterwards
    // could only come from the second.
    renderPage(page);
    EXPECT_FALSE(page.valueChanged(kParameterTracks, boost::any(makeTracks(5))));
    EXPECT_FALSE(page.trackList->isRelayoutPending());
    Tracks changed = makeTracks(5);
    changed.tracks()[2].kind = Track::kNoChannel;
    EXPECT_TRUE(page.valueChanged(kParameterTracks, boost::any(changed)));
    renderPage(page);
    // Five tracks make eight rows, so strip 6 exists without a track behind it.
    EXPECT_EQ(property(strip(2), "IsEmpty"), "true");
    // Rows past the last track look empty too.
    EXPECT_EQ(property(strip(6), "IsEmpty"), "true");
    EXPECT_FALSE(strip(6).header->isVisible());
    // A value of the wrong type throws before the page's list is touched, which still has its five
    // tracks.
    EXPECT_THROW(page.valueChanged(kParameterTracks, boost::any(42)), boost::bad_any_cast);
    EXPECT_EQ(page.tracks.size(), 5u);
}

// Lists handed over: a changed one becomes the page's without a copy and the page's former list goes back to the
// pool; an unchanged one goes back itself; nothing the page draws ever does, and the posted value is left empty.
TEST_F(MixerPageTest, HandedListsAreTakenInAndTheSpentOnesGoBack) {
    const auto pool = std::make_shared<TrackListPool>();
    page.returnSpentListsTo(pool);
    // The posted value shares the list with the local pointer, so the test can look at what the
    // page left in it. The result is the page's answer to whether anything changed.
    const auto hand = [this](Tracks tracks) {
        const auto handed = std::make_shared<Tracks>(std::move(tracks));
        const bool changed = page.valueChanged(kParameterTracks, boost::any(handed));
        EXPECT_EQ(*handed, Tracks{}) << "the posted value keeps nothing";
        return changed;
    };

    Tracks drawn = makeTracks(5);
    EXPECT_TRUE(hand(drawn));
    EXPECT_EQ(page.tracks, drawn);
    EXPECT_EQ(pool->keptCount(), 1u); // the page's empty start
    renderPage(page);
    EXPECT_EQ(strip(4).nameShort->getText(), "5");

    EXPECT_FALSE(hand(drawn));
    EXPECT_FALSE(page.trackList->isRelayoutPending());
    EXPECT_EQ(pool->keptCount(), 2u);
    // The pool now keeps the empty start and this list, and gives back the one returned last.
    EXPECT_EQ(pool->take(), drawn) << "the unchanged list posted went back";

    // What the service thread fills next is never what the page draws: the page keeps its list while the pool's
    // list is overwritten, and a changed list swaps with it.
    Tracks refilled = pool->take();
    refilled = makeTracks(2);
    EXPECT_EQ(page.tracks, drawn);
    EXPECT_TRUE(hand(refilled));
    EXPECT_EQ(page.tracks, refilled);
    EXPECT_EQ(pool->take(), drawn) << "the page's former list";
    renderPage(page);
    EXPECT_EQ(property(strip(2), "IsEmpty"), "true");

    // Null hands over no tracks; beyond two the spent lists are freed.
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(page.valueChanged(kParameterTracks, boost::any(std::shared_ptr<Tracks>())), pass == 0);
    EXPECT_EQ(page.tracks, Tracks{});
    // Only the first null post changes the page, from two tracks to none. Three passes are enough
    // to run into the pool's limit.
    EXPECT_EQ(pool->keptCount(), TrackListPool::kKeptLists);
}

TEST_F(MixerPageTest, HandedListsWithoutAPoolStayInThePostedValue) {
    const auto handed = std::make_shared<Tracks>(makeTracks(3));
    EXPECT_TRUE(page.valueAdded(kParameterTracks, boost::any(handed)));
    EXPECT_EQ(page.tracks, makeTracks(3));
    // Without a pool the two lists simply change places.
    EXPECT_EQ(*handed, Tracks{}); // the page's former, empty list
}

TEST_F(MixerPageTest, FocusPanSetsThePanAttributes) {
    page.valueAdded(kParameterTracks, boost::any(makeTracks(3)));
    EXPECT_TRUE(page.valueChanged(kParameterMixerFocus, boost::any(kMixerFocusPan)));
    EXPECT_FALSE(page.valueChanged(kParameterMixerFocus, boost::any(kMixerFocusPan)));
    renderPage(page);
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(property(strip(n), "IsPanControlEnabled"), "true");
        EXPECT_EQ(property(strip(n), "IsVolumeControlEnabled"), "false");
        // The tracks have no pan set, so the value reads as the centre.
        EXPECT_EQ(strip(n).value->getText(), "C");
    }
}

TEST_F(MixerPageTest, LiveSoloSilencesTheOthersButNotReturnsAndMaster) {
    Tracks tracks = makeTracks(3);
    tracks.tracks()[1].soloed = true;
    tracks.resizeReturns(1);
    tracks.returns()[0].kind = Track::kReturn;
    tracks.setMasterPresent(true);
    page.valueAdded(kParameterTracks, boost::any(tracks));
    // For this kind the focus comes from the current track parameter, here 2, and not from a flag
    // in the track.
    page.parameterAdded(ov::pic::Parameter(kParameterCurrentTrack, 0, 100, 2, ""));
    renderPage(page);
    // The rows are three tracks, then the return, then the master. Only the soloed track 1 stays
    // active among the tracks; the last two are not affected.
    const char* active[] = {"false", "true", "false", "true", "true"};
    for (std::size_t n = 0; n < 5; ++n) {
        EXPECT_EQ(property(strip(n), "IsActive"), active[n]) << n;
        EXPECT_EQ(property(strip(n), "DAW"), "live");
        EXPECT_EQ(property(strip(n), "HasFocus"), n == 2 ? "true" : "false") << n;
    }
}

class CubaseMixerPageTest : public MixerPageTest {
protected:
    CubaseMixerPageTest() : MixerPageTest(kDawCubase) {}
};

// Here the selected flag in the track sets the focus, with no current track parameter posted. A
// track muted by another's solo counts as inactive just like a muted one.
TEST_F(CubaseMixerPageTest, FocusFollowsTheTracksFlagAndMuteDecidesActivity) {
    Tracks tracks = makeTracks(3);
    tracks.tracks()[0].selected = true;
    tracks.tracks()[1].muted = true;
    tracks.tracks()[2].mutedBySolo = true;
    page.valueAdded(kParameterTracks, boost::any(tracks));
    renderPage(page);
    EXPECT_EQ(property(strip(0), "HasFocus"), "true");
    EXPECT_EQ(property(strip(1), "HasFocus"), "false");
    EXPECT_EQ(property(strip(0), "IsActive"), "true");
    EXPECT_EQ(property(strip(1), "IsActive"), "false");
    EXPECT_EQ(property(strip(2), "IsActive"), "false");
    EXPECT_EQ(property(strip(0), "DAW"), "cubase");
}

TEST_F(MixerPageTest, ABankScrollsToItsFirstRowClampedToTheRange) {
    page.valueAdded(kParameterTracks, boost::any(makeTracks(20)));
    // A bank before the first layout waits for it.
    EXPECT_FALSE(page.valueAdded(kParameterMixerPage, boost::any(std::uint32_t(1))));
    renderPage(page);
    EXPECT_EQ(page.mixerPage, 1u);
    EXPECT_FALSE(page.valueChanged(kParameterMixerPage, boost::any(std::uint32_t(1))));
    EXPECT_TRUE(page.valueChanged(kParameterMixerPage, boost::any(std::uint32_t(3))));
    // The scroll gets 20 timer updates to come to its end, with a render after each.
    for (int tick = 0; tick < 20; ++tick) {
        page.parameterChanged(kTimerUpdate, 0);
        renderPage(page);
    }
    const auto& scrollbar = *page.trackList->scrollbar;
    // Row 23 would start at 23 x 120; the scroll bar holds it to the last position (24 rows less one page).
    EXPECT_EQ(scrollbar.getPosition(), scrollbar.maximumPosition());
    // 20 tracks make 24 rows and a page shows 8, so the last position starts at row 24 - 8 = 16.
    EXPECT_EQ(page.trackList->firstShown, 16u);
    // The cast wants the exact type: a plain int is refused although its value would fit.
    EXPECT_THROW(page.valueChanged(kParameterMixerPage, boost::any(3)), boost::bad_any_cast);
}

} // namespace
} // namespace OV::dawcontrol::hw::gui

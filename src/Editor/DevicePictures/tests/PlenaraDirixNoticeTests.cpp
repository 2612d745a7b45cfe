// The keyboard picture's footer and firmware notice: a committed name renames the selected zones and "Add" adds a
// zone; the "New Features" notice for firmware older than 69 (or none reported), once per connection, gone when the
// keyboard leaves, suppressed by the user's setting, whose checkbox writes it at once, and "Download" handing the
// firmware page to the desktop's opener (a recording xdg-open first on PATH).

#include "DesktopOpenerRecorder.h"
#include "PictureTestSupport.h"

#include "PlenaraDirix/PlenaraDirixWidget.h"

#include "OV/DevicePictures/ModalOverlay.h"
#include "OV/Editor/PlenaraDirixControllers.h"
#include "OV/GP/Registry.h"
#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/TextEdit.h"
#include "OV/TestSupport/ControlTestSupport.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace OV {
namespace {

using PictureTesting::Stage;

// Runs the picture against a settings folder and a registry of its own, so that the notice's
// setting starts unset in each test. The picture is not built here but by show(), because some
// tests must first put the keyboard's state into the model.
class KeyboardNotice : public ::testing::Test {
protected:
    KeyboardNotice() {
        GP::setRegistryRoot("Assignery");
        // The editor's whole look, which draws the notice too.
        EXPECT_TRUE(library.mainSheet().loadText("@import url(\"DefaultStyles.txt\");\n"));
    }
    // The registry is shut down after the widgets are gone and, as the members outlive this body,
    // before the settings folder goes.
    ~KeyboardNotice() override {
        model().connected.store(false);
        stage.reset();
        picture.reset();
        GP::shutdownRegistry();
    }
    PlenaraDirixInstanceModel& model() { return static_cast<PlenaraDirixInstanceModel&>(*controller.getModel()); }
    // The settle runs the first layout, which is where a keyboard already connected at creation
    // gets its notice.
    void show() {
        picture = std::make_shared<PlenaraDirixWidget>(model());
        stage = std::make_unique<Stage>(picture, QWL::Size{1045, 723}, "PlenaraDirixSPanel");
        stage->settle();
    }
    // The keyboard comes (with its firmware) or goes, as the application reports it.
    void connection(bool connected, std::int32_t firmware = 60) {
        // The model is brought up to date before the picture is told, because the call passes no
        // firmware version. -1 stands for none reported; a departure stores it whatever the
        // argument. The default of 60 is old enough for the notice.
        model().firmwareVersion.store(connected ? firmware : -1);
        model().connected.store(connected);
        picture->onDeviceChange(connected);
        stage->settle();
    }
    // Looked up afresh at each use, since closing the notice or losing the keyboard makes an
    // earlier pointer stale; null when none is shown.
    IModalOverlay* notice() { return PictureTesting::shownNotice(*picture); }
    std::int32_t setting() {
        // Starts at -1 so that a setting never written can be told from a written 0 or 1. The
        // value is read back from the registry, not from the picture.
        std::int32_t value = -1;
        GP::registryGetInt(PlenaraDirixWidget::kNoticeSetting, -1, value, GP::kRegistryScopeUser);
        return value;
    }

    // Declared first, so the folder is in place before the constructor's body opens the registry
    // and outlasts its shutdown.
    Platform::Testing::SettingsTestFolder settings;
    QWL::Testing::LibraryScope library;
    PlenaraDirixController controller{0};
    std::shared_ptr<PlenaraDirixWidget> picture;
    std::unique_ptr<Stage> stage;
};

TEST_F(KeyboardNotice, ACommittedNameRenamesTheSelectedZonesAndAddAddsAZone) {
    show();
    // One split turns the single zone into two, indices 0 and 1, and both are then selected.
    model().getMapHandler().splitKeyZone(40);
    model().setSelectedKeyZones({0, 1});
    picture->keyZoneNameEdit->textCommitted("Split");
    EXPECT_EQ(model().getMapHandler().getKeyZones()[0].label(), "Split");
    EXPECT_EQ(model().getMapHandler().getKeyZones()[1].label(), "Split");
    stage->settle();
    // The field can show the name because both zones now share it.
    EXPECT_EQ(picture->keyZoneNameEdit->getText(), "Split");

    // A real click, which needs the button's place from the layout settled just before. The zone
    // added to the two gets index 2 and replaces the selection.
    stage->click(PictureTesting::centreOf(*picture->insertKeyZoneButton));
    EXPECT_EQ(model().getMapHandler().getKeyZones().size(), 3u);
    EXPECT_EQ(model().selectedKeyZoneIndices(), (std::set<int>{2})) << "the new zone is selected";
}

TEST_F(KeyboardNotice, OldOrUnreportedFirmwareShowsTheNoticeOncePerConnection) {
    show();
    EXPECT_EQ(notice(), nullptr) << "disconnected";
    // 68 is the newest version that still gets the notice; -1 is a connected keyboard that
    // reported none.
    const std::int32_t versions[] = {68, -1};
    for (const std::int32_t firmware : versions) {
        connection(true, firmware);
        ASSERT_NE(notice(), nullptr) << firmware;
        EXPECT_EQ(notice()->title->getText(), "New Features");
        EXPECT_TRUE(picture->newFeaturesNoticeShown);
        notice()->onButton("Close", 0);
        stage->settle();
        EXPECT_EQ(notice(), nullptr);
        // A second arrival with no departure between counts as the same connection, so the closed
        // notice stays away. The departure below clears the flag and lets the next round show it
        // again.
        connection(true, firmware);
        EXPECT_EQ(notice(), nullptr) << "once per connection";
        connection(false);
        EXPECT_FALSE(picture->newFeaturesNoticeShown);
    }
    connection(true, 69);
    EXPECT_EQ(notice(), nullptr) << "firmware 69 has the features";

    connection(false);
    connection(true, 68);
    ASSERT_NE(notice(), nullptr);
    // The notice is left open here on purpose: the departure itself has to take it down.
    connection(false);
    EXPECT_EQ(notice(), nullptr) << "the keyboard left";
    connection(true, 68);
    EXPECT_NE(notice(), nullptr) << "back after the reconnection";
}

TEST_F(KeyboardNotice, AKeyboardConnectedWhenThePictureIsBuiltGetsTheNoticeAtTheFirstLayout) {
    model().firmwareVersion.store(50);
    model().connected.store(true);
    show();
    // The constructor had set this flag; the first layout uses it up, so later layouts do not
    // raise the notice again.
    EXPECT_FALSE(picture->connectedAtCreation);
    EXPECT_NE(notice(), nullptr);
}

TEST_F(KeyboardNotice, TheCheckboxWritesTheSettingAtOnceAndTheSettingSuppressesTheNotice) {
    show();
    connection(true, 68);
    ASSERT_NE(notice(), nullptr);
    // The second argument is the checkbox's new state, 1 for ticked; the plain buttons are given
    // 0.
    notice()->onButton(IModalOverlay::kCheckboxText, 1);
    EXPECT_EQ(setting(), 1);
    EXPECT_NE(notice(), nullptr) << "the checkbox does not close it";
    notice()->onButton(IModalOverlay::kCheckboxText, 0);
    EXPECT_EQ(setting(), 0);
    // Leaves the setting at 1 for the reconnection below, which would otherwise show the notice.
    notice()->onButton(IModalOverlay::kCheckboxText, 1);
    notice()->onButton("Close", 0);
    connection(false);
    connection(true, 68);
    EXPECT_EQ(notice(), nullptr) << "the user asked not to see it again";
}

TEST_F(KeyboardNotice, DownloadHandsExactlyTheFirmwarePageToTheDesktopsOpener) {
    // Has to be in place before "Download" is pressed, or the desktop's real opener would be
    // started.
    PictureTesting::DesktopOpenerRecorder opener;
    show();
    connection(true, 68);
    ASSERT_NE(notice(), nullptr);
    notice()->onButton("Download", 0);
    // The opener runs as a process of its own, so its record arrives later; the newline tells that
    // the whole line is written.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return opener.opened().find('\n') != std::string::npos; },
                                       std::chrono::seconds(10)));
    EXPECT_EQ(opener.opened(), "https://www.orvanta.example/pdbd-firmware-update-win\n");
    stage->settle();
    EXPECT_EQ(notice(), nullptr) << "Download closes the notice";
}

// A 61-key keyboard from note 36 with four zones (the second selected), without and with the notice over it.
TEST_F(KeyboardNotice, PaintsTheAttachedKeyboardWithItsZonesAndTheNoticeOverIt) {
    // Three splits make four zones, one for each entry of the colour list below.
    QHL2::Plenara::DirixMK1::MapHandler& handler = model().getMapHandler();
    for (const int key : {48, 60, 72})
        handler.splitKeyZone(key);
    const std::uint32_t colours[] = {0, 9, 5, 13};
    for (std::size_t index = 0; index < std::size(colours); ++index) {
        // getKeyZone fills this local zone, so the new colour reaches the handler through
        // setKeyZone.
        QHL2::Plenara::DirixMK1::KeyZone zone;
        ASSERT_TRUE(handler.getKeyZone(index, zone));
        zone.setColorIndex(colours[index]);
        handler.setKeyZone(index, zone);
    }
    // 61 keys from note 36 run to note 96. The state is set before show() so that the picture is
    // built with the keyboard attached, and firmware 69 keeps the notice out of the first image.
    model().keyCount.store(61);
    model().rKey.store(36);
    model().firmwareVersion.store(69);
    model().connected.store(true);
    show();
    model().setSelectedKeyZones({1});
    // The selection changed after the picture was built, so the zones are reloaded and a layout
    // requested before painting.
    picture->keybedPanel->keyzoneEditor->reloadZones();
    picture->requestLayout();
    QWL::BackgroundDrawingCanvas canvas;
    // Each painting starts from opaque black, so nothing of the first image remains in the second.
    // The reference returned is to the canvas's own picture and shows the latest painting.
    const auto paint = [this, &canvas]() -> const UIA::Picture& {
        canvas.resize({1045, 723});
        canvas.fill(0xFF000000);
        QWL::Testing::updateAndPaint(stage->pane, canvas);
        return canvas.getPicture();
    };
    ASSERT_EQ(notice(), nullptr);
    EXPECT_EQ(picture->keybedPanel->keyboardFrame->getText(), "Plenara Dirix S61");
    QWL::Testing::expectGoldenPng(paint(), "plenara-dirix-s61.png");

    // The notice is decided when a keyboard arrives, so the firmware is lowered through a
    // departure and a new arrival.
    connection(false);
    connection(true, 68);
    ASSERT_NE(notice(), nullptr);
    // A notice's title is in the notice colour (the warning colour), not the error overlay's.
    EXPECT_EQ(notice()->title->getStyleColor("foreground-color", 0), 0xFFF2C94Cu);
    QWL::Testing::expectGoldenPng(paint(), "plenara-dirix-s61-notice.png");
}

} // namespace
} // namespace OV

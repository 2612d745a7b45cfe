// The Brakka Studio picture's touch-sensitivity firmware notice over a unit whose proxy talks to a recording hardware
// server: shown for firmware below 22 once per connection and again after a reconnection, the firmware asked once
// per connection however many layout passes look at the unit, suppressed by the user's setting that its checkbox
// writes, and "Download" handing the updater page to the desktop's opener (a recording xdg-open first on PATH) only
// when the setting holds an https address of that page.

#include "DesktopOpenerRecorder.h"
#include "PictureTestSupport.h"

#include "BrakkaStudio/BrakkaStudioWidget.h"
#include "OV/DevicePictures/ModalOverlay.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/GP/Registry.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/MultilineText.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "OV/TestSupport/TestHardwareServer.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace OV {
namespace BrakkaStudioNoticeTesting {

namespace Codes = QHL2::Codes;
using PictureTesting::Stage;

// The tests follow one pattern: show() builds the picture, connection() reports the unit, notice()
// tells what is on screen and firmwareQueries() what the unit was asked. show() must come before
// connection() and relayout(), which use the picture and the stage without a null check.
class BrakkaStudioNotice : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because a skip leaves SetUp at once. TearDown still runs after a skip, so it
        // has to cope with a null stage and picture and a server that was not started.
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
        GP::setRegistryRoot("Assignery");
        // Installed before the server starts, so that not even the first request can miss it.
        server.setRequestHandler([this](QHL2::Message& message) {
            // Returning false means this handler has not answered. Tests clear firmwareAnswered to
            // act as a unit whose firmware version can't be obtained.
            if (message.code() != Codes::FirmwareVersion || !firmwareAnswered.load())
                return false;
            // The version goes into the message's subject word, and setReply then names that same
            // word, by offset and size, as the reply. The two offsets must stay equal.
            message.setWord(QHL2::WordFrame::kSubjectOffset, firmware.load());
            message.setReply(QHL2::WordFrame::kSubjectOffset, QHL2::WordFrame::kWordSize);
            return true;
        });
        ASSERT_TRUE(server.start());
        auto proxy = std::make_unique<QHL2::BrakkaStudio::Controller>();
        ASSERT_TRUE(proxy->attach("unit", QHL2::FourCC::EditorApplication, QHL2::FourCC::MidiClient, nullptr));
        // Ownership of the attached proxy passes to the model, so later code reaches it through
        // model.getController().
        model.setController(std::move(proxy));
    }
    void TearDown() override {
        // Taken down in reverse: the stage that shows the picture, the picture, then the server
        // its model's proxy talks to, and the registry last.
        stage.reset();
        picture.reset();
        server.stop();
        GP::shutdownRegistry();
    }
    void show() {
        picture = BrakkaStudioWidget::create(model);
        stage = std::make_unique<Stage>(picture, QWL::Size{895, 721}, "BrakkaStudioPanel");
        stage->settle();
    }
    // The unit comes or goes, as the application reports it.
    void connection(bool connected) {
        // The model is updated before the picture is told, so the picture finds the new state when
        // it looks at its unit. Settling then runs the pending layout, after which the notice can
        // be checked.
        model.setConnected(connected);
        picture->onDeviceChange(connected);
        stage->settle();
    }
    // Another layout pass of the picture in its pane.
    void relayout() {
        picture->requestLayout();
        stage->settle();
    }
    // Null when no notice is showing, so tests assert on it before they use its parts.
    IModalOverlay* notice() { return PictureTesting::shownNotice(*picture); }
    // The notice's buttons and its checkbox's title, each enabled, in creation order.
    std::vector<std::string> controlTexts() {
        std::vector<std::string> texts;
        for (const auto& child : notice()->buttonBar->getChildren()) {
            if (auto* button = dynamic_cast<QWL::Button*>(child.get())) {
                EXPECT_TRUE(button->isEffectivelyEnabled()) << button->getText();
                texts.push_back(button->getText());
            }
            // A button is itself a child of the bar, while the checkbox is nested inside one, so
            // its title has to be searched for. The cast to a reference throws if the title is not
            // a label.
            if (QWL::Widget* title = PictureTesting::find(*child, {"OverlayCheckboxTitle"})) {
                EXPECT_TRUE(PictureTesting::find(*child, {"OverlayCheckbox"})->isEffectivelyEnabled());
                texts.push_back(dynamic_cast<QWL::Label&>(*title).getText());
            }
        }
        return texts;
    }
    std::size_t firmwareQueries() {
        std::uint32_t version = 0;
        // This round trip serves as a barrier: once it is answered, the requests sent before it
        // have reached the server and the count is complete. The count is not reset on a
        // reconnection, so two connections that each ask once give 2.
        EXPECT_TRUE(model.getController()->getServiceVersion(version)) << "the requests before it arrived";
        return server.countOf(Codes::FirmwareVersion);
    }
    std::int32_t setting() {
        // Starting from -1, and passing it as the default, keeps a setting that was never written
        // apart from a stored 0 or 1.
        std::int32_t value = -1;
        GP::registryGetInt(BrakkaStudioWidget::kNoticeSetting, -1, value, GP::kRegistryScopeUser);
        return value;
    }

    Platform::Testing::SettingsTestFolder settings;
    QHL2::IPCTesting::PipeFolderScope pipes;
    // The temporary controller exists only to supply the product id that the server's options are
    // made from.
    QHL2::IPCTesting::TestHardwareServer server{
        QHL2::IPCTesting::serviceOptionsFor(QHL2::BrakkaStudio::Controller().modelProfile().productId)};
    // Both values are atomic so that a test can change them while the request handler reads them.
    // 21 is the highest version that still brings up the notice.
    std::atomic<std::uint32_t> firmware{21};
    std::atomic<bool> firmwareAnswered{true};
    BrakkaStudioModelBase model;
    std::shared_ptr<BrakkaStudioWidget> picture;
    std::unique_ptr<Stage> stage;
};

TEST_F(BrakkaStudioNotice, FirmwareBelow22ShowsTheNoticeOncePerConnectionAndAgainAfterAReconnection) {
    show();
    EXPECT_EQ(notice(), nullptr) << "disconnected";
    connection(true);
    ASSERT_NE(notice(), nullptr);
    EXPECT_EQ(notice()->title->getText(), "Touch-Sensitive Knobs");
    ASSERT_EQ(notice()->bodyWidgets.size(), 2u);
    EXPECT_EQ(dynamic_cast<QWL::MultilineLabel&>(*notice()->bodyWidgets[0]).getText(),
              "In Assignery you have access to new touch sensitivity features for BRAKKA STUDIO. To enable these "
              "features, you have to update the firmware on your BRAKKA STUDIO hardware.");
    EXPECT_EQ(dynamic_cast<QWL::MultilineLabel&>(*notice()->bodyWidgets[1]).getText(),
              "Please download the Flashwell from the OV website and follow the indicated steps.");
    EXPECT_EQ(controlTexts(), (std::vector<std::string>{"Download", "Close", IModalOverlay::kCheckboxText}));

    notice()->onButton("Close", 0);
    stage->settle();
    EXPECT_EQ(notice(), nullptr) << "Close closes it";
    // Neither the extra layout passes nor a second report of a connection that already exists
    // counts as a new connection, so the notice stays away and the query count stays at 1.
    for (int pass = 0; pass < 5; ++pass)
        relayout();
    connection(true);
    EXPECT_EQ(notice(), nullptr) << "once per connection";
    EXPECT_EQ(firmwareQueries(), 1u) << "one firmware query for the connection, however many passes look";

    connection(false);
    // Losing the unit clears this flag, which is what lets the next connection ask for the
    // firmware and show the notice again.
    EXPECT_FALSE(picture->noticeShown);
    connection(true);
    EXPECT_NE(notice(), nullptr) << "back after the reconnection";
    EXPECT_EQ(firmwareQueries(), 2u);
    // The notice is still open here and no button is pressed: the disconnection alone must close
    // it.
    connection(false);
    EXPECT_EQ(notice(), nullptr) << "the unit left and took it";
}

TEST_F(BrakkaStudioNotice, Firmware22OrAnUnansweredQueryShowsNothingAndAsksOncePerConnection) {
    // The limit itself: 21 brings up the notice, 22 no longer does.
    firmware = 22;
    show();
    connection(true);
    for (int pass = 0; pass < 5; ++pass)
        relayout();
    EXPECT_EQ(notice(), nullptr);
    EXPECT_EQ(firmwareQueries(), 1u);

    firmwareAnswered = false;
    connection(false);
    connection(true);
    // The unanswered query still counts as this connection's one attempt. Another layout pass must
    // not ask again, so the total is 2: one for the answered connection and one for this.
    relayout();
    EXPECT_EQ(notice(), nullptr) << "no version: no notice";
    EXPECT_EQ(firmwareQueries(), 2u);
}

TEST_F(BrakkaStudioNotice, AUnitConnectedWhenThePictureIsBuiltGetsTheNoticeAtTheFirstLayout) {
    // Set on the model directly because there is no picture yet to notify. No onDeviceChange call
    // follows, so the notice has to come from the pending flag, which the first layout clears.
    model.setConnected(true);
    show();
    EXPECT_FALSE(picture->noticePending);
    EXPECT_NE(notice(), nullptr);
    model.setConnected(false);
}

TEST_F(BrakkaStudioNotice, TheTickedCheckboxIsStoredAndTheNoticeNeverShowsAgain) {
    show();
    connection(true);
    ASSERT_NE(notice(), nullptr);
    // The second argument carries the checkbox's state, 1 for ticked, and is what ends up in the
    // setting. The plain buttons pass 0.
    notice()->onButton(IModalOverlay::kCheckboxText, 1);
    EXPECT_NE(notice(), nullptr) << "the checkbox leaves it open";
    EXPECT_EQ(setting(), 1);
    // Shutting the registry down and setting its root again makes the next read come from the
    // stored file and not from values held in memory.
    GP::shutdownRegistry();
    GP::setRegistryRoot("Assignery");
    EXPECT_EQ(setting(), 1) << "the settings file holds it";
    notice()->onButton("Close", 0);
    for (int reconnection = 0; reconnection < 2; ++reconnection) {
        connection(false);
        connection(true);
        EXPECT_EQ(notice(), nullptr);
    }
    // The one query dates from the first connection. The two reconnections add none, so the
    // setting must be looked at before the unit is asked.
    EXPECT_EQ(firmwareQueries(), 1u) << "a suppressed notice asks the unit nothing";
    connection(false);
}

// "Download" opens what the setting names only when it is an https address whose path is the updater page's.
TEST_F(BrakkaStudioNotice, DownloadOpensOnlyAnHttpsAddressOfTheUpdaterPage) {
    PictureTesting::DesktopOpenerRecorder opener;
    struct Case {
        // Null stands for a deleted setting, in which case the default location is opened.
        const char* setting;
        bool opened;
    };
    // Another host and a port are accepted, as the mirror on 8443 shows. The scheme must be https,
    // a host must be present, a user part is refused, and the path must be the page's own, with no
    // further segments after it.
    const Case cases[] = {
        {nullptr, true},
        {"https://mirror.orvanta.example:8443/bst-device-updater-win", true},
        {"file:///bin/sh", false},
        {"http://downloads.orvanta.example/bst-device-updater-win", false},
        {"https://downloads.orvanta.example/bst-device-updater-win/../../etc/passwd", false},
        {"https://user@downloads.orvanta.example/bst-device-updater-win", false},
        {"https:///bst-device-updater-win", false},
        {"", false},
    };
    show();
    // Holds everything the opener should have recorded so far, one address per line. A refused
    // address adds nothing, so if it were opened after all, the extra line would spoil the next
    // comparison.
    std::string expected;
    for (const Case& c : cases) {
        if (c.setting == nullptr)
            GP::registryDeleteValue(BrakkaStudioWidget::kUpdaterLocationSetting, GP::kRegistryScopeUser);
        else
            GP::registrySetString(BrakkaStudioWidget::kUpdaterLocationSetting, c.setting, GP::kRegistryScopeUser);
        // The notice appears once per connection and "Download" closes it, so each case needs a
        // reconnection to get a new one.
        connection(false);
        connection(true);
        ASSERT_NE(notice(), nullptr);
        notice()->onButton("Download", 0);
        stage->settle();
        // Checked for refused addresses too: the notice closes whether or not anything is opened.
        EXPECT_EQ(notice(), nullptr) << "Download closes the notice";
        if (c.opened) {
            expected += (c.setting != nullptr ? c.setting : BrakkaStudioWidget::kDefaultUpdaterLocation);
            expected += "\n";
            // The opener records the address on its own time, so the test polls for up to ten
            // seconds instead of comparing at once.
            ASSERT_TRUE(TestSupport::waitUntil([&] { return opener.opened() == expected; }, std::chrono::seconds(10)))
                << opener.opened();
        }
    }
    // A last, valid address: once it is recorded, nothing the refused ones would have started came before it.
    GP::registryDeleteValue(BrakkaStudioWidget::kUpdaterLocationSetting, GP::kRegistryScopeUser);
    connection(false);
    connection(true);
    notice()->onButton("Download", 0);
    // The full record is now three lines: the default, the mirror and the default again.
    expected += std::string(BrakkaStudioWidget::kDefaultUpdaterLocation) + "\n";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return opener.opened() == expected; }, std::chrono::seconds(10)))
        << opener.opened();
    connection(false);
}

} // namespace BrakkaStudioNoticeTesting
} // namespace OV

// The start-up splash over the running editor's main window on the headless window system: its widget tree, its
// texts, and its place in the middle of the primary monitor's work area.

#include "EditorTestSupport.h"

#include "OV/Assignery/AssignerySplashScreen.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/QWL/Label.h"
#include "OV/UIA/Monitors.h"
#include "OV/UIA/TimerJob.h"

#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace OV;
using namespace OV::AssigneryTesting;

namespace {

QWL::Widget* childWithId(const QWL::Widget& parent, std::string_view id) {
    for (const auto& child : parent.getChildren()) {
        if (child->getId().view() == id)
            return child.get();
    }
    return nullptr;
}

// Notes the splash's window once it is up, then ends (which closes the splash).
class LookingJob : public UIA::TimerJob {
public:
    explicit LookingJob(AssignerySplashScreen& splash) : TimerJob(&splash), m_splash(splash) {}
    void step() override {}
    bool advance() override {
        // runToCompletion asks once more after the modal loop ended.
        if (rect)
            return false;
        if (!m_splash.isVisible())
            return true;
        rect = Platform::windowSystem().windowRect(m_splash.nativeHandle());
        return false;
    }
    std::optional<Platform::ScreenRect> rect;

private:
    AssignerySplashScreen& m_splash;
};

} // namespace

TEST(AssignerySplashScreen, ItsTreeHoldsTheProgressLabelAndItIsCentredInThePrimaryWorkArea) {
    EditorWorld world;
    EditorStart start;
    ASSERT_TRUE(start.started());
    auto& headless = Platform::headlessWindowSystem();
    // Panels at the left and the top: the work area does not start at the screen's origin.
    const Platform::ScreenRect screen{0, 0, 1920, 1080};
    const Platform::ScreenRect work{100, 50, 1820, 1030};
    headless.setMonitors({{screen, work}}, screen, work);
    UIA::refreshMonitorList();

    AssignerySplashScreen splash(start.app().mainWindow());
    const auto root = splash.getContent();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getStyleName().view(), "SplashScreen");
    QWL::Widget* mainBar = childWithId(*root, "pMainBar");
    ASSERT_NE(mainBar, nullptr);
    EXPECT_EQ(mainBar->getStyleName().view(), "SplashPicture");
    QWL::Widget* progress = childWithId(*mainBar, "m_progress");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress, splash.progressLabel());
    EXPECT_EQ(progress->getStyleName().view(), "Text");
    EXPECT_EQ(static_cast<QWL::Bar&>(*root).getFlex(), static_cast<QWL::Bar&>(*root).indexOfChild(mainBar));

    splash.setText("Querying controllers ...");
    EXPECT_EQ(splash.progressLabel()->getText(), "Querying controllers ...") << "the detail text";
    const QWL::Widget* title = childWithId(*childWithId(*root, "Root"), "title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(static_cast<const QWL::Label*>(title)->getText(), "Initializing Assignery");

    LookingJob job(splash);
    job.runToCompletion();
    EXPECT_FALSE(splash.isOpen()) << "the job's end closed it";
    ASSERT_TRUE(job.rect.has_value());
    const int32_t left = (work.left + work.right) / 2 - 240;
    const int32_t top = (work.top + work.bottom) / 2 - 170;
    EXPECT_EQ(job.rect->left, left);
    EXPECT_EQ(job.rect->top, top);
    EXPECT_EQ(job.rect->right - job.rect->left, 480);
    EXPECT_EQ(job.rect->bottom - job.rect->top, 340);
}

#include "OV/Assignery/AssignerySplashScreen.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/QWL/Label.h"
#include "OV/UIA/Monitors.h"

namespace OV {

namespace {

constexpr const char* kHeadlineFormat = "Initializing %s";

// The primary monitor's work area: the monitor at the screen's origin, else the first one.
UIA::MonitorRect primaryWorkArea() {
    const UIA::MonitorInfo primary = UIA::monitorAt({0, 0});
    if (primary.valid)
        return primary.workArea;
    const auto& monitors = UIA::monitorList();
    return monitors.empty() ? UIA::MonitorRect{} : monitors.front().workArea;
}

} // namespace

AssignerySplashScreen::AssignerySplashScreen(UIA::WindowBase* owner, std::int32_t displayOptions)
    : QWL::ProgressDialog(owner, displayOptions) {
    const std::shared_ptr<QWL::Widget> root = getContent();
    auto* content = static_cast<QWL::Bar*>(root.get());
    content->setStyleName("SplashScreen");
    auto mainBar = std::make_shared<QWL::Bar>();
    content->addChild(mainBar, "pMainBar");
    mainBar->initBar(QWL::kDirectionTopToBottom, "SplashPicture");
    m_progress = std::make_shared<QWL::Label>();
    mainBar->addChild(m_progress, "m_progress");
    m_progress->initLabel("", "Text");
    content->setFlexChild(mainBar.get());
    std::string headline = kHeadlineFormat;
    headline.replace(headline.find("%s"), 2, AssigneryApp::kProductName);
    setTitle(headline);
    // The main window appears while the splash still runs: a close the user gives it then is carried out once the
    // splash has gone, not dropped.
    keepOtherWindowsCloseRequests(true);
}

AssignerySplashScreen::~AssignerySplashScreen() {
    m_progress.reset();
}

void AssignerySplashScreen::configureWindow(UIA::WindowDescription& description) {
    const UIA::MonitorRect work = primaryWorkArea();
    description.left = (work.left + work.right) / 2 - kWidth / 2;
    description.top = (work.top + work.bottom) / 2 - kHeight / 2;
    description.right = description.left + kWidth;
    description.bottom = description.top + kHeight;
    description.flags |= UIA::kDescSizeGiven | UIA::kDescClientSize | UIA::kDescPositionGiven;
    description.flags &= ~UIA::kDescClientPosition;
    description.style = kWindowStyle;
    QWL::ProgressDialog::configureWindow(description);
}

void AssignerySplashScreen::setText(const std::string& text) {
    if (!m_progress)
        return;
    m_progress->setText(text);
    m_progress->invalidate();
}

} // namespace OV

#include "OV/Assignery/AssigneryWindow.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/QWL/Stack.h"
#include "OV/UIA/EventTimerManager.h"
#include "OV/UIA/Monitors.h"
#include "OV/UIA/WindowEvents.h"

#include <algorithm>
#include <utility>

namespace OV {

AssigneryWindow::AssigneryWindow() = default;

AssigneryWindow::~AssigneryWindow() {
    if (AssigneryApp* application = getAssigneryApp()) {
        application->cancelJobs();
        application->forgetMainWindow(this);
    }
}

void AssigneryWindow::setContent(std::unique_ptr<MainWindowContent> content) {
    m_content = content ? std::move(content) : std::make_unique<MainWindowContent>();
}

void AssigneryWindow::build() {
    m_root = std::make_shared<QWL::Stack>();
    setRootWidget(m_root, kRootId);
    setStyleSheet(kStyleSheet);

    UIA::WindowDescription description;
    description.setTitle(kTitle);
    description.style |= kWindowOptions;
    description.left = 0;
    description.top = 0;
    description.right = kClientWidth;
    description.bottom = kClientHeight;
    description.flags |= UIA::kDescSizeGiven | UIA::kDescClientSize;
    UIA::createWindowFromDescription(*this, description);
    setIcon(kIconResource);
}

bool AssigneryWindow::onEvent(std::uint32_t code, void* data) {
    switch (code) {
    case UIA::kTickEventCode:
    case UIA::kPointerButtonEventCode:
    case UIA::kKeyDownEventCode:
        if (AssigneryApp* application = getAssigneryApp())
            application->processJobs();
        if (code == UIA::kTickEventCode && m_firstTick) {
            m_firstTick = false;
            if (ControllerManager* manager = AssigneryApp::controllerManager()) {
                manager->showConnectionErrors();
                manager->checkServiceState(true);
            }
        }
        break;
    case UIA::kSizeLimitsEventCode:
        if (data != nullptr) {
            auto* query = static_cast<UIA::SizeLimitsQuery*>(data);
            const UIA::MonitorRect work = UIA::monitorOfForegroundWindow().workArea;
            query->flags |= UIA::kSizeLimitMaximum;
            query->maxWidth = std::max(work.right - work.left, kMinimumTrackingWidth);
            query->maxHeight = work.bottom - work.top;
            return true;
        }
        break;
    default:
        break;
    }
    return Window::onEvent(code, data);
}

} // namespace OV

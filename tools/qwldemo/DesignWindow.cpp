/*
 * Puts the design tool into a popup window and prints what the user does with it. open() creates
 * the tool, connects the printing handlers, makes the tool the root widget and only then creates
 * the native window. From then on output comes from the tool's signals and, once, from the first
 * paint event.
 */
#include "DesignWindow.h"

#include "StylePanel.h"

#include "OV/QWL/Button.h"
#include "OV/QWL/DesignWidget.h"
#include "OV/QWL/DesignWidgetInspectors.h"
#include "OV/QWL/DesignWidgetTree.h"
#include "OV/QWL/MultilineTextEdit.h"
#include "OV/UIA/WindowEvents.h"

#include <cstdio>
#include <string>

namespace OV::QwlDemo {

namespace {

constexpr std::int32_t kDesignWidth = 360;
constexpr std::int32_t kDesignHeight = 520;

void print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

DesignWindow::DesignWindow() = default;
DesignWindow::~DesignWindow() = default;

bool DesignWindow::open(const std::shared_ptr<QWL::Widget>& inspected, std::int32_t left, std::int32_t top) {
    m_tool = std::make_shared<QWL::DesignWidget>(inspected);
    // The handlers are stored in signals of the tool and its button, so they take a plain pointer:
    // a shared one would make the tool own itself.
    QWL::DesignWidget* tool = m_tool.get();
    // Connected after the tool's own listeners: the tree and the inspectors have followed when these print.
    tool->getShowButton().clicked.connect([tool](QWL::Button::tSignalData*) {
        print(std::string("design show ") + (tool->getTree().isPickMode() ? "1" : "0"));
    });
    tool->selectionChanged.connect([tool] {
        const std::shared_ptr<QWL::Widget>& selected = tool->getSelectedWidget();
        print("design selected " + (selected ? QWL::DETAIL::describeWidget(*selected) : std::string("none")));
        const std::string& text = tool->getStateInspector().getText().getText();
        // Without a newline find() gives npos, and substr() then returns the whole text.
        print("design state " + text.substr(0, text.find('\n')));
    });
    setStyleSheet(kDemoStyleSheet);
    setRootWidget(m_tool, "DesignWidget");

    UIA::WindowDescription description;
    // Position and size both refer to the client area, so left 100 and top 50 give a client
    // rectangle from 100,50 to 460,570, with the frame outside it.
    description.flags = UIA::kDescSizeGiven | UIA::kDescPositionGiven | UIA::kDescClientSize | UIA::kDescClientPosition;
    description.left = left;
    description.top = top;
    description.right = left + kDesignWidth;
    description.bottom = top + kDesignHeight;
    description.dpiAware = 1;
    description.mixedDpiHosting = 1;
    description.setScaleByDpi(true);
    description.setTitle("QWL Design Widget");
    UIA::createPopupWindowFromDescription(*this, description);
    // Failure shows in the handle staying 0. The window is then not shown, but the tool stays set
    // as its root.
    if (nativeHandle() == 0)
        return false;
    setVisible(true);
    return true;
}

bool DesignWindow::onEvent(std::uint32_t code, void* data) {
    // The base class goes first, so the paint has been handled by the time the button's rectangle
    // is read below.
    const bool result = Window::onEvent(code, data);
    if (code == UIA::kPaintEventCode && !m_reported && m_tool) {
        // Later paints find this set and print nothing.
        m_reported = true;
        const QWL::Rect show = m_tool->getShowButton().getAbsoluteRect();
        // Prints the button's centre: edges at 10 and 70 give 40.
        print("design ready " + std::to_string(getSize().width) + "x" + std::to_string(getSize().height) + " show " +
              std::to_string((show.left + show.right) / 2) + " " + std::to_string((show.top + show.bottom) / 2));
    }
    return result;
}

} // namespace OV::QwlDemo

#pragma once

// What the main widget's tests share: a text dump of a widget tree, a device picture and an editor controller of
// their own that the tests add beside the editor's controllers (the families' pictures come with their device
// editors), and scripted pointer input into the main window's pane.

#include "EditorTestSupport.h"
#include "OV/TestSupport/ModelTestSupport.h"

#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/DeviceHeader.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/EditorController.h"
#include "OV/GP/Region.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Scrollbar.h"
#include "OV/QWL/Stack.h"
#include "OV/QWL/Switcher.h"
#include "OV/QWL/TextPanel.h"
#include "OV/UIA/Monitors.h"
#include "OV/UIA/WindowEvents.h"
#include "OV/UIA/WindowImpl.h"

#include "platform/window/HeadlessWindowSystem.h"
#include "platform/window/WindowSystem.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace OV::AssigneryTesting {

// One line per widget, indented by depth: type, id, style name when set, then the states that differ from a fresh
// widget's (inactive, hidden, disabled, selected, free), the texts of text widgets, the index of a switcher and the
// current child of a stack. A scroll bar's parts and the trees of the families' device pictures are left out.
inline void dumpWidget(const QWL::Widget& widget, int depth, std::string& out) {
    out += std::string(std::size_t(depth) * 2, ' ');
    out += std::string(widget.getTypeName().view()) + " " + std::string(widget.getId().view());
    if (widget.getStyleName() != GP::InternedString::empty())
        out += " style=" + std::string(widget.getStyleName().view());
    if (!widget.isActive())
        out += " inactive";
    if (!widget.isVisible())
        out += " hidden";
    if ((widget.getFlags() & QWL::kWidgetEnabled) == 0)
        out += " disabled";
    if (widget.isSelected())
        out += " selected";
    if ((widget.getFlags() & QWL::kWidgetFreePosition) != 0)
        out += " free";
    if (const auto* label = dynamic_cast<const QWL::Label*>(&widget))
        out += " \"" + label->getText() + "\"";
    else if (const auto* switcher = dynamic_cast<const QWL::Switcher*>(&widget))
        out += " \"" + switcher->getText() + "\" index=" + std::to_string(switcher->getIndex());
    else if (const auto* button = dynamic_cast<const QWL::Button*>(&widget))
        out += " \"" + button->getText() + "\"";
    else if (const auto* stack = dynamic_cast<const QWL::Stack*>(&widget))
        out += " current=" + std::to_string(stack->getCurrentIndex());
    out += "\n";
    // A scroll bar's parts are the widget library's; a family's device picture in the window's picture stack is its
    // family's, whose own tests show its tree.
    if (dynamic_cast<const QWL::Scrollbar*>(&widget) != nullptr)
        return;
    if (dynamic_cast<const ControllerWidget*>(&widget) != nullptr && widget.getParent() != nullptr &&
        widget.getParent()->getId().view() == "Controller")
        return;
    for (const auto& child : widget.getChildren())
        dumpWidget(*child, depth + 1, out);
}

inline std::string dumpTree(const QWL::Widget& widget) {
    std::string out;
    dumpWidget(widget, 0, out);
    return out;
}

// A device picture whose label rectangles, label support and marks the test sets and reads.
class TestPicture : public ControllerWidget {
public:
    static constexpr QWL::Size kSize{600, 400};

    explicit TestPicture(Model& model) : m_model(model) {
        initBar(QWL::kDirectionTopToBottom, nullptr);
        resize(kSize);
    }
    void resize(QWL::Size size) {
        setMinimumSize(size);
        setMaximumSize(size);
        setSize(size);
    }

    Model& getModel() override { return m_model; }
    bool supportsShowAllLabels() const override { return labels; }
    void showAllLabels(bool all) override { calls.push_back(all ? "all labels" : "selected labels"); }
    QWL::Rect getControlLabelRect(const std::string& name) override {
        const auto found = labelRects.find(name);
        return found != labelRects.end() ? found->second : QWL::Rect{};
    }
    bool framesSelection(const std::string& name) const override {
        return !marksOnly.count(name) && !framedAndMarked.count(name);
    }
    bool framesMarkedSelection(const std::string& name) const override { return framedAndMarked.count(name) != 0; }
    void markSelected(const std::string& name) override { calls.push_back("mark " + name); }
    void clearSelectedMarks() override { calls.push_back("clear marks"); }
    void refresh() override { calls.push_back("refresh"); }

    std::vector<std::string> take() { return std::exchange(calls, {}); }

    bool labels = false;
    std::map<std::string, QWL::Rect> labelRects;
    std::set<std::string> marksOnly;
    std::set<std::string> framedAndMarked;
    std::vector<std::string> calls;

private:
    Model& m_model;
};

// A family model whose first page set can be hidden.
class TestModel : public EditorTesting::TestFamilyModel<QHL2::Spindra::DirixZ1::MapHandler> {
public:
    bool isPageSetVisible(uint32_t pageSet) const override { return pageSet == 0 && firstPageSetVisible; }
    bool supportsStandaloneDefault() const override { return standaloneDefault; }
    void storeStandaloneDefault() override { ++standaloneDefaultsStored; }
    bool sendToController(uint32_t mode) override {
        sentModes.push_back(mode);
        return true;
    }
    std::vector<uint32_t> sentModes;
    // The template's live value of every control: 99.
    bool getAssignment(const std::string& id, QHL2::Assignment& out) const override {
        ++liveReads;
        out = QHL2::Assignment(QHL2::KindKnob, id);
        out.lastValue = 99;
        return true;
    }
    mutable int liveReads = 0;
    bool showsMidiActivity() const override { return midiActivity; }
    bool firstPageSetVisible = true;
    bool midiActivity = true;
    bool standaloneDefault = false;
    int standaloneDefaultsStored = 0;
};

// An editor controller over a test model and its test picture.
class TestController : public IController {
public:
    TestController() : picture(std::make_shared<TestPicture>(model)) {}

    Model* getModel() override { return &model; }
    std::string getDisplayName() const override { return "Test Family"; }
    std::string getName() const override { return "Test Family"; }
    std::shared_ptr<ControllerWidget> createWidget() override { return picture; }
    std::weak_ptr<ControllerWidget> getWidget() const override { return picture; }
    std::string getPanelName() const override { return "TestFamilyPanel"; }
    std::shared_ptr<PreferencePanel> createPreferencePanel() override { return {}; }
    void showCalibrationDialog(uint32_t) override {}
    void changeUnit(uint32_t) override {}
    void getCalibrationText(uint8_t, int32_t, std::string&) override {}
    void getJogCalibrationText(uint8_t, bool, std::string&) override {}
    bool hasHeaderAction() const override { return headerAction; }
    bool isHeaderActionEnabled() const override { return headerActionEnabled; }
    void runHeaderAction() override { ++headerActionRuns; }
    void setMainWindow(IMainWindowServices*) override {}
    void setPictureMakers(const DevicePictureMakers*) override {}

    TestModel model;
    std::shared_ptr<TestPicture> picture;
    bool headerAction = false;
    bool headerActionEnabled = false;
    int headerActionRuns = 0;
};

// The editor started in this process, its main window laid out and clicked through its pane.
class MainWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_start.emplace();
        ASSERT_TRUE(m_start->started());
        window = app().mainWindow();
        ASSERT_NE(window, nullptr);
        widget = window->mainWidget();
        ASSERT_NE(widget, nullptr);
        manager = AssigneryApp::controllerManager();
        ASSERT_NE(manager, nullptr);
        // The service counts as running, so that the input's ticks leave the models attached, and the error
        // overlay of the start without it goes (kept for the tests that look at it).
        app().onServiceStatus(true);
        if (widget->errorOverlay) {
            startErrorOverlay = widget->errorOverlay;
            widget->hideErrorOverlay();
        }
    }
    void TearDown() override {
        m_start.reset();
        setWorkArea({0, 0, 1920, 1080});
    }

    AssigneryApp& app() { return m_start->app(); }

    // Adds the test controller to the registry and wires it as the build wires the editor's; answers its index.
    int addTestController() {
        auto owned = std::make_unique<TestController>();
        test = owned.get();
        manager->addController(std::move(owned));
        window->connectController(*test);
        window->connectModel(test->model);
        return manager->indexOfController(test);
    }

    // The layout passes of the window's pane. A fit that resized the window reaches the window's content as the
    // window system's size notice, which the headless window system does not send, would bring it.
    void settle() {
        GP::Region dirty;
        window->update(dirty);
        const UIA::WindowSize client = window->size(UIA::kRectClient);
        const QWL::Size& content = window->getRootWidget()->getSize();
        if (content.width != client.width || content.height != client.height) {
            std::int32_t state = 0;
            window->onEvent(UIA::kSizeChangedEventCode, &state);
            window->update(dirty);
        }
    }
    // The "Show all labels" switch stands at the right end of the device header, inside its margins, and lies
    // clear of the pictures' stack.
    void expectSwitchAtTheHeadersRightEnd() const {
        // The bar's place counts from the main widget's inside, its margins aside; it is placed while it is
        // inactive too, which its absolute rectangle does not follow.
        const QWL::Point& origin = widget->getAbsolutePosition();
        const QWL::Margins& inside = widget->getMargin();
        const QWL::Point& at = widget->showLabelsBar->getPosition();
        const QWL::Size& size = widget->showLabelsBar->getSize();
        const std::int32_t left = origin.x + inside.left + at.x;
        const std::int32_t top = origin.y + inside.top + at.y;
        const QWL::Rect bar{left, top, left + size.width, top + size.height};
        const QWL::Rect header = widget->header->getAbsoluteRect();
        const QWL::Margins& margin = widget->header->getMargin();
        EXPECT_EQ(bar.right, header.right - margin.right);
        EXPECT_EQ(bar.top - header.top, header.bottom - bar.bottom) << "in the middle of the header's height";
        EXPECT_FALSE(bar.intersects(widget->controllerStack->getAbsoluteRect()));
    }
    // The one monitor of the headless display, its work area `work`.
    static void setWorkArea(Platform::ScreenRect work) {
        auto& headless = Platform::headlessWindowSystem();
        const Platform::ScreenRect screen{0, 0, work.right, work.bottom + 28};
        headless.setMonitors({{screen, work}}, screen, work);
        UIA::clearMonitorList();
    }
    void wheel(const QWL::Widget& target, std::int32_t notches) {
        settle();
        const QWL::Rect r = target.getAbsoluteRect();
        wheelAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, notches);
    }
    // The wheel at a point of the window's pane.
    void wheelAt(QWL::Point at, std::int32_t notches) {
        settle();
        UIA::MouseEventData move{at.x, at.y, 0, 0, 0};
        window->onEvent(UIA::kPointerMoveEventCode, &move);
        UIA::MouseWheelEventData data{at.x, at.y, 0, -notches * UIA::kWheelStep, 1};
        window->onEvent(UIA::kWheelEventCode, &data);
    }
    void click(const QWL::Widget& target) {
        settle();
        const QWL::Rect r = target.getAbsoluteRect();
        const QWL::Point at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        UIA::MouseEventData move{at.x, at.y, 0, 0, 0};
        window->onEvent(UIA::kPointerMoveEventCode, &move);
        UIA::MouseEventData press{at.x, at.y, 0, 1, UIA::kMousePress};
        window->onEvent(UIA::kPointerButtonEventCode, &press);
        UIA::MouseEventData release{at.x, at.y, 0, 1, UIA::kMouseRelease};
        window->onEvent(UIA::kPointerButtonEventCode, &release);
    }

    EditorWorld world;
    AssigneryWindow* window = nullptr;
    MainWidget* widget = nullptr;
    ControllerManager* manager = nullptr;
    TestController* test = nullptr;
    std::shared_ptr<QWL::Bar> startErrorOverlay;

private:
    std::optional<EditorStart> m_start;
};

} // namespace OV::AssigneryTesting

// qwldemo [--page NAME] [--png FILE] [--design]: the widget library in a window, one page per capability, chosen with
// the tabs along the top (or --page). Every widget prints each code it receives on standard output ("left 100002 12 7",
// "wheel wheel -1 1 30 20", "field key 65 536870912"); the window prints "ready <scale> <width>x<height>" once it
// is painted on screen, with the size of its back buffer. --png writes the first painted back buffer as a PNG file
// and ends, also without a display.
//
// Pages: "pointer" (boxes that print pointer and wheel codes and set cursor shapes while hovered), "keys" (a text
// field that prints keys and text, copies to the clipboard on Ctrl+C and pastes on Ctrl+V), "bars" (bars in the four
// directions), "styles" (panels painted from the demo's style sheet that change colour under the pointer), "buttons"
// (buttons, labels, a switcher and a wrapping label, ButtonsPage.cpp), "drops" (a popup, a row dragged to a panel and
// a panel that lists dropped files, DropsPage.cpp), "lists" (scroll bars, sliders, an eased scroll, a button menu, a
// context menu and a 10,000-item list, ListsPage.cpp), "text" (a one-line, a selectable and a multi-line text edit,
// TextPage.cpp), "values" (draggers and value edits, a splitter, a rubber band, progress bars, a widget dialog and a
// progress dialog, ValuesPage.cpp).
//
// The style sheet is the program's linked resource; with --design (the library's design mode) it comes from the
// "skin" folder beside the program, else the one in the current folder. Started on the "styles" page, the demo first
// prints where it took its resources from: "styles from (linked resources)" or "styles from <skin folder>". With
// --design the library's design tool also opens, in a second window "QWL Design Widget" that inspects the demo's
// widgets (DesignWindow.h).

#include "ButtonsPage.h"
#include "DemoBox.h"
#include "DesignWindow.h"
#include "DropsPage.h"
#include "ListsPage.h"
#include "StylePanel.h"
#include "TextPage.h"
#include "ValuesPage.h"

#include "OV/GP/CommandLine.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Canvas.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/QWL/Window.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/PictureFile.h"
#include "OV/UIA/WindowEvents.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace OV;
using QWL::Bar;
using QwlDemo::DemoBox;
using QwlDemo::StylePanel;

constexpr std::int32_t kClientWidth = 480;
constexpr std::int32_t kClientHeight = 320;
constexpr std::int32_t kTabHeight = 24;
constexpr std::int32_t kCursorHand = 2;
constexpr std::int32_t kCursorIBeam = 3;
constexpr std::int32_t kCursorSizeWE = 9;
constexpr std::int32_t kCursorNone = 12;
constexpr std::uint32_t kBackground = 0xFF202020;
constexpr const char* kClipboardText = "qwldemo clipboard";

struct Options {
    std::string page = "pointer";
    std::string png;
    bool design = false;
    bool valid = true;
};

constexpr GP::ProgramUsage kUsage{"qwldemo", "usage: qwldemo [--page NAME] [--png FILE] [--design]\n"};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc && !GP::isOption(argv[i + 1]);
        if ((std::strcmp(argv[i], "--page") == 0 || std::strcmp(argv[i], "--png") == 0) && !hasValue) {
            kUsage.refuseMissingValue(argv[i]);
            options.valid = false;
            break;
        }
        if (std::strcmp(argv[i], "--page") == 0 && hasValue) {
            options.page = argv[++i];
        } else if (std::strcmp(argv[i], "--png") == 0 && hasValue) {
            options.png = argv[++i];
        } else if (std::strcmp(argv[i], "--design") == 0) {
            options.design = true;
        } else {
            kUsage.refuseArgument(argv[i]);
            options.valid = false;
            break;
        }
    }
    return options;
}

// The main window: prints "ready" after its first paint on screen.
class DemoWindow : public QWL::Window<UIA::StandaloneWindow> {
public:
    bool onEvent(std::uint32_t code, void* data) override {
        const bool result = Window::onEvent(code, data);
        if (code == UIA::kPaintEventCode && !m_reported) {
            m_reported = true;
            const UIA::Picture& buffer = getCanvas().getPicture();
            std::printf("ready %g %dx%d\n", double(getCanvas().getScale()), buffer.width(), buffer.height());
            std::fflush(stdout);
        }
        return result;
    }

private:
    bool m_reported = false;
};

std::shared_ptr<Bar> makeBar(std::int32_t direction, std::int32_t spacing) {
    auto bar = std::make_shared<Bar>();
    bar->initBar(direction, nullptr);
    bar->setMinimumSize({0, 0});
    bar->setSpacing(spacing);
    return bar;
}

std::shared_ptr<Bar> pointerPage() {
    auto page = makeBar(QWL::kDirectionLeftToRight, 8);
    page->setMargin(8, 8, 8, 8);
    page->addChild(DemoBox::make("left", 0xFF3060C0, {120, 10}), "left")->setCursorShapeOnHover(kCursorHand);
    auto follow = DemoBox::make("follow", 0xFF30A060, {120, 10});
    follow->setCursorShapeOnHover(kCursorIBeam);
    follow->followHoverWhilePressed();
    page->addChild(follow, "follow");
    auto wheel = page->addChild(DemoBox::make("wheel", 0xFFA05030, {10, 10}), "wheel");
    wheel->setCursorShapeOnHover(kCursorSizeWE);
    page->setFlexChild(wheel);
    auto hidden = page->addChild(DemoBox::make("hidden", 0xFF606060, {40, 10}), "hidden");
    hidden->setCursorShapeOnHover(kCursorNone);
    return page;
}

std::shared_ptr<Bar> keysPage() {
    auto page = makeBar(QWL::kDirectionTopToBottom, 8);
    page->setMargin(8, 8, 8, 8);
    auto field = DemoBox::make("field", 0xFFF0F0F0, {10, 32});
    field->setFocusable(true);
    field->setAcceptsInput(true);
    field->setClipboardText(kClipboardText);
    field->setCursorShapeOnHover(kCursorIBeam);
    page->addChild(field, "field");
    auto other = DemoBox::make("other", 0xFF8080C0, {10, 32});
    other->setFocusable(true);
    page->addChild(other, "other");
    return page;
}

std::shared_ptr<Bar> barsPage() {
    auto page = makeBar(QWL::kDirectionLeftToRight, 6);
    page->setMargin(6, 6, 6, 6);
    const std::int32_t directions[] = {QWL::kDirectionLeftToRight, QWL::kDirectionRightToLeft,
                                       QWL::kDirectionTopToBottom, QWL::kDirectionBottomToTop};
    const char* names[] = {"ltr", "rtl", "ttb", "btt"};
    for (int i = 0; i < 4; ++i) {
        auto bar = makeBar(directions[i], 4);
        bar->setMinimumSize({100, 0});
        bar->setSize({100, 10});
        bar->setMargin(4, 4, 4, 4);
        for (int j = 0; j < 3; ++j) {
            const std::string name = std::string(names[i]) + std::to_string(j + 1);
            const std::uint32_t shade = 0xFF000000u | std::uint32_t(0x40 + 0x40 * j) << (8 * (i % 3));
            bar->addChild(DemoBox::make(name, shade, {14 + 6 * j, 14 + 6 * j}), name);
        }
        page->addChild(bar, names[i]);
    }
    return page;
}

std::shared_ptr<Bar> stylesPage() {
    auto page = makeBar(QWL::kDirectionTopToBottom, 8);
    page->setMargin(8, 8, 8, 8);
    const char* const rows[][3] = {{"cool", "panel", nullptr}, {"warm", "ember", "warm"}, {"quiet", "hush", "quiet"}};
    for (const auto& row : rows) {
        auto bar = makeBar(QWL::kDirectionLeftToRight, 8);
        bar->setSize({10, 40});
        for (int j = 1; j <= 3; ++j) {
            const std::string name = std::string(row[1]) + std::to_string(j);
            bar->addChild(StylePanel::make(name, row[2], {120, 40}), name);
        }
        page->addChild(bar, row[0]);
    }
    return page;
}

// Starts the widget library with the demo's style sheet as its main sheet.
void startWidgetLibrary(bool design, bool tell) {
    QWL::Init_QWL();
    QWL::setDesignMode(design);
    QWL::ManagerContainer& resources = *QWL::ManagerContainer::instance();
    resources.styleSheets().setMainStyleSheet(QwlDemo::kDemoStyleSheet);
    if (tell) {
        std::printf("styles from %s\n", resources.skinSourceName().c_str());
        std::fflush(stdout);
    }
}

class DemoApplication : public UIA::Application {
public:
    explicit DemoApplication(const Options& options) : m_options(options) {}

    bool init() override {
        if (!Application::init())
            return false;
        setApplicationName("QWL Demo");
        startWidgetLibrary(m_options.design, m_options.page == "styles");
        buildTree();
        UIA::WindowDescription description;
        description.flags =
            UIA::kDescSizeGiven | UIA::kDescPositionGiven | UIA::kDescClientSize | UIA::kDescClientPosition;
        description.left = 40;
        description.top = 40;
        description.right = 40 + kClientWidth;
        description.bottom = 40 + kClientHeight;
        description.style = UIA::kStyleDropTarget;
        description.dpiAware = 1;
        description.mixedDpiHosting = 1;
        description.setScaleByDpi(true);
        description.setTitle("QWL Demo");
        UIA::createWindowFromDescription(m_window, description);
        if (m_window.nativeHandle() == 0) {
            std::fprintf(stderr, "qwldemo: the window could not be made\n");
            return false;
        }
        if (!m_options.png.empty()) {
            // Creation painted the whole tree into the back buffer.
            if (!UIA::writePNGFile(m_window.getCanvas().getPicture(), m_options.png)) {
                std::fprintf(stderr, "qwldemo: cannot write \"%s\"\n", m_options.png.c_str());
                m_failed = true;
            }
            startTimer(0, [this] { requestQuit(); });
            return true;
        }
        m_window.setVisible(true);
        // The designer's tool in a window of its own, beside the demo's.
        if (m_options.design && !m_designWindow.open(m_window.getRootWidget(), 40 + kClientWidth + 20, 40))
            std::fprintf(stderr, "qwldemo: the design window could not be made\n");
        return true;
    }

    bool failed() const { return m_failed; }

private:
    void buildTree() {
        auto root = makeBar(QWL::kDirectionTopToBottom, 0);
        root->setPaintFunction([](Bar& bar, QWL::PaintContext& context) {
            context.canvas->fillRect({0, 0, bar.getSize().width, bar.getSize().height}, kBackground);
        });
        auto tabs = makeBar(QWL::kDirectionLeftToRight, 2);
        tabs->setSize({10, kTabHeight});
        root->addChild(tabs, "tabs");
        m_pages = makeBar(QWL::kDirectionTopToBottom, 0);
        root->addChild(m_pages, "pages");
        root->setFlexChild(m_pages.get());
        const std::vector<std::pair<std::string, std::shared_ptr<Bar>>> pages{
            {"pointer", pointerPage()},
            {"keys", keysPage()},
            {"bars", barsPage()},
            {"styles", stylesPage()},
            {"buttons", QwlDemo::buttonsPage()},
            {"drops", QwlDemo::dropsPage()},
            {"lists", QwlDemo::listsPage()},
            {"text", QwlDemo::textPage()},
            {"values", QwlDemo::valuesPage(m_window)}};
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const auto& [name, page] = pages[i];
            m_pages->addChild(page, name);
            page->setActive(false);
            auto tab = DemoBox::make("tab-" + name, 0xFF404040 + 0x202020 * std::uint32_t(i), {80, kTabHeight});
            tab->onClick([this, i] { showPage(std::int32_t(i)); });
            tabs->addChild(tab, "tab-" + name);
            if (name == m_options.page)
                m_current = std::int32_t(i);
        }
        showPage(m_current);
        m_window.setRootWidget(root, "root");
    }

    void showPage(std::int32_t index) {
        const auto& children = m_pages->getChildren();
        for (std::size_t i = 0; i < children.size(); ++i)
            children[i]->setActive(std::int32_t(i) == index);
        m_pages->setFlexIndex(index);
        m_current = index;
    }

    Options m_options;
    DemoWindow m_window;
    QwlDemo::DesignWindow m_designWindow;
    std::shared_ptr<Bar> m_pages;
    std::int32_t m_current = 0;
    bool m_failed = false;
};

class DemoModule : public UIA::AppModule {
public:
    bool init() override {
        auto application = std::make_unique<DemoApplication>(options);
        m_application = application.get();
        std::unique_ptr<UIA::IApplication> registered = std::move(application);
        return registerApplication(registered);
    }
    void shutdown(bool) override {
        m_failed = m_application != nullptr && m_application->failed();
        m_application = nullptr;
        unregisterApplication();
        // The application took its window and widgets with it.
        QWL::shutdownWidgetLibrary();
    }
    bool failed() const { return m_failed; }

    Options options;

private:
    DemoApplication* m_application = nullptr;
    bool m_failed = false;
};

DemoModule g_module;

} // namespace

int main(int argc, char** argv) {
    if (GP::asksForHelp(argc, argv))
        return kUsage.help();
    g_module.options = parseOptions(argc, argv);
    if (!g_module.options.valid)
        return 2;
    QwlDemo::registerDemoStyleSheet();
    const int result = OV::UIA::runApplicationModule();
    return g_module.failed() ? 1 : result;
}

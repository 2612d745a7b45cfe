// The menu bar of a window: attaching and owning it, the item-state questions on opening a drop-down, commands,
// and the bar and drop-downs worked with the pointer on the headless window system.

#include "../src/Menu/MenuPainter.h"
#include "../src/Window/MenuTracker.h"
#include "../src/Window/WindowImplSystem.h"
#include "AppTestSupport.h"
#include "HeadlessTestSupport.h"

#include "OV/UIA/Application.h"
#include "OV/UIA/HMenu.h"
#include "OV/UIA/WindowBase.h"
#include "OV/UIA/WindowEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace OV::UIA {
namespace {

using DETAIL::MenuTracker;
using Platform::ScreenPoint;
using Platform::WindowInput;
using Platform::WindowInputKind;
using Testing::RecordingApplication;
using Testing::TestModule;

using Testing::headless;

// --- item texts ------------------------------------------------------------------------------------------------

struct LabelCase {
    const char* name;
    const char* itemText;
    // The expected result in the order text, mnemonic, shortcut. The mnemonic is an index into the
    // text after the ampersands are gone, or -1 when nothing is marked: "Toggle &Labels" becomes
    // "Toggle Labels" with 7, the place of the L.
    DETAIL::MenuLabel label;
};

// GoogleTest finds this overload by argument lookup and prints the case name on a failure instead
// of the bytes of the struct.
void PrintTo(const LabelCase& c, std::ostream* out) {
    *out << c.name;
}

class MenuLabelTests : public ::testing::TestWithParam<LabelCase> {};

TEST_P(MenuLabelTests, AmpersandMarksTheMnemonicAndTabStartsTheShortcut) {
    EXPECT_EQ(DETAIL::parseMenuLabel(GetParam().itemText), GetParam().label);
}

// Ampersands are read in pairs from the left: in "A&&&B" the first two give a literal ampersand at
// index 1 and the third marks the B, now at index 2. The multi-byte literals are split before
// "ber" because b and e are hex digits and would otherwise be read as part of the \x9C escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, MenuLabelTests,
    ::testing::Values(LabelCase{"Plain", "Open", {"Open", -1, ""}}, LabelCase{"FirstLetter", "&File", {"File", 0, ""}},
                      LabelCase{"WithShortcut", "Toggle &Labels\tCtrl+L", {"Toggle Labels", 7, "Ctrl+L"}},
                      LabelCase{"DoubledIsLiteral", "R&&D", {"R&D", -1, ""}},
                      LabelCase{"LiteralThenMnemonic", "A&&&B", {"A&B", 2, ""}},
                      LabelCase{"OnlyTheFirstMarks", "&One &Two", {"One Two", 0, ""}},
                      LabelCase{"TrailingAmpersandMarksNothing", "End&", {"End", -1, ""}},
                      LabelCase{"MultiByteMnemonic",
                                "&\xC3\x9C"
                                "ber",
                                {"\xC3\x9C"
                                 "ber",
                                 0, ""}},
                      LabelCase{"ShortcutOnly", "\tF1", {"", -1, "F1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the window's bar --------------------------------------------------------------------------------------------

// What reached a window or the application: the code, and the id and menu of the menu events.
struct MenuEvent {
    // Id and menu stay 0 for an event that carries neither, so a command compares equal to {code,
    // id, 0}.
    uint32_t code = 0;
    int32_t id = 0;
    MenuHandle menu = 0;
    // Memberwise equality lets the tests compare whole event sequences, order included, with one
    // EXPECT_EQ.
    bool operator==(const MenuEvent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MenuEvent& e) {
    return out << "{" << e.code << ", " << e.id << ", " << e.menu << "}";
}

// Copies plain values out of the event data, so a record stays readable after the query is gone.
// Opening and item queries share the MenuItemQuery type; a command has its own type and leaves the
// menu at 0.
MenuEvent recordOf(uint32_t code, void* data) {
    MenuEvent event{code, 0, 0};
    if ((code == kMenuItemQueryEventCode || code == kMenuOpeningEventCode) && data != nullptr) {
        const auto* query = static_cast<const MenuItemQuery*>(data);
        event.id = query->id;
        // A query without a menu is recorded with handle 0 instead of being dereferenced.
        event.menu = query->menu != nullptr ? query->menu->handle : 0;
    }
    if (code == kCommandEventCode && data != nullptr) {
        event.id = int32_t(static_cast<const CommandEventData*>(data)->commandId);
    }
    return event;
}

// Keeps pointer, focus and window state events out of the records, so a test can compare the full
// list without listing unrelated traffic.
bool isMenuEvent(uint32_t code) {
    return code == kCommandEventCode || code == kMenuItemQueryEventCode || code == kMenuOpeningEventCode;
}

class MenuWindow : public StandaloneWindow {
public:
    std::vector<MenuEvent> events;
    // When set, the hook replaces the base class handler: its return value is the answer, and
    // StandaloneWindow::onEvent is not called for that event.
    std::function<bool(uint32_t, void*)> hook;

    bool onEvent(uint32_t code, void* data) override {
        if (isMenuEvent(code)) {
            // Recorded before the hook runs, so the list shows what was sent even when the hook
            // answers it, changes the query or destroys the window.
            events.push_back(recordOf(code, data));
        }
        if (hook) {
            return hook(code, data);
        }
        return StandaloneWindow::onEvent(code, data);
    }
};

// Records the menu events that arrive at the application, then lets the base class handle them.
// Compared with MenuWindow::events, this shows what a window passed on.
class MenuApplication : public RecordingApplication {
public:
    std::vector<MenuEvent> menuEvents;
    bool onEvent(uint32_t code, void* data) override {
        if (isMenuEvent(code)) {
            menuEvents.push_back(recordOf(code, data));
        }
        return RecordingApplication::onEvent(code, data);
    }
};

// A bar "&File" (&Open, separator, &Recent > (One, Two greyed), E&xit) and "&View" (Zoom with 30301, a greyed
// item, and a second column), on a registered application.
class MenuBarTests : public ::testing::Test {
protected:
    void SetUp() override {
        auto application = std::make_unique<MenuApplication>();
        // The plain pointer is taken before ownership moves away, because the tests still need the
        // derived type for menuEvents and the menu calls.
        m_application = application.get();
        std::unique_ptr<IApplication> registered = std::move(application);
        ASSERT_TRUE(m_module.registerApplication(registered));
        // BarFollowsTheDpiOfAnAwareWindow changes the system DPI to 144; setting 96 here gives the
        // other tests the same starting scale whatever ran before.
        headless().setSystemDpi(96);

        ASSERT_TRUE(m_bar.createMenuBar());
        ASSERT_TRUE(m_file.createPopupMenu());
        ASSERT_TRUE(m_recent.createPopupMenu());
        ASSERT_TRUE(m_view.createPopupMenu());
        // Position -1 appends, so the order of these calls fixes the positions the tests use: in
        // the File menu Open is 0, the separator 1, Recent 2 and Exit 3.
        ASSERT_TRUE(m_recent.insertItem(-1, "One", 301, 0, 0));
        ASSERT_TRUE(m_recent.insertItem(-1, "Two", 302, kMenuItemGreyed, 0));
        // The last argument is the item's accelerator. MainWindowAttachesTheInstalledBar looks up
        // the same value and expects command 101.
        ASSERT_TRUE(m_file.insertItem(-1, "&Open...", 101, kMenuItemDefault, 0x2000004F));
        ASSERT_TRUE(m_file.insertSeparator(-1));
        ASSERT_TRUE(m_file.insertSubmenu(-1, "&Recent", m_recent));
        ASSERT_TRUE(m_file.insertItem(-1, "E&xit", 102, 0, 0));
        ASSERT_TRUE(m_view.insertItem(-1, "&Zoom Window", kZoomWindowCommandId, 0, 0));
        ASSERT_TRUE(m_view.insertItem(-1, "Greyed", 202, kMenuItemGreyed, 0));
        ASSERT_TRUE(m_view.insertItem(-1, "Toggle &Labels", 203, kMenuItemChecked | kMenuItemNewColumn, 0x2000004C));
        // From here the drop-downs belong to the bar's tree: destroying the bar destroys File and
        // View, and Recent through File.
        ASSERT_TRUE(m_bar.insertSubmenu(-1, "&File", m_file));
        ASSERT_TRUE(m_bar.insertSubmenu(-1, "&View", m_view));
    }
    void TearDown() override {
        // The tracker is one instance shared by the tests, so a menu left open by a failed test
        // has to be closed before its menus are destroyed.
        MenuTracker::instance().close();
        destroyMenu(m_bar.handle); // nothing when a window destroyed it already
        class Discard : public Platform::WindowInputSink {
            void onWindowInput(const WindowInput&) override {}
        } discard;
        // Drains inputs still queued in the headless system into a sink that ignores them, so they
        // cannot turn up in the next test's dispatch.
        headless().dispatch(discard);
    }

    static WindowDescription placed(int32_t width, int32_t height) {
        WindowDescription description;
        // The rectangle describes the client area, so the client origin is at screen point (100,
        // 100). With placed(400, 300) the client covers x from 100 up to 500 and y from 100 up to
        // 400, which the fixed points in the tests rely on.
        description.flags = kDescSizeGiven | kDescClientSize | kDescPositionGiven;
        description.left = 100;
        description.top = 100;
        description.right = 100 + width;
        description.bottom = 100 + height;
        description.mixedDpiHosting = 1;
        return description;
    }

    DETAIL::WindowImplSystem& implOf(WindowBase& window) {
        // The window must already be created: the cast result is dereferenced at once.
        return *dynamic_cast<DETAIL::WindowImplSystem*>(window.impl());
    }

    // As the loop hands an input over: an open menu first, then the window.
    static void deliver(WindowInput input) {
        if (MenuTracker::instance().takeInput(input)) {
            return;
        }
        // Looked up by native handle, not through a facade, so an input for a window that no
        // longer has an implementation is simply dropped.
        if (auto* impl = DETAIL::WindowImplBase::fromNative(input.window)) {
            impl->handleInput(input);
        }
    }
    // A pointer input at the screen point, for the window (a grab sends everything there).
    static void pointer(const WindowBase& window, WindowInputKind kind, ScreenPoint root,
                        Platform::ClickKind click = Platform::ClickKind::Press) {
        WindowInput input;
        input.kind = kind;
        input.window = window.nativeHandle();
        // The window must still exist here, since its client origin is read. The local position is
        // the screen point minus that origin: (110, 95) with the client at (100, 100) gives (10,
        // -5), and a negative y means above the client.
        const auto origin = headless().clientOrigin(window.nativeHandle());
        input.root = root;
        input.position = {root.x - origin->x, root.y - origin->y};
        input.click = click;
        deliver(input);
    }
    static void click(const WindowBase& window, ScreenPoint root) {
        pointer(window, WindowInputKind::Button, root, Platform::ClickKind::Press);
        pointer(window, WindowInputKind::Button, root, Platform::ClickKind::Release);
    }
    // The screen point in the middle of a row of a layout shown at the origin.
    static ScreenPoint middleOf(const DETAIL::MenuLayout& layout, int row, ScreenPoint origin) {
        // Row rectangles are relative to the top left of their own layout, hence the added origin.
        // A row from x 10 to 50 in a drop-down at x 100 has its middle at 130.
        const PictureRect& rect = layout.rows[size_t(row)].rect;
        return {origin.x + (rect.x0 + rect.x1) / 2, origin.y + (rect.y0 + rect.y1) / 2};
    }
    // The screen point of the bar title.
    ScreenPoint titlePoint(WindowBase& window, int item) {
        const DETAIL::MenuLayout bar = implOf(window).menuBarLayout();
        const auto origin = headless().clientOrigin(window.nativeHandle());
        // The bar lies directly above the client area, so its top is the client's top minus the
        // bar height. The layout is asked for anew at each call and so includes titles a test has
        // added.
        return middleOf(bar, item, {origin->x, origin->y - bar.height});
    }
    // The open drop-down at the level: its layout and screen origin.
    static std::pair<DETAIL::MenuLayout, ScreenPoint> dropDown(size_t level, MenuHandle menu) {
        const auto windows = MenuTracker::instance().openWindows();
        // Level 0 is the drop-down of the bar title, level 1 the submenu opened from it. This
        // check does not stop the function; with too few windows the at() below throws and ends
        // the test instead of reading past the end.
        EXPECT_GT(windows.size(), level);
        const auto rect = headless().windowRect(windows.at(level));
        return {DETAIL::MenuPainter::instance().layoutPopup(menu), {rect->left, rect->top}};
    }
    // Filters by code and keeps the order, for tests that care about commands or openings but not
    // about the item queries in between.
    static std::vector<MenuEvent> only(const std::vector<MenuEvent>& events, uint32_t code) {
        std::vector<MenuEvent> kept;
        for (const MenuEvent& e : events) {
            if (e.code == code) {
                kept.push_back(e);
            }
        }
        return kept;
    }

    TestModule m_module;
    // Not owned: SetUp hands the object over to the module and keeps only this pointer.
    MenuApplication* m_application = nullptr;
    // These wrappers do not destroy their menus when they go away. The menus end with the window
    // that took the bar, or in TearDown.
    HMenuBar m_bar;
    HPopupMenu m_file, m_recent, m_view;
};

TEST_F(MenuBarTests, FirstBarKeepsTheClientSizeAndShowsInTheStrip) {
    MenuWindow window;
    createWindowFromDescription(window, placed(400, 300));
    ASSERT_NE(window.nativeHandle(), 0u);
    window.impl()->setMenuBar(m_bar);

    // Adding the first bar must not shrink the client area: the strip is added above it, and both
    // the client size and its screen origin stay as they were.
    EXPECT_EQ(window.size(kRectClient), (WindowSize{400, 300}));
    const int32_t height = DETAIL::MenuPainter::instance().barHeight();
    EXPECT_EQ(headless().topStrip(window.nativeHandle()), height);
    const auto origin = headless().clientOrigin(window.nativeHandle());
    EXPECT_EQ(*origin, (ScreenPoint{100, 100}));

    // The strip holds the bar: the face colour with dark title text in the first title's part only.
    const auto strip = headless().stripPicture(window.nativeHandle());
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->width, 400);
    ASSERT_EQ(strip->height, height);
    const DETAIL::MenuLayout bar = implOf(window).menuBarLayout();
    ASSERT_EQ(bar.rows.size(), 2u);
    int darkInFirst = 0;
    int darkBeyondTitles = 0;
    for (int32_t y = 0; y < strip->height; ++y) {
        for (int32_t x = 0; x < strip->width; ++x) {
            const uint32_t pixel = strip->pixels[size_t(y * strip->width + x)];
            // Tests the low byte of the pixel only, which is enough to tell dark title text from
            // the light face.
            const bool dark = (pixel & 0xFF) < 0x60;
            // The conditional operator binds weaker than &&, so this adds 1 only for a dark pixel
            // inside the area. Dark pixels between the end of the first title and the end of the
            // second are counted in neither total.
            darkInFirst += dark && x < bar.rows[0].rect.x1 ? 1 : 0;
            darkBeyondTitles += dark && x >= bar.rows[1].rect.x1 ? 1 : 0;
        }
    }
    EXPECT_GT(darkInFirst, 20);
    EXPECT_EQ(darkBeyondTitles, 0);
}

TEST_F(MenuBarTests, BarFollowsTheDpiOfAnAwareWindow) {
    // Set before the window is created, so the aware window starts at a scale of 1.5, that is 144
    // / 96.
    headless().setSystemDpi(144);
    MenuWindow aware;
    WindowDescription description = placed(300, 200);
    description.dpiAware = 1;
    createWindowFromDescription(aware, description);
    aware.impl()->setMenuBar(m_bar);
    const int32_t at96 = DETAIL::MenuPainter::forScale(1.0f).barHeight();
    const int32_t at144 = DETAIL::MenuPainter::forScale(1.5f).barHeight();
    // The exact ratio would be 1.5. Asking for more than 4/3 leaves room for rounding of font and
    // padding: a bar of 20 at 96 DPI has to exceed 26 at 144.
    EXPECT_GT(at144, at96 * 4 / 3);
    EXPECT_EQ(headless().topStrip(aware.nativeHandle()), at144);
    EXPECT_EQ(headless().stripPicture(aware.nativeHandle())->height, at144);

    WindowInput change;
    change.kind = WindowInputKind::DpiChanged;
    change.window = aware.nativeHandle();
    change.dpi = 96;
    // The change goes through the headless input queue and dispatch, so it takes the path of a
    // real input instead of a direct call.
    headless().scriptInput(change);
    class Deliver : public Platform::WindowInputSink {
        // A local class of a test body has the access rights of that test, so it can call the
        // fixture's protected static deliver.
        void onWindowInput(const WindowInput& input) override { MenuBarTests::deliver(input); }
    } sink;
    headless().dispatch(sink);
    EXPECT_EQ(headless().topStrip(aware.nativeHandle()), at96);
}

TEST_F(MenuBarTests, WindowOwnsItsBarAndWrappersNeverDestroy) {
    MenuWindow window;
    createWindowFromDescription(window, placed(300, 200));
    {
        HMenuBar wrapper;
        // A second wrapper on the same handle; it goes out of scope right after the bar is
        // attached, while the window goes on using the menu.
        wrapper.handle = m_bar.handle;
        window.impl()->setMenuBar(wrapper);
    }
    EXPECT_EQ(menuItemCount(m_bar.handle), 2) << "a wrapper going away leaves its menu";

    // Replacing the bar destroys the old one with its drop-downs; the client size is left to the system.
    HMenuBar second;
    ASSERT_TRUE(second.createMenuBar());
    ASSERT_TRUE(second.insertItem(-1, "Only", 900, 0, 0));
    window.impl()->setMenuBar(second);
    // A count of -1 means the handle no longer names a menu, unlike 0 for an empty one. Recent is
    // two levels below the bar, so its -1 shows that destruction goes all the way down.
    EXPECT_EQ(menuItemCount(m_bar.handle), -1);
    EXPECT_EQ(menuItemCount(m_file.handle), -1);
    EXPECT_EQ(menuItemCount(m_recent.handle), -1);
    EXPECT_EQ(implOf(window).menuBar(), second.handle);

    // Setting the same bar again keeps it.
    window.impl()->setMenuBar(second);
    // Guards the case where old and new bar are the same handle: destroying the old one first
    // would leave the window with a dead menu.
    EXPECT_EQ(menuItemCount(second.handle), 1);

    // The window's end is its bar's.
    window.destroyWindow();
    EXPECT_EQ(menuItemCount(second.handle), -1);
}

TEST_F(MenuBarTests, ChildWindowTakesNoBar) {
    MenuWindow parent;
    createWindowFromDescription(parent, placed(300, 200));
    ChildWindow child;
    WindowDescription description;
    description.flags = kDescParentGiven;
    description.parent = &parent;
    createChildWindowFromDescription(child, description);
    ASSERT_NE(child.nativeHandle(), 0u);
    // The call is ignored for a child: there is no strip, and ownership does not move, so the bar
    // outlives the child and is left to TearDown.
    child.impl()->setMenuBar(m_bar);
    EXPECT_EQ(headless().topStrip(child.nativeHandle()), 0);
    child.destroyWindow();
    EXPECT_EQ(menuItemCount(m_bar.handle), 2) << "the bar never became the child's";
}

TEST_F(MenuBarTests, MainWindowAttachesTheInstalledBar) {
    m_application->installMenuBar(m_bar);
    // Installing the bar already fills the accelerator map, before any window exists.
    EXPECT_EQ(m_application->acceleratorMap().lookup(0x2000004F), 101u);
    MenuWindow window;
    createWindowFromDescription(window, placed(300, 200));
    // No setMenuBar call is made here: creating the window is what attaches the installed bar, and
    // the client still gets the size asked for.
    EXPECT_EQ(implOf(window).menuBar(), m_bar.handle);
    EXPECT_GT(headless().topStrip(window.nativeHandle()), 0);
    EXPECT_EQ(window.size(kRectClient), (WindowSize{300, 200}));
}

// How many pixels of the picture have the colour.
size_t pixelsOf(const Platform::WindowPicture& picture, uint32_t colour) {
    // Compares all 32 bits, so pixels blended between text and background do not count. The text
    // checks therefore use a low threshold.
    return size_t(std::count(picture.pixels.begin(), picture.pixels.end(), colour));
}

TEST_F(MenuBarTests, BarAndDropDownsTakeTheApplicationsColours) {
    // A dark look set before the main window exists reaches its bar; one set afterwards redraws it.
    MenuColours dark;
    dark.face = 0xFF33373E;
    dark.frame = 0xFF8A9099;
    dark.separator = 0xFF737B86;
    dark.text = 0xFFE8EAED;
    dark.greyedText = 0xFFADB4BE;
    dark.hotFace = 0xFF284468;
    dark.hotText = 0xFFE8EAED;
    // The order matters for this half of the test: colours first, then the bar, then the window,
    // so the first drawing of the strip has to use the dark look.
    m_application->setMenuColours(dark);
    m_application->installMenuBar(m_bar);
    MenuWindow window;
    createWindowFromDescription(window, placed(400, 200));
    const auto strip = headless().stripPicture(window.nativeHandle());
    ASSERT_TRUE(strip);
    const size_t whole = strip->pixels.size();
    EXPECT_GT(pixelsOf(*strip, dark.face), whole / 2) << "the bar's face";
    // An exact count: one line, one pixel high, over the full width, so 400 pixels here. It also
    // shows that the separator colour is used nowhere else in the strip.
    EXPECT_EQ(pixelsOf(*strip, dark.separator), size_t(strip->width)) << "the line under the bar";
    EXPECT_GT(pixelsOf(*strip, dark.text), 10u) << "the titles";
    EXPECT_EQ(pixelsOf(*strip, MenuColours{}.face), 0u) << "nothing of the light face";

    // The open title and its drop-down.
    click(window, titlePoint(window, 1));
    ASSERT_TRUE(MenuTracker::instance().isOpen());
    const auto opened = headless().stripPicture(window.nativeHandle());
    EXPECT_GT(pixelsOf(*opened, dark.hotFace), 100u) << "the open title";
    const auto windows = MenuTracker::instance().openWindows();
    ASSERT_EQ(windows.size(), 1u);
    const auto drop = headless().picture(windows.front());
    ASSERT_TRUE(drop);
    EXPECT_GT(pixelsOf(*drop, dark.face), drop->pixels.size() / 2) << "the drop-down's face";
    // The outline of a w by h picture has 2 * (w + h) - 4 pixels, as the four corners would
    // otherwise count twice; 100 by 50 gives 296. At least that many are asked for, not exactly.
    EXPECT_GE(pixelsOf(*drop, dark.frame), size_t(2 * (drop->width + drop->height) - 4)) << "its outline";
    EXPECT_GT(pixelsOf(*drop, dark.text), 10u) << "its items";
    EXPECT_EQ(pixelsOf(*drop, MenuColours{}.face), 0u);
    MenuTracker::instance().close();

    MenuColours light;
    m_application->setMenuColours(light);
    // The picture is fetched again with no dispatch in between, so setMenuColours itself must have
    // redrawn the bar of the existing window.
    const auto redrawn = headless().stripPicture(window.nativeHandle());
    EXPECT_GT(pixelsOf(*redrawn, light.face), whole / 2) << "the bar is drawn again in the colours set";
}

TEST_F(MenuBarTests, OpeningAsksTheMenuThenEveryItemWithoutASubmenu) {
    MenuWindow window;
    createWindowFromDescription(window, placed(300, 200));
    // Called directly, without a bar or an open drop-down, to check the questions alone. The
    // return value is the answer to the last item's query, which nobody gave.
    EXPECT_FALSE(implOf(window).initMenuPopup(m_file.handle)) << "nobody answered the last item";

    // The opening comes first, with id -1 because it concerns the whole menu. Recent at position 2
    // is missing since items with a submenu are not asked, while the separator is asked with its
    // id 0.
    const std::vector<MenuEvent> expected{{kMenuOpeningEventCode, -1, m_file.handle},
                                          {kMenuItemQueryEventCode, 101, m_file.handle},
                                          {kMenuItemQueryEventCode, 0, m_file.handle}, // the separator
                                          {kMenuItemQueryEventCode, 102, m_file.handle}};
    EXPECT_EQ(window.events, expected);
    EXPECT_EQ(m_application->menuEvents, expected) << "what the window leaves goes to the application";
}

TEST_F(MenuBarTests, AnsweredOpeningAsksNoItem) {
    MenuWindow window;
    createWindowFromDescription(window, placed(300, 200));
    // Answering the opening means the handler has dealt with the whole menu, so the item queries
    // are skipped and the result is true.
    window.hook = [](uint32_t code, void*) { return code == kMenuOpeningEventCode; };
    EXPECT_TRUE(implOf(window).initMenuPopup(m_file.handle));
    ASSERT_EQ(window.events.size(), 1u);
    EXPECT_EQ(window.events[0].code, kMenuOpeningEventCode);
}

struct ZoomRuleCase {
    const char* name;
    bool minimised;
    // The id of the item is the same in all cases; only who decides differs. With an answer of 0
    // or 1 the handler's choice must survive, whatever the window state would suggest.
    int answer; // -1: the zoom item's query is left; 0 or 1: the handler disables or enables it
    bool greyed;
    bool result; // the last item's query counts as answered
};

void PrintTo(const ZoomRuleCase& c, std::ostream* out) {
    *out << c.name;
}

// Joins the menu fixture with the parameter interface, so TEST_P can use the window helpers and
// GetParam together. Both fixtures would otherwise bring their own ::testing::Test base.
class ZoomRuleTests : public MenuBarTests, public ::testing::WithParamInterface<ZoomRuleCase> {};

TEST_P(ZoomRuleTests, UnansweredZoomItemFollowsTheWindowState) {
    const ZoomRuleCase& c = GetParam();
    // The zoom item last, so that its answer is the result.
    HPopupMenu menu;
    ASSERT_TRUE(menu.createPopupMenu());
    ASSERT_TRUE(menu.insertItem(-1, "Other", 500, 0, 0));
    // The item starts opposite to what the window state calls for: greyed on a normal window,
    // enabled on a minimised one. With no handler answer the flag therefore has to change, and a
    // rule that did nothing would fail.
    ASSERT_TRUE(menu.insertItem(-1, "&Zoom Window", kZoomWindowCommandId, c.minimised ? 0 : kMenuItemGreyed, 0));
    MenuWindow window;
    createWindowFromDescription(window, placed(300, 200));
    if (c.minimised) {
        window.impl()->minimize();
    }
    window.hook = [&c](uint32_t code, void* data) {
        auto* query = static_cast<MenuItemQuery*>(data);
        // The cast pointer is dereferenced only after the code test has passed, since other events
        // carry other data. The hook leaves the opening unanswered, otherwise no item would be
        // asked.
        if (code == kMenuItemQueryEventCode && query->id == kZoomWindowCommandId && c.answer >= 0) {
            query->setEnabled(c.answer == 1);
            return true;
        }
        return false;
    };
    // An item query settled by the window state counts as answered too, so an answer of -1 still
    // gives true.
    EXPECT_EQ(implOf(window).initMenuPopup(menu.handle), c.result);
    MenuItemInfo item;
    ASSERT_TRUE(readMenuItem(menu.handle, 1, item));
    // Reads the stored flags back from the menu, so the answer must have been written to the item
    // and not only returned.
    EXPECT_EQ((item.flags & kMenuItemGreyed) != 0, c.greyed);
    // This menu was never attached to a bar or window, so the test has to destroy it itself.
    destroyMenu(menu.handle);
}

INSTANTIATE_TEST_SUITE_P(States, ZoomRuleTests,
                         ::testing::Values(ZoomRuleCase{"NormalWindowEnables", false, -1, false, true},
                                           ZoomRuleCase{"MinimisedWindowGreys", true, -1, true, true},
                                           ZoomRuleCase{"HandlerDisablesOnNormal", false, 0, true, true},
                                           ZoomRuleCase{"HandlerEnablesOnMinimised", true, 1, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuBarTests, LastUnansweredItemLeavesTheOpeningUnhandled) {
    HPopupMenu menu;
    ASSERT_TRUE(menu.createPopupMenu());
    ASSERT_TRUE(menu.insertItem(-1, "Answered", 1, 0, 0));
    ASSERT_TRUE(menu.insertItem(-1, "Left", 2, 0, 0));
    MenuWindow window;
    createWindowFromDescription(window, placed(300, 200));
    window.hook = [](uint32_t code, void* data) {
        // Answers only the first of the two items. The result must still be false, because the
        // last query decides and earlier answers are not combined with it.
        return code == kMenuItemQueryEventCode && static_cast<MenuItemQuery*>(data)->id == 1;
    };
    EXPECT_FALSE(implOf(window).initMenuPopup(menu.handle));
    destroyMenu(menu.handle);
}

TEST_F(MenuBarTests, ChoosingSendsTheCommandOfEnabledTextItemsOnly) {
    MenuWindow window;
    createWindowFromDescription(window, placed(300, 200));
    DETAIL::WindowImplSystem& impl = implOf(window);
    // Positions, not ids: 0 is Open, 1 the separator, 2 Recent, and 9 lies beyond the four items.
    // The return value tells whether a command was sent.
    EXPECT_TRUE(impl.chooseMenuItem(m_file.handle, 0));
    EXPECT_FALSE(impl.chooseMenuItem(m_file.handle, 1)) << "separator";
    EXPECT_FALSE(impl.chooseMenuItem(m_file.handle, 2)) << "submenu";
    EXPECT_FALSE(impl.chooseMenuItem(m_recent.handle, 1)) << "greyed";
    EXPECT_FALSE(impl.chooseMenuItem(m_file.handle, 9)) << "no such position";
    EXPECT_TRUE(impl.chooseMenuItem(m_recent.handle, 0));
    const std::vector<MenuEvent> expected{{kCommandEventCode, 101, 0}, {kCommandEventCode, 301, 0}};
    // Compares the unfiltered list, so it also shows that choosing an item asks no opening or item
    // questions.
    EXPECT_EQ(window.events, expected);
    EXPECT_EQ(only(m_application->menuEvents, kCommandEventCode), expected);
}

TEST_F(MenuBarTests, PointerOpensDropDownAndSubmenuAndChoosesAnItem) {
    MenuWindow window;
    createWindowFromDescription(window, placed(400, 300));
    window.impl()->setMenuBar(m_bar);

    // The press opens the drop-down and the release over the same title leaves it open.
    click(window, titlePoint(window, 0));
    ASSERT_EQ(MenuTracker::instance().openWindows().size(), 1u);
    const Platform::NativeWindow fileDropDown = MenuTracker::instance().openWindows()[0];
    EXPECT_TRUE(headless().options(fileDropDown).popupMenu);
    EXPECT_EQ(headless().options(fileDropDown).owner, window.nativeHandle());
    EXPECT_TRUE(headless().isVisible(fileDropDown));
    const auto [file, fileOrigin] = dropDown(0, m_file.handle);
    // The first title begins at the client's left edge and the strip ends at its top edge, so the
    // drop-down starts exactly at the client origin.
    EXPECT_EQ(fileOrigin, (ScreenPoint{100, 100})) << "below the title, at the client's top";
    EXPECT_EQ(only(window.events, kMenuOpeningEventCode).size(), 1u);
    // Open, the separator and Exit; Recent has a submenu and is not asked.
    EXPECT_EQ(only(window.events, kMenuItemQueryEventCode).size(), 3u);

    // Over "&Recent": its submenu opens beside it, after its own questions.
    pointer(window, WindowInputKind::Motion, middleOf(file, 2, fileOrigin));
    ASSERT_EQ(MenuTracker::instance().openWindows().size(), 2u);
    const auto [recent, recentOrigin] = dropDown(1, m_recent.handle);
    // The submenu starts at the right edge of the Recent row. Motion alone was enough to open it,
    // without a press.
    EXPECT_EQ(recentOrigin.x, fileOrigin.x + file.rows[2].rect.x1);
    const std::vector<MenuEvent> opening = only(window.events, kMenuOpeningEventCode);
    ASSERT_EQ(opening.size(), 2u);
    EXPECT_EQ(opening[1].menu, m_recent.handle);

    // A greyed item does nothing; the menus stay open.
    click(window, middleOf(recent, 1, recentOrigin));
    // The submenu is still the deepest open window after the click, so neither the press nor the
    // release on the greyed row counted as a choice or as a click outside.
    EXPECT_TRUE(only(window.events, kCommandEventCode).empty());
    EXPECT_EQ(MenuTracker::instance().openWindows().size(), 2u);

    // "One": one command, everything closes.
    pointer(window, WindowInputKind::Motion, middleOf(recent, 0, recentOrigin));
    click(window, middleOf(recent, 0, recentOrigin));
    EXPECT_EQ(only(window.events, kCommandEventCode), (std::vector<MenuEvent>{{kCommandEventCode, 301, 0}}));
    EXPECT_TRUE(MenuTracker::instance().openWindows().empty());
    EXPECT_FALSE(MenuTracker::instance().isOpen());
    // The drop-down's native window is destroyed, not just hidden.
    EXPECT_FALSE(headless().exists(fileDropDown));
    EXPECT_EQ(headless().pointerGrab(), 0u) << "the pointer is free again";
}

TEST_F(MenuBarTests, ReplacingTheBarWhileItsMenuIsOpenClosesItAndFreesThePointer) {
    MenuWindow window;
    createWindowFromDescription(window, placed(400, 300));
    window.impl()->setMenuBar(m_bar);
    click(window, titlePoint(window, 0));
    ASSERT_TRUE(MenuTracker::instance().isOpen());
    // The owner window holds the grab, not the drop-down. This is why the pointer helper addresses
    // all inputs to the owner, even those over a menu.
    EXPECT_EQ(headless().pointerGrab(), window.nativeHandle());

    HMenuBar other;
    ASSERT_TRUE(other.createMenuBar());
    // The tracker still refers to the old bar's menus here, and setting a new bar destroys them.
    // The open menu has to close and give up the grab as part of this call.
    window.impl()->setMenuBar(other);
    EXPECT_FALSE(MenuTracker::instance().isOpen());
    EXPECT_EQ(headless().pointerGrab(), 0u);
    EXPECT_EQ(menuItemCount(m_file.handle), -1);
}

TEST_F(MenuBarTests, ClickElsewhereClosesWithoutCommandAndTitlesSwitch) {
    MenuWindow window;
    createWindowFromDescription(window, placed(400, 300));
    window.impl()->setMenuBar(m_bar);

    click(window, titlePoint(window, 0));
    ASSERT_TRUE(MenuTracker::instance().isOpen());
    EXPECT_EQ(MenuTracker::instance().openBarItem(implOf(window)), 0);
    // Moving along the bar switches to the other title's drop-down.
    pointer(window, WindowInputKind::Motion, titlePoint(window, 1));
    EXPECT_EQ(MenuTracker::instance().openBarItem(implOf(window)), 1);
    // Still one window: the File drop-down was replaced, not covered by a second one.
    ASSERT_EQ(MenuTracker::instance().openWindows().size(), 1u);
    EXPECT_EQ(only(window.events, kMenuOpeningEventCode).back().menu, m_view.handle);

    // A press in the client area closes the menus and reaches nobody.
    const size_t before = window.events.size();
    // The point lies inside the client, which spans 100 to 500 by 100 to 400, and outside the bar.
    click(window, {300, 350});
    EXPECT_FALSE(MenuTracker::instance().isOpen());
    // The list holds menu events only, so an equal size means that the click brought no command
    // and no further opening or item query.
    EXPECT_EQ(window.events.size(), before);

    // Clicking an open title again closes its drop-down.
    click(window, titlePoint(window, 1));
    ASSERT_TRUE(MenuTracker::instance().isOpen());
    // The press closes the drop-down, and neither it nor the release that follows may open it
    // again.
    click(window, titlePoint(window, 1));
    EXPECT_FALSE(MenuTracker::instance().isOpen());

    // So does the window losing the focus, which the window still hears of.
    click(window, titlePoint(window, 0));
    ASSERT_TRUE(MenuTracker::instance().isOpen());
    bool deactivated = false;
    window.hook = [&deactivated](uint32_t code, void*) {
        // Keeps the flag once it is set, because later events would otherwise overwrite it with
        // false.
        deactivated = deactivated || code == kDeactivatedEventCode;
        return false;
    };
    WindowInput focusLost;
    focusLost.kind = WindowInputKind::FocusLost;
    focusLost.window = window.nativeHandle();
    // The tracker closes its menus on this input but does not consume it, so deliver goes on to
    // the window. If it were consumed, the window would miss its deactivation.
    deliver(focusLost);
    EXPECT_FALSE(MenuTracker::instance().isOpen());
    EXPECT_TRUE(deactivated);
}

TEST_F(MenuBarTests, DragHeldByTheClientEndsAboveItWithOrWithoutBar) {
    for (const bool withBar : {false, true}) {
        SCOPED_TRACE(withBar ? "with a bar" : "without a bar");
        MenuWindow window;
        createWindowFromDescription(window, placed(400, 300));
        if (withBar) {
            HMenuBar bar;
            // This bar and its drop-down need no cleanup in the test: the window takes them over
            // and ends with the loop pass.
            ASSERT_TRUE(bar.createMenuBar());
            HPopupMenu popup;
            ASSERT_TRUE(popup.createPopupMenu());
            ASSERT_TRUE(bar.insertSubmenu(-1, "&File", popup));
            window.impl()->setMenuBar(bar);
        }
        std::vector<int32_t> buttons;
        window.hook = [&buttons](uint32_t code, void* data) {
            if (code == kPointerButtonEventCode) {
                // The data is read as MouseEventData only for the pointer button event, the one
                // code known to carry it here.
                buttons.push_back(static_cast<MouseEventData*>(data)->kind);
            }
            return true;
        };
        pointer(window, WindowInputKind::Button, {110, 110}, Platform::ClickKind::Press);
        // y 95 is five pixels above the client's top at 100. The window holds the capture from the
        // press, so the release must go to it and not open the title below the pointer.
        pointer(window, WindowInputKind::Button, {110, 95}, Platform::ClickKind::Release); // on the bar's strip
        EXPECT_EQ(buttons, (std::vector<int32_t>{kMousePress, kMouseRelease}));
        EXPECT_FALSE(MenuTracker::instance().isOpen());
        // The capture ends with the release even though that happened outside the client; a
        // capture left behind would keep later input from the bar.
        EXPECT_FALSE(implOf(window).captured());
    }
}

TEST_F(MenuBarTests, CommandTitleOfTheBarSendsAtOnceUnlessGreyed) {
    // Titles inserted with a command and no drop-down. They follow File and View, so Help is title
    // 2 and Off is title 3.
    ASSERT_TRUE(m_bar.insertItem(-1, "&Help", 700, 0, 0));
    ASSERT_TRUE(m_bar.insertItem(-1, "Off", 701, kMenuItemGreyed, 0));
    MenuWindow window;
    createWindowFromDescription(window, placed(400, 300));
    window.impl()->setMenuBar(m_bar);

    click(window, titlePoint(window, 2));
    click(window, titlePoint(window, 3));
    EXPECT_EQ(only(window.events, kCommandEventCode), (std::vector<MenuEvent>{{kCommandEventCode, 700, 0}}));
    EXPECT_FALSE(MenuTracker::instance().isOpen());

    // With a drop-down open, pressing the command title closes it and sends the command.
    click(window, titlePoint(window, 0));
    ASSERT_TRUE(MenuTracker::instance().isOpen());
    // A press without a release: the command is sent on the press. The total of 2 below is this
    // command and the one from the first click on Help.
    pointer(window, WindowInputKind::Button, titlePoint(window, 2));
    EXPECT_FALSE(MenuTracker::instance().isOpen());
    EXPECT_EQ(only(window.events, kCommandEventCode).size(), 2u);
}

TEST_F(MenuBarTests, KeysMoveThroughItemsSubmenusAndTitles) {
    ASSERT_TRUE(m_bar.insertItem(-1, "&Help", 700, 0, 0));
    MenuWindow window;
    createWindowFromDescription(window, placed(400, 300));
    window.impl()->setMenuBar(m_bar);
    MenuTracker& tracker = MenuTracker::instance();
    // A false return means the key was not used by a menu and is free for the window.
    EXPECT_FALSE(tracker.takeKey(DETAIL::MenuKey::Down)) << "no menu is open";

    click(window, titlePoint(window, 0)); // File: Open, separator, Recent > (One, Two greyed), Exit
    // One key and the state expected after it: the open title or -1, the number of open drop-down
    // windows, and the hot row of the deepest one or -1.
    struct Step {
        DETAIL::MenuKey key;
        int barItem;
        size_t depth;
        int hot;
    };
    using K = DETAIL::MenuKey;
    // The steps build on each other, so their order cannot be changed. Opening by pointer leaves
    // no row hot, which is why the first Down lands on Open. Greyed rows can be reached,
    // separators cannot. On Help the depth is 0 but the tracker stays active, so the next Right
    // still works.
    const Step steps[] = {
        {K::Down, 0, 1, 0},   // Open
        {K::Down, 0, 1, 2},   // the separator is skipped: Recent
        {K::Right, 0, 2, 0},  // Recent's submenu, at One
        {K::Down, 0, 2, 1},   // Two
        {K::Enter, 0, 2, 1},  // greyed: nothing
        {K::Down, 0, 2, 0},   // round to One
        {K::Left, 0, 1, 2},   // back to Recent
        {K::Up, 0, 1, 0},     // Open
        {K::Up, 0, 1, 3},     // round to Exit
        {K::Right, 1, 1, 0},  // no submenu: the next title, View, at its first item
        {K::Right, 2, 0, -1}, // Help has no drop-down
        {K::Right, 0, 1, 0},  // round to File
        {K::Left, 2, 0, -1},  // round back to Help
        {K::Left, 1, 1, 0},   // View
        {K::Escape, -1, 0, -1},
    };
    for (const Step& step : steps) {
        // The distance from the start of the array is the number of the step, shown with a failure
        // inside the loop.
        SCOPED_TRACE(int(&step - steps));
        // True even for Enter on the greyed row: the key does nothing but is still used up by the
        // menu.
        EXPECT_TRUE(tracker.takeKey(step.key));
        EXPECT_EQ(tracker.openBarItem(implOf(window)), step.barItem);
        EXPECT_EQ(tracker.openWindows().size(), step.depth);
        EXPECT_EQ(tracker.hotItem(), step.hot);
    }
    EXPECT_FALSE(tracker.isOpen());
    EXPECT_TRUE(only(window.events, kCommandEventCode).empty());

    // Escape in a submenu closes only the submenu; Enter on an item chooses it.
    click(window, titlePoint(window, 0));
    // Two Downs reach Recent, Right enters its submenu and Escape returns to Recent. The next Down
    // then goes to Exit, whose command 102 is expected.
    for (const K key : {K::Down, K::Down, K::Right, K::Escape}) {
        tracker.takeKey(key);
    }
    EXPECT_EQ(tracker.openWindows().size(), 1u);
    for (const K key : {K::Down, K::Enter}) {
        tracker.takeKey(key);
    }
    EXPECT_FALSE(tracker.isOpen());
    EXPECT_EQ(only(window.events, kCommandEventCode), (std::vector<MenuEvent>{{kCommandEventCode, 102, 0}}));

    // Enter on a command title sends its command.
    click(window, titlePoint(window, 0));
    // Left from File, the first title, wraps round to Help, the last. Help opens no drop-down, so
    // Enter acts on the title itself.
    tracker.takeKey(K::Left);
    tracker.takeKey(K::Enter);
    EXPECT_FALSE(tracker.isOpen());
    EXPECT_EQ(only(window.events, kCommandEventCode).back().id, 700);
}

TEST_F(MenuBarTests, DestroyingTheWindowFromACommandClosesCleanly) {
    auto owned = std::make_unique<MenuWindow>();
    MenuWindow* window = owned.get();
    createWindowFromDescription(*window, placed(400, 300));
    window->setOption(true);
    owned.release(); // the window owns its facade now
    window->impl()->setMenuBar(m_bar);
    window->hook = [window](uint32_t code, void*) {
        if (code == kCommandEventCode) {
            // The window is destroyed while the tracker is still delivering the command. After
            // this call the hook uses neither its capture nor the window.
            window->destroyWindow();
            return true;
        }
        return false;
    };
    // The handle, the layouts and the points are collected beforehand, because the facade must not
    // be touched once the command has destroyed the window.
    const Platform::NativeWindow native = window->nativeHandle();
    const auto origin = headless().clientOrigin(native);
    const DETAIL::MenuLayout bar = DETAIL::MenuPainter::instance().layoutBar(m_bar.handle, 400);
    const ScreenPoint title = middleOf(bar, 0, {origin->x, origin->y - bar.height});
    click(*window, title);
    const auto [file, fileOrigin] = dropDown(0, m_file.handle);
    const ScreenPoint exitPoint = middleOf(file, 3, fileOrigin);
    WindowInput release;
    release.kind = WindowInputKind::Button;
    release.window = native;
    release.root = exitPoint;
    release.click = Platform::ClickKind::Release;
    // A release over Exit is enough to choose it, without a press on the item first. The window is
    // gone when this call returns, so the checks below use only the native handle, the tracker and
    // the menu handle.
    deliver(release);
    EXPECT_FALSE(headless().exists(native));
    EXPECT_FALSE(MenuTracker::instance().isOpen());
    // The window took the bar with it, so TearDown finds nothing left to destroy.
    EXPECT_EQ(menuItemCount(m_bar.handle), -1);
}

TEST_F(MenuBarTests, KeysTypedWhileAMenuIsOpenWorkTheMenuAndReachNothingElse) {
    MenuWindow window;
    createWindowFromDescription(window, placed(400, 300));
    window.impl()->setMenuBar(m_bar);
    int keyEvents = 0;
    window.hook = [&keyEvents](uint32_t code, void*) {
        // Counts codes in the range from key down to dead key text, ends included, so text and
        // dead key events would be noticed as well as key down and up.
        keyEvents += code >= kKeyDownEventCode && code <= kDeadKeyTextEventCode ? 1 : 0;
        return false;
    };
    ASSERT_TRUE(headless().scriptKeyboardLayout("us"));
    class Deliver : public Platform::WindowInputSink {
        void onWindowInput(const WindowInput& input) override { deliver(input); }
    } sink;
    // Clears whatever is queued before the test begins typing.
    headless().dispatch(sink);
    // Native key numbers of Down, Escape and Enter.
    constexpr uint32_t kDown = 116, kEscape = 9, kEnter = 36;
    // Queues the press and the release together and then dispatches both, so the release is
    // handled after the press may already have closed the menu.
    const auto tap = [&](uint32_t keycode) {
        headless().scriptKeycode(window.nativeHandle(), keycode, true);
        headless().scriptKeycode(window.nativeHandle(), keycode, false);
        headless().dispatch(sink);
    };

    click(window, titlePoint(window, 0)); // File: Open, separator, Recent >, Exit
    MenuTracker& tracker = MenuTracker::instance();
    ASSERT_TRUE(tracker.isOpen());
    tap(kDown);
    EXPECT_EQ(tracker.hotItem(), 0);
    tap(kEscape);
    EXPECT_FALSE(tracker.isOpen());
    // Escape closed the menu on its press, so its release arrived with no menu open and still must
    // not reach the window.
    EXPECT_EQ(keyEvents, 0);

    click(window, titlePoint(window, 0));
    // Three Downs visit rows 0, 2 and 3, because the separator at row 1 is skipped.
    for (const uint32_t keycode : {kDown, kDown, kDown}) {
        tap(keycode);
    }
    EXPECT_EQ(tracker.hotItem(), 3); // Exit
    tap(kEnter);
    EXPECT_FALSE(tracker.isOpen());
    EXPECT_EQ(only(window.events, kCommandEventCode), (std::vector<MenuEvent>{{kCommandEventCode, 102, 0}}));
    // The Enter that chose closed the menu; its release stays with the menu too.
    EXPECT_EQ(keyEvents, 0);
    // With the menu closed, keys reach the window again: down and up.
    tap(kDown);
    // The count was 0 until now, so these two are the press and release of this tap alone. It also
    // shows that swallowing a release ends with that key and does not outlast the menu.
    EXPECT_EQ(keyEvents, 2);
}

} // namespace
} // namespace OV::UIA

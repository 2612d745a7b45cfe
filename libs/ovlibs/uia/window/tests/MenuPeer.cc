// A windowed program for the end-to-end menu tests: a main window of 400 x 300 without a bar that prints
// "ready <client width> <client height>" once painted. A left click in its client area attaches the bar "&File"
// (&Open... with Ctrl+O as default item, a separator, &Recent > (One, Two greyed), Greyed, E&xit) and "&View"
// (Toggle &Labels checked, &Zoom Window, a second column with "Second column"), then prints the geometry the test
// needs: "title <index> <x0> <x1>" per bar title, "row <menu> <index> <x0> <y0> <x1> <y1>" per drop-down row, and
// "bar <bar height>". From then on it prints "client <width> <height>" when the client size changed (the window
// grows by the bar's strip), "event 1202 <menu>", "event 1201 <id>" and "event 1200 <id>" as the menu events reach
// the window, and ends when the window is closed.

#include "../src/Menu/MenuPainter.h"

#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/DeviceContext.h"
#include "OV/UIA/HMenu.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/WindowBase.h"
#include "OV/UIA/WindowEvents.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace OV::UIA;

constexpr int64_t kLifetimeMicroseconds = 60'000'000;

class MenuPeerWindow : public StandaloneWindow {
public:
    bool onEvent(uint32_t code, void* data) override {
        if (code == kPaintEventCode) {
            const WindowSize size = this->size(kRectClient);
            if (m_buffer.width() != size.width || m_buffer.height() != size.height) {
                m_buffer.setSize(size.width, size.height);
                m_buffer.fill(0xFF2060A0);
            }
            static_cast<PaintEventData*>(data)->deviceContext->present(m_buffer);
            if (!m_painted) {
                m_painted = true;
                std::printf("ready %d %d\n", size.width, size.height);
                std::fflush(stdout);
            }
            return true;
        }
        if (code == kPointerButtonEventCode && static_cast<MouseEventData*>(data)->kind == kMouseRelease &&
            !m_attached) {
            m_attached = true;
            attachBar();
            return true;
        }
        if (code == kSizeChangedEventCode && m_attached) {
            const WindowSize client = size(kRectClient);
            std::printf("client %d %d\n", client.width, client.height);
            std::fflush(stdout);
            return false;
        }
        if (code == kMenuOpeningEventCode) {
            const auto* query = static_cast<MenuItemQuery*>(data);
            std::printf("event 1202 %s\n", m_names[query->menu->handle].c_str());
            std::fflush(stdout);
            return false;
        }
        if (code == kMenuItemQueryEventCode) {
            std::printf("event 1201 %d\n", static_cast<MenuItemQuery*>(data)->id);
            std::fflush(stdout);
            return false;
        }
        if (code == kCommandEventCode) {
            std::printf("event 1200 %u\n", static_cast<CommandEventData*>(data)->commandId);
            std::fflush(stdout);
            return true;
        }
        return StandaloneWindow::onEvent(code, data);
    }

private:
    void attachBar() {
        HMenuBar bar;
        HPopupMenu file, recent, view;
        bar.createMenuBar();
        file.createPopupMenu();
        recent.createPopupMenu();
        view.createPopupMenu();
        m_names = {{file.handle, "file"}, {recent.handle, "recent"}, {view.handle, "view"}};
        recent.insertItem(-1, "One", 301, 0, 0);
        recent.insertItem(-1, "Two", 302, kMenuItemGreyed, 0);
        file.insertItem(-1, "&Open...", 101, kMenuItemDefault, 0x2000004F);
        file.insertSeparator(-1);
        file.insertSubmenu(-1, "&Recent", recent);
        file.insertItem(-1, "Greyed", 103, kMenuItemGreyed, 0);
        file.insertItem(-1, "E&xit", 102, 0, 0);
        view.insertItem(-1, "Toggle &Labels", 201, kMenuItemChecked, 0x2000004C);
        view.insertItem(-1, "&Zoom Window", kZoomWindowCommandId, 0, 0);
        view.insertItem(-1, "Second column", 203, kMenuItemNewColumn, 0x10001);
        bar.insertSubmenu(-1, "&File", file);
        bar.insertSubmenu(-1, "&View", view);
        impl()->setMenuBar(bar);

        const auto& painter = DETAIL::MenuPainter::instance();
        const DETAIL::MenuLayout barLayout = painter.layoutBar(bar.handle, 400);
        for (size_t i = 0; i < barLayout.rows.size(); ++i) {
            std::printf("title %zu %d %d\n", i, barLayout.rows[i].rect.x0, barLayout.rows[i].rect.x1);
        }
        for (const auto& [handle, name] : m_names) {
            const DETAIL::MenuLayout layout = painter.layoutPopup(handle);
            for (size_t i = 0; i < layout.rows.size(); ++i) {
                const PictureRect& r = layout.rows[i].rect;
                std::printf("row %s %zu %d %d %d %d\n", name.c_str(), i, r.x0, r.y0, r.x1, r.y1);
            }
        }
        std::printf("bar %d\n", painter.barHeight());
        std::fflush(stdout);
    }

    Picture m_buffer;
    bool m_painted = false;
    bool m_attached = false;
    std::map<MenuHandle, std::string> m_names;
};

class PeerApplication : public Application {
public:
    bool init() override {
        if (!Application::init()) {
            return false;
        }
        WindowDescription main;
        main.flags = kDescSizeGiven | kDescPositionGiven | kDescClientSize | kDescClientPosition;
        main.left = 40;
        main.top = 40;
        main.right = 40 + 400;
        main.bottom = 40 + 300;
        main.mixedDpiHosting = 1;
        main.setTitle("Menu Peer");
        createWindowFromDescription(m_main, main);
        m_main.setVisible(true);
        startTimer(kLifetimeMicroseconds, [this] { requestQuit(); });
        return true;
    }

private:
    MenuPeerWindow m_main;
};

class PeerModule : public AppModule {
public:
    bool init() override {
        std::unique_ptr<IApplication> application = std::make_unique<PeerApplication>();
        return registerApplication(application);
    }
    void shutdown(bool) override { unregisterApplication(); }
};

PeerModule g_module;

} // namespace

int main() {
    return runApplicationModule();
}

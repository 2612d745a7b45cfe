// A windowed program for the end-to-end window tests: a DPI-aware main window titled "Window Peer" and marked
// modified, a child window inside it and a layered popup beside it, each drawing a known picture at its scale
// factor. It prints "ready <scale factor>" once the main window painted, then one line per pointer event of the
// main window ("button <x> <y> <button> <kind>", "wheel <x> <y> <delta>"), and ends when the main window is closed.

#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/DeviceContext.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/WindowBase.h"
#include "OV/UIA/WindowEvents.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

using namespace OV::UIA;

constexpr int64_t kLifetimeMicroseconds = 60'000'000;

// Presents a picture of its logical size at its scale factor: left half `left`, right half `right`.
template <typename Base> class PaintedWindow : public Base {
public:
    PaintedWindow(uint32_t left, uint32_t right, bool report) : m_left(left), m_right(right), m_report(report) {}

    bool onEvent(uint32_t code, void* data) override {
        if (code == kPaintEventCode) {
            const float scale = this->scaleFactor();
            const WindowSize logical = this->size(kRectClient);
            const int32_t width = int32_t(std::lround(float(logical.width) * scale));
            const int32_t height = int32_t(std::lround(float(logical.height) * scale));
            if (m_buffer.width() != width || m_buffer.height() != height) {
                m_buffer.setSize(width, height);
                m_buffer.fill(m_left);
                m_buffer.fillRect(width / 2, 0, width - width / 2, height, m_right);
            }
            static_cast<PaintEventData*>(data)->deviceContext->present(m_buffer);
            if (m_report && !m_painted) {
                m_painted = true;
                std::printf("ready %g\n", double(scale));
                std::fflush(stdout);
            }
            return true;
        }
        if (!m_report) {
            return Base::onEvent(code, data);
        }
        if (code == kPointerButtonEventCode) {
            const auto* mouse = static_cast<MouseEventData*>(data);
            std::printf("button %d %d %d %d\n", mouse->x, mouse->y, mouse->button, mouse->kind);
            std::fflush(stdout);
            return true;
        }
        if (code == kWheelEventCode) {
            const auto* wheel = static_cast<MouseWheelEventData*>(data);
            std::printf("wheel %d %d %d\n", wheel->x, wheel->y, wheel->delta);
            std::fflush(stdout);
            return true;
        }
        return Base::onEvent(code, data);
    }

private:
    uint32_t m_left;
    uint32_t m_right;
    bool m_report;
    bool m_painted = false;
    Picture m_buffer;
};

class PeerApplication : public Application {
public:
    bool init() override {
        if (!Application::init()) {
            return false;
        }
        setApplicationName("Window Peer");
        WindowDescription main;
        main.flags = kDescSizeGiven | kDescPositionGiven | kDescClientSize | kDescClientPosition |
                     kDescBackgroundGiven;
        main.left = 20;
        main.top = 20;
        main.right = 20 + 400;
        main.bottom = 20 + 300;
        main.dpiAware = 1;
        main.mixedDpiHosting = 1;
        main.backgroundColour = 0x404040;
        main.setScaleByDpi(true);
        main.setTitle("Window Peer");
        createWindowFromDescription(m_main, main);
        m_main.impl()->setModified(true);

        WindowDescription child;
        child.flags = kDescSizeGiven | kDescPositionGiven | kDescClientSize | kDescClientPosition | kDescParentGiven;
        child.left = 20;
        child.top = 200;
        child.right = 20 + 160;
        child.bottom = 200 + 80;
        child.parent = &m_main;
        child.dpiAware = 1;
        child.setScaleByDpi(true);
        createChildWindowFromDescription(m_child, child);

        WindowDescription popup;
        popup.flags = kDescSizeGiven | kDescPositionGiven | kDescParentGiven;
        popup.style = kStyleLayered | kStyleFrameless;
        popup.left = 700;
        popup.top = 40;
        popup.right = 700 + 200;
        popup.bottom = 40 + 120;
        popup.parent = &m_main;
        createPopupWindowFromDescription(m_popup, popup);
        Picture picture;
        picture.setSize(200, 120);
        picture.fill(0x80FFFF00);
        picture.fillRect(50, 30, 100, 60, 0xFF00FFFF);
        m_popup.presentPicture(picture);

        m_main.setVisible(true);
        m_popup.setVisible(true);
        startTimer(kLifetimeMicroseconds, [this] { requestQuit(); });
        return true;
    }

private:
    PaintedWindow<StandaloneWindow> m_main{0xFFFF0000, 0xFF0000FF, true};
    PaintedWindow<ChildWindow> m_child{0xFF00FF00, 0xFF00FF00, false};
    PopupWindow m_popup;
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

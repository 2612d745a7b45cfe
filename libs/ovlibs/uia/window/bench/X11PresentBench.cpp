// Presenting pictures on an X display, under an Xvfb the benchmark starts itself (Xft.dpi 144):
//  - a 1920 x 1080 back buffer through the UI layer's paint path (invalidate, paint event, device-context present,
//    MIT-SHM put and sync) beside a bare XShmPutImage + XSync loop on a window of the same size; goal: ratio at
//    most 2;
//  - the same window painted from a 2560 x 1440 back buffer stretched bilinearly at 144 DPI, reported beside the
//    same bare loop;
//  - a 1920 x 1080 layered present (premultiplied, 32-bit visual) of a new picture each frame, and of the same
//    picture again (only changed rows are sent), in rounds taken in turn with the bare loop (the median of the
//    rounds' ratios); goal: ratio at most 3.

#include "OV/TestSupport/RatioBench.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/x11/X11WindowSystem.h"

#include "OV/TestSupport/XvfbSession.h"
#include "OV/UIA/DeviceContext.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/WindowBase.h"
#include "OV/UIA/WindowEvents.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <benchmark/benchmark.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace OV::UIA;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 120;

// The X server of the whole run; DISPLAY and Xft.dpi are set before the layer opens its window system.
OV::TestSupport::XvfbSession* session() {
    static std::unique_ptr<OV::TestSupport::XvfbSession> made = [] {
        auto started = std::make_unique<OV::TestSupport::XvfbSession>(false, 2560, 1440);
        if (started->ready()) {
            ::setenv("DISPLAY", started->display().c_str(), 1);
            ::unsetenv("OV_WINDOW_SYSTEM");
            started->run("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t144\n'");
        }
        return started;
    }();
    return made->ready() ? made.get() : nullptr;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Microseconds per frame of XShmPutImage + XSync of a full 1920 x 1080 image, on its own connection.
double bareShmFrameMicroseconds(int frames = kFrames) {
    Display* display = XOpenDisplay(session()->display().c_str());
    if (display == nullptr) {
        return 0;
    }
    const int screen = DefaultScreen(display);
    const ::Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XEvent event;
    XWindowEvent(display, window, ExposureMask, &event);
    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                    ZPixmap, nullptr, &segment, kWidth, kHeight);
    segment.shmid = ::shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(::shmat(segment.shmid, nullptr, 0));
    ::shmctl(segment.shmid, IPC_RMID, nullptr);
    XShmAttach(display, &segment);
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) {
        reinterpret_cast<uint32_t*>(image->data)[i] = uint32_t(i * 2654435761u);
    }
    XSync(display, False);
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        XShmPutImage(display, window, DefaultGC(display, screen), image, 0, 0, 0, 0, kWidth, kHeight, False);
        XSync(display, False);
    }
    const double perFrame = secondsSince(start) / frames * 1e6;
    XShmDetach(display, &segment);
    XSync(display, False);
    image->data = nullptr;
    XDestroyImage(image);
    ::shmdt(segment.shmaddr);
    XCloseDisplay(display);
    return perFrame;
}

// A window whose paint presents its back buffer.
class BufferWindow : public PopupWindow {
public:
    Picture buffer;
    bool onEvent(uint32_t code, void* data) override {
        if (code != kPaintEventCode) {
            return false;
        }
        static_cast<PaintEventData*>(data)->deviceContext->present(buffer);
        return true;
    }
};

// Microseconds per full paint of the window.
double paintFrameMicroseconds(BufferWindow& window) {
    window.invalidate();
    window.impl()->update(); // the first one allocates the shared image
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
        window.invalidate();
        window.impl()->update();
    }
    return secondsSince(start) / kFrames * 1e6;
}

void fillBuffer(Picture& picture, int width, int height) {
    picture.setSize(width, height);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        picture.pixels()[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    }
}

bool usable(benchmark::State& state) {
    if (session() == nullptr) {
        state.SkipWithError("no Xvfb (Debian package xvfb)");
        return false;
    }
    if (dynamic_cast<OV::Platform::X11WindowSystem*>(&OV::Platform::windowSystem()) == nullptr) {
        state.SkipWithError("the window system is not X11");
        return false;
    }
    return true;
}

WindowDescription described(int width, int height, bool dpiAware) {
    WindowDescription description;
    description.flags = kDescSizeGiven | kDescPositionGiven | kDescClientSize;
    description.right = width;
    description.bottom = height;
    description.dpiAware = dpiAware ? 1 : 0;
    description.setScaleByDpi(dpiAware);
    description.style = kStyleFrameless | kStyleResizable;
    return description;
}

void BM_PaintPathPresent(benchmark::State& state) {
    if (!usable(state)) {
        return;
    }
    for (auto _ : state) {
        const double bare = bareShmFrameMicroseconds();
        BufferWindow window;
        createPopupWindowFromDescription(window, described(kWidth, kHeight, false));
        window.setVisible(true);
        fillBuffer(window.buffer, kWidth, kHeight);
        const double paint = paintFrameMicroseconds(window);
        state.counters["bare_us"] = bare;
        state.counters["paint_us"] = paint;
        state.counters["ratio"] = paint / bare;
        state.counters["goal_ratio"] = 2.0;
        state.counters["shm"] =
            dynamic_cast<OV::Platform::X11WindowSystem&>(OV::Platform::windowSystem()).usesSharedMemory() ? 1 : 0;
    }
}
BENCHMARK(BM_PaintPathPresent)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PaintPathStretchAt144Dpi(benchmark::State& state) {
    if (!usable(state)) {
        return;
    }
    for (auto _ : state) {
        const double bare = bareShmFrameMicroseconds();
        BufferWindow window;
        // 1280 x 720 logical: 1920 x 1080 on screen, drawn at scale factor 2.
        createPopupWindowFromDescription(window, described(1280, 720, true));
        window.setVisible(true);
        fillBuffer(window.buffer, 2560, 1440);
        const double paint = paintFrameMicroseconds(window);
        state.counters["dpi"] = double(window.impl()->getDpi());
        state.counters["bare_us"] = bare;
        state.counters["stretch_us"] = paint;
        state.counters["ratio"] = paint / bare;
    }
}
BENCHMARK(BM_PaintPathStretchAt144Dpi)->Iterations(1)->Unit(benchmark::kMillisecond);

// The layered present of the pictures in turn (a first present sizes the window) beside the bare loop: rounds of
// one after the other, so that both see the same load of the machine; the medians of the rounds.
struct LayeredFigures {
    double bare = 0;
    double layered = 0;
    double ratio = 0;
};

LayeredFigures layeredBesideBare(const std::vector<const Picture*>& pictures) {
    constexpr int kRounds = 9;
    constexpr int kRoundFrames = 30;
    PopupWindow window;
    WindowDescription description = described(kWidth, kHeight, false);
    description.style |= kStyleLayered;
    createPopupWindowFromDescription(window, description);
    window.setVisible(true);
    window.presentPicture(*pictures.back());
    std::vector<double> bare;
    std::vector<double> layered;
    std::vector<double> ratios;
    size_t next = 0;
    for (int round = 0; round < kRounds; ++round) {
        bare.push_back(bareShmFrameMicroseconds(kRoundFrames));
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < kRoundFrames; ++frame) {
            window.presentPicture(*pictures[next++ % pictures.size()]);
        }
        layered.push_back(secondsSince(start) / kRoundFrames * 1e6);
        ratios.push_back(layered.back() / bare.back());
    }
    return {OV::TestSupport::medianOf(bare), OV::TestSupport::medianOf(layered), OV::TestSupport::medianOf(ratios)};
}

void BM_LayeredPresent(benchmark::State& state) {
    if (!usable(state)) {
        return;
    }
    for (auto _ : state) {
        // Two pictures that differ in every row: each present premultiplies and sends the whole picture.
        Picture even;
        Picture odd;
        fillBuffer(even, kWidth, kHeight);
        fillBuffer(odd, kWidth, kHeight);
        for (size_t i = 0; i < size_t(kWidth) * kHeight; i += 7) {
            odd.pixels()[i] ^= 0x00010101u;
        }
        const LayeredFigures figures = layeredBesideBare({&even, &odd});
        state.counters["bare_us"] = figures.bare;
        state.counters["layered_us"] = figures.layered;
        state.counters["ratio"] = figures.ratio;
        state.counters["goal_ratio"] = 3.0;
    }
}
BENCHMARK(BM_LayeredPresent)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LayeredPresentUnchanged(benchmark::State& state) {
    if (!usable(state)) {
        return;
    }
    for (auto _ : state) {
        Picture picture;
        fillBuffer(picture, kWidth, kHeight);
        const LayeredFigures figures = layeredBesideBare({&picture});
        state.counters["bare_us"] = figures.bare;
        state.counters["layered_us"] = figures.layered;
        state.counters["ratio"] = figures.ratio;
    }
}
BENCHMARK(BM_LayeredPresentUnchanged)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

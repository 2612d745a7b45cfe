/*
 * Reads the cursor an X server is showing through XFixes, and makes comparison images by putting a
 * core font cursor on a short-lived window. The one Display connection opened by the constructor
 * serves every later call; while it is null, both image calls return an empty CursorImage.
 * reference() moves the real pointer onto its window and then takes the picture through current(),
 * so it changes the state of the display it probes.
 */
#include "X11CursorProbe.h"

#include "OV/TestSupport/WaitTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <chrono>

namespace OV::QWL::Testing {

bool CursorImage::transparent() const {
    // An image without pixels also counts as transparent, because all_of is true for an empty
    // range. A test that wants to tell a hidden cursor from a failed read has to look at the size
    // too.
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) == 0; });
}

struct X11CursorProbe::State {
    Display* display = nullptr;
};

X11CursorProbe::X11CursorProbe(const std::string& display) : m_state(std::make_unique<State>()) {
    m_state->display = XOpenDisplay(display.c_str());
    int event = 0;
    int error = 0;
    // A server without XFixes is treated like one that could not be reached, so ready() also
    // vouches for the extension that current() needs.
    if (m_state->display != nullptr && !XFixesQueryExtension(m_state->display, &event, &error)) {
        XCloseDisplay(m_state->display);
        m_state->display = nullptr;
    }
}

X11CursorProbe::~X11CursorProbe() {
    if (m_state->display != nullptr)
        XCloseDisplay(m_state->display);
}

bool X11CursorProbe::ready() const {
    return m_state->display != nullptr;
}

CursorImage X11CursorProbe::current() {
    CursorImage image;
    if (m_state->display == nullptr)
        return image;
    XFixesCursorImage* shown = XFixesGetCursorImage(m_state->display);
    if (shown == nullptr)
        return image;
    image.width = shown->width;
    image.height = shown->height;
    image.hotX = shown->xhot;
    image.hotY = shown->yhot;
    const std::size_t count = std::size_t(shown->width) * std::size_t(shown->height);
    image.pixels.reserve(count);
    // XFixes delivers each pixel in an unsigned long, which is 64 bits wide on many platforms, so
    // the values are narrowed one by one instead of copied as a block.
    for (std::size_t i = 0; i < count; ++i)
        image.pixels.push_back(std::uint32_t(shown->pixels[i]));
    XFree(shown);
    return image;
}

CursorImage X11CursorProbe::reference(unsigned fontShape, int x, int y) {
    Display* display = m_state->display;
    if (display == nullptr)
        return {};
    XSetWindowAttributes attributes{};
    // Keeps a window manager from reparenting or moving the window; it must stay a direct child of
    // the root for the child test below.
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, 16, 16, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    const Cursor cursor = XCreateFontCursor(display, fontShape);
    XDefineCursor(display, window, cursor);
    XMapRaised(display, window);
    XSync(display, False);
    // Aims at the middle of the 16 by 16 window: for x = 100 the pointer goes to 108.
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x + 8, y + 8);
    XSync(display, False);
    // The server shows the window's cursor once the pointer is inside the mapped window.
    CursorImage image;
    // The outcome of the wait is not passed on: after a timeout the caller gets the empty image.
    TestSupport::waitUntil(
        [&] {
            Window root = 0;
            Window child = 0;
            int rootX = 0, rootY = 0, winX = 0, winY = 0;
            unsigned mask = 0;
            XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
            if (child != window)
                return false;
            image = current();
            return true;
        },
        std::chrono::seconds(20));
    XDestroyWindow(display, window);
    XFreeCursor(display, cursor);
    XSync(display, False);
    return image;
}

} // namespace OV::QWL::Testing

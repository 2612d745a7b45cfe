#pragma once

// The cursor an X display shows where the pointer is (the XFixes cursor image), and references to compare it with:
// a core font cursor shown on a small window of the probe's own. Keeps the X headers out of the tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL::Testing {

struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint32_t> pixels; // ARGB

    bool operator==(const CursorImage&) const = default;
    bool transparent() const;
};

class X11CursorProbe {
public:
    // Connects to the display; ready() false when it cannot.
    explicit X11CursorProbe(const std::string& display);
    ~X11CursorProbe();
    X11CursorProbe(const X11CursorProbe&) = delete;
    X11CursorProbe& operator=(const X11CursorProbe&) = delete;

    bool ready() const;
    // The cursor shown now.
    CursorImage current();
    // The cursor of the core cursor font's shape (XC_ numbers of X11/cursorfont.h), shown on a window of the probe
    // at (x, y) with the pointer moved onto it; the window goes again.
    CursorImage reference(unsigned fontShape, int x, int y);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Core cursor font shapes the widget library's cursors show on X11.
inline constexpr unsigned kFontHand2 = 60;
inline constexpr unsigned kFontXterm = 152;
inline constexpr unsigned kFontHorizontalDoubleArrow = 108;
inline constexpr unsigned kFontLeftPointer = 68;

} // namespace OV::QWL::Testing

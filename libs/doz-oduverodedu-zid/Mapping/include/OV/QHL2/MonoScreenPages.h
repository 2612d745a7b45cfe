#pragma once

// The pages of the groove boxes with 1-bit screens, drawn from an update thread's screen data and its family's
// state: the two screens of the Brakka MK1 and MK2, and the one screen of the Quill MK1, MK2 and MK3. drawScreen
// draws the page of a screen mode (a mode without a page leaves the pictures as they are), then sends only what
// changed since the last frame, or whole screens while the thread's full-refresh flag is set (the flag is then
// cleared). One frame is drawn and sent under the drawer's frame mutex; the drawing also holds its font mutex.
//
// The families' update threads own a drawer and these pages and hand drawScreen and the page operations to them.

#include "OV/QHL2/DisplayDrawers.h"
#include "OV/QHL2/MonoScreen.h"

#include <cstdint>

namespace OV::QHL2 {

class MapHandlerUpdateThread;

namespace Brakka {

// The state of the Brakka MK1 and MK2 threads that their pages read besides the thread's screen data.
struct MonoFamilyState {
    bool isMK2 = false;         // no driver line on the information pages
    bool hasPadPages = false;   // the template has pad pages
    float contrastLeft = 0.0f;  // 0..1
    float contrastRight = 0.0f; // 0..1
    float brightness = 0.0f;    // 0..1, the device level over its maximum
    float padSensitivity = 0.0f;
};

class MonoScreenPages {
public:
    // None of the arguments is owned; display may be null (a thread without a device).
    MonoScreenPages(MapHandlerUpdateThread& thread, const MonoFamilyState& family, DisplayDrawer& drawer,
                    Interfaces::LCDDisplay* display)
        : m_thread(thread), m_family(family), m_drawer(drawer), m_display(display) {}

    void drawScreen(uint32_t mode);

    void drawStartPage();
    void drawInstancesPage();
    void drawHardwareInfoPage();
    void drawValuesPage();
    void drawPadsPage();
    void drawTemplatesPage();
    void drawPagesPage();
    void drawSettingsPage();
    void drawMonitorPage();
    // The send step after a page.
    void sendChanges();

    // The two halves of drawScreen, for a caller that holds the screen data only while the page is drawn: the page
    // of the mode into the pictures (the caller holds the font mutex), then the send step, whole screens when full.
    void drawPage(uint32_t mode);
    void sendChanges(bool full);

private:
    UIA::Picture& left() { return m_drawer.screen(0); }
    UIA::Picture& right() { return m_drawer.screen(1); }
    void clearScreens();
    void drawHeaderLabel(const char* name);
    void drawDottedLines(UIA::Picture& picture, std::initializer_list<int32_t> rows);
    void drawTemplateLine(UIA::Picture& picture, const Rect& rect, bool highlighted);
    // The knob-page line and, with pad pages, the pad-page line; highlight is a drawFormattedRow2 style.
    void drawPageLines(UIA::Picture& picture, const Rect& rect, const char* knobLabel, uint32_t highlight);
    void drawSoftButtonCell(UIA::Picture& picture, int32_t column, uint32_t button, const char* name);
    void drawKnobCells();
    void drawLineAcross(UIA::Picture& picture, int32_t y);

    MapHandlerUpdateThread& m_thread;
    const MonoFamilyState& m_family;
    DisplayDrawer& m_drawer;
    Interfaces::LCDDisplay* m_display;
};

} // namespace Brakka

namespace BrakkaQuill {

// The state of the Quill MK1 and MK2 threads that their pages read besides the thread's screen data.
struct QuillFamilyState {
    bool menuHeld = false;
    bool hasPadPage = false;
    uint32_t selectedSetting = 0; // 0 brightness, 1 contrast, 2 pad sensitivity
    int32_t brightnessLevel = 0;
    int32_t contrast = 0;       // 0-100
    int32_t padSensitivity = 0; // 0-100
};

class QuillScreenPages {
public:
    QuillScreenPages(MapHandlerUpdateThread& thread, const QuillFamilyState& family, DisplayDrawer& drawer,
                     Interfaces::LCDDisplay* display)
        : m_thread(thread), m_family(family), m_drawer(drawer), m_display(display) {}

    void drawScreen(uint32_t mode);

    // The tabs while the menu button is held, else the headline of the list and settings pages.
    void drawButtonLabels(uint32_t mode);
    void drawMainPage();
    void drawListPage(uint32_t mode);
    void drawSettingsPage();
    void drawMonitorPage();
    // The page of the mode into the picture, without sending it (the caller holds the font mutex).
    void drawPage(uint32_t mode);

private:
    UIA::Picture& screen() { return m_drawer.screen(); }

    MapHandlerUpdateThread& m_thread;
    const QuillFamilyState& m_family;
    DisplayDrawer& m_drawer;
    Interfaces::LCDDisplay* m_display;
};

} // namespace BrakkaQuill

namespace BrakkaQuillMK3 {

// The Quill MK3 shows the MIDI-mode banner in the values mode and nothing else.
class QuillBannerPages {
public:
    static constexpr int32_t kBannerHeight = 32;

    QuillBannerPages(MapHandlerUpdateThread& thread, BrakkaQuill::DisplayDrawer& drawer,
                     Interfaces::LCDDisplay* display)
        : m_thread(thread), m_drawer(drawer), m_display(display) {}

    void drawScreen(uint32_t mode);
    // The banner into the picture, without sending it.
    void drawPage(uint32_t mode);

private:
    MapHandlerUpdateThread& m_thread;
    BrakkaQuill::DisplayDrawer& m_drawer;
    Interfaces::LCDDisplay* m_display;
};

} // namespace BrakkaQuillMK3

} // namespace OV::QHL2

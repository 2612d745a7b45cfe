#pragma once

// The pages of the groove boxes with two 480 x 272 colour screens, drawn from an update thread's screen data and its
// family's state: the BrakkaMK3 and BrakkaPlus (mode menu, values, templates, pages, monitor) and the BrakkaStudio
// (the same with two more page kinds, settings and display calibration). drawScreen draws the page of a screen mode
// (a mode without a page leaves the pictures as they are), then sends only what changed since the last frame, or
// whole screens while the thread's full-refresh flag is set (the flag is then cleared). One frame is drawn and sent
// under the drawer's frame mutex; the drawing also holds its font mutex.
//
// The families' update threads own a drawer and these pages and hand drawScreen and the page operations to them.

#include "OV/QHL2/ColorScreen.h"
#include "OV/QHL2/DisplayDrawers.h"
#include "OV/QHL2/DisplayList.h"

#include <array>
#include <cstdint>

namespace OV::QHL2 {

class MapHandlerUpdateThread;

namespace Interfaces {
class LCDDisplay;
}

namespace BrakkaMK3 {

// The state of the BrakkaMK3 and BrakkaPlus threads that their pages read besides the thread's screen data.
struct ColorFamilyState {
    bool hasKnobPages = false;
    bool hasPadPages = false;
    ScreenText knobPageNumberText{}; // "%02u" of the page index + 1
    ScreenText padPageNumberText{};
    DisplayList padPageList; // names and the current pad page
    std::array<uint32_t, 8> buttonColours{};
    std::array<uint32_t, 8> knobColours{};
    std::array<uint32_t, 8> padPageColours{};
    // The second button row, shown on the values page when the template has no pad pages.
    std::array<ButtonValueRecord, 8> secondRow{};
    std::array<uint32_t, 8> secondRowColours{};
};

class ColorScreenPages {
public:
    // None of the arguments is owned; display may be null (a thread without a device).
    ColorScreenPages(MapHandlerUpdateThread& thread, ColorFamilyState& family, BrakkaStudio::DisplayDrawer& drawer,
                     Interfaces::LCDDisplay* display)
        : m_thread(thread), m_family(family), m_drawer(drawer), m_display(display) {}
    virtual ~ColorScreenPages() = default;
    ColorScreenPages(const ColorScreenPages&) = delete;
    ColorScreenPages& operator=(const ColorScreenPages&) = delete;

    void drawScreen(uint32_t mode);

    virtual void drawModeMenu();
    void drawValuesPage();
    void drawTemplatesPage();
    virtual void drawPagesPage();
    void drawMonitorPage();
    // The send step after a page.
    void sendChanges();

    // The two halves of drawScreen, for a caller that holds the screen data only while the page is drawn: the page
    // of the mode into the pictures (the caller holds the font mutex; false for a mode without a page), then the
    // send step, whole screens when full.
    virtual bool drawPage(uint32_t mode);
    void sendChanges(bool full);

protected:
    // The title block of the family (kind 1 values and settings, 2 monitor and templates, 3 mode menu).
    virtual void drawTitle(UIA::Picture& picture, int32_t kind);
    ColorScreen::TitleState titleState() const;

    UIA::Picture& left() { return m_drawer.screen(0); }
    UIA::Picture& right() { return m_drawer.screen(1); }
    // An inactive soft button: the neutral cell in the column with its text in grey.
    void drawInactiveSoftButton(UIA::Picture& picture, int32_t column, std::string_view text);
    // Both screens: the band of the height and the black footer.
    void drawBands(int32_t headerHeight);
    void drawShowField(UIA::Picture& picture);

    MapHandlerUpdateThread& m_thread;
    ColorFamilyState& m_family;
    BrakkaStudio::DisplayDrawer& m_drawer;
    Interfaces::LCDDisplay* m_display;

private:
    void drawButtonRow();
    void drawPageInfo();
    void drawSecondRow();
    void drawPadGrid();
    void drawKnobRow();
};

} // namespace BrakkaMK3

namespace BrakkaStudio {

// The state of the BrakkaStudio thread: the colour family's and its own.
struct StudioFamilyState : BrakkaMK3::ColorFamilyState {
    bool hasIoPages = false;
    bool hasJogPages = false;
    ScreenText ioPageNumberText{};
    ScreenText ioPageNameText{}; // the name itself, "<unnamed>" for an unnamed page
    ScreenText jogPageNumberText{};
    ScreenText jogPageNameText{};
    DisplayList ioPageList;
    DisplayList jogPageList;
    // Display 0 and display 1 red, green and blue, and the brightness; 0..1 each.
    std::array<std::array<float, 3>, 2> calibration{};
    float calibrationBrightness = 0.0f;
    float padSensitivity = 0.0f;   // 0..1
    float touchSensitivity = 0.0f; // level 0-7 stored as level / 7
    std::array<bool, 8> knobTouched{};
};

class ColorScreenPages : public BrakkaMK3::ColorScreenPages {
public:
    ColorScreenPages(MapHandlerUpdateThread& thread, StudioFamilyState& family, DisplayDrawer& drawer,
                     Interfaces::LCDDisplay* display)
        : BrakkaMK3::ColorScreenPages(thread, family, drawer, display), m_studio(family) {}

    void drawModeMenu() override;
    void drawPagesPage() override;
    void drawSettingsPage();
    void drawCalibrationPage();

    bool drawPage(uint32_t mode) override;

protected:
    void drawTitle(UIA::Picture& picture, int32_t kind) override;

private:
    StudioFamilyState& m_studio;
};

} // namespace BrakkaStudio

} // namespace OV::QHL2

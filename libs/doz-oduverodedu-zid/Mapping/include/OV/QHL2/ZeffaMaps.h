#pragma once

// The older controller line (Zeffa 1 and Zeffa 2): its template with the knob pages ("pages" of SoundPage), the
// map handler that runs the template in MIDI mode together with the small on-device interface (mode menu, template
// and knob-page lists, control page, setup and options pages), and the update thread that keeps the screen state
// of that interface and sets its LEDs.

#include "OV/QHL2/AssignmentMapColl.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/MapHandlerUT.h"
#include "OV/QHL2/ZeffaScreen.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace OV::QHL2 {
class ControllerBase;
namespace Interfaces {
class LCDDisplay;
}
} // namespace OV::QHL2

namespace OV::QHL2::ZEFFA {

// Hardware button indexes and their roles.
namespace Buttons {
inline constexpr uint32_t Menu = 0;
inline constexpr uint32_t Control = 2;
inline constexpr uint32_t Enter = 3;
inline constexpr uint32_t TemplateList = 4;
inline constexpr uint32_t Esc = 5;
inline constexpr uint32_t Sound = 6;
inline constexpr uint32_t WheelLed = 7; // the button whose LED shows the wheel value on the control page
inline constexpr uint32_t Right = 8;
inline constexpr uint32_t Down = 9;
inline constexpr uint32_t Up = 10;
inline constexpr uint32_t Left = 11;
inline constexpr uint32_t Prehear = 12;
inline constexpr uint32_t Record = 13;
inline constexpr uint32_t Start = 14;
inline constexpr uint32_t Stop = 15;
// Button1..Button8 (the soft keys around the screen) and Touch1..Touch8 (the knobs' touch sensors).
inline constexpr std::array<uint32_t, 8> SoftKeys = {19, 18, 17, 16, 20, 21, 22, 23};
inline constexpr std::array<uint32_t, 8> Touches = {30, 28, 26, 24, 31, 29, 27, 25};
inline constexpr uint32_t FirstTouch = 24;
inline constexpr uint32_t LastTouch = 31;
} // namespace Buttons

// The knob whose touch sensor is button 24 + t.
inline constexpr std::array<uint32_t, 8> kKnobOfTouchSensor = {3, 7, 2, 6, 1, 5, 0, 4};
// The LED of button b and of knob k.
inline constexpr std::array<uint32_t, 32> kButtonLeds = {28, 30, 26, 24, 27, 29, 31, 25, 22, 20, 16, 18, 17, 19, 21, 23,
                                                         4,  0,  12, 8,  11, 15, 3,  7,  6,  5,  2,  1,  14, 13, 10, 9};
inline constexpr std::array<uint32_t, 8> kKnobLeds = {10, 14, 2, 6, 9, 13, 1, 5};

// The display modes of the on-device interface.
enum Mode : uint32_t {
    ModeMenu = 0,
    ModeInstances = 1,
    ModeInformation = 2,
    ModeControl = 4,
    ModeTemplates = 6,
    ModeKnobPages = 7,
    ModeSetup = 8,
    ModeOptions = 9,
};

// The views of the control page.
enum View : uint32_t { ViewAll = 0, ViewPotis = 1, ViewSingle = 2 };

// A knob page: eight knobs, their touch sensors (disabled gate buttons) and the eight soft keys.
class SoundPage : public AssignmentMap {
public:
    // The argument is not used: every page starts with the same defaults.
    explicit SoundPage(uint32_t argument = 0);
};

class Map : public ControllerMap {
public:
    static constexpr const char* kTypeName = "Zeffa";
    static constexpr const char* kPagesName = "pages";

    // The default template "Template 1": the fixed controls and the current page "Page 1" (not made without file
    // pages).
    explicit Map(TemplatePages pages = TemplatePages::Default);
    ~Map() override;

    uint32_t getPageCollectionCount() const override { return 1; }
    // The "pages" collection, whatever the arguments.
    AssignmentMapCollBase* getPageCollection(uint32_t collection, uint32_t section) const override;
    // The own assignments, then the current page's.
    void collectAssignments(std::vector<Assignment*>& list) const;

private:
    std::unique_ptr<AssignmentMapColl<SoundPage>> m_pages;
};

// The screen-side state of the on-device interface and its button, wheel and encoder rules. The handler calls it
// on the thread that delivers the device's events; the fields the update thread draws from are plain data that a
// redraw request follows.
class MapUpdateThread : public GrooveUpdateThread {
public:
    static constexpr uint32_t kRowsShown = 4;
    static constexpr int32_t kMaxBacklightLevel = 63;
    static constexpr uint32_t kTouchSensitivityKey = makeFourCC('K', 'N', 'T', 'S');

    explicit MapUpdateThread(ControllerBase* controller);
    ~MapUpdateThread() override;

    // The controller whose LCD and touch sensitivity the setup page changes (none: the settings stay local).
    void setDeviceControls(ControllerBase* controller);

    // Reads contrast, backlight and touch sensitivity from the device, then the base operation.
    void onStateChanged(bool changed) override;
    uint32_t handleScreenButton(uint32_t button, bool pressed, int32_t& value) override;
    bool handleScreenEncoder(uint32_t encoder, float delta) override;
    bool scrollList(uint32_t ignored, int32_t rows) override;
    // Draws the page of the mode and sends what changed (modes 3 and 5 draw and send nothing).
    void drawScreen(uint32_t mode) override;
    // The texts and values of the current page's eight soft keys and eight knobs for the control page.
    void fillValues(const ControllerMap* map) override;
    ScreenshotDrawer* screenshotDrawer() override { return &m_screenshot; }

    DisplayDrawer& drawer() { return m_drawer; }
    // Where screenshots go: the configured folder when it exists, else "Screenshots" in the service's program-data
    // folder (never a user's desktop).
    static std::filesystem::path screenshotFolder();

    // Screen state (read by the drawing; changed on the event thread, each change followed by a redraw request).
    uint32_t menuCursor = 0;
    uint32_t setupRow = 0;
    uint32_t view = ViewAll;
    uint32_t previousMode = 9;
    std::array<uint8_t, 8> knobTouched{};
    uint32_t knobShown = 0;
    float contrast = 0.0f;
    float backlight = 0.0f;
    float touchSensitivity = 0.0f;
    uint32_t redrawRequests = 0; // how many redraws the button and wheel rules asked for

private:
    class Screenshot : public ScreenshotDrawer {
    public:
        explicit Screenshot(MapUpdateThread& thread) : m_thread(thread) {}
        bool saveScreenshot(bool old) override;

    private:
        MapUpdateThread& m_thread;
    };

    void redraw();
    void drawMenu();
    void drawInformation();
    void drawControlPage();
    void drawControlTitle();
    void drawKnobHeader(const KnobValueRecord& knob);
    void drawSetup();
    void drawOptions();

    std::atomic<ControllerBase*> m_device{nullptr};
    DisplayDrawer m_drawer;
    Screenshot m_screenshot{*this};
};

class MapHandler : public MapHandlerUT {
public:
    // The handler name selects the template collection file.
    MapHandler(std::string name, ControllerBase* controller);
    ~MapHandler() override;

    std::unique_ptr<ControllerMap> createTemplate() override;
    std::unique_ptr<ControllerMap> createTemplateForReading() override;
    void setController(ControllerBase* controller) override;
    // The on-device navigation; true when the button makes no MIDI.
    bool handleNavigationButton(uint32_t controlId, bool pressed) override;

    // Keeps the previous mode for the menu and never lets the template list become the remembered mode.
    void setDisplayMode(uint32_t mode);
    uint32_t rememberedMode() const { return m_displayState.lastPageMode; }

    MapUpdateThread& zeffaThread() { return m_thread; }

protected:
    bool updateDeviceLEDs(Interfaces::LEDs& leds) override;

private:
    // The LED of button b follows the assignment of control id: on when lit, off when disabled, untouched when the
    // template has none.
    bool followAssignment(Interfaces::LEDs& leds, uint32_t button, uint32_t controlId);
    bool setButtonLed(Interfaces::LEDs& leds, uint32_t button, bool on);
    // The remembered mode is the display's last page mode.
    const MapHandlerDisplay& displayState() const { return m_displayState; }

    MapUpdateThread& m_thread;
    MapHandlerDisplay& m_displayState;
};

class Zeffa1MapHandler : public MapHandler {
public:
    static constexpr const char* kHandlerName = "Zeffa1";
    explicit Zeffa1MapHandler(ControllerBase* controller = nullptr) : MapHandler(kHandlerName, controller) {}
};

class Zeffa2MapHandler : public MapHandler {
public:
    static constexpr const char* kHandlerName = "Zeffa2";
    explicit Zeffa2MapHandler(ControllerBase* controller = nullptr) : MapHandler(kHandlerName, controller) {}
};

} // namespace OV::QHL2::ZEFFA

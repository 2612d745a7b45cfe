#pragma once

// A map handler with an update thread and a display: the base of the groove-box family handlers. It tells the
// thread of every change, passes screen buttons and encoders to it, follows the device and connection state with
// the thread's running state and the display mode, and runs the LED frame that every family shares: the modified
// mark, the device checks, the transport fallback, the family's LED pass and the LED refresh request.

#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/MapHandlerDisplay.h"
#include "OV/QHL2/MapHandlerUpdateThread.h"
#include "OV/QHL2/TemplateListXml.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace OV::QHL2 {

// What the screenshot buttons need of a screen drawer: save what the screens show as one picture.
class ScreenshotDrawer {
public:
    virtual ~ScreenshotDrawer() = default;
    virtual bool saveScreenshot(bool flag) = 0;
};

// A family drawer (any class with saveScreenshot(bool)) as the screenshot drawer of its update thread.
template <class Drawer> class DrawerScreenshot : public ScreenshotDrawer {
public:
    explicit DrawerScreenshot(const Drawer& drawer) : m_drawer(drawer) {}
    bool saveScreenshot(bool flag) override { return m_drawer.saveScreenshot(flag); }

private:
    const Drawer& m_drawer;
};

// The update thread of a groove box, in its minimal form: screen buttons and encoders are not consumed and nothing
// is drawn. The families' own threads derive from it and draw their screens.
class GrooveUpdateThread : public MapHandlerUpdateThread {
public:
    explicit GrooveUpdateThread(ControllerBase* controller);
    ~GrooveUpdateThread() override;

    uint32_t handleScreenButton(uint32_t, bool, int32_t&) override { return ScreenActionNone; }
    bool handleScreenEncoder(uint32_t, float) override { return false; }
    void drawScreen(uint32_t) override {}
    // The drawer whose screens the screenshot buttons save; none until the family draws.
    virtual ScreenshotDrawer* screenshotDrawer() { return nullptr; }
    // The handler took an event of the control (its assignment may have moved): a family whose refreshValues reads
    // only what moved reads the control's record again. Called inside the event's writer lock.
    virtual void noteControlEvent(uint32_t) {}

    // Knobs the settings page shows as touched (bit n: knob n), written by the handler without its lock.
    std::atomic<uint32_t> knobTouchMask{0};
};

class MapHandlerUT : public MapHandler, public IXmlDisplaySettings {
public:
    // A screen page button that shift consumes without selecting a mode.
    static constexpr int8_t kConsumedByShift = -1;

    MapHandlerUT(std::string deviceName, std::unique_ptr<ControllerMap> initialTemplate,
                 std::unique_ptr<GrooveUpdateThread> thread, ControllerBase* controller);
    ~MapHandlerUT() override;

    // The LED frame (mark, device checks, transport fallback, family LEDs, refresh request), then the thread.
    void onMapChanged(const MapChange& change) override;
    void updateTransportState(bool on, bool connected) override;
    void refreshAll() override;
    // The update thread never uses a previous proxy after this returns.
    void setController(ControllerBase* controller) override;
    void stopThreads() override;
    // The base notification, then the update thread's settings pages follow the device value.
    void onValueChangedU(uint32_t key, uint32_t value) override;
    void onValueChangedF(uint32_t key, float value) override;
    // The base navigation, then the update thread's screen buttons.
    bool handleNavigationButton(uint32_t index, bool pressed) override;
    bool handleNavigationEncoder(uint32_t encoder, float delta) override;
    bool handleNavigationWheel(uint32_t ignored, int32_t rows) override;

    void readDisplaySettingsXml(XmlNode element) override;
    void writeDisplaySettingsXml(XmlOutput& out) override;

    void setDisplayMode(uint32_t mode, bool locked) { m_display.setDisplayMode(mode, locked); }
    uint32_t displayMode() const { return m_display.currentDisplayMode(); }
    MapHandlerDisplay& display() { return m_display; }
    GrooveUpdateThread& updateThread() { return *m_thread; }
    bool isShiftHeld() const { return shiftHeld.load(); }
    // Whether the screens show the knob values as numbers (the update thread's knobMode 0); the editor asks.
    bool showsKnobValues() const;

protected:
    // The family's LED pass, inside the writer lock; true when an LED changed.
    virtual bool updateDeviceLEDs(Interfaces::LEDs&) { return false; }
    // The same after control events that moved assignment values only; a family may compute just the LEDs of the
    // moved assignments, with the same LED bytes and the same answer as the whole pass.
    virtual bool updateMovedLEDs(Interfaces::LEDs& leds) { return updateDeviceLEDs(leds); }
    // The family's five transport LEDs that the fallback sets unlit (none: no fallback), and how.
    virtual std::span<const uint32_t> transportLEDs() const { return {}; }
    virtual bool setUnlit(Interfaces::LEDs& leds, uint32_t led) { return leds.setBrightness(led, 0); }

    // --- the pad groups' colour, for the families that store one on their pad-group pages ---
    // The colour index of the current page of the pad groups (collection 1), under the reader lock; 0 without a
    // template or a coloured page.
    int32_t padGroupColourOfCurrentPage() const;
    // Sets that colour index (nothing without a template or a coloured page) and reports the change of that kind,
    // both under the writer lock.
    void setPadGroupColourOfCurrentPage(int32_t colour, uint32_t change);

    // --- navigation pieces the families share ---
    // The shift button: the held state, the start page on press and the last page on release (when
    // modeSwitching), otherwise a refresh. Always consumed.
    bool handleShiftButton(bool pressed, bool modeSwitching);
    // An arrow: previous or next page of collection 0, or with shift the template. Releases are consumed.
    bool handleArrow(bool pressed, bool next);
    // Pad group g (collection 1) for a group button or pad; false (not consumed) while option 1 is off.
    bool selectPadGroup(uint32_t g, bool pressed, uint32_t pageLimit = UINT32_MAX);
    // A screen button passed to the update thread under its number; true when the thread consumed it.
    bool passScreenButton(uint32_t number, bool pressed);
    // One of the eight page buttons around the screens (position 0-7): with shift (when shiftApplies) it selects the
    // screen mode of shiftModes (kConsumedByShift: nothing), else it goes to the thread under its number. Consumed
    // when the thread took it; otherwise the ordinary answer.
    bool handleScreenPageButton(uint32_t position, uint32_t number, bool pressed, const int8_t (&shiftModes)[8],
                                bool shiftApplies, bool ordinary);
    // A screen encoder passed to the update thread; true when consumed.
    bool passScreenEncoder(uint32_t number, float delta);
    // Saves a screenshot through the thread's drawer when screenshots are on.
    void saveScreenshotIfActive();
    // The knob-touch bit of the settings page (mode 8): set on press, cleared on release; false in other modes.
    bool setKnobTouch(uint32_t bit, bool pressed);
    // Under the writer lock, change kind 0.
    void refreshLocked();

    std::atomic<bool> shiftHeld{false};

private:
    std::unique_ptr<GrooveUpdateThread> m_thread;
    MapHandlerDisplay m_display;
};

// The page colours of the groove boxes: a bright and a dim LED colour (7-bit channels) and a screen colour.
struct GroupColour {
    uint8_t bright[3];
    uint8_t dim[3];
    uint32_t screen; // 0xFFRRGGBB
};
// Entry of a page colour index; any index outside 0..18 gives entry 0.
const GroupColour& groupColourPalette(int32_t index);
// The device colour index of a page colour on the MK3 and Quill MK3: 16 -> 0, 17 -> 30, 18 -> 31, c -> c + 1; a
// colour outside the palette (a file may hold one) -> 0.
uint8_t deviceColourOfPageColour(int32_t colour);

// The page names of a collection (section 0) for a list screen: "Page" for an unnamed page, eight visible rows, the
// current page selected. The list is emptied first; without the collection it stays empty.
void fillWithPageNames(DisplayList& list, const ControllerMap* map, uint32_t collection);

// The groove-box device command ('F' or 'M'): the maker's id, the product id high byte first, 4D 50 00 01, the
// command and its value; sent to port 1.
bool sendGrooveDeviceCommand(ControllerBase& proxy, uint16_t productId, uint8_t command, uint8_t value);

} // namespace OV::QHL2

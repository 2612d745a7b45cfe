#pragma once

// The display-mode side of a map handler with screens: the handler's display mode, the page to return to from the
// start page or the instance overlay, and the operations that switch modes, fill the lists of the update thread,
// move through them, and keep the display settings in the template collection file. A handler with an update
// thread owns one and hands these operations to it.

#include "OV/QHL2/MapHandlerUpdateThread.h"
#include "OV/QHL2/XmlNode.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace OV::QHL2 {

class MapHandler;
class XmlOutput;

// The screenshot settings that the screen-picture writer reads, process-wide.
struct ScreenshotSettings {
    bool active = false;
    bool asPng = false;
    std::filesystem::path folder; // empty: the desktop
};
ScreenshotSettings screenshotSettings();
void setScreenshotSettings(const ScreenshotSettings& settings);

class MapHandlerDisplay {
public:
    // The thread may be null (a handler without screens); it is not owned.
    MapHandlerDisplay(MapHandler& handler, MapHandlerUpdateThread* thread);

    // Switches the handler to a display mode: 0 start page, 1 instance overlay, 2-9 pages. With locked the lists
    // are filled under the handler's reader lock. Ends with a full refresh (writer lock).
    void setDisplayMode(uint32_t mode, bool locked);
    // The device's instance list changed: shown while the overlay is up, which an empty list closes.
    void onDisplayEvent(const InstanceMap& instances, int32_t currentId);
    // The screen encoder; a change between knob display modes counts as an edit of page collection 0.
    bool handleNavigationEncoder(uint32_t encoder, float delta);
    bool handleNavigationWheel(uint32_t ignored, int32_t rows);
    // Fills the list of the mode from the current template; the caller holds the handler's lock.
    void drawCurrentTemplateList(uint32_t mode);
    void drawCurrentTemplateListLocked(uint32_t mode);
    // Writer lock, change kind 0, then wakes the thread.
    void requestFullRefresh();

    // The "display_state" of a template list element; the three modes follow the thread's screen mode.
    void readDisplaySettingsXml(XmlNode element);
    // Returns the thread to the last page, then appends "display_state".
    void writeDisplaySettingsXml(XmlOutput& out);

    // "ScreenshotActive", "ScreenshotAsPNG" and "ScreenshotSaveLocation" of the editor's key in the user's
    // settings; a key that does not open leaves the settings as they were.
    static void readScreenshotSettings();

    // The display mode as the LED passes of other threads read it (the mode word is written whole).
    uint32_t currentDisplayMode() const;

    uint32_t displayMode = ScreenValues;
    uint32_t lastPageMode = ScreenValues;
    uint32_t previousMode = ScreenValues;

private:
    void enterPageMode(uint32_t mode, bool locked);
    void storeDisplayMode(uint32_t mode);

    MapHandler& m_handler;
    MapHandlerUpdateThread* m_thread;
};

} // namespace OV::QHL2

#pragma once

// The update threads of the groove boxes with screens. Each keeps its family's screen current: it fills the value
// and pad data from the template, turns the screen buttons and encoders into list moves, template and page loads and
// device-setting changes, follows the device settings shown on the settings pages, and draws its pages with its
// family's drawer.
//
// The shared state (settings and family screen data) and the base's screen data are written by the handler's threads
// under lockScreenData(); the worker copies them under that lock and draws and sends from the copy, so the handler's
// threads never wait for a draw.

#include "OV/QHL2/ColorScreenPages.h"
#include "OV/QHL2/DisplayDrawers.h"
#include "OV/QHL2/MapHandlerUT.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MonoScreenPages.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>

namespace OV::QHL2 {

namespace Interfaces {
class LCDDisplay;
}
class GrooveMap;

namespace ScreenSettings {
// The device-setting keys the groove-box threads read, write and follow.
inline constexpr uint32_t DisB = makeFourCC('D', 'i', 's', 'B');
inline constexpr uint32_t DisC = makeFourCC('D', 'i', 's', 'C');
inline constexpr uint32_t DisD = makeFourCC('D', 'i', 's', 'D');
inline constexpr uint32_t DisI = makeFourCC('D', 'i', 's', 'I');
inline constexpr uint32_t PadS = makeFourCC('P', 'a', 'd', 'S');
inline constexpr uint32_t LED1 = makeFourCC('L', 'E', 'D', '1');
inline constexpr uint32_t ETSn = makeFourCC('E', 'T', 'S', 'n');
inline constexpr uint32_t DCR0 = makeFourCC('D', 'C', 'R', '0');
inline constexpr uint32_t DCG0 = makeFourCC('D', 'C', 'G', '0');
inline constexpr uint32_t DCB0 = makeFourCC('D', 'C', 'B', '0');
inline constexpr uint32_t DCR1 = makeFourCC('D', 'C', 'R', '1');
inline constexpr uint32_t DCG1 = makeFourCC('D', 'C', 'G', '1');
inline constexpr uint32_t DCB1 = makeFourCC('D', 'C', 'B', '1');

// x rounded to the nearest integer, halves to the even one.
int32_t nearest(double x);
// A value 0..1 in whole percent: nearest(value x 100) limited to 0..100.
int32_t percentOf(float value);
} // namespace ScreenSettings

namespace Brakka {

// The first (MK1) and second (MK2) generation: two 1-bit screens, the settings page of mode 8.
class MapUpdateThreadBase : public GrooveUpdateThread, public DisplayDrawer {
public:
    ~MapUpdateThreadBase() override;

    // Stopping commits changed settings (second generation).
    void setRunning(bool run) override;
    // Takes the proxy's screen interface and reads the settings.
    void setController(ControllerBase* proxy) override;
    void onStateChanged(bool changed) override;
    void onDeviceValueU(uint32_t key, uint32_t value) override;
    void onDeviceValueF(uint32_t key, float value) override;
    void drawList(uint32_t listKind, const TemplateList& templates, size_t index) override;
    uint32_t handleScreenButton(uint32_t button, bool pressed, int32_t& out) override;
    bool handleScreenEncoder(uint32_t encoder, float delta) override;
    void drawScreen(uint32_t mode) override;
    void fillValues(const ControllerMap* map) override;
    void fillPads(const ControllerMap* map) override;
    void onScreenModeChanged(uint32_t oldMode, uint32_t newMode) override;
    ScreenshotDrawer* screenshotDrawer() override { return &m_screenshot; }

    // What the handler's threads and the worker share: every field under lockScreenData().
    struct SharedState {
        float contrastLeft = 0.0f;
        float contrastRight = 0.0f;
        float brightness = 0.0f; // a fraction of the maximum brightness
        float padSensitivity = 1.0f;
        uint8_t invertLeft = 0;
        uint8_t invertRight = 0;
        uint8_t hardwareInfoFresh = 0;
        Interfaces::LCDDisplay* screenInterface = nullptr;
        uint8_t settingsChanged = 0;
    };
    // A copy taken under lockScreenData(); edit(SharedState&) run under it.
    SharedState sharedState() const { return lockedCopy(m_shared); }
    template <class Edit> void editSharedState(Edit&& edit) { editLocked(m_shared, edit); }

protected:
    MapUpdateThreadBase(ControllerBase* controller, bool secondGen);
    void onThreadStart() override;

private:
    void commitSettings();
    void stepBrightness(float delta);
    void stepContrast(uint32_t screen, float delta);
    void stepPadSensitivity(float delta);

    const int32_t m_maxBrightness;
    const uint8_t m_secondGeneration;
    SharedState m_shared;
    bool m_hasPadPages = false; // the template's pad pages, written with the screen data
    // What the drawing reads, copied under the screen-data lock.
    MonoFamilyState m_family;
    ScreenDataSnapshot m_snapshot;
    DrawerScreenshot<DisplayDrawer> m_screenshot{*this};
};

} // namespace Brakka

namespace BrakkaMK1 {
class MapUpdateThread : public Brakka::MapUpdateThreadBase {
public:
    explicit MapUpdateThread(ControllerBase* controller) : MapUpdateThreadBase(controller, false) {}
};
} // namespace BrakkaMK1

namespace BrakkaMK2 {
class MapUpdateThread : public Brakka::MapUpdateThreadBase {
public:
    explicit MapUpdateThread(ControllerBase* controller) : MapUpdateThreadBase(controller, true) {}
};
} // namespace BrakkaMK2

namespace BrakkaQuill {

// The screenshot of the one 1-bit screen: the picture copied under the frame mutex, then saved.
class ScreenScreenshot : public ScreenshotDrawer {
public:
    explicit ScreenScreenshot(const DisplayDrawer& drawer) : m_drawer(drawer) {}
    bool saveScreenshot(bool old) override;

private:
    const DisplayDrawer& m_drawer;
};

// The small MK1 and MK2: one 1-bit screen, the settings page of mode 8 worked by rows.
class MapUpdateThreadBase : public GrooveUpdateThread, public DisplayDrawer {
public:
    ~MapUpdateThreadBase() override;

    void setRunning(bool run) override;
    void setController(ControllerBase* proxy) override;
    void onControlEvent(const ControllerMap* map, uint32_t controlId) override;
    void onStateChanged(bool changed) override;
    void onDeviceValueU(uint32_t key, uint32_t value) override;
    void onDeviceValueF(uint32_t key, float value) override;
    void drawList(uint32_t listKind, const TemplateList& templates, size_t index) override;
    uint32_t handleScreenButton(uint32_t button, bool pressed, int32_t& out) override;
    bool handleScreenEncoder(uint32_t, float) override { return false; }
    bool scrollList(uint32_t ignored, int32_t rows) override;
    void drawScreen(uint32_t mode) override;
    void fillValues(const ControllerMap* map) override;
    void fillPads(const ControllerMap* map) override;
    void onScreenModeChanged(uint32_t oldMode, uint32_t newMode) override;
    ScreenshotDrawer* screenshotDrawer() override { return &m_screenshot; }

    // What the handler's threads and the worker share: every field under lockScreenData().
    struct SharedState {
        int32_t contrastPercent = 0;
        int32_t brightnessLevel = 0;
        int32_t padSensitivityPercent = 100;
        uint8_t hardwareInfoFresh = 0;
        Interfaces::LCDDisplay* screenInterface = nullptr;
        int32_t settingsRow = 0; // 0 brightness, 1 contrast, 2 pad sensitivity
        uint8_t modeButtonDown = 0;
        uint8_t knobPagesHandled = 0;
        uint8_t settingsChanged = 0;
    };
    // A copy taken under lockScreenData(); edit(SharedState&) run under it.
    SharedState sharedState() const { return lockedCopy(m_shared); }
    template <class Edit> void editSharedState(Edit&& edit) { editLocked(m_shared, edit); }

protected:
    // secondModel: the small MK2, which commits its settings and passes buttons 1-3 on in mode 4.
    MapUpdateThreadBase(ControllerBase* controller, bool secondModel);
    void onThreadStart() override;

private:
    void commitSettings();
    bool stepSetting(int32_t rows);

    bool m_secondModel;
    SharedState m_shared;
    QuillFamilyState m_family;
    ScreenDataSnapshot m_snapshot;
    ScreenScreenshot m_screenshot{*this};
};

} // namespace BrakkaQuill

namespace BrakkaQuillMK1 {
class MapUpdateThread : public BrakkaQuill::MapUpdateThreadBase {
public:
    explicit MapUpdateThread(ControllerBase* controller) : MapUpdateThreadBase(controller, false) {}
};
} // namespace BrakkaQuillMK1

namespace BrakkaQuillMK2 {
class MapUpdateThread : public BrakkaQuill::MapUpdateThreadBase {
public:
    explicit MapUpdateThread(ControllerBase* controller) : MapUpdateThreadBase(controller, true) {}
};
} // namespace BrakkaQuillMK2

namespace BrakkaQuillMK3 {

// The small MK3 shows one fixed picture; its settings only follow the device.
class MapUpdateThread : public GrooveUpdateThread, public BrakkaQuill::DisplayDrawer {
public:
    explicit MapUpdateThread(ControllerBase* controller);
    ~MapUpdateThread() override;

    void setController(ControllerBase* proxy) override;
    void onDeviceValueU(uint32_t key, uint32_t value) override;
    void onDeviceValueF(uint32_t key, float value) override;
    uint32_t handleScreenButton(uint32_t, bool, int32_t&) override { return ScreenActionNone; }
    bool handleScreenEncoder(uint32_t, float) override { return false; }
    void drawScreen(uint32_t mode) override;
    ScreenshotDrawer* screenshotDrawer() override { return &m_screenshot; }

    // What the handler's threads and the worker share: every field under lockScreenData().
    struct SharedState {
        Interfaces::LCDDisplay* screenInterface = nullptr;
        uint32_t ledBrightness = 100;
        int32_t padSensitivityPercent = 100;
    };
    // A copy taken under lockScreenData(); edit(SharedState&) run under it.
    SharedState sharedState() const { return lockedCopy(m_shared); }
    template <class Edit> void editSharedState(Edit&& edit) { editLocked(m_shared, edit); }

private:
    SharedState m_shared;
    BrakkaQuill::ScreenScreenshot m_screenshot{*this};
};

} // namespace BrakkaQuillMK3

namespace BrakkaMK3 {

// The MK3 and Plus: two colour screens, page collections 0 (knobs) and 1 (pads).
class MapUpdateThread : public GrooveUpdateThread, public BrakkaStudio::DisplayDrawer {
public:
    explicit MapUpdateThread(ControllerBase* controller);
    ~MapUpdateThread() override;

    void setRunning(bool run) override;
    void setController(ControllerBase* proxy) override;
    void onControlEvent(const ControllerMap* map, uint32_t controlId) override;
    void onDeviceValueU(uint32_t, uint32_t) override {}
    void onDeviceValueF(uint32_t, float) override {}
    void drawList(uint32_t listKind, const TemplateList& templates, size_t index) override;
    void setListWrap(bool wrap) override;
    uint32_t handleScreenButton(uint32_t button, bool pressed, int32_t& out) override;
    bool handleScreenEncoder(uint32_t encoder, float delta) override;
    bool scrollList(uint32_t, int32_t) override { return false; }
    void drawScreen(uint32_t mode) override;
    void fillPageList(const ControllerMap* map) override;
    void fillValues(const ControllerMap* map) override;
    void fillPads(const ControllerMap* map) override;
    ScreenshotDrawer* screenshotDrawer() override { return nullptr; }

    // What the handler's threads and the worker share: every field under lockScreenData().
    struct SharedState {
        std::array<ScreenText, 2> pageNumberTexts{};
        std::array<ButtonValueRecord, 8> groupButtonValues{};
        std::array<int32_t, 8> groupButtonColours{};
        std::array<int32_t, 8> padPageColours{};
        DisplayList padPageList;
        std::array<int32_t, 8> columnColours{};
        std::array<int32_t, 8> columnColoursB{};
        Interfaces::LCDDisplay* screenInterface = nullptr;
    };
    // A copy taken under lockScreenData(); edit(SharedState&) run under it.
    SharedState sharedState() const { return lockedCopy(m_shared); }
    template <class Edit> void editSharedState(Edit&& edit) { editLocked(m_shared, edit); }

private:
    SharedState m_shared;
    BrakkaMK3::ColorFamilyState m_family;
    ScreenDataSnapshot m_snapshot;
};

} // namespace BrakkaMK3

namespace BrakkaStudio {

// The Studio: two colour screens, four page collections, the settings page (mode 8) and the display calibration
// page (mode 3).
class MapUpdateThread : public GrooveUpdateThread, public DisplayDrawer {
public:
    explicit MapUpdateThread(ControllerBase* controller);
    ~MapUpdateThread() override;

    void setRunning(bool run) override;
    void setController(ControllerBase* proxy) override;
    void onControlEvent(const ControllerMap* map, uint32_t controlId) override;
    bool refreshValues(const ControllerMap* map, uint32_t controlId, uint32_t mode) override;
    void noteControlEvent(uint32_t controlId) override;
    void onStateChanged(bool changed) override;
    void onDeviceValueU(uint32_t key, uint32_t value) override;
    void onDeviceValueF(uint32_t key, float value) override;
    void drawList(uint32_t listKind, const TemplateList& templates, size_t index) override;
    void setListWrap(bool wrap) override;
    uint32_t handleScreenButton(uint32_t button, bool pressed, int32_t& out) override;
    bool handleScreenEncoder(uint32_t encoder, float delta) override;
    bool scrollList(uint32_t, int32_t) override { return false; }
    void drawScreen(uint32_t mode) override;
    void fillPageList(const ControllerMap* map) override;
    void fillValues(const ControllerMap* map) override;
    void fillPads(const ControllerMap* map) override;
    void onScreenModeChanged(uint32_t oldMode, uint32_t newMode) override;

    // "RESET" and "UNDO" of the calibration page: the gains (left red, green, blue, right red, green, blue) and the
    // brightness take the given values.
    void applyCalibration(const std::array<float, 6>& gains, float sourceBrightness);
    // undoBrightness and undoGains from the live values, as the calibration page opens.
    void keepUndoValues();

    // What the handler's threads and the worker share: every field under lockScreenData().
    struct SharedState {
        std::array<ScreenText, 2> pageNumberTexts{};
        ScreenText pageName3Text{};
        ScreenText pageNumber3Text{};
        ScreenText pageName2Text{};
        ScreenText pageNumber2Text{};
        std::array<ButtonValueRecord, 8> groupButtonValues{};
        std::array<int32_t, 8> groupButtonColours{};
        std::array<int32_t, 8> padPageColours{};
        uint8_t hardwareInfoFresh = 0;
        float brightness = 0.0f;
        float padSensitivity = 1.0f;
        float touchSensitivity = 0.3f;
        std::array<float, 6> colourGains{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        float undoBrightness = 0.8f;
        std::array<float, 6> undoGains{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        // The pages of collections 1, 3 and 2, in this order.
        std::array<DisplayList, 3> collectionLists{};
        std::array<int32_t, 8> columnColours{};
        std::array<int32_t, 8> columnColoursB{};
        Interfaces::LCDDisplay* screenInterface = nullptr;
        uint8_t settingsChanged = 0;
    };
    // A copy taken under lockScreenData(); edit(SharedState&) run under it.
    SharedState sharedState() const { return lockedCopy(m_shared); }
    template <class Edit> void editSharedState(Edit&& edit) { editLocked(m_shared, edit); }

protected:
    void onThreadStart() override;

private:
    // The list of page collection c (0-3).
    DisplayList* listOfCollection(uint32_t collection);
    void commitSettings();
    bool setGain(size_t index, float value);
    void stepBrightness(float delta);
    void stepGain(size_t index, float delta);
    void stepPadSensitivity(float delta);
    void stepTouchSensitivity(float delta);

    // The records a values refresh reads again: the page buttons, knobs and group buttons (8 each), then the pads.
    static constexpr size_t kRefreshed = 24 + kPads;
    // The assignments of those records, looked up again only after the records were written in full (a fill, a mode
    // switch, a forgotten fill: recordsGeneration moved) or when the template's layout generation moved (an
    // assignment stored, a page added, removed, moved or made current). Between two refreshes an assignment moves
    // only through an event of its control (noteControlEvent) or through MIDI (the template's shownValuesJournal);
    // every other writer reports a change that fills the records in full.
    struct RefreshSources {
        const ControllerMap* map = nullptr; // null: look up again
        const GrooveMap* groove = nullptr;
        uint64_t layout = 0;
        std::array<const Assignment*, kRefreshed> assignments{};
        std::bitset<1024> filter; // filterBit of every assignment
        static size_t filterBit(const Assignment* a) {
            return static_cast<size_t>((reinterpret_cast<uintptr_t>(a) >> 4) * 0x9E3779B97F4A7C15ull >> 54);
        }
    };
    // The fields of a value record that a refresh writes: everything but the text (a button's centre stays 0).
    struct RecordValues {
        int32_t flags = 0;
        int32_t value = 0;
        int32_t centre = 0;
        float level = 0.0f;

        static RecordValues of(const ButtonValueRecord& r) { return {r.flags, r.value, 0, r.level}; }
        static RecordValues of(const KnobValueRecord& r) { return {r.flags, r.value, r.centre, r.level}; }
        void writeTo(ButtonValueRecord& r) const {
            r.flags = flags;
            r.value = value;
            r.level = level;
        }
        void writeTo(KnobValueRecord& r) const {
            r.flags = flags;
            r.value = value;
            r.centre = centre;
            r.level = level;
        }
        bool operator==(const RecordValues&) const = default;
    };
    // What the records showed when the last refresh left them, at a records generation: while that generation holds,
    // a refresh compares the moved records with this copy without the screen-data lock, and takes the lock only to
    // write what changed.
    struct ShownRecords {
        static constexpr uint64_t kNone = ~uint64_t(0);
        uint64_t generation = kNone;
        const ControllerMap* map = nullptr;
        uint32_t mode = 0;
        std::array<RecordValues, 24> values{}; // page buttons, knobs, group buttons
        std::array<uint8_t, kPads> padLit{};
        uint32_t infoPad = 0;
        bool infoIsPad = false;
    };
    // Looks the assignments up again unless they still hold for the template; true when it did.
    bool lookUpRefreshSources(const ControllerMap* map);
    // Bit i: record i to read again, from the controls' events and the template's journal; all bits when the journal
    // overflowed or the sources were looked up again.
    uint64_t movedRecords(bool lookedUp);
    // The moved records computed into m_shown; bit i: record i changed. The one computation of what a refresh shows:
    // the refresh without the lock runs it on its copy, the refresh under the lock on a copy taken from the records.
    uint64_t refreshShown(const ControllerMap* map);
    // Calls f with value record i: page buttons 0-7, knobs 8-15, group buttons 16-23.
    template <class F> void withValueRecord(size_t i, F&& f);
    // Under the screen-data lock: m_shown's values and pads from what the records hold.
    void takeShownFromRecords();
    // Under the screen-data lock: the records of the bits take their values from m_shown.
    void showChanged(uint64_t changed);
    // Under the screen-data lock: m_shown taken from the records, the moved records (all of them after a fill)
    // computed into it by refreshShown and those that changed written back; false when the records do not count as
    // filled from the template in the mode.
    bool refreshInPlace(const ControllerMap* map, uint32_t controlId, uint32_t mode);
    // The parts of refreshValues under the screen-data lock, out of its common path (which takes no lock): the
    // changed records of the copy written back, and the whole refresh in place.
    bool showRefreshed(const ControllerMap* map, uint32_t controlId, uint32_t mode, uint64_t changed);
    bool refreshLocked(const ControllerMap* map, uint32_t controlId, uint32_t mode);

    SharedState m_shared;
    StudioFamilyState m_family;
    ScreenDataSnapshot m_snapshot;
    // The refresh's own state. refreshValues and noteControlEvent run inside the handler's event lock (the writer
    // lock of a control event), which guards these; the screen-data lock is not needed for them.
    RefreshSources m_sources;
    ShownRecords m_shown;
    // Bit i: record i's control had an event since the last refresh.
    uint64_t m_controlEvents = 0;
    // Where refreshShown computes a record's values.
    ButtonValueRecord m_scratchButton;
    KnobValueRecord m_scratchKnob;
};

} // namespace BrakkaStudio

} // namespace OV::QHL2

#pragma once

// The screen update threads of the DJ controllers with colour screens: the D2 (one 480 x 272 screen), the S5 and the
// S8 (two each). A thread keeps a copy of what the screens show (the button cells around the screens with their lit
// state, LED and background colours, the value cells of the faders, knobs or encoders under them, the number and name
// of the current template), composes the pictures of the current screen (4 the template screen, 8 the display
// settings screen) through the model's drawer and sends each screen whole after a start or a screen change and
// otherwise only the rectangle that changed. It also owns the display settings of the screens (brightness, colour
// gains, touch sensitivities): read from the device, followed when the device reports them, edited on the settings
// screen with Reset and Undo, and committed ('FUsr') when the settings screen is left or the thread stops.
//
// Threads: the handler's threads write the cells, the settings and the drawer's flags under the screen-data lock
// (lockScreenData) and request and wake; the worker copies them under that lock, then draws and sends without it.
// Device calls are never made under the lock. The touch state of the touch groups has its own short lock.

#include "OV/QHL2/DirixScreen.h"
#include "OV/QHL2/MapHandlerUpdateThread.h"
#include "dj/ControlGroupState.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace OV::QHL2 {

class AssignmentMap;
class ControllerBase;

namespace Interfaces {
class LCDDisplay;
}

namespace Spindra {

// The display settings of a screen model, all 0 to 1. A setting is known once the device answered it, reported it or
// took it from here; an unknown one is never sent by Reset, Undo or a commit.
struct DirixDisplaySettings {
    static constexpr size_t kGains = 6;      // red, green, blue of screen 0, then of screen 1
    static constexpr size_t kTouchItems = 4; // encoders, endless knobs, knobs, faders (S5: encoders, knobs)

    float brightness = 0.0f;
    std::array<float, kGains> gains{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, kTouchItems> touch{}; // level x 0.5
    bool brightnessKnown = false;
    std::array<bool, kGains> gainKnown{};
    std::array<bool, kTouchItems> touchKnown{};
};

// What the template screen shows, as the thread keeps it (a copy for readers).
struct DirixScreenCells {
    static constexpr size_t kRowCells = 16;
    static constexpr size_t kValueCells = 8;

    std::array<ButtonValueRecord, kRowCells> upper{};  // value: the lit state
    std::array<ButtonValueRecord, kRowCells> lower{};  // value: the lit state
    std::array<uint32_t, kRowCells> ledColours{};      // ARGB
    std::array<uint32_t, kRowCells> backgrounds{};     // ARGB
    std::array<KnobValueRecord, kValueCells> faders{}; // the model's value cells (D2 4, S8 8)
    std::array<KnobValueRecord, kValueCells> knobs{};  // the base's value cells (D2 4, S8 8)
    std::array<ButtonValueRecord, 4> encoders{};       // S5
    ScreenText templateNumber{};
    ScreenText templateName{};
    bool hasPrevious = false;
    bool hasNext = false;
    bool undoSelected = false; // the Reset/Undo selection: true selects Undo
};

class DirixUpdateThread : public MapHandlerUpdateThread {
public:
    static constexpr uint32_t kTemplateScreen = ScreenValues;
    static constexpr uint32_t kSettingsScreen = ScreenDeviceSettings;

    ~DirixUpdateThread() override;

    // true: empties every cell and the settings-changed flag, then starts the worker with a whole-screen send
    // pending. false: commits changed settings ('FUsr', the undo point stays), then stops and joins the worker.
    void setRunning(bool run) override;
    // The proxy of the LED flush (a client proxy only); see setDevice.
    void setController(ControllerBase* proxy) override;
    // The device whose values and screen interface the thread uses; with a screen interface the display settings are
    // read from it at once. A changed screen interface makes the cells count as not filled (the next refresh fills
    // them in full) and is sent whole screens. Null: no device, no screen interface.
    void setDevice(ControllerBase* proxy);

    // In the template screen the cells are filled again from the template and an update is requested.
    void onControlEvent(const ControllerMap* map, uint32_t controlId) override;
    // Reads every display setting from the device, then redraws when asked and the settings screen shows.
    void onStateChanged(bool redraw) override;
    // 'DisB' and the model's touch-sensitivity values as the device reports them.
    void onDeviceValueU(uint32_t key, uint32_t value) override;
    // Kind 4 only: the cells from the template at index, its number ("%02d") and name ("<unnamed>" for none) and the
    // template arrows. An empty list or an index outside it changes nothing.
    void drawList(uint32_t listKind, const TemplateList& templates, size_t index) override;
    // The Reset/Undo button of the settings screen (D2 and S8 button 3, S5 button 25): 1 when handled.
    uint32_t handleScreenButton(uint32_t button, bool pressed, int32_t& result) override;
    // The settings screen's encoders (D2 0-3, S8 0-7): gains and brightness. The S5 handles none.
    bool handleScreenEncoder(uint32_t encoder, float delta) override;
    // The Reset/Undo selection wheel (D2 and S8 wheel 1, S5 wheel 0) in the settings screen.
    bool scrollList(uint32_t wheel, int32_t rows) override;
    // Composes the pictures of the template or settings screen and sends what changed; other screens draw nothing.
    void drawScreen(uint32_t mode) override;
    void fillValues(const ControllerMap* map) override { refreshValues(map); }
    // Records a commit of changed settings when the settings screen is left (sent by setDisplayMode).
    void onScreenModeChanged(uint32_t oldMode, uint32_t newMode) override;

    // The cells of the template screen from the template (the caller requests the update).
    void refreshValues(const ControllerMap* map);
    // After control events that moved values only: in the template screen, when the cells were last filled from
    // map, refreshes their lit states and levels, requests the update and answers true; false (nothing done)
    // otherwise. Without a screen interface nothing shows the cells: true, and they stay as they are (a screen
    // interface that comes later has them filled anew, see setDevice).
    bool refreshValues(const ControllerMap* map, uint32_t controlId, uint32_t mode) override;
    // The same for the cells of the given controls only, when no other assignment moved since the last refresh.
    bool refreshValuesOf(const ControllerMap* map, uint32_t mode, std::span<const uint32_t> controls);
    // Switches the screen (a change sends whole screens) and commits changed settings when the settings screen was
    // left; the caller wakes the worker.
    void setDisplayMode(uint32_t mode);

    // S5: the settings screen's selected column of a screen (0-2 the red, green, blue gain, 3 the brightness) moves
    // up or down and wraps; the value of the selected column steps by 0.01. Both nothing outside the settings screen.
    void stepSettingsColumn(uint32_t screen, bool up);
    void stepSettingsValue(uint32_t screen, bool up);

    // Saves what the screens show (the D2's 480 x 272, the S5's and S8's two screens side by side in 960 x 272) into
    // the screenshot folder after the next composition, on the worker.
    void requestScreenshot();

    ControlGroupState& controlGroupState() { return m_touchGroups; }
    const ControlGroupState& controlGroupState() const { return m_touchGroups; }
    bool undoSelected() const;

    // Copies for readers.
    DirixScreenCells cells() const;
    DirixDisplaySettings displaySettings() const;
    DirixDisplaySettings savedSettings() const;
    bool settingsChanged() const;
    bool fullRefreshPending() const;
    std::array<uint32_t, 2> selectedColumns() const;
    // How many pictures the worker composed since construction.
    uint32_t compositions() const { return m_compositions.load(); }

    // The screen data the drawer reads; the worker writes it, from a copy of the cells, and draws from it.
    const DirixScreenModel& screenModel() const { return m_screenModel; }

    // The model's control ids, palette, buttons and settings (defined by the implementation).
    struct Layout;

protected:
    DirixUpdateThread(DirixModel model, ControllerBase* proxy);
    // The worker reads the device (versions, then the settings) and makes the settings read the undo point.
    void onThreadStart() override;
    // The worker's composition; without a screen interface only a requested screenshot is composed.
    void handleRequest(uint32_t mask) override;
    virtual DirixScreen& drawer() = 0;

private:
    // A template-screen cell and the control it shows.
    enum class CellKind : uint8_t { Upper, Lower, Fader, Knob, Encoder };
    struct CellOfControl {
        uint32_t controlId;
        CellKind kind;
        uint8_t index;
        bool operator<(const CellOfControl& other) const { return controlId < other.controlId; }
    };
    // Under the screen-data lock, when the cells were last filled from map and its deck pages in the template
    // screen: refresh(), then the Reset/Undo selection and an update request. False (nothing done) otherwise.
    // A cell to refresh, with what was found for it before the screen-data lock.
    struct CellUpdate {
        const CellOfControl* cell;
        const Assignment* assignment;
        uint32_t lit; // the assignment's lit state
    };
    static constexpr size_t kCellUpdates = 16;
    // visit(cell) for every cell of the controls, control by control.
    template <class Visit> void forEachCellOf(std::span<const uint32_t> controls, Visit visit) const;
    template <class Refresh> bool refreshShownValues(const ControllerMap* map, uint32_t mode, Refresh refresh);
    void refreshCellValues(const ControllerMap& map, const CellOfControl& cell);
    // Under the screen-data lock: the cell's lit state and level from its assignment.
    void writeCellValues(const CellOfControl& cell, const Assignment& assignment, uint32_t lit);
    // The lit state a button cell shows of its assignment; 0 for the value cells, which show none.
    static uint32_t cellLitState(CellKind kind, const Assignment* assignment);
    void copyIntoScreenModel(uint32_t mode);
    // Whether what screen s shows differs from what it was last drawn from (worker only).
    bool screenDataChanged(size_t s);
    void keepDrawnState();
    bool sendScreens(Interfaces::LCDDisplay* display, bool full, const std::array<bool, 2>& drawn);
    void saveScreenshot();
    void applySettings(const DirixDisplaySettings& target);
    bool stepGain(size_t gain, float delta);
    bool stepBrightness(float delta);
    void commitSettings(bool moveUndoPoint);
    void setTouchLevel(size_t item, uint32_t level);
    int32_t touchItemOf(uint32_t key) const;

    const DirixModel m_model;
    const Layout& m_layout;
    std::atomic<ControllerBase*> m_device{nullptr};
    ControlGroupState m_touchGroups;
    std::atomic<uint32_t> m_compositions{0};
    std::atomic<bool> m_screenshotRequested{false};

    // What the screens were last drawn from (worker only): a screen whose data did not change is neither drawn nor
    // compared again.
    struct DrawnFlags {
        bool previous = false;
        bool next = false;
        bool undo = false;
        bool touch = false;
        uint32_t column = 0;
    };
    // The screen data the drawer reads (worker only), from a copy of the cells.
    DirixScreenModel m_screenModel;
    DirixScreenModel m_drawnModel;
    std::array<DrawnFlags, 2> m_drawnFlags{};
    bool m_drawnValid = false;

    // Every cell of the template screen by control id (a control may have several), made at construction.
    std::vector<CellOfControl> m_cellsByControl;
    // Under lockScreenData().
    DirixScreenCells m_cells;
    std::array<const AssignmentMap*, 2> m_filledPages{}; // the deck pages of the last fill from valuesFilledFrom
    DirixDisplaySettings m_settings;
    DirixDisplaySettings m_saved;
    bool m_settingsChanged = false;
    bool m_commitPending = false;
    std::array<uint32_t, 2> m_selectedColumn{};
    Interfaces::LCDDisplay* m_screen = nullptr;
    // m_screen is not null, read without the lock by the value refreshes of control events.
    std::atomic<bool> m_hasScreen{false};
};

// A new update thread of the D2, S5 or S8 for the device proxy (may be null); null for the other models.
std::unique_ptr<DirixUpdateThread> makeDirixUpdateThread(DirixModel model, ControllerBase* proxy);

// The update thread of one screen model, drawing through its model's drawer.
template <DirixModel Model>
class ModelUpdateThread : public DirixUpdateThread, public DirixDrawer<Model, ModelUpdateThread<Model>> {
public:
    explicit ModelUpdateThread(ControllerBase* proxy = nullptr);
    ~ModelUpdateThread() override;

protected:
    DirixScreen& drawer() override { return *this; }
};

extern template class ModelUpdateThread<DirixModel::D2>;
extern template class ModelUpdateThread<DirixModel::S5>;
extern template class ModelUpdateThread<DirixModel::S8>;

namespace DirixD2 {
using MapUpdateThread = ModelUpdateThread<DirixModel::D2>;
} // namespace DirixD2

namespace DirixS5 {
using MapUpdateThread = ModelUpdateThread<DirixModel::S5>;
} // namespace DirixS5

namespace DirixS8 {
using MapUpdateThread = ModelUpdateThread<DirixModel::S8>;
} // namespace DirixS8

} // namespace Spindra
} // namespace OV::QHL2

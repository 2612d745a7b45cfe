#pragma once

// The background worker of a map handler whose device has screens. It holds everything a device screen can show
// about the mapping (template, page and instance lists, header texts, the monitor texts of the last touched control,
// value records, the host's MCU display text, pad names and colours, hardware information) and redraws the page of
// the current screen mode whenever it is asked to. Each family with a screen derives from it and adds its drawer
// (drawScreen) and its screen-button logic.
//
// The screen data is guarded by a short lock (lockScreenData): the handler's threads fill it under that lock, then
// request and wake; the families' workers copy it under that lock (ScreenDataSnapshot) and draw and send from the
// copy. The lock may be taken again by the thread that holds it (the family hooks run inside the base operations).
// Filling never allocates.

#include "OV/QHL2/ControllerUpdateThread.h"
#include "OV/QHL2/DisplayList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OV::QHL2 {

class Assignment;
class ControllerMap;

// The pages a device screen shows; each family draws only the pages it has.
enum ScreenMode : uint32_t {
    ScreenStart = 0,          // template name, mode menu or button labels
    ScreenInstances = 1,      // instance list, an overlay that closes back to the last page
    ScreenHardwareInfo = 2,   // versions and serial number
    ScreenCalibration = 3,    // family data
    ScreenValues = 4,         // values of the knobs and buttons of the current page
    ScreenPads = 5,           // pad names, colours and lit flags
    ScreenTemplateList = 6,   // template list
    ScreenPageList = 7,       // page list
    ScreenDeviceSettings = 8, // family data
    ScreenMonitor = 9,        // the message assigned to the last touched control
};

// What the screen-button logic answers to the handler.
enum ScreenButtonAction : uint32_t {
    ScreenActionNone = 0,
    ScreenActionHandled = 1,
    ScreenActionLoadTemplate = 2,
    ScreenActionLoadPage = 3, // collection in the high 16 bits of the value
    ScreenActionRedraw = 6,
};

// The instances of a device that the overlay lists, by ascending id.
using InstanceMap = std::map<int32_t, std::string>;

// Everything a device screen shows, read by the drawers. A plain value: the worker copies it under the screen-data
// lock and draws from the copy.
struct MapScreenData {
    static constexpr size_t kPads = 16;
    static constexpr size_t kValueRecords = 8;

    std::array<uint8_t, 8> screenButtonDown{};
    bool redrawAll = true;
    uint8_t knobMode = 1;
    uint32_t screenMode = ScreenValues;
    DisplayList templateList;
    DisplayList pageList;
    DisplayList instanceList;
    std::array<int32_t, DisplayList::kCapacity> instanceIds{};

    // Monitor texts: channel, type, number, value of a control, of a pad trigger and of a pad pressure.
    struct InfoTexts {
        ScreenText channel{};
        ScreenText type{};
        ScreenText number{};
        ScreenText value{};
    };
    ScreenText controlNameText{};
    InfoTexts controlInfo;
    ScreenText padNameText{};
    InfoTexts padTriggerInfo;
    InfoTexts padPressureInfo;
    uint32_t infoPad = 0;
    bool infoIsPad = false;
    bool infoValid = false;

    ScreenText templateNameText{};
    ScreenText pageNameText{};
    ScreenText secondPageNameText{};
    ScreenText secondPageLetterText{};
    ScreenText pageNumberText{};
    ScreenText pageCountText{};
    ScreenText templateNumberText{};

    std::array<ButtonValueRecord, kValueRecords> buttonValues{};
    std::array<KnobValueRecord, kValueRecords> knobValues{};
    std::array<uint8_t, 8> collectionFlags{};

    ScreenText mcuUpperLeft{};
    ScreenText mcuUpperRight{};
    ScreenText mcuLowerLeft{};
    ScreenText mcuLowerRight{};
    bool mcuShown = false;
    bool mcuSeen = false;
    uint8_t knobPageExplicitMcu = 0;

    std::array<ScreenText, kPads> padNames{};
    std::array<uint32_t, kPads> padColours{}; // 0xAARRGGBB, or 0xFFFFFFFF for no fixed colour
    std::array<uint8_t, kPads> padLit{};
    uint8_t secondCollectionHandled = 0;

    bool hardwareInfoValid = false;
    uint32_t serviceVersion = 0;
    uint32_t firmwareVersion = 0;
    ScreenText driverVersion{};
    ScreenText serialNumber{};
};

class MapHandlerUpdateThread : public ControllerUpdateThread, public MapScreenData {
public:
    using ValueCallbackU = std::function<void(uint32_t key, uint32_t value)>;
    using ValueCallbackF = std::function<void(uint32_t key, float value)>;
    using TemplateList = std::vector<std::unique_ptr<ControllerMap>>;

    // The two callables report device-setting changes that family code makes to the owning handler.
    MapHandlerUpdateThread(ControllerBase* controller, ValueCallbackU valueU, ValueCallbackF valueF);
    ~MapHandlerUpdateThread() override;

    // Starting marks the whole screen for repainting.
    void setRunning(bool run) override;

    // In mode 4 the value records are filled again, in mode 9 the monitor texts of the control; both redraw.
    virtual void onControlEvent(const ControllerMap* map, uint32_t controlId);
    // Control events moved assignment values and nothing else (names, settings, pages and templates are as the last
    // fill left them): in the values or pads mode (the mode the display shows), the family refreshes what its
    // screens show of the values, as onControlEvent and drawList of the mode would, requests the draw when that
    // changed what they show, and answers true. False (nothing done) where it has no such refresh: the caller then
    // takes the ordinary way.
    virtual bool refreshValues(const ControllerMap*, uint32_t, uint32_t) { return false; }
    // A device state change redraws the calibration and device-settings pages.
    virtual void onStateChanged(bool changed);
    virtual void onDeviceValueU(uint32_t key, uint32_t value);
    virtual void onDeviceValueF(uint32_t key, float value);
    // Refills the list of a mode (4 values, 5 pads, 6 templates, 7 pages) and the header texts from the template
    // at index of the handler's template list.
    virtual void drawList(uint32_t listKind, const TemplateList& templates, size_t index);
    virtual void setListWrap(bool wrap);
    // Family screen buttons and encoders. The button answers a ScreenButtonAction and its value.
    virtual uint32_t handleScreenButton(uint32_t button, bool pressed, int32_t& value) = 0;
    virtual bool handleScreenEncoder(uint32_t encoder, float delta) = 0;
    // Moves the list of the current mode by rows and redraws; false in a mode without a list.
    virtual bool scrollList(uint32_t ignored, int32_t rows);
    // Draws the page of the mode from the screen data (family drawers).
    virtual void drawScreen(uint32_t mode) = 0;
    virtual void fillPageList(const ControllerMap* map);
    virtual void fillValues(const ControllerMap* map);
    virtual void fillPads(const ControllerMap* map);
    virtual void drawControlInfo(const ControllerMap* map, const Assignment* assignment, uint32_t controlId);
    virtual void onScreenModeChanged(uint32_t oldMode, uint32_t newMode);

    void setScreenMode(uint32_t mode, bool resetCursor, bool restoreCursor);
    // Moves the list of the current mode by an encoder delta; false in a mode without a list.
    bool scrollListBy(float delta);
    void fillInstanceList(const InstanceMap& instances, int32_t currentId);
    // The list that a mode shows (1 instances, 6 templates, 7 pages); null for other modes.
    DisplayList* listOfMode(uint32_t mode);
    // The lock of the screen data and of the family's settings fields.
    std::unique_lock<std::recursive_mutex> lockScreenData() const { return std::unique_lock(m_screenData); }

    // Report device-setting changes made on the settings pages to the owning handler.
    ValueCallbackU notifyValueU;
    ValueCallbackF notifyValueF;

    // Any change other than moved values: the value and pad records no longer count as filled from a template.
    void forgetFilledTemplate() {
        const auto data = lockScreenData();
        valuesFilledFrom = padsFilledFrom = nullptr;
        recordsRewritten();
    }
    // Advances (under the screen-data lock) whenever the value and pad records may have been written other than by
    // the family's refreshValues, or no longer count as filled: a refresh that keeps its own copy of the records
    // knows from an unchanged value, read without the lock, that its copy still is what the records hold.
    uint64_t recordsGeneration() const { return m_recordsGeneration.load(std::memory_order_acquire); }

protected:
    // The template the value records and the pad records were last filled from in full (under the screen-data lock;
    // compared, never read): refreshValues only refreshes records that the current template filled.
    const ControllerMap* valuesFilledFrom = nullptr;
    const ControllerMap* padsFilledFrom = nullptr;
    // Families call it, under the screen-data lock, where they write value or pad records in full.
    void recordsRewritten() { m_recordsGeneration.fetch_add(1, std::memory_order_release); }
    // A copy of a family's own state that shares the screen-data lock, and an edit(state) under that lock.
    template <class State> State lockedCopy(const State& state) const {
        const auto data = lockScreenData();
        return state;
    }
    template <class State, class Edit> void editLocked(State& state, Edit&& edit) {
        const auto data = lockScreenData();
        edit(state);
    }

    // Reads the hardware information from the device proxy.
    void onThreadStart() override;
    // Draws the page of the current mode; the request bits are not looked at.
    void handleRequest(uint32_t mask) override;

private:
    mutable std::recursive_mutex m_screenData;
    std::atomic<uint64_t> m_recordsGeneration{0};
};

// A copy of an update thread's screen data that a drawer reads while the thread's own data goes on changing. It is
// never started; its operations do nothing.
class ScreenDataSnapshot final : public MapHandlerUpdateThread {
public:
    ScreenDataSnapshot() : MapHandlerUpdateThread(nullptr, nullptr, nullptr) {}
    // The screen data of the thread (the caller holds its lockScreenData()).
    void takeFrom(const MapHandlerUpdateThread& thread) { static_cast<MapScreenData&>(*this) = thread; }
    // The list windows the drawing moved go back to the thread (the caller holds its lockScreenData()).
    void returnListWindows(MapHandlerUpdateThread& thread) const;

    uint32_t handleScreenButton(uint32_t, bool, int32_t&) override { return ScreenActionNone; }
    bool handleScreenEncoder(uint32_t, float) override { return false; }
    void drawScreen(uint32_t) override {}

protected:
    void onThreadStart() override {}
};

} // namespace OV::QHL2

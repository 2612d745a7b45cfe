#pragma once

// The map handlers of the eight groove-box families: which template and update thread each makes, which buttons,
// encoders and pads navigate (templates, pages, pad groups, screen modes) instead of sending MIDI, the LEDs each
// computes from the mapping, and the device commands of the MK3, Quill MK3 and Rove.
//
// Every handler takes the device proxy (or none: the editor sets it later). A second constructor takes the update
// thread to use, for the families' own threads and for tests.

#include "OV/QHL2/BrakkaMaps.h"
#include "OV/QHL2/MapHandlerUT.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace OV::QHL2 {

namespace BrakkaMK1 {
uint32_t ledIndexOfButton(uint32_t button);

class MapHandler : public MapHandlerUT {
public:
    explicit MapHandler(ControllerBase* controller);
    MapHandler(ControllerBase* controller, std::unique_ptr<GrooveUpdateThread> thread);

    std::unique_ptr<ControllerMap> createTemplate() override;
    std::unique_ptr<ControllerMap> createTemplateForReading() override;
    bool hasAssignmentForControl(uint32_t controlId) const override;
    bool handleNavigationButton(uint32_t index, bool pressed) override;
    bool handleNavigationEncoder(uint32_t encoder, float delta) override;
    void updateTransportState(bool on, bool connected) override;

    // (unlit, lit) device levels: ordinary buttons, group buttons, pads.
    std::array<uint8_t, 6> ledLevels{10, 63, 10, 63, 10, 63};

protected:
    bool updateDeviceLEDs(Interfaces::LEDs& leds) override;
    std::span<const uint32_t> transportLEDs() const override;
    bool setUnlit(Interfaces::LEDs& leds, uint32_t led) override;

private:
    bool updateButtonLEDs(Interfaces::LEDsV1& leds, uint32_t first, uint32_t last, const AssignmentMap* map);
};
} // namespace BrakkaMK1

namespace BrakkaMK2 {
uint32_t ledIndexOfButton(uint32_t button);

class MapHandler : public MapHandlerUT {
public:
    explicit MapHandler(ControllerBase* controller);
    MapHandler(ControllerBase* controller, std::unique_ptr<GrooveUpdateThread> thread);

    std::unique_ptr<ControllerMap> createTemplate() override;
    std::unique_ptr<ControllerMap> createTemplateForReading() override;
    bool hasAssignmentForControl(uint32_t controlId) const override;
    bool handleNavigationButton(uint32_t index, bool pressed) override;
    bool handleNavigationEncoder(uint32_t encoder, float delta) override;
    void updateTransportState(bool on, bool connected) override;

    // Colour of the current pad-group page, and setting it (change kind 0).
    int32_t getGroupColorOfCurrentPage() const;
    void setGroupColorOfCurrentPage(int32_t colour);

    std::array<uint8_t, 6> ledLevels{10, 63, 10, 63, 10, 63};

protected:
    bool updateDeviceLEDs(Interfaces::LEDs& leds) override;
    std::span<const uint32_t> transportLEDs() const override;
    bool setUnlit(Interfaces::LEDs& leds, uint32_t led) override;

private:
    bool updateButtonLEDs(Interfaces::LEDsV1& leds, uint32_t first, uint32_t last, const AssignmentMap* map);
};
} // namespace BrakkaMK2

namespace BrakkaMK3 {
class MapHandler : public MapHandlerUT {
public:
    // variant 0: MK3, 1: Plus.
    MapHandler(ControllerBase* controller, uint8_t variant);
    MapHandler(ControllerBase* controller, uint8_t variant, std::unique_ptr<GrooveUpdateThread> thread);

    std::unique_ptr<ControllerMap> createTemplate() override;
    std::unique_ptr<ControllerMap> createTemplateForReading() override;
    bool hasAssignmentForControl(uint32_t controlId) const override;
    bool isTouchControl(uint32_t index) const override { return index >= 72 && index <= 79; }
    bool handleNavigationButton(uint32_t index, bool pressed) override;
    bool handleNavigationEncoder(uint32_t encoder, float delta) override;
    bool getNavigationControl(uint8_t kind, uint32_t index, NavigationControl& navigation) const override;
    void setTemplateOptionEnabled(uint32_t collection, bool on) override;
    bool getMapUpdateMode() const override { return false; }
    void updateTransportState(bool on, bool connected) override;

    bool isAnyNavigationEnabled() const;
    bool selectGroupByButton(uint32_t g, bool pressed);
    bool handleArrowButton(uint32_t index, bool pressed);
    // The 'M' command with the shift state.
    void sendDeviceCommand();

    // Colours of the current knob page's columns (n 0-7) and of the current pad group.
    int32_t getKnobColumnColor(uint32_t n) const;
    int32_t getKnobColumnColorB(uint32_t n) const;
    void setKnobColumnColor(uint32_t n, int32_t colour);
    void setKnobColumnColorB(uint32_t n, int32_t colour);
    int32_t getGroupColorOfCurrentPage() const;
    // Sets the colour index of the current pad group, then a change of the current template (LEDs and screens).
    void setGroupColorOfCurrentPage(int32_t colour);
    // The explicit-MCU flag of the current knob page; false without one. Setting it changes nothing without a knob
    // page and reports a change of the current template either way.
    bool getMcuModeOfCurrentKnobPage() const;
    void setMcuModeOfCurrentKnobPage(bool on);

    uint8_t variant() const { return m_variant; }

protected:
    bool updateDeviceLEDs(Interfaces::LEDs& leds) override;
    std::span<const uint32_t> transportLEDs() const override;

private:
    uint16_t productId() const;
    void setColumnColour(uint32_t n, int32_t colour, bool second);

    uint8_t m_variant;
};

class MapHandlerStandard : public MapHandler {
public:
    explicit MapHandlerStandard(ControllerBase* controller) : MapHandler(controller, 0) {}
};
class MapHandlerPlus : public MapHandler {
public:
    explicit MapHandlerPlus(ControllerBase* controller) : MapHandler(controller, 1) {}
};
} // namespace BrakkaMK3

namespace BrakkaQuillMK1 {
uint32_t ledIndexOfGroup(uint32_t group);
uint32_t ledIndexOfPad(uint32_t pad);
} // namespace BrakkaQuillMK1

// The two first Quill generations share their navigation; the second has RGB pads and group button.
class QuillMapHandlerBase : public MapHandlerUT {
public:
    bool hasAssignmentForControl(uint32_t controlId) const override;
    bool handleNavigationButton(uint32_t index, bool pressed) override;
    bool handlePadNavigation(uint32_t pad, uint32_t state) override;
    void updateTransportState(bool on, bool connected) override;

    bool isGroupModeHeld() const { return m_groupModeHeld.load(); }
    bool isScreenModifierHeld() const { return m_screenModifierHeld.load(); }

protected:
    QuillMapHandlerBase(std::string name, std::unique_ptr<ControllerMap> initial,
                        std::unique_ptr<GrooveUpdateThread> thread, ControllerBase* controller, bool secondGeneration);
    std::span<const uint32_t> transportLEDs() const override;
    // The button LEDs, held states and mode LEDs both generations share; true when one changed.
    bool updateCommonLEDs(Interfaces::LEDs& leds, const LEDTables::Table& table, bool skipWithChildren);

    std::atomic<bool> m_groupModeHeld{false};
    std::atomic<bool> m_screenModifierHeld{false};
    std::atomic<bool> m_nextHeld{false};     // button 17
    std::atomic<bool> m_previousHeld{false}; // button 18

private:
    bool m_secondGeneration;
    uint32_t m_groupButton;
    uint32_t m_screenshotButton;
};

namespace BrakkaQuillMK1 {
class MapHandler : public QuillMapHandlerBase {
public:
    explicit MapHandler(ControllerBase* controller);
    MapHandler(ControllerBase* controller, std::unique_ptr<GrooveUpdateThread> thread);
    std::unique_ptr<ControllerMap> createTemplate() override;
    std::unique_ptr<ControllerMap> createTemplateForReading() override;

protected:
    bool updateDeviceLEDs(Interfaces::LEDs& leds) override;

private:
    bool updatePadLEDs(Interfaces::LEDs& leds);
};
} // namespace BrakkaQuillMK1

namespace BrakkaQuillMK2 {
class MapHandler : public QuillMapHandlerBase {
public:
    explicit MapHandler(ControllerBase* controller);
    MapHandler(ControllerBase* controller, std::unique_ptr<GrooveUpdateThread> thread);
    std::unique_ptr<ControllerMap> createTemplate() override;
    std::unique_ptr<ControllerMap> createTemplateForReading() override;

    int32_t getGroupColorOfCurrentPage() const;
    void setGroupColorOfCurrentPage(int32_t colour);

protected:
    bool updateDeviceLEDs(Interfaces::LEDs& leds) override;
};
} // namespace BrakkaQuillMK2

namespace BrakkaQuillMK3 {
class MapHandler : public MapHandlerUT {
public:
    explicit MapHandler(ControllerBase* controller);
    MapHandler(ControllerBase* controller, std::unique_ptr<GrooveUpdateThread> thread);

    std::unique_ptr<ControllerMap> createTemplate() override;
    std::unique_ptr<ControllerMap> createTemplateForReading() override;
    bool isTouchControl(uint32_t index) const override { return index == 40; }
    bool handleNavigationButton(uint32_t index, bool pressed) override;
    bool handleNavigationEncoder(uint32_t encoder, float delta) override;
    bool handlePadNavigation(uint32_t pad, uint32_t state) override;
    bool getMapUpdateMode() const override { return false; }
    void updateTransportState(bool on, bool connected) override;

    int32_t getGroupColorOfCurrentPage() const;
    void setGroupColorOfCurrentPage(int32_t colour);
    bool isGroupModeHeld() const { return m_groupModeHeld.load(); }

protected:
    bool updateDeviceLEDs(Interfaces::LEDs& leds) override;

private:
    bool updatePadLEDs(Interfaces::LEDs& leds);
    std::atomic<bool> m_groupModeHeld{false};
};
} // namespace BrakkaQuillMK3

namespace BrakkaStudio {
class MapHandler : public MapHandlerUT {
public:
    explicit MapHandler(ControllerBase* controller);
    MapHandler(ControllerBase* controller, std::unique_ptr<GrooveUpdateThread> thread);
    ~MapHandler() override;

    std::unique_ptr<ControllerMap> createTemplate() override;
    std::unique_ptr<ControllerMap> createTemplateForReading() override;
    bool hasAssignmentForControl(uint32_t controlId) const override;
    bool isTouchControl(uint32_t index) const override { return index >= 88 && index <= 95; }
    bool handleNavigationButton(uint32_t index, bool pressed) override;
    bool handleNavigationEncoder(uint32_t encoder, float delta) override;
    void setTemplateOptionEnabled(uint32_t collection, bool on) override;
    void updateTransportState(bool on, bool connected) override;
    void reportTouchedControl(uint32_t controlId, bool enabled, bool pressed) override;

    bool selectGroupByButton(uint32_t g, bool pressed);
    // The level meters and the output-page LED from the level encoder's assignment; false without a meter.
    bool updateLevelMeters(const ControllerMap* map);

    int32_t getKnobColumnColor(uint32_t n) const;
    int32_t getKnobColumnColorB(uint32_t n) const;
    void setKnobColumnColor(uint32_t n, int32_t colour);
    void setKnobColumnColorB(uint32_t n, int32_t colour);
    bool getExplicitMcu() const;
    void setExplicitMcu(bool on);
    // The colour index of the current pad-group page (0 without a template); setting it marks the template changed.
    int32_t getGroupColorOfCurrentPage() const;
    void setGroupColorOfCurrentPage(int32_t colour);

protected:
    bool updateDeviceLEDs(Interfaces::LEDs& leds) override;
    bool updateMovedLEDs(Interfaces::LEDs& leds) override;
    std::span<const uint32_t> transportLEDs() const override;

private:
    struct LedPass;
    bool updateLevelMeters(const ControllerMap* map, const Assignment* level, Interfaces::LEDsV1* leds);
    // The handler state that decides which LED units there are.
    uint32_t ledStateBits() const;
    void makeLedPlan(GrooveMap& map, Interfaces::LEDsV1& leds, uint32_t state);
    bool computeLedUnit(Interfaces::LEDsV1& leds, const ControllerMap& map, uint16_t kind, uint32_t index, uint32_t led,
                        const Assignment* a, const Assignment* other);
    bool updateButtonLED(Interfaces::LEDsV1& leds, const ControllerMap& current, uint32_t b, const Assignment& a);
    void setColumnColour(uint32_t n, int32_t colour, bool second);

    std::unique_ptr<LedPass> m_ledPass;
};
} // namespace BrakkaStudio

namespace BrakkaRove {
class MapHandler : public OV::QHL2::MapHandler {
public:
    MapHandler(ControllerBase* controller, uint8_t unit);
    ~MapHandler() override;

    std::unique_ptr<ControllerMap> createTemplate() override;
    std::unique_ptr<ControllerMap> createTemplateForReading() override;
    bool hasAssignmentForControl(uint32_t controlId) const override;
    bool isTouchControl(uint32_t index) const override { return index == 115; }
    bool handleNavigationButton(uint32_t index, bool pressed) override;
    bool getNavigationControl(uint8_t kind, uint32_t index, NavigationControl& navigation) const override;
    void setTemplateOptionEnabled(uint32_t collection, bool on) override;
    bool getMapUpdateMode() const override { return false; }
    void setUnitIndex(uint32_t unit) override;
    uint32_t getUnitIndex() const override { return m_unit.load(); }
    void updateTransportState(bool on, bool connected) override;
    // The base's report, and the control's LED units are computed again after the event.
    void reportTouchedControl(uint32_t controlId, bool enabled, bool pressed) override;
    void onMapChanged(const MapChange& change) override;

    bool updatePageLEDs() override { return false; }
    bool updateMappedLEDs() override;
    bool updateNavigationLEDs() override;

private:
    struct LedPass;
    bool liveScriptModeLocked() const;
    // The mapped LEDs after control events that moved values only: the units of the moved assignments.
    bool updateMovedMappedLEDs(Interfaces::LEDs& leds);
    void makeLedPlan(GrooveMap& map, Interfaces::LEDs& leds, uint32_t state);
    uint32_t ledStateBits() const;
    bool computeLedUnit(const ControllerMap& map, Interfaces::LEDs& leds, uint16_t kind, uint32_t index, uint32_t led,
                        const Assignment& a);

    std::unique_ptr<LedPass> m_ledPass;
    std::atomic<uint8_t> m_unit;
    std::atomic<bool> m_button105Down{false};
};
} // namespace BrakkaRove

} // namespace OV::QHL2

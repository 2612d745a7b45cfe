#pragma once

// The family classes of the DJ controllers.
//
// Each family class binds the family template to its proxy and map-handler classes and states the family's
// facts: family index, display name, product id (from the proxy's profile), device sections and units at once.
// The deck and section families (S2, S4, S2 MK2, S4 MK2, S5, S8) also select a default control in each of their
// three sections, link each turn control with its push (and touch), enable pages on the two decks only, and send
// their device settings through the proxy held at the call (SpindraDirixDeckFamilies.cpp). The other families'
// control links and groups come with their device editors (the D2, F1, X1 and X1 MK2 in their own sources); until
// then they link nothing.

#include "OV/Editor/ControlNames.h"
#include "OV/Editor/IModelWithControllerAndMap.h"
#include "OV/QHL2/Models/Spindra.h"
#include "OV/QHL2/SpindraDirix.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace OV {

class SpindraDirixD2ModelBase : public IModelWithControllerAndMap<Model, QHL2::Spindra::DirixD2::Controller,
                                                                  QHL2::Spindra::DirixD2::MapHandler, 1> {
public:
    static constexpr uint32_t kFamilyIndex = 14;
    static constexpr std::string_view kDisplayName = "Spindra Dirix D2";
    static constexpr uint32_t kMaxUnitCount = 2;
    // The unit is handed to the map handler.
    explicit SpindraDirixD2ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    // "PotiFx1".
    void selectDefaultControl() override;
    // Each knob and fader with its touch, each encoder with its push and touch, the strip with its touch.
    bool initLinkedControls() override;
    uint32_t getMaxUnitCount() const override { return kMaxUnitCount; }
    uint32_t getSectionCount() const override { return 1; }

    // The nine device properties: 'DisB' (screen 0's brightness), 'LED0' and 'LED1', 'InID' (the unit number),
    // 'StMM' and the four settings 'ET0t', 'FT0t', 'NT0t', 'PT0t' (start value 1; a write is reported to the map
    // handler), through the proxy held at the call. A read answers true for each of them, also from a unit that does
    // not answer (the start value stands), and false for any other key.
    void setDeviceProperty(const PropertyRecord& property) override;
    bool getDeviceProperty(PropertyRecord& property) override;
    bool hasDeviceProperty(uint32_t key) const override;
    // The screen slider's fraction f (clamped to 0 to 1) as the brightness max(1, 1 + 99 f), cut: set on screen 0 of
    // the proxy held at the call, then reported to the map handler as 'DisB'.
    void setDisplayBrightness(float fraction);
};

class SpindraDirixF1ModelBase : public IModelWithControllerAndMap<Model, QHL2::Spindra::DirixF1::Controller,
                                                                  QHL2::Spindra::DirixF1::MapHandler, 1> {
public:
    static constexpr uint32_t kFamilyIndex = 15;
    static constexpr std::string_view kDisplayName = "Spindra Dirix F1";
    static constexpr uint32_t kMaxUnitCount = 4;
    // The unit is handed to the map handler.
    explicit SpindraDirixF1ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    // "Filter1".
    void selectDefaultControl() override;
    // The encoder's push with its turn.
    bool initLinkedControls() override;
    uint32_t getMaxUnitCount() const override { return kMaxUnitCount; }

    // The four device properties: 'InID' (the unit number), 'LED0', 'LED1' and 'StMM', through the proxy held at
    // the call; a read answers true for each of them and false for any other key.
    void setDeviceProperty(const PropertyRecord& property) override;
    bool getDeviceProperty(PropertyRecord& property) override;
    bool hasDeviceProperty(uint32_t key) const override;
};

class SpindraDirixS2ModelBase : public IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS2MK1::Controller,
                                                                  QHL2::Spindra::DirixS2MK1::MapHandler, 3> {
public:
    static constexpr uint32_t kFamilyIndex = 16;
    static constexpr std::string_view kDisplayName = "Spindra Dirix S2";
    // A single-unit family: the unit is ignored.
    explicit SpindraDirixS2ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    // "FX1D/W", "GainT_A", "FX2D/W".
    void selectDefaultControl() override;
    bool initLinkedControls() override;
    // The S2's pages are never edited.
    bool isPageSetEnabled(uint32_t) const override { return false; }

    // The preference panel's device settings: 'LED0', 'LED1' and the start mode, sent through the proxy held at the
    // call; nothing without a proxy.
    void setOffStateBrightness(uint32_t value);
    void setOnStateBrightness(uint32_t value);
    void setStartInMidiMode(int on);
};

class SpindraDirixS2MK2ModelBase : public IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS2MK2::Controller,
                                                                     QHL2::Spindra::DirixS2MK2::MapHandler, 3> {
public:
    static constexpr uint32_t kFamilyIndex = 17;
    static constexpr std::string_view kDisplayName = "Spindra Dirix S2 MK2";
    // A single-unit family: the unit is ignored.
    explicit SpindraDirixS2MK2ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    void selectDefaultControl() override;
    bool initLinkedControls() override;
    uint32_t getSectionCount() const override { return 3; }
    // Page set 0 while a side (section 0 or 2) is current.
    bool isPageSetEnabled(uint32_t pageSet) const override;

    // The family's device properties, through the proxy held at the call.
    void setDeviceProperty(const PropertyRecord& property) override;
    bool getDeviceProperty(PropertyRecord& property) override;
    bool hasDeviceProperty(uint32_t key) const override;
};

class SpindraDirixS4ModelBase : public IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS4MK1::Controller,
                                                                  QHL2::Spindra::DirixS4MK1::MapHandler, 3> {
public:
    static constexpr uint32_t kFamilyIndex = 18;
    static constexpr std::string_view kDisplayName = "Spindra Dirix S4";
    // A single-unit family: the unit is ignored.
    explicit SpindraDirixS4ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    // "FX1D/W", "GainT_C", "FX2D/W".
    void selectDefaultControl() override;
    bool initLinkedControls() override;
    // Page set 0 while a deck (section 0 or 2) is current.
    bool isPageSetEnabled(uint32_t pageSet) const override;
    // Its templates choose between the internal and the external MIDI port.
    bool offersMidiPortChoice() const override { return true; }

    // As the S2's.
    void setOffStateBrightness(uint32_t value);
    void setOnStateBrightness(uint32_t value);
    void setStartInMidiMode(int on);
};

class SpindraDirixS4MK2ModelBase : public IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS4MK2::Controller,
                                                                     QHL2::Spindra::DirixS4MK2::MapHandler, 3> {
public:
    static constexpr uint32_t kFamilyIndex = 19;
    static constexpr std::string_view kDisplayName = "Spindra Dirix S4 MK2";
    // The device property of the footswitch mode (0 tip, 1 ring), which the unit keeps as its value 'FSMd'.
    static constexpr uint32_t kFootswitchModeProperty = QHL2::makeFourCC('F', 'S', 'M', '1');
    // A single-unit family: the unit is ignored.
    explicit SpindraDirixS4MK2ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    void selectDefaultControl() override;
    bool initLinkedControls() override;
    uint32_t getSectionCount() const override { return 3; }
    // Page set 0 while a side (section 0 or 2) is current.
    bool isPageSetEnabled(uint32_t pageSet) const override;

    // The family's device properties, through the proxy held at the call.
    void setDeviceProperty(const PropertyRecord& property) override;
    bool getDeviceProperty(PropertyRecord& property) override;
    bool hasDeviceProperty(uint32_t key) const override;
};

class SpindraDirixS5ModelBase : public IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS5::Controller,
                                                                  QHL2::Spindra::DirixS5::MapHandler, 3> {
public:
    static constexpr uint32_t kFamilyIndex = 20;
    static constexpr std::string_view kDisplayName = "Spindra Dirix S5";
    // A single-unit family: the unit is ignored.
    explicit SpindraDirixS5ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    void selectDefaultControl() override;
    bool initLinkedControls() override;
    uint32_t getSectionCount() const override { return 3; }
    // Page set 0 while a side (section 0 or 2) is current.
    bool isPageSetEnabled(uint32_t pageSet) const override;

    // The family's device properties, through the proxy held at the call.
    void setDeviceProperty(const PropertyRecord& property) override;
    bool getDeviceProperty(PropertyRecord& property) override;
    bool hasDeviceProperty(uint32_t key) const override;
};

class SpindraDirixS8ModelBase : public IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS8::Controller,
                                                                  QHL2::Spindra::DirixS8::MapHandler, 3> {
public:
    static constexpr uint32_t kFamilyIndex = 21;
    static constexpr std::string_view kDisplayName = "Spindra Dirix S8";
    // A single-unit family: the unit is ignored.
    explicit SpindraDirixS8ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    void selectDefaultControl() override;
    bool initLinkedControls() override;
    uint32_t getSectionCount() const override { return 3; }
    // Page set 0 while a side (section 0 or 2) is current.
    bool isPageSetEnabled(uint32_t pageSet) const override;

    // The family's device properties, through the proxy held at the call.
    void setDeviceProperty(const PropertyRecord& property) override;
    bool getDeviceProperty(PropertyRecord& property) override;
    bool hasDeviceProperty(uint32_t key) const override;
    // A unit's report of a pair code keeps both copies equal without reporting the value back to the map handler,
    // which reported it.
    void updateDeviceProperty(const PropertyRecord& property) override;
};

class SpindraDirixX1ModelBase : public IModelWithControllerAndMap<Model, QHL2::Spindra::DirixX1MK1::Controller,
                                                                  QHL2::Spindra::DirixX1MK1::MapHandler, 1> {
public:
    static constexpr uint32_t kFamilyIndex = 22;
    static constexpr std::string_view kDisplayName = "Spindra Dirix X1";
    static constexpr uint32_t kMaxUnitCount = 4;
    // The unit is handed to the map handler.
    explicit SpindraDirixX1ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    // "Left On".
    void selectDefaultControl() override;
    // Each encoder with the button at its place (its second action), the eight effect knobs without a resolution
    // setting, then "Left On" selected.
    bool initLinkedControls() override;
    uint32_t getMaxUnitCount() const override { return kMaxUnitCount; }

    // The four device properties: 'InID' (the unit number), 'LED0', 'LED1' and 'StMM' (on for any value but 0),
    // through the proxy held at the call; a read answers true for each of them, filling the value only into an
    // integer record, and false for any other key.
    void setDeviceProperty(const PropertyRecord& property) override;
    bool getDeviceProperty(PropertyRecord& property) override;
    bool hasDeviceProperty(uint32_t key) const override;
};

class SpindraDirixX1MK2Model : public IModelWithControllerAndMap<Model, QHL2::Spindra::DirixX1MK2::Controller,
                                                                 QHL2::Spindra::DirixX1MK2::MapHandler, 1> {
public:
    static constexpr uint32_t kFamilyIndex = 23;
    static constexpr std::string_view kDisplayName = "Spindra Dirix X1 MK2";
    static constexpr uint32_t kMaxUnitCount = 4;
    // The unit is handed to the map handler.
    explicit SpindraDirixX1MK2Model(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    // "ButtonFxonLeft".
    void selectDefaultControl() override;
    // Each encoder with its two buttons (its second and third actions), the touch strip with its button; the touch
    // strip has no resolution setting.
    bool initLinkedControls() override;
    uint32_t getMaxUnitCount() const override { return kMaxUnitCount; }
    uint32_t getSectionCount() const override { return 1; }

    // As the X1's: 'InID', 'LED0', 'LED1' and 'StMM'.
    void setDeviceProperty(const PropertyRecord& property) override;
    bool getDeviceProperty(PropertyRecord& property) override;
    bool hasDeviceProperty(uint32_t key) const override;
};

class SpindraDirixZ1ModelBase : public IModelWithControllerAndMap<Model, QHL2::Spindra::DirixZ1::Controller,
                                                                  QHL2::Spindra::DirixZ1::MapHandler, 1> {
public:
    static constexpr uint32_t kFamilyIndex = 24;
    static constexpr std::string_view kDisplayName = "Spindra Dirix Z1";
    // A single-unit family: the unit is ignored.
    explicit SpindraDirixZ1ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    // "PotiGain1".
    void selectDefaultControl() override;
    // The Z1 links nothing.
    bool initLinkedControls() override;

    // The three device properties: 'LED0' and 'LED1' (the LED brightness of the off and the on state) as device
    // values, 'StMM' through the start-mode requests, each through the proxy held at the call. A read answers true
    // for each of them, also from a unit that does not answer (0 stands), and false for any other key.
    void setDeviceProperty(const PropertyRecord& property) override;
    bool getDeviceProperty(PropertyRecord& property) override;
    bool hasDeviceProperty(uint32_t key) const override;
};

class SpindraDirixZ2ModelBase : public IModelWithControllerAndMap<Model, QHL2::Spindra::DirixZ2::Controller,
                                                                  QHL2::Spindra::DirixZ2::MapHandler, 1> {
public:
    static constexpr uint32_t kFamilyIndex = 25;
    static constexpr std::string_view kDisplayName = "Spindra Dirix Z2";
    // A single-unit family: the unit is ignored.
    explicit SpindraDirixZ2ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    // "Browse".
    void selectDefaultControl() override;
    // The loop and browse encoders' turns with their pushes: "LoopAC", "Browse", "LoopBD".
    bool initLinkedControls() override;

    // The Z2 has no device properties of the model: its preference panel sets the LED brightness of the on ('LED1')
    // and the off state ('LED0') through these, as device values through the proxy held at the call; nothing without
    // a proxy.
    void setOnStateBrightness(uint32_t value);
    void setOffStateBrightness(uint32_t value);
};

extern template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixD2::Controller,
                                                 QHL2::Spindra::DirixD2::MapHandler, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixF1::Controller,
                                                 QHL2::Spindra::DirixF1::MapHandler, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS2MK1::Controller,
                                                 QHL2::Spindra::DirixS2MK1::MapHandler, 3>;
extern template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS2MK2::Controller,
                                                 QHL2::Spindra::DirixS2MK2::MapHandler, 3>;
extern template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS4MK1::Controller,
                                                 QHL2::Spindra::DirixS4MK1::MapHandler, 3>;
extern template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS4MK2::Controller,
                                                 QHL2::Spindra::DirixS4MK2::MapHandler, 3>;
extern template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS5::Controller,
                                                 QHL2::Spindra::DirixS5::MapHandler, 3>;
extern template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS8::Controller,
                                                 QHL2::Spindra::DirixS8::MapHandler, 3>;
extern template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixX1MK1::Controller,
                                                 QHL2::Spindra::DirixX1MK1::MapHandler, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixX1MK2::Controller,
                                                 QHL2::Spindra::DirixX1MK2::MapHandler, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixZ1::Controller,
                                                 QHL2::Spindra::DirixZ1::MapHandler, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixZ2::Controller,
                                                 QHL2::Spindra::DirixZ2::MapHandler, 1>;

} // namespace OV

#pragma once

// The family classes of the groove boxes: the Brakka controllers, Quills, Studio and Rove.
//
// Each family class binds the family template to its proxy and map-handler classes and states the family's
// facts: family index, display name, product id (from the proxy's profile), device sections and units at once.
// The family's control links and groups come with its device editor (the Brakka Controller's and the MK2's are here,
// with their knob and pad pages, GrooveBoxPages.h); until then a family links nothing. The families with pads select "Pad1" when their selection would otherwise end empty.

#include "OV/Editor/ControlNames.h"
#include "OV/Editor/GrooveBoxDeviceValues.h"
#include "OV/Editor/GrooveBoxPages.h"
#include "OV/Editor/IModelWithControllerAndMap.h"
#include "OV/QHL2/BrakkaHandlers.h"
#include "OV/QHL2/Models/Brakka.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace OV {

class BrakkaModelBase : public GrooveBoxPages::PageSets<
                            IModelWithControllerAndMap<Model, QHL2::BrakkaMK1::Controller, QHL2::BrakkaMK1::MapHandler, 1>> {
public:
    static constexpr uint32_t kFamilyIndex = 4;
    static constexpr std::string_view kDisplayName = "Brakka Controller";
    static constexpr std::string_view kDefaultControl = ControlNames::Brakka::Pad1;
    // The device properties of the unit's preferences: pad sensitivity (0 to 1), the screens' brightness (0 to 127,
    // set and read on screen 0) and the left and right screen's contrast (0 to 1).
    static constexpr uint32_t kPadSensitivityCode = GrooveBoxDeviceValues::kPadSensitivityCode;
    static constexpr uint32_t kBrightnessCode = GrooveBoxDeviceValues::kBrightnessCode;
    static constexpr uint32_t kLeftContrastCode = GrooveBoxDeviceValues::kLeftContrastCode;
    static constexpr uint32_t kRightContrastCode = GrooveBoxDeviceValues::kRightContrastCode;
    // The device brightness of 100 percent.
    static constexpr float kBrightnessPerPercent = 1.27f;

    void selectDefaultControl() override { selectControl(std::string(kDefaultControl)); }
    // A single-unit family: the unit is ignored.
    explicit BrakkaModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override { return registerLinkedControls(); }
    // Links each pad to its pressure, enters the master knobs ("Volume", "Swing", "Tempo", which have no editable
    // knob display) as template-property keys, adds the seven control groups and selects "Pad1".
    bool registerLinkedControls();

    // Knob pages (page set 0) and pad pages (page set 1, at most eight, switched on by the template): GrooveBoxPages.
    // Page set 1 only: stores the switch in the current template; switching the pad pages on replaces a selection
    // that holds a group button ("A" to "H", which then select pad pages) by "Pad1". Then pageSetEnabledChanged.
    void setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t extra) override;

    // The rows of the preference panel: each sends the value to the unit (through the proxy, copied under the model
    // mutex and called after it), then reports it to the map handler as if the unit had reported it. The brightness
    // goes to screen 0 as percent x 1.27, cut to a whole number; a contrast of screen 0 is reported as 'DisC', of
    // any other screen as 'DisD'. A screen the unit does not have is not set.
    void setPadSensitivity(float fraction);
    void setDisplayBrightness(int percent);
    void setDisplayContrast(float fraction, int screen);
};

class BrakkaMK2ModelBase : public GrooveBoxPages::PageSets<
                               IModelWithControllerAndMap<Model, QHL2::BrakkaMK2::Controller, QHL2::BrakkaMK2::MapHandler, 1>> {
public:
    static constexpr uint32_t kFamilyIndex = 5;
    static constexpr std::string_view kDisplayName = "Brakka Controller MK2";
    static constexpr std::string_view kDefaultControl = ControlNames::BrakkaMK2::Pad1;
    // The device properties of the unit's preferences: pad sensitivity (0 to 1), the screens' brightness (0 to
    // 100, unscaled, set and read on screen 0) and the left and right screen's contrast (0 to 1).
    static constexpr uint32_t kPadSensitivityCode = GrooveBoxDeviceValues::kPadSensitivityCode;
    static constexpr uint32_t kBrightnessCode = GrooveBoxDeviceValues::kBrightnessCode;
    static constexpr uint32_t kLeftContrastCode = GrooveBoxDeviceValues::kLeftContrastCode;
    static constexpr uint32_t kRightContrastCode = GrooveBoxDeviceValues::kRightContrastCode;

    void selectDefaultControl() override { selectControl(std::string(kDefaultControl)); }
    // A single-unit family: the unit is ignored.
    explicit BrakkaMK2ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override { return registerLinkedControls(); }
    // Links the dial to its push and each pad to its pressure, and adds the seven control groups: pads, group
    // buttons, knobs, screen buttons, pad-mode buttons, transport, and the buttons beside the screens.
    bool registerLinkedControls();

    // Knob pages (page set 0) and pad pages (page set 1, at most eight, switched on by the template): GrooveBoxPages.
    // Page set 1 only: stores the switch in the current template; switching the pad pages on replaces a selection
    // that holds a group button ("GroupA" to "GroupH", which then select pad pages) by "Pad1". Then
    // pageSetEnabledChanged.
    void setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t extra) override;

    // The colour index of the current pad-group page; setting it is an edit of the template (assignment change).
    void setCurrentGroupColor(uint32_t colour) override;
    uint32_t getCurrentGroupColor() const override;

    // The rows of the preference panel: each sends the value to the unit, then reports it to the map handler as if
    // the unit had reported it (GrooveBoxDeviceValues.h). The brightness goes to screen 0 as it is (0 to 100).
    void setPadSensitivity(float fraction);
    void setDisplayBrightness(int value);
    void setDisplayContrast(float fraction, int screen);
};

// The MK3 and the Plus share one map handler class and every family operation but their product, name and links.
template <class C, class M> class BrakkaMK3ModelBase : public IModelWithControllerAndMap<Model, C, M, 1> {
public:
    static constexpr std::string_view kDefaultControl = ControlNames::BrakkaMK3::Pad1;
    void selectDefaultControl() override { this->selectControl(std::string(kDefaultControl)); }

protected:
    explicit BrakkaMK3ModelBase(uint32_t familyIndex) : IModelWithControllerAndMap<Model, C, M, 1>(familyIndex, 0) {}
};

class BrakkaMK3StandardModelBase
    : public BrakkaMK3ModelBase<QHL2::BrakkaMK3::Controller, QHL2::BrakkaMK3::MapHandlerStandard> {
public:
    static constexpr uint32_t kFamilyIndex = 6;
    static constexpr std::string_view kDisplayName = "Brakka Controller MK3";
    // A single-unit family: the unit is ignored.
    explicit BrakkaMK3StandardModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override;
};

class BrakkaMK3PlusModelBase
    : public BrakkaMK3ModelBase<QHL2::BrakkaPlus::Controller, QHL2::BrakkaMK3::MapHandlerPlus> {
public:
    static constexpr uint32_t kFamilyIndex = 10;
    static constexpr std::string_view kDisplayName = "Brakka Plus";
    // A single-unit family: the unit is ignored.
    explicit BrakkaMK3PlusModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override;
};

class BrakkaQuillModelBase
    : public IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK1::Controller, QHL2::BrakkaQuillMK1::MapHandler, 1> {
public:
    static constexpr uint32_t kFamilyIndex = 7;
    static constexpr std::string_view kDisplayName = "Brakka Quill";
    static constexpr std::string_view kDefaultControl = ControlNames::BrakkaQuill::Pad1;
    void selectDefaultControl() override { selectControl(std::string(kDefaultControl)); }
    // A single-unit family: the unit is ignored.
    explicit BrakkaQuillModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override;
};

class BrakkaQuillMK2ModelBase
    : public IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK2::Controller, QHL2::BrakkaQuillMK2::MapHandler, 1> {
public:
    static constexpr uint32_t kFamilyIndex = 8;
    static constexpr std::string_view kDisplayName = "Brakka Quill MK2";
    static constexpr std::string_view kDefaultControl = ControlNames::BrakkaQuillMK2::Pad1;
    void selectDefaultControl() override { selectControl(std::string(kDefaultControl)); }
    // A single-unit family: the unit is ignored.
    explicit BrakkaQuillMK2ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override;
};

class BrakkaQuillMK3ModelBase
    : public IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK3::Controller, QHL2::BrakkaQuillMK3::MapHandler, 1> {
public:
    static constexpr uint32_t kFamilyIndex = 9;
    static constexpr std::string_view kDisplayName = "Brakka Quill MK3";
    static constexpr std::string_view kDefaultControl = ControlNames::BrakkaQuill::Pad1;
    void selectDefaultControl() override { selectControl(std::string(kDefaultControl)); }
    // A single-unit family: the unit is ignored.
    explicit BrakkaQuillMK3ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override;
};

class BrakkaStudioModelBase
    : public IModelWithControllerAndMap<Model, QHL2::BrakkaStudio::Controller, QHL2::BrakkaStudio::MapHandler, 1> {
public:
    static constexpr uint32_t kFamilyIndex = 11;
    static constexpr std::string_view kDisplayName = "Brakka Studio";
    static constexpr std::string_view kDefaultControl = ControlNames::BrakkaStudio::Pad1;
    void selectDefaultControl() override { selectControl(std::string(kDefaultControl)); }
    // A single-unit family: the unit is ignored.
    explicit BrakkaStudioModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override;
};

class BrakkaRoveModelBase
    : public IModelWithControllerAndMap<Model, QHL2::BrakkaRove::Controller, QHL2::BrakkaRove::MapHandler, 1> {
public:
    static constexpr uint32_t kFamilyIndex = 12;
    static constexpr std::string_view kDisplayName = "Brakka Rove";
    static constexpr uint32_t kMaxUnitCount = 4;
    // The unit is handed to the map handler.
    explicit BrakkaRoveModelBase(uint32_t unit);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override;
    uint32_t getMaxUnitCount() const override { return kMaxUnitCount; }
    uint32_t getSectionCount() const override { return 1; }
};

extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaMK1::Controller, QHL2::BrakkaMK1::MapHandler, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaMK2::Controller, QHL2::BrakkaMK2::MapHandler, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaMK3::Controller,
                                                 QHL2::BrakkaMK3::MapHandlerStandard, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaPlus::Controller, QHL2::BrakkaMK3::MapHandlerPlus,
                                                 1>;
extern template class BrakkaMK3ModelBase<QHL2::BrakkaMK3::Controller, QHL2::BrakkaMK3::MapHandlerStandard>;
extern template class BrakkaMK3ModelBase<QHL2::BrakkaPlus::Controller, QHL2::BrakkaMK3::MapHandlerPlus>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK1::Controller,
                                                 QHL2::BrakkaQuillMK1::MapHandler, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK2::Controller,
                                                 QHL2::BrakkaQuillMK2::MapHandler, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK3::Controller,
                                                 QHL2::BrakkaQuillMK3::MapHandler, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaStudio::Controller, QHL2::BrakkaStudio::MapHandler,
                                                 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaRove::Controller, QHL2::BrakkaRove::MapHandler, 1>;

} // namespace OV

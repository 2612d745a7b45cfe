#pragma once

// The family class of the first keyboard generation.
//
// Each family class binds the family template to its proxy and map-handler classes and states the family's
// facts: family index, display name, product id (from the proxy's profile), device sections and units at once.
// The family's control links and groups come with its device editor; until then a family links nothing.

#include "OV/Editor/ControlNames.h"
#include "OV/Editor/IModelWithControllerAndMap.h"
#include "OV/QHL2/Models/Plenara.h"
#include "OV/QHL2/PlenaraDirix.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace OV {

class PlenaraDirixModelBase : public IModelWithControllerAndMap<Model, QHL2::Plenara::DirixMK1::Controller,
                                                                QHL2::Plenara::DirixMK1::MapHandler, 1> {
public:
    static constexpr uint32_t kFamilyIndex = 1;
    static constexpr std::string_view kDisplayName = "Plenara Dirix S";
    static constexpr uint32_t kMaxUnitCount = 4;
    // The unit is handed to the map handler.
    explicit PlenaraDirixModelBase(uint32_t unit);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override;
    uint32_t getMaxUnitCount() const override { return kMaxUnitCount; }
    // The keyboard answers for itself, whatever its map handler says.
    bool getMapUpdateMode() const override { return false; }
    // The keyboards' MIDI is not shown as activity.
    bool showsMidiActivity() const override { return false; }
};

extern template class IModelWithControllerAndMap<Model, QHL2::Plenara::DirixMK1::Controller,
                                                 QHL2::Plenara::DirixMK1::MapHandler, 1>;

} // namespace OV

#pragma once

// The key-zone side of a keyboard model that has key zones: the operations the assignment inspector edits the
// selected zones with. A model that has key zones implements it beside OV::Model and answers editing target 1
// while zones are selected. UI thread only.

#include "OV/Editor/Selection.h"

#include <cstdint>
#include <string>

namespace OV {

class IKeyZoneEditing {
public:
    virtual ~IKeyZoneEditing() = default;

    virtual uint64_t selectedKeyZoneCount() const = 0;
    // The selected zones' off flag (1: switched off); the inspector's enabled switch shows its negation.
    virtual SelectionState<int32_t> selectedKeyZonesEnabledState() const = 0;
    // Set or clear the off flag of every selected zone; notify with scope 1.
    virtual void switchOffSelectedKeyZones() = 0;
    virtual void switchOnSelectedKeyZones() = 0;
    virtual SelectionState<std::string> selectedKeyZonesName() const = 0;
    virtual void renameSelectedKeyZones(const std::string& name) = 0;
    // Channel 0-15.
    virtual SelectionState<int32_t> getSelectedKeyZonesChannelState() const = 0;
    virtual void setSelectedKeyZonesChannel(int32_t channel) = 0;
    virtual SelectionState<int32_t> getSelectedKeyZonesColorState() const = 0;
    virtual void setSelectedKeyZonesColour(int32_t colour) = 0;
    virtual SelectionState<int32_t> getSelectedKeyZonesLowKeyState() const = 0;
    virtual SelectionState<int32_t> getSelectedKeyZonesHighKeyState() const = 0;
    virtual SelectionState<int32_t> selectedKeyZonesTranspose() const = 0;
    virtual void setSelectedKeyZonesTranspose(int32_t transpose) = 0;
    // Curve 0-7.
    virtual SelectionState<int32_t> selectedKeyZonesVelocityCurve() const = 0;
    virtual void setSelectedKeyZonesVelocityCurve(int32_t curve) = 0;
};

} // namespace OV

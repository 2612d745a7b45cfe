#pragma once

// The remote surface of the A- and M-series keyboards: the surface "PlenaraDirixAM" with one layer. LED states go
// out as control changes on MIDI channel 16, channel states and texts as A/M-series SysEx; some input values are
// converted before the host applies them.

#include "dawremote/PlenaraDirixSurface.h"

#include "cubasekit/KitTypes.h"

#include <array>
#include <bitset>

namespace OV::DawRemote {

class HWRemotePlenaraDirixAM : public PlenaraDirixSurface {
public:
    static constexpr Steinberg::TUID kClassId = Steinberg::makeTUID("OV.DirixAM.Remot");

    HWRemotePlenaraDirixAM();
    ~HWRemotePlenaraDirixAM() override;

    bool createSurface(Steinberg::IRemoteHost* host, Steinberg::int32 a, Steinberg::int32 b) override;
    // Sends controller 2 with 0, then the base deactivation.
    bool deactivate() override;
    void onElementInput(Steinberg::int32 handle, Steinberg::int32 value) override;
    void onValueChange(const Steinberg::ElementBinding& binding, Steinberg::int32 handle,
                       Steinberg::int32 value) override;
    void onTextChange(const char* text, Steinberg::int32 number, Steinberg::int32 bank) override;
    void onIdle() override;

private:
    // A control whose input triggers its left or right function.
    struct MoveEntry {
        Steinberg::int32 move = -1;
        Steinberg::int32 left = -1;
        Steinberg::int32 right = -1;
    };

    void bindLEDCallbacks();
    void addMixer(Steinberg::ISurfaceBuilder* builder);
    void onSelectValue(Steinberg::int32 handle, Steinberg::int32 value);
    void sendCommand(uint8_t command, uint8_t parameter1, uint8_t parameter2, const std::string& text = {});

    std::array<MoveEntry, 3> m_moves;
    Steinberg::int32 m_trackNavigation = -1;
    Steinberg::KitPtr<Steinberg::IElementGroup> m_faderGroup;
    std::bitset<kChannelCount> m_selectBits;
};

} // namespace OV::DawRemote

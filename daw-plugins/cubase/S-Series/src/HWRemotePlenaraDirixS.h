#pragma once

// The remote surface of the S-series keyboards: the surface "PlenaraDirix" with four layers, whose host reports
// become S-series SysEx messages to the agent on the DAW output port.

#include "dawremote/MeterThinning.h"
#include "dawremote/PlenaraDirixSurface.h"

#include "cubasekit/KitTypes.h"

namespace OV::DawRemote {

class HWRemotePlenaraDirixS : public PlenaraDirixSurface {
public:
    // The surface's class identifier in the module's factory.
    static constexpr Steinberg::TUID kClassId = Steinberg::makeTUID("OV.DirixS.Remote");

    // meters: the module's thinning tables, shared by all its surfaces.
    explicit HWRemotePlenaraDirixS(MeterThinningTables& meters);
    ~HWRemotePlenaraDirixS() override;

    bool createSurface(Steinberg::IRemoteHost* host, Steinberg::int32 a, Steinberg::int32 b) override;
    // Sends the stop message, then the base deactivation.
    bool deactivate() override;
    void onValueChange(const Steinberg::ElementBinding& binding, Steinberg::int32 handle,
                       Steinberg::int32 value) override;
    void onTextChange(const char* text, Steinberg::int32 number, Steinberg::int32 bank) override;
    void onLayerChange(const char* name) override;
    void onIdle() override;

private:
    void bindLEDCallbacks();
    void addMixer(Steinberg::ISurfaceBuilder* builder);
    void onMixerValue(Steinberg::int32 handle, Steinberg::int32 value);
    void onSelectValue(Steinberg::int32 handle, Steinberg::int32 value);
    void thinMeter(MeterThinning& table, int channel, uint16_t id, Steinberg::int32 value);

    void sendValue(uint16_t id, int32_t value);
    void sendId(uint16_t id);
    void sendText(uint16_t id, const std::string& text);
    void sendByte(uint16_t id, uint8_t value);

    MeterThinningTables& m_meters;
};

// The module's meter-thinning tables: they live as long as the module and are never reset.
MeterThinningTables& moduleMeterThinning();

} // namespace OV::DawRemote

#pragma once

// A controller with no device behind it, for running a map handler where nothing is attached: tools that replay
// templates, benchmarks and tests. It reads nothing (every value and version query answers false), writes no value
// and sends no MIDI (false), and takes the two client settings, MIDI usage and host transport control, without
// passing them on (true; the transport control reads back off). A derived class overrides what it records or
// answers; everything else stays silent.

#include "OV/QHL2/ControllerBase.h"

#include <cstdint>
#include <span>
#include <string>

namespace OV::QHL2 {

class DevicelessController : public ControllerBase {
public:
    explicit DevicelessController(const ModelDescription& model = ModelDescription{}) : ControllerBase(model) {}

    bool getValueU(uint32_t, uint32_t&) override { return false; }
    bool setValueU(uint32_t, uint32_t) override { return false; }
    bool getValueF(uint32_t, float&) override { return false; }
    bool setValueF(uint32_t, float) override { return false; }
    bool sendShortMidi(uint32_t, uint8_t, uint32_t) override { return false; }
    bool sendMidiWords(std::span<const uint32_t>, uint8_t, uint32_t) override { return false; }
    bool sendMidiBytes(const SysExRecord&, uint8_t, uint32_t) override { return false; }
    bool setMidiUsage(uint32_t) override { return true; }
    bool getHostTransportControl() override { return false; }
    bool setHostTransportControl(bool) override { return true; }
    bool getServiceVersion(uint32_t&) override { return false; }
    bool getHardwareRevision(uint32_t&) override { return false; }
    bool getFirmwareVersion(uint32_t&) override { return false; }
    bool getDriverVersion(std::string&) override { return false; }
};

} // namespace OV::QHL2

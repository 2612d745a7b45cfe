#pragma once

// What every client-side controller offers, attached or not: the model's element counts, its interfaces, its values
// and requests, and the client properties a server reads and sets.

#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

namespace OV::QHL2 {

namespace Interfaces {
class LEDs;
class LEDsV1;
class LCDDisplay;
class LEDDisplay;
class LevelMeter;
} // namespace Interfaces

// The element counts of a model, given by its constructor.
struct ModelDescription {
    uint32_t leds = 0;
    uint32_t buttons = 0;
    uint32_t pedals = 0;
    uint32_t knobs = 0;
    uint32_t potentiometers = 0;
    uint32_t encoders = 0;
    uint32_t pads = 0;
    uint32_t touchstrips = 0;
};

class ControllerBase {
public:
    // Client trace words that turn on event-time tracing.
    static constexpr uint32_t kTraceAll = makeFourCC('A', 'l', 'l', ' ');
    static constexpr uint32_t kTraceIpc = makeFourCC('i', 'p', 'c', ' ');
    static constexpr double kDefaultEventThresholdMs = 5.0;

    explicit ControllerBase(const ModelDescription& model) : m_model(model) {}
    virtual ~ControllerBase() = default;
    ControllerBase(const ControllerBase&) = delete;
    ControllerBase& operator=(const ControllerBase&) = delete;

    // The interfaces of the model; none in the base.
    virtual Interfaces::LEDs* getLEDs() { return nullptr; }
    virtual Interfaces::LEDsV1* getLEDsV1() { return nullptr; }
    virtual Interfaces::LCDDisplay* getLCDDisplay() { return nullptr; }
    virtual Interfaces::LEDDisplay* getLEDDisplay() { return nullptr; }
    virtual Interfaces::LevelMeter* getLevelMeter() { return nullptr; }

    virtual bool getValueU(uint32_t valueId, uint32_t& value) = 0;
    virtual bool setValueU(uint32_t valueId, uint32_t value) = 0;
    virtual bool getValueF(uint32_t valueId, float& value) = 0;
    virtual bool setValueF(uint32_t valueId, float value) = 0;
    // Device mode FourCC::MIDI or FourCC::App; the base does nothing.
    virtual bool setDeviceMode(uint32_t) { return false; }
    // Makes the server write the device's changed user data to the device; the base does it as setFUsr.
    virtual bool sendDsAt() { return setFUsr(); }
    // The unit number of multi-unit models; the base has none and outputs 255.
    virtual bool getUnitNumber(uint8_t& unit) {
        unit = 255;
        return false;
    }
    virtual bool setUnitNumber(uint8_t) { return false; }
    virtual bool sendShortMidi(uint32_t word, uint8_t port, uint32_t selector) = 0;
    virtual bool sendMidiWords(std::span<const uint32_t> words, uint8_t port, uint32_t selector) = 0;
    virtual bool sendMidiBytes(const SysExRecord& sysex, uint8_t port, uint32_t selector) = 0;
    virtual bool setMidiUsage(uint32_t usage) = 0;
    virtual bool getHostTransportControl() = 0;
    virtual bool setHostTransportControl(bool enabled) = 0;
    virtual bool getServiceVersion(uint32_t& version) = 0;
    virtual bool getHardwareRevision(uint32_t& revision) = 0;
    virtual bool getFirmwareVersion(uint32_t& version) = 0;
    virtual bool getDriverVersion(std::string& version) = 0;
    virtual bool getSerialNumber(std::string&) { return false; }
    // Asks for the current encoder values, which arrive as an 'eN' event; the base does nothing.
    virtual bool requestEncoderValues() { return false; }

    bool setFUsr() { return setValueU(FourCC::FUsr, 1); }

    const ModelDescription& modelDescription() const { return m_model; }

    // The client properties a server reads and sets with '#g?', '#gI', '#s?' and '#sI'.
    uint32_t traceWord() const { return m_traceWord.load(); }
    void setTraceWord(uint32_t word) { m_traceWord.store(word); }
    double eventThresholdMs() const { return m_eventThresholdMs.load(); }
    void setEventThresholdMs(double milliseconds) { m_eventThresholdMs.store(milliseconds); }
    bool isTracing() const {
        const uint32_t word = traceWord();
        return word == kTraceAll || word == kTraceIpc;
    }

private:
    ModelDescription m_model;
    std::atomic<uint32_t> m_traceWord{0};
    std::atomic<double> m_eventThresholdMs{kDefaultEventThresholdMs};
};

} // namespace OV::QHL2

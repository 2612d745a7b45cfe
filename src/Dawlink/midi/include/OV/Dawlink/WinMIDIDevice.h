#pragma once

// The system's MIDI ports as the agent sees them: the ports of one physical unit grouped into a device, each port
// with its role ("DAW", "MIDIIN2"; "In"/"Out" by default), and SysEx sent through an output port. The agent never
// opens an input port: inputs take part in grouping and naming only. The ports are listed and reached through
// platform/midi (MidiSystemPorts.h); a port's device id is its index in the listing of its direction.
//
// The grouping, merging and naming are pure functions over (id, caps name) lists, so that they are tested apart
// from any system.

#include "OV/QHL2/SERVER/midi/MIDIParser.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace OV::Platform {
class SystemMidiOutput;
}

namespace OV::QHL2::SERVER {

// A port as the listing gives it: its id (index within its direction) and its caps name.
struct MidiPortCaps {
    uint32_t id = 0;
    std::string capsName;
};

// The ports of one unit before the devices are made.
struct MidiPortGroup {
    std::string name;
    std::vector<MidiPortCaps> inputs;
    std::vector<MidiPortCaps> outputs;
};

// Inputs, then outputs, each into the first group whose name occurs in its caps name, else into a new group named
// by it; then the merging of groups with a long enough common prefix (never across the two family prefixes, never
// a name with "MK" with one without).
std::vector<MidiPortGroup> groupMidiPorts(const std::vector<MidiPortCaps>& inputs,
                                          const std::vector<MidiPortCaps>& outputs);

// The role of a port with this caps name in a device of that name; the default role when the caps name says no more.
std::string midiPortRoleName(const std::string& capsName, const std::string& deviceName,
                             const std::string& defaultRole);

// The bytes of a SysEx message: F0, the id (three bytes when its low 16 bits are set, else one), the data without a
// final F7 of their own, and one F7. Nothing for id 0.
std::optional<std::vector<uint8_t>> sysExMessageBytes(const MIDI::SysEx& message);

class WinMIDIPort {
public:
    static constexpr const char* kInRole = "In";
    static constexpr const char* kOutRole = "Out";

    uint32_t getDeviceId() const { return m_deviceId; }
    const std::string& getCapsName() const { return m_capsName; }
    const std::string& getDeviceName() const { return m_deviceName; }
    const std::string& getRoleName() const { return m_roleName; }
    // Puts the port into the device of that name and names its role.
    void setDevice(const std::string& deviceName);

protected:
    WinMIDIPort(uint32_t deviceId, std::string capsName, std::string roleName);

private:
    uint32_t m_deviceId;
    std::string m_capsName;
    std::string m_deviceName;
    std::string m_roleName;
};

class WinMIDIInPort : public WinMIDIPort {
public:
    WinMIDIInPort(uint32_t deviceId, std::string capsName) : WinMIDIPort(deviceId, std::move(capsName), kInRole) {}
};

class WinMIDIOutPort : public WinMIDIPort {
public:
    WinMIDIOutPort(uint32_t deviceId, std::string capsName);
    // Closes an open port.
    ~WinMIDIOutPort();
    WinMIDIOutPort(const WinMIDIOutPort&) = delete;
    WinMIDIOutPort& operator=(const WinMIDIOutPort&) = delete;

    // True when the port is open afterwards. The system's outputs are listed again: the port opens only while the
    // output at its id still has its caps name, so that a changed list never sends to another port. A failed open
    // may be retried.
    bool open();
    bool isOpen() const;
    // True once the message's bytes were handed to the port; false for a closed port, id 0 or a failed send. Any
    // thread; sends are serialised by the port's mutex.
    bool sendSysEx(const MIDI::SysEx& message);

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<Platform::SystemMidiOutput> m_output;
};

class WinMIDIDevice {
public:
    explicit WinMIDIDevice(std::string name) : m_name(std::move(name)) {}

    // Appends one device per unit among the system's ports; true when the vector is not empty afterwards.
    static bool enumerate(std::vector<std::shared_ptr<WinMIDIDevice>>& devices);
    // The same over given listings.
    static bool enumerate(const std::vector<MidiPortCaps>& inputs, const std::vector<MidiPortCaps>& outputs,
                          std::vector<std::shared_ptr<WinMIDIDevice>>& devices);

    const std::string& getName() const { return m_name; }
    const std::vector<std::shared_ptr<WinMIDIInPort>>& getInputs() const { return m_inputs; }
    const std::vector<std::shared_ptr<WinMIDIOutPort>>& getOutputs() const { return m_outputs; }

private:
    std::string m_name;
    std::vector<std::shared_ptr<WinMIDIInPort>> m_inputs;
    std::vector<std::shared_ptr<WinMIDIOutPort>> m_outputs;
};

} // namespace OV::QHL2::SERVER

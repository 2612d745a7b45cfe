/*
 * Turns flat lists of system ports into devices and sends SysEx through their outputs. enumerate()
 * groups the ports by name, merges groups on long common prefixes and derives each port's role
 * from what its caps name says beyond the group's name. The roles rest on one rule that grouping
 * keeps: a group's name occurs in the caps name of every port in it. An output port starts closed;
 * open() checks its id and name against a fresh listing, and sendSysEx() needs that to have
 * succeeded. One mutex per output port guards its m_output.
 */
#include "OV/Dawlink/WinMIDIDevice.h"

#include "platform/midi/MidiSystemPorts.h"

#include <algorithm>
#include <utility>

namespace OV::QHL2::SERVER {

namespace {

// The two family prefixes that many units' port names share: ports are never merged on them alone.
constexpr const char* kFamilyPrefixes[] = {"Spindra Dirix ", "Brakka "};
// A common prefix must be longer than this to merge two groups.
constexpr size_t kMinimumMergePrefix = 5;

// Counts equal leading bytes and stops at the end of the shorter name: "Keys 49" and "Keys 49 -
// DAW" give 7.
size_t commonPrefixLength(const std::string& a, const std::string& b) {
    const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    (void)right;
    return size_t(left - a.begin());
}

bool namesModel(const std::string& name) {
    return name.find("MK") != std::string::npos;
}

// The prefix without a leading unit number ("2- "), for the family test.
std::string withoutUnitNumber(std::string prefix) {
    if (prefix.empty() || prefix[0] < '1' || prefix[0] > '9') {
        return prefix;
    }
    // Digits 1 to 9, blanks and hyphens go in whatever order they follow: "2- Brakka " gives
    // "Brakka ". A prefix of nothing else gives an empty string, which is no family prefix.
    const size_t kept = prefix.find_first_not_of("123456789 -");
    return kept == std::string::npos ? std::string() : prefix.substr(kept);
}

// The whole text must match, trailing blank included: "Brakka " blocks a merge, "Brakka MK" does
// not.
bool isFamilyPrefix(const std::string& text) {
    return std::any_of(std::begin(kFamilyPrefixes), std::end(kFamilyPrefixes),
                       [&](const char* prefix) { return text == prefix; });
}

void addToGroups(std::vector<MidiPortGroup>& groups, const MidiPortCaps& port,
                 std::vector<MidiPortCaps> MidiPortGroup::*direction) {
    const auto group = std::find_if(groups.begin(), groups.end(), [&](const MidiPortGroup& candidate) {
        // The match goes one way: "Keys 49 - DAW" joins "Keys 49", but listed first it would start
        // its own group and leave the joining to mergeGroups(). An empty group name occurs in
        // every caps name, so such a group takes each later port that no earlier group took.
        return port.capsName.find(candidate.name) != std::string::npos;
    });
    if (group != groups.end()) {
        ((*group).*direction).push_back(port);
        return;
    }
    MidiPortGroup added;
    added.name = port.capsName;
    (added.*direction).push_back(port);
    groups.push_back(std::move(added));
}

// Compares each group only with those before it, so ports move towards the front and the first
// group keeps its place.
void mergeGroups(std::vector<MidiPortGroup>& groups) {
    size_t c = 1;
    while (c < groups.size()) {
        const std::string& name = groups[c].name;
        size_t best = groups.size();
        // With the strict comparison below, a merge needs at least 6 common bytes, and of equally
        // long matches the earliest group wins.
        size_t bestLength = kMinimumMergePrefix;
        for (size_t e = 0; e < c; ++e) {
            if (namesModel(groups[e].name) != namesModel(name)) {
                continue;
            }
            const size_t length = commonPrefixLength(groups[e].name, name);
            if (length > bestLength) {
                best = e;
                bestLength = length;
            }
        }
        // best still equal to groups.size() means that no earlier group matched.
        if (best == groups.size() || isFamilyPrefix(withoutUnitNumber(name.substr(0, bestLength)))) {
            ++c;
            continue;
        }
        // name refers into groups[c], so it must not be used after the erase below.
        MidiPortGroup& into = groups[best];
        into.inputs.insert(into.inputs.end(), groups[c].inputs.begin(), groups[c].inputs.end());
        into.outputs.insert(into.outputs.end(), groups[c].outputs.begin(), groups[c].outputs.end());
        // Cutting the name to the common prefix keeps it a part of every member's caps name: "2-
        // Keys 49 MIDI" and "2- Keys 49 DAW" become "2- Keys 49 ", 11 bytes with the blank.
        into.name.resize(bestLength);
        // c stays: the group that moves into its place is examined next.
        groups.erase(groups.begin() + std::ptrdiff_t(c));
    }
}

} // namespace

std::vector<MidiPortGroup> groupMidiPorts(const std::vector<MidiPortCaps>& inputs,
                                          const std::vector<MidiPortCaps>& outputs) {
    std::vector<MidiPortGroup> groups;
    for (const MidiPortCaps& port : inputs) {
        addToGroups(groups, port, &MidiPortGroup::inputs);
    }
    for (const MidiPortCaps& port : outputs) {
        addToGroups(groups, port, &MidiPortGroup::outputs);
    }
    // Merging comes last because it shortens names, and a shorter name would match more ports in
    // addToGroups().
    mergeGroups(groups);
    return groups;
}

std::string midiPortRoleName(const std::string& capsName, const std::string& deviceName,
                             const std::string& defaultRole) {
    if (capsName == deviceName) {
        return defaultRole;
    }
    if (capsName.compare(0, deviceName.size(), deviceName) == 0) {
        const size_t rest = capsName.find_first_not_of(" -", deviceName.size());
        return rest == std::string::npos ? defaultRole : capsName.substr(rest);
    }
    // A name at position 0 was handled above, so a hit here is at 1 or later and the subtraction
    // below cannot wrap.
    const size_t at = capsName.find(deviceName);
    if (at == std::string::npos) {
        return defaultRole;
    }
    std::string role = capsName;
    role.erase(at, deviceName.size());
    // The brackets and blanks that held the device's name ("MIDIIN2 (Keys 49)" gives "MIDIIN2").
    const size_t from = at == 1 ? 0 : at - 2;
    // For "MIDIIN2 (Keys 49)" the name is at 9 and role is now "MIDIIN2 ()"; from is 7, nothing
    // but blanks and brackets follows, and the cut there leaves "MIDIIN2".
    const size_t to = role.find_first_not_of(" ()", from);
    role.erase(from, (to == std::string::npos ? role.size() : to) - from);
    return role;
}

std::optional<std::vector<uint8_t>> sysExMessageBytes(const MIDI::SysEx& message) {
    const uint32_t id = message.manufacturerId;
    if (id == 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(message.data.size() + 5);
    bytes.push_back(0xF0);
    bytes.push_back(uint8_t(id >> 16));
    // 0x7D0000 goes out as the one byte 7D, 0x002021 as 00 20 21.
    if ((id & 0xFFFF) != 0) {
        bytes.push_back(uint8_t(id >> 8));
        bytes.push_back(uint8_t(id));
    }
    const bool endsWithF7 = !message.data.empty() && message.data.back() == 0xF7;
    // One final F7 at most is left out, so that the one added below ends the message. Empty data
    // never reaches the subtraction of 1.
    bytes.insert(bytes.end(), message.data.begin(), message.data.end() - (endsWithF7 ? 1 : 0));
    bytes.push_back(0xF7);
    return bytes;
}

// ---- ports ----

WinMIDIPort::WinMIDIPort(uint32_t deviceId, std::string capsName, std::string roleName)
    : m_deviceId(deviceId), m_capsName(std::move(capsName)), m_deviceName(m_capsName), m_roleName(std::move(roleName)) {
}

// The present role serves as the default, so a caps name that says no more leaves the role as it
// was.
void WinMIDIPort::setDevice(const std::string& deviceName) {
    m_deviceName = deviceName;
    m_roleName = midiPortRoleName(m_capsName, deviceName, m_roleName);
}

WinMIDIOutPort::WinMIDIOutPort(uint32_t deviceId, std::string capsName)
    : WinMIDIPort(deviceId, std::move(capsName), kOutRole) {}

// Defined here because the header only declares SystemMidiOutput, and destroying the unique_ptr
// needs the complete type.
WinMIDIOutPort::~WinMIDIOutPort() = default;

bool WinMIDIOutPort::open() {
    std::lock_guard lock(m_mutex);
    if (m_output != nullptr) {
        return true;
    }
    // The id is only an index into an earlier listing, so it means nothing until the name at that
    // index is compared again.
    const std::vector<Platform::SystemMidiPort> outputs = Platform::listSystemMidiPorts().outputs;
    if (getDeviceId() >= outputs.size() || outputs[getDeviceId()].name != getCapsName()) {
        return false; // the port went, or the list changed since it was made
    }
    auto opened = Platform::openSystemMidiOutput(outputs[getDeviceId()]);
    if (!opened) {
        return false;
    }
    m_output = std::move(*opened);
    return true;
}

// Tells whether open() succeeded, not whether the port still exists: a failed send leaves m_output
// in place.
bool WinMIDIOutPort::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_output != nullptr;
}

// The lock is held through the send, so a slow send also holds up open(), isOpen() and other
// senders.
bool WinMIDIOutPort::sendSysEx(const MIDI::SysEx& message) {
    std::lock_guard lock(m_mutex);
    if (m_output == nullptr || message.manufacturerId == 0) {
        return false;
    }
    const std::optional<std::vector<uint8_t>> bytes = sysExMessageBytes(message);
    return bytes.has_value() && m_output->send(*bytes).has_value();
}

// ---- devices ----

bool WinMIDIDevice::enumerate(std::vector<std::shared_ptr<WinMIDIDevice>>& devices) {
    const Platform::SystemMidiPorts ports = Platform::listSystemMidiPorts();
    const auto caps = [](const std::vector<Platform::SystemMidiPort>& listed) {
        std::vector<MidiPortCaps> out;
        out.reserve(listed.size());
        for (size_t i = 0; i < listed.size(); ++i) {
            // The index becomes the port's id, which open() later looks up in a listing of its
            // own.
            out.push_back({uint32_t(i), listed[i].name});
        }
        return out;
    };
    return enumerate(caps(ports.inputs), caps(ports.outputs), devices);
}

bool WinMIDIDevice::enumerate(const std::vector<MidiPortCaps>& inputs, const std::vector<MidiPortCaps>& outputs,
                              std::vector<std::shared_ptr<WinMIDIDevice>>& devices) {
    for (const MidiPortGroup& group : groupMidiPorts(inputs, outputs)) {
        auto device = std::make_shared<WinMIDIDevice>(group.name);
        for (const MidiPortCaps& port : group.inputs) {
            auto made = std::make_shared<WinMIDIInPort>(port.id, port.capsName);
            // Until this call the port bears its own caps name as device name and the default
            // role.
            made->setDevice(group.name);
            device->m_inputs.push_back(std::move(made));
        }
        for (const MidiPortCaps& port : group.outputs) {
            auto made = std::make_shared<WinMIDIOutPort>(port.id, port.capsName);
            made->setDevice(group.name);
            device->m_outputs.push_back(std::move(made));
        }
        devices.push_back(std::move(device));
    }
    return !devices.empty();
}

} // namespace OV::QHL2::SERVER

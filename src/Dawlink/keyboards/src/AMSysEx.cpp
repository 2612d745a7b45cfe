#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMSysEx.h"

#include "OV/Dawlink/WinMIDIDevice.h"
#include "OV/QHL2/SERVER/ServerTrace.h"

#include <boost/algorithm/string/predicate.hpp>

#include <locale>
#include <string>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

std::string sysExPortPrefix(const std::string& controllerName, uint32_t keys) {
    return controllerName + std::to_string(keys);
}

std::shared_ptr<QHL2::SERVER::WinMIDIOutPort>
findMidiOutPortByPrefix(const std::string& text,
                        const std::vector<std::shared_ptr<QHL2::SERVER::WinMIDIDevice>>& devices) {
    // Port names come from other programs: the classic locale keeps the comparison to ASCII letters.
    const std::locale classic = std::locale::classic();
    for (const auto& device : devices) {
        if (!device)
            continue;
        for (const auto& port : device->getOutputs())
            if (port && boost::algorithm::istarts_with(port->getCapsName(), text, classic))
                return port;
    }
    return nullptr;
}

std::shared_ptr<QHL2::SERVER::WinMIDIOutPort> findMidiOutPortByPrefix(const std::string& text) {
    std::vector<std::shared_ptr<QHL2::SERVER::WinMIDIDevice>> devices;
    if (!QHL2::SERVER::WinMIDIDevice::enumerate(devices))
        return nullptr;
    return findMidiOutPortByPrefix(text, devices);
}

std::optional<CMMSysExErrorCode> sendSysExOnPort(const std::shared_ptr<QHL2::SERVER::WinMIDIOutPort>& port,
                                                 const QHL2::MIDI::SysEx& message) {
    if (!port)
        return CMMSysExErrorCode::NoPort;
    if (!port->isOpen() && !port->open())
        return CMMSysExErrorCode::OpenFailed;
    if (!port->sendSysEx(message))
        return CMMSysExErrorCode::SendFailed;
    return std::nullopt;
}

SysExSender portSysExSender(std::shared_ptr<QHL2::SERVER::WinMIDIOutPort> port) {
    return [port = std::move(port)](const QHL2::MIDI::SysEx& message) { return sendSysExOnPort(port, message); };
}

std::optional<CMMSysExErrorCode> defaultSysExSender(const QHL2::MIDI::SysEx&) {
    return CMMSysExErrorCode::NoPort;
}

void logSysExError(CMMSysExErrorCode code) {
    serverTrace(QHL2::SERVER::kTraceWarning, "Dlnk", "%s: sysex error %d\n", int(code));
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM

/*
 * Turns the input reports of a controller into events through a table of handlers keyed by report
 * id. Reports come from the reading thread or from requestReport on the caller's thread, and both
 * go through dispatchReport, whose mutex also guards the handlers' states and the event callback.
 * Events are therefore delivered with that mutex held. Many of the value, mode and MIDI calls here
 * are plain refusals that return false.
 */
#include "devices/ControllerDevice.h"

#include "OV/QHL2/MessageCodes.h"

#include <algorithm>

namespace OV::QHL2 {

namespace {

constexpr uint8_t kControlModeReportId = 0xF4;
constexpr size_t kControlModeReportSize = 32; // after the id

// The second byte of the control-mode report; 0 for a kind that has none.
uint8_t controlModeCode(uint32_t kind, uint32_t mode) {
    // Kind 16 is the one kind whose code depends on the mode: 0x10 for a nonzero mode, 0x14 for
    // zero.
    switch (kind) {
    case 1:
        return 0x11;
    case 2:
        return 0x12;
    case 3:
        return 0x13;
    case 16:
        return mode != 0 ? 0x10 : 0x14;
    case 21:
        return 0x15;
    case 22:
        return 0x16;
    default:
        return 0;
    }
}

} // namespace

ControllerDevice::ControllerDevice(const ControllerDimensions& dimensions, HandlerMap handlers,
                                   DeviceEventCallback callback)
    : ControllerBase(dimensions) {
    m_reportTable.reserve(handlers.size());
    for (auto& [reportId, list] : handlers) {
        // The table keeps the iteration order of the map, and processReport searches it by halves,
        // so the ids must come in ascending order.
        m_reportTable.emplace_back(reportId, std::move(list));
    }
    if (callback) {
        setEventCallback(callback);
    }
    setReportCallback([this](const HIDReport& report, int64_t timestamp) { dispatchReport(report, timestamp); });
}

ControllerDevice::~ControllerDevice() {
    // The reading thread calls into this object: it stops before the table and the callback go.
    close();
}

bool ControllerDevice::getValueU(uint32_t, uint32_t&) {
    return false;
}

// FUsr is the one value accepted. It acts as a trigger: any nonzero value writes the user data,
// while zero succeeds without writing.
bool ControllerDevice::setValueU(uint32_t valueId, uint32_t value) {
    if (valueId != FourCC::FUsr) {
        return false;
    }
    if (value != 0) {
        writeUserData();
    }
    return true;
}

bool ControllerDevice::getValueF(uint32_t, float&) {
    return false;
}

bool ControllerDevice::setValueF(uint32_t, float) {
    return false;
}

bool ControllerDevice::setDeviceMode(uint32_t) {
    return false;
}

bool ControllerDevice::getUnitNumber(uint8_t& unit) {
    unit = 255;
    return false;
}

bool ControllerDevice::setUnitNumber(uint8_t) {
    return false;
}

bool ControllerDevice::sendShortMidi(uint32_t, uint8_t, uint32_t) {
    return false;
}

bool ControllerDevice::sendMidiWords(std::span<const uint32_t>, uint8_t, uint32_t) {
    return false;
}

bool ControllerDevice::sendMidiBytes(const SysExRecord&, uint8_t, uint32_t) {
    return false;
}

bool ControllerDevice::setMidiUsage(uint32_t) {
    return false;
}

bool ControllerDevice::getHostTransportControl() {
    return false;
}

bool ControllerDevice::setHostTransportControl(bool) {
    return false;
}

bool ControllerDevice::getServiceVersion(uint32_t& version) {
    version = 0;
    return false;
}

// Unlike the neighbouring queries this one succeeds, with revision 0, even when the device is
// closed.
bool ControllerDevice::getHardwareRevision(uint32_t& revision) {
    revision = 0;
    return true;
}

// The version is the revision from the device info, which is consulted only while the device is
// open.
bool ControllerDevice::getFirmwareVersion(uint32_t& version) {
    if (!isOpen()) {
        return false;
    }
    version = info().revision;
    return true;
}

bool ControllerDevice::getDriverVersion(std::string&) {
    return false;
}

bool ControllerDevice::getSerialNumber(std::string& serial) {
    if (!isOpen()) {
        return false;
    }
    serial = info().serialNumber;
    return true;
}

bool ControllerDevice::requestEncoderValues() {
    std::lock_guard lock(m_dispatchMutex);
    for (auto& [reportId, list] : m_reportTable) {
        for (auto& entry : list) {
            // The cast yields null both for other handler types and for an empty entry, so no
            // separate null test is needed.
            if (auto* analog = dynamic_cast<AnalogControlHandler*>(entry.handler.get())) {
                analog->resendValues();
            }
        }
    }
    return true;
}

// The callback is kept twice: here for the begin, raw and end events, and in each handler for its
// control events. The lock keeps a report from being sent half to the old one and half to the new
// one.
void ControllerDevice::setEventCallback(const DeviceEventCallback& callback) {
    std::lock_guard lock(m_dispatchMutex);
    m_callback = callback;
    for (auto& [reportId, list] : m_reportTable) {
        for (auto& entry : list) {
            if (entry.handler) {
                entry.handler->setEventCallback(callback);
            }
        }
    }
}

void ControllerDevice::resetState() {
    // The handlers' states belong to the dispatch: a reset from the control thread (arrival, resume) waits for a
    // report the reading thread is dispatching.
    std::lock_guard lock(m_dispatchMutex);
    for (auto& [reportId, list] : m_reportTable) {
        for (auto& entry : list) {
            if (entry.handler) {
                entry.handler->resetState();
            }
        }
    }
}

bool ControllerDevice::setControlMode(uint32_t kind, uint32_t index, uint32_t mode) {
    const uint8_t code = controlModeCode(kind, mode);
    if (code == 0) {
        return false;
    }
    // The first three bytes carry code, index and mode, the latter two cut to 8 bits. Kind 16,
    // index 2, mode 1 gives 10 02 01.
    HIDReport report(kControlModeReportSize, kControlModeReportId);
    report.data()[0] = code;
    report.data()[1] = static_cast<uint8_t>(index);
    report.data()[2] = static_cast<uint8_t>(mode);
    return writeOutputReport(report);
}

// Expects the caller to hold m_dispatchMutex. The order is begin, raw report, control events, end;
// a report id without handlers still sends the begin, raw and end events.
void ControllerDevice::processReport(const HIDReport& report, int64_t) {
    const uint32_t reportId = report.reportId();
    sendEvent(DeviceEvent{kBeginEvent, reportId, 0});
    if (m_callback) {
        m_callback(DeviceEvent::rawReport(report));
    }
    const auto found = std::lower_bound(m_reportTable.begin(), m_reportTable.end(), reportId,
                                        [](const auto& entry, uint32_t id) { return entry.first < id; });
    if (found != m_reportTable.end() && found->first == reportId) {
        const ReportPayload payload(report.data(), report.size());
        // The offset is tested before it is subtracted, because the unsigned difference would
        // wrap. With 8 payload bytes, a 4-byte block at offset 6 is skipped, since 4 exceeds the 2
        // that remain.
        for (const HandlerEntry& entry : found->second) {
            ControlHandler* handler = entry.handler.get();
            // A block that does not lie wholly inside the payload is skipped: nothing is read past a short report.
            if (handler == nullptr || entry.payloadOffset >= payload.size() ||
                handler->blockSize() > payload.size() - entry.payloadOffset) {
                continue;
            }
            handler->begin();
            handler->handle(payload, entry.payloadOffset);
            handler->end();
        }
    }
    sendEvent(DeviceEvent{kEndEvent, reportId, 0});
}

void ControllerDevice::dispatchReport(const HIDReport& report, int64_t timestamp) {
    std::lock_guard lock(m_dispatchMutex);
    processReport(report, timestamp);
}

// The length includes the id byte, hence the report of length - 1 and the refusal of 0. An answer
// that carries another id is dropped.
bool ControllerDevice::requestReport(uint8_t reportId, size_t length) {
    if (length == 0) {
        return false;
    }
    HIDReport report(length - 1, reportId);
    if (!getInputReport(report) || report.reportId() != reportId) {
        return false;
    }
    dispatchReport(report, 0);
    return true;
}

// The screens are released while the device is still open. A second call does nothing, so the
// destructor may follow an explicit close.
void ControllerDevice::close() {
    if (isOpen()) {
        releaseScreens();
        HIDDevice::close();
    }
}

// The states are reset before reading starts, so that the first report is not compared with values
// from an earlier connection.
void ControllerDevice::onOpened() {
    resetState();
    readUserData();
    startReading();
    requestState();
}

} // namespace OV::QHL2

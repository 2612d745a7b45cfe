#include "platform/devices/SimulatedDevice.h"

#include "platform/devices/DeviceStatus.h"
#include "platform/devices/DriverControlCodes.h"
#include "platform/devices/LittleEndian.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

namespace OV::Platform {

namespace {

constexpr size_t kMaxQueuedEvents = 256;
constexpr size_t kMaxRecordedWrites = 4096;
constexpr size_t kBlockSize = 32;

// UTF-8 to UTF-16 code units; invalid sequences become U+FFFD.
std::vector<uint16_t> toUtf16(std::string_view text) {
    std::vector<uint16_t> units;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        uint32_t cp = 0xFFFD;
        size_t length = 1;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
        }
        if (length > 1) {
            if (i + length > text.size()) {
                length = 1;
            } else {
                cp = lead & (0x7F >> length);
                for (size_t k = 1; k < length; ++k) {
                    cp = (cp << 6) | (uint8_t(text[i + k]) & 0x3F);
                }
            }
        }
        i += length;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(uint16_t(0xD800 + (cp >> 10)));
            units.push_back(uint16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(uint16_t(cp));
        }
    }
    return units;
}

} // namespace

std::string makeSimulatedDevicePath(std::string_view prefix, uint16_t vendorId, uint16_t productId, uint16_t revision,
                                    std::string_view serial) {
    char ids[40];
    std::snprintf(ids, sizeof ids, "#vid_%04x&pid_%04x&rev_%04x#", vendorId, productId, revision);
    std::string path = std::string(prefix) + ids + std::string(serial);
    for (char& c : path) {
        c = char(std::tolower(uint8_t(c)));
    }
    return path;
}

namespace {

SimulatedDeviceDescription withPath(SimulatedDeviceDescription d) {
    if (d.path.empty()) {
        d.path = makeSimulatedDevicePath("sim", d.vendorId, d.productId, d.revision, d.serialNumber);
    }
    for (char& c : d.path) {
        c = char(std::tolower(uint8_t(c)));
    }
    return d;
}

} // namespace

SimulatedDevice::SimulatedDevice(SimulatedDeviceDescription description)
    : m_description(withPath(std::move(description))) {}

SimulatedDevice::~SimulatedDevice() = default;

void SimulatedDevice::setRequestHandler(RequestHandler handler) {
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void SimulatedDevice::answerHeld(uint32_t id, uint32_t status, std::span<const uint8_t> output) {
    Completion done;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_held.find(id);
        if (found == m_held.end()) {
            return;
        }
        done = std::move(found->second.done);
        m_held.erase(found);
    }
    done(status, output);
}

std::vector<uint32_t> SimulatedDevice::heldRequests() const {
    std::lock_guard lock(m_mutex);
    std::vector<uint32_t> ids;
    for (const auto& [id, held] : m_held) {
        ids.push_back(id);
    }
    return ids;
}

void SimulatedDevice::setFeatureReport(std::span<const uint8_t> report) {
    if (report.empty()) {
        return;
    }
    std::lock_guard lock(m_mutex);
    m_features[report[0]].assign(report.begin(), report.end());
}

void SimulatedDevice::setInputReportForGet(std::span<const uint8_t> report) {
    std::lock_guard lock(m_mutex);
    m_inputForGet.assign(report.begin(), report.end());
}

void SimulatedDevice::sendInputReport(std::span<const uint8_t> report) {
    std::lock_guard lock(m_sinkMutex);
    if (m_sink) {
        m_sink(report);
    }
}

void SimulatedDevice::setInputSink(InputSink sink) {
    std::lock_guard lock(m_sinkMutex);
    m_sink = std::move(sink);
}

void SimulatedDevice::queueEvent(std::span<const uint8_t> payload, uint64_t timestamp) {
    Answers answers;
    {
        std::lock_guard lock(m_mutex);
        if (m_events.size() >= kMaxQueuedEvents) {
            m_events.pop_front();
        }
        if (timestamp == 0) {
            timestamp = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        }
        m_events.push_back({std::vector<uint8_t>(payload.begin(), payload.end()), timestamp});
        serveEventReads(answers);
    }
    for (auto& [done, answer] : answers) {
        done(answer.first, answer.second);
    }
}

std::vector<SimulatedHostWrite> SimulatedDevice::hostWrites() const {
    std::lock_guard lock(m_mutex);
    return m_writes;
}

void SimulatedDevice::setWriteObserver(std::function<void(const SimulatedHostWrite&)> observer) {
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

uint64_t SimulatedDevice::hostWriteCount() const {
    std::lock_guard lock(m_mutex);
    return m_writeCount;
}

bool SimulatedDevice::waitForWrites(uint64_t count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_written.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_writeCount >= count; });
}

std::array<uint8_t, 256 * 32> SimulatedDevice::memory() const {
    std::lock_guard lock(m_mutex);
    return m_memory;
}

void SimulatedDevice::submit(const SimulatedRequest& request, Completion done) {
    Answers answers;
    std::function<void(const SimulatedHostWrite&)> observer;
    SimulatedHostWrite written;
    bool wrote = false;
    {
        std::lock_guard lock(m_mutex);
        Decision decision;
        if (m_handler) {
            decision = m_handler(request);
        }
        if (decision.kind == Decision::Answer) {
            answers.push_back({std::move(done), {decision.status, std::move(decision.output)}});
        } else if (decision.kind == Decision::Hold) {
            m_held.emplace(request.id, Held{request, std::move(done), false});
        } else {
            // Counted, not measured by the log's size: a full log keeps its size as it takes a write.
            const uint64_t before = m_writeCount;
            handleDefault(request, done, answers);
            if (m_writeCount != before) {
                wrote = true;
                written = m_writes.back();
                observer = m_observer;
            }
        }
    }
    if (wrote) {
        m_written.notify_all();
        if (observer) {
            observer(written);
        }
    }
    for (auto& [completion, answer] : answers) {
        completion(answer.first, answer.second);
    }
}

void SimulatedDevice::cancel(uint32_t id) {
    Completion done;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_held.find(id);
        if (found == m_held.end()) {
            return;
        }
        done = std::move(found->second.done);
        m_held.erase(found);
    }
    done(DeviceStatus::kCancelled, {});
}

void SimulatedDevice::dropHeld() {
    std::lock_guard lock(m_mutex);
    m_held.clear();
}

void SimulatedDevice::record(const SimulatedRequest& request) {
    if (m_writes.size() >= kMaxRecordedWrites) {
        m_writes.erase(m_writes.begin());
    }
    m_writes.push_back({request.op, request.code, request.input});
    ++m_writeCount;
}

std::vector<uint8_t> SimulatedDevice::deviceDescriptor() const {
    std::vector<uint8_t> d(18, 0);
    d[0] = 18;
    d[1] = 1;
    storeLE16(&d[2], 0x0200);
    d[7] = 64;
    storeLE16(&d[8], m_description.vendorId);
    storeLE16(&d[10], m_description.productId);
    storeLE16(&d[12], m_description.revision);
    d[14] = m_description.manufacturer.empty() ? 0 : 1;
    d[15] = m_description.product.empty() ? 0 : 2;
    d[16] = m_description.serialNumber.empty() ? 0 : 3;
    d[17] = 1;
    return d;
}

std::vector<uint8_t> SimulatedDevice::stringDescriptor(uint8_t index, uint16_t language) const {
    const std::vector<uint16_t>& languages = m_description.stringLanguages;
    std::vector<uint16_t> units;
    if (index == 0) {
        units = languages.empty() ? std::vector<uint16_t>{0x0409} : languages;
    } else {
        if (!languages.empty() && std::find(languages.begin(), languages.end(), language) == languages.end()) {
            return {}; // a language the device has no strings in
        }
        const std::string* text = index == 1   ? &m_description.manufacturer
                                  : index == 2 ? &m_description.product
                                  : index == 3 ? &m_description.serialNumber
                                               : nullptr;
        if (text == nullptr || text->empty()) {
            return {};
        }
        units = toUtf16(*text);
    }
    units.resize(std::min<size_t>(units.size(), 126)); // a descriptor's length is one byte
    std::vector<uint8_t> d(2 + units.size() * 2);
    d[0] = uint8_t(d.size());
    d[1] = 3;
    for (size_t i = 0; i < units.size(); ++i) {
        storeLE16(&d[2 + 2 * i], units[i]);
    }
    return d;
}

bool SimulatedDevice::isEventRead(uint32_t code) const {
    return code == DriverCode::kReadEvents || code == DriverCode::kReadEventOlder ||
           code == DriverCode::kReadClassEvents;
}

std::vector<uint8_t> SimulatedDevice::takeEvents(uint32_t code, uint32_t capacity) {
    std::vector<uint8_t> reply;
    if (code == DriverCode::kReadEventOlder) {
        reply = std::move(m_events.front().payload);
        m_events.pop_front();
        reply.resize(std::min<size_t>(reply.size(), capacity));
        return reply;
    }
    if (code == DriverCode::kReadEvents) {
        reply.resize(DriverCode::FX2EventRecord::kCountSize);
        uint32_t count = 0;
        while (!m_events.empty()) {
            const QueuedEvent& event = m_events.front();
            const size_t size = DriverCode::FX2EventRecord::kHeaderSize + event.payload.size();
            if (count > 0 && reply.size() + size > capacity) {
                break;
            }
            const size_t at = reply.size();
            reply.resize(at + size);
            storeLE32(&reply[at + DriverCode::FX2EventRecord::kLengthOffset], uint32_t(event.payload.size()));
            storeLE64(&reply[at + DriverCode::FX2EventRecord::kTimestampOffset], event.timestamp);
            std::copy(event.payload.begin(), event.payload.end(),
                      reply.begin() + long(at + DriverCode::FX2EventRecord::kHeaderSize));
            m_events.pop_front();
            ++count;
        }
        storeLE32(reply.data(), count);
        reply.resize(std::min<size_t>(reply.size(), capacity));
        return reply;
    }
    // Class driver: the payload's first byte is the record's type.
    bool first = true;
    while (!m_events.empty()) {
        const QueuedEvent& event = m_events.front();
        const size_t payload = event.payload.empty() ? 0 : event.payload.size() - 1;
        const size_t size = DriverCode::ClassEventRecord::kHeaderSize + payload;
        if (!first && reply.size() + size > capacity) {
            break;
        }
        const size_t at = reply.size();
        reply.resize(at + size);
        storeLE64(&reply[at + DriverCode::ClassEventRecord::kTimestampOffset], event.timestamp);
        reply[at + DriverCode::ClassEventRecord::kTypeOffset] = event.payload.empty() ? 0 : event.payload[0];
        storeLE16(&reply[at + DriverCode::ClassEventRecord::kLengthOffset], uint16_t(payload));
        if (payload > 0) {
            std::copy(event.payload.begin() + 1, event.payload.end(),
                      reply.begin() + long(at + DriverCode::ClassEventRecord::kHeaderSize));
        }
        m_events.pop_front();
        first = false;
    }
    reply.resize(std::min<size_t>(reply.size(), capacity));
    return reply;
}

void SimulatedDevice::serveEventReads(Answers& answers) {
    while (!m_events.empty()) {
        auto waiting =
            std::find_if(m_held.begin(), m_held.end(), [](const auto& entry) { return entry.second.eventRead; });
        if (waiting == m_held.end()) {
            return;
        }
        std::vector<uint8_t> reply = takeEvents(waiting->second.request.code, waiting->second.request.outputCapacity);
        answers.push_back({std::move(waiting->second.done), {DeviceStatus::kSuccess, std::move(reply)}});
        m_held.erase(waiting);
    }
}

void SimulatedDevice::handleDefault(const SimulatedRequest& request, Completion& done, Answers& answers) {
    auto answer = [&](uint32_t status, std::vector<uint8_t> output = {}) {
        answers.push_back({std::move(done), {status, std::move(output)}});
    };
    const std::vector<uint8_t>& in = request.input;
    switch (request.op) {
    case SimulatedRequestOp::WriteReport:
    case SimulatedRequestOp::SetFeature:
        record(request);
        if (request.op == SimulatedRequestOp::SetFeature && !in.empty()) {
            m_features[in[0]] = in;
        }
        return answer(m_description.hid ? DeviceStatus::kSuccess : DeviceStatus::kInvalidFunction);
    case SimulatedRequestOp::GetFeature: {
        if (in.empty() || !m_description.hid) {
            return answer(DeviceStatus::kInvalidParameter);
        }
        const auto found = m_features.find(in[0]);
        if (found == m_features.end()) {
            return answer(DeviceStatus::kGenFailure);
        }
        return answer(DeviceStatus::kSuccess, found->second);
    }
    case SimulatedRequestOp::GetInputReport:
        if (m_inputForGet.empty() || in.empty() || m_inputForGet[0] != in[0]) {
            return answer(DeviceStatus::kGenFailure);
        }
        return answer(DeviceStatus::kSuccess, m_inputForGet);
    case SimulatedRequestOp::IoControl:
        break;
    }

    switch (request.code) {
    case DriverCode::kGetDescriptor: {
        using R = DriverCode::DescriptorRequest;
        if (in.size() < R::kSize) {
            return answer(DeviceStatus::kInvalidParameter);
        }
        std::vector<uint8_t> d = in[R::kTypeOffset] == R::kDeviceType ? deviceDescriptor()
                                 : in[R::kTypeOffset] == R::kStringType
                                     ? stringDescriptor(in[R::kIndexOffset], loadLE16(&in[R::kLanguageOffset]))
                                     : std::vector<uint8_t>{};
        if (d.empty()) {
            return answer(DeviceStatus::kGenFailure);
        }
        return answer(DeviceStatus::kSuccess, std::move(d));
    }
    case DriverCode::kDriverInfo: {
        using R = DriverCode::DriverInfoRecord;
        std::vector<uint8_t> info(R::kSize, 0);
        info[R::kMajorOffset] = m_description.driverMajor;
        info[R::kMinorOffset] = m_description.driverMinor;
        storeLE32(&info[R::kPatchOffset], m_description.driverPatch);
        return answer(DeviceStatus::kSuccess, std::move(info));
    }
    case DriverCode::kSetEventQueueLimit:
        return answer(DeviceStatus::kSuccess);
    case DriverCode::kVendorCommand: {
        if (in.empty()) {
            return answer(DeviceStatus::kInvalidParameter);
        }
        if (in[0] == DriverCode::kVendorInformation) {
            std::vector<uint8_t> info(15, 0);
            info[3] = m_description.firmwareRevision;
            info[4] = m_description.eventParameterSupport[0];
            info[5] = m_description.eventParameterSupport[1];
            return answer(DeviceStatus::kSuccess, std::move(info));
        }
        if (in[0] == DriverCode::kVendorReadBlock && in.size() >= 2) {
            std::vector<uint8_t> block(2 + kBlockSize);
            block[0] = in[0];
            block[1] = in[1];
            std::copy_n(m_memory.begin() + long(in[1] * kBlockSize), kBlockSize, block.begin() + 2);
            return answer(DeviceStatus::kSuccess, std::move(block));
        }
        record(request);
        if (in[0] == DriverCode::kVendorWriteBlock && in.size() == 2 + kBlockSize) {
            std::copy_n(in.begin() + 2, kBlockSize, m_memory.begin() + long(in[1] * kBlockSize));
        }
        return answer(DeviceStatus::kSuccess);
    }
    case DriverCode::kMidiOut:
    case DriverCode::kMidiOutSecond:
    case DriverCode::kControlTransfer:
    case DriverCode::kBulkDisplayData:
        record(request);
        return answer(DeviceStatus::kSuccess);
    case DriverCode::kDeviceMode:
        if (!m_description.deviceMode) {
            return answer(DeviceStatus::kInvalidFunction);
        } else {
            std::vector<uint8_t> mode(4);
            storeLE32(mode.data(), *m_description.deviceMode);
            return answer(DeviceStatus::kSuccess, std::move(mode));
        }
    case DriverCode::kFirmwareUpdateStatus:
        if (!m_description.firmwareUpdateStatus) {
            return answer(DeviceStatus::kInvalidFunction);
        }
        return answer(DeviceStatus::kSuccess, std::vector<uint8_t>(m_description.firmwareUpdateStatus->begin(),
                                                                   m_description.firmwareUpdateStatus->end()));
    case DriverCode::kAbortEventReads: {
        for (auto it = m_held.begin(); it != m_held.end();) {
            if (it->second.eventRead) {
                answers.push_back({std::move(it->second.done), {DeviceStatus::kOperationAborted, {}}});
                it = m_held.erase(it);
            } else {
                ++it;
            }
        }
        return answer(DeviceStatus::kSuccess);
    }
    case DriverCode::kReadEvents:
    case DriverCode::kReadEventOlder:
    case DriverCode::kReadClassEvents: {
        const SimulatedEventFormat format = m_description.eventFormat;
        const bool known =
            (format == SimulatedEventFormat::FX2Current && request.code == DriverCode::kReadEvents) ||
            ((format == SimulatedEventFormat::FX2Older || format == SimulatedEventFormat::FX2Current) &&
             request.code == DriverCode::kReadEventOlder) ||
            (format == SimulatedEventFormat::ClassDriver && request.code == DriverCode::kReadClassEvents) ||
            format == SimulatedEventFormat::None;
        if (!known) {
            return answer(DeviceStatus::kDriverUnknownRequest);
        }
        m_held.emplace(request.id, Held{request, std::move(done), true});
        serveEventReads(answers);
        return;
    }
    default:
        return answer(DeviceStatus::kInvalidFunction);
    }
}

} // namespace OV::Platform

/*
 * Serialises everything that touches a controller's input state behind one recursive mutex and
 * hands the raw bytes to the decoders. Each entry point takes the mutex, bundles state, event
 * messages and sink into a context, and lets the decoder update the state and emit messages while
 * the mutex is held. The report-based class can also fetch reports itself through a reader, and a
 * flag marks a decode in progress so that a nested poll can be declined. A separate function fills
 * the data bytes of a device command.
 */
#include "ControllerInput.h"

#include <algorithm>
#include <array>

namespace OV::QHL2::SERVER {

HIDReportInput::HIDReportInput(const ModelInputLayout& layout, const ERPNoiseToleranceSource& owner,
                               InputEventSink& sink)
    : m_layout(layout), m_state(layout.counts, owner), m_sink(sink) {}

namespace {

// Marks a decode under way for its scope.
class DecodingScope {
public:
    // Remembers the old value, since the recursive mutex lets scopes nest on one thread. An inner
    // scope that simply cleared the flag would make the outer decode look finished.
    explicit DecodingScope(bool& flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    ~DecodingScope() { m_flag = m_previous; }
    DecodingScope(const DecodingScope&) = delete;
    DecodingScope& operator=(const DecodingScope&) = delete;

private:
    bool& m_flag;
    bool m_previous;
};

} // namespace

void HIDReportInput::decode(std::span<const uint8_t> report, uint64_t stamp) {
    std::lock_guard lock(m_mutex);
    DecodingScope decoding(m_decoding);
    InputContext context{m_state, m_messages, m_sink};
    decodeInputReport(m_layout, context, report, stamp);
}

void HIDReportInput::poll(const ReportReader& read, uint64_t stamp) {
    std::lock_guard lock(m_mutex);
    pollLocked(read, stamp);
}

bool HIDReportInput::tryPoll(const ReportReader& read, uint64_t stamp) {
    std::unique_lock lock(m_mutex, std::try_to_lock);
    // Trying the lock succeeds on a thread that already owns the recursive mutex, so the flag is
    // needed to detect a call from inside a decode. It is read only once the lock is held.
    if (!lock.owns_lock() || m_decoding) {
        return false;
    }
    pollLocked(read, stamp);
    return true;
}

// The caller must hold the mutex. A report that cannot be read is skipped and the remaining ones
// are still polled.
void HIDReportInput::pollLocked(const ReportReader& read, uint64_t stamp) {
    DecodingScope decoding(m_decoding);
    InputContext context{m_state, m_messages, m_sink};
    std::array<uint8_t, kMaxReportLength> buffer{};
    for (const ReportLayout& report : m_layout.reports) {
        const std::size_t length = std::min<std::size_t>(report.length, buffer.size());
        // One buffer serves all reports, so it is cleared each time; otherwise a short read would
        // leave bytes of the previous report to be decoded.
        std::fill(buffer.begin(), buffer.end(), uint8_t(0));
        buffer[0] = report.id;
        const std::span<uint8_t> bytes(buffer.data(), length);
        if (read(bytes)) {
            decodeInputReport(m_layout, context, bytes, stamp);
        }
    }
}

void HIDReportInput::reset() {
    std::lock_guard lock(m_mutex);
    m_state.reset();
}

FX2EventInput::FX2EventInput(const FX2InputLayout& layout, const ERPNoiseToleranceSource& owner, InputEventSink& sink,
                             S4MK1Controls* s4Controls)
    : m_layout(layout), m_state(layout.counts, owner), m_sink(sink), m_s4Controls(s4Controls) {}

void FX2EventInput::onControls(std::span<const uint8_t> payload, uint64_t stamp) {
    std::lock_guard lock(m_mutex);
    InputContext input = context();
    // The S4 state is handed over with every control event and shares the mutex with start and
    // reset. The controls pointer may be null, which is its default.
    decodeFX2Controls(m_layout, input, payload, stamp, &m_s4, m_s4Controls);
}

void FX2EventInput::onAnalog(std::span<const uint8_t> payload, uint64_t stamp) {
    std::lock_guard lock(m_mutex);
    InputContext input = context();
    decodeFX2Analog(m_layout, input, payload, stamp);
}

void FX2EventInput::onERPs(std::span<const uint8_t> payload, uint64_t stamp) {
    std::lock_guard lock(m_mutex);
    InputContext input = context();
    decodeFX2ERPs(m_layout, input, payload, stamp);
}

void FX2EventInput::onPads(std::span<const uint8_t> payload, uint64_t stamp) {
    std::lock_guard lock(m_mutex);
    InputContext input = context();
    decodeFX2Pads(m_layout, input, payload, stamp);
}

void FX2EventInput::start(uint32_t hardwareRevision) {
    std::lock_guard lock(m_mutex);
    m_s4.start(hardwareRevision);
}

void FX2EventInput::reset() {
    std::lock_guard lock(m_mutex);
    m_state.reset();
    m_s4.reset();
}

// Translates a kind into its command code and fills the block. Kind 2 with value 5 and flag 1
// gives the bytes 0, 0x12, 5, 1 and then zeros. An unknown kind returns before the block is
// touched.
bool deviceCommandData(uint8_t kind, uint8_t value, uint8_t flag, std::span<uint8_t, 32> data) {
    uint8_t code = 0;
    switch (kind) {
    case 1:
        code = 0x11;
        break;
    case 2:
        code = 0x12;
        break;
    case 3:
        code = 0x13;
        break;
    case 16:
        // The only kind whose code depends on the flag; the flag is still sent in byte 3 as well.
        code = flag != 0 ? 0x10 : 0x14;
        break;
    case 21:
        code = 0x15;
        break;
    case 22:
        code = 0x16;
        break;
    default:
        return false;
    }
    std::fill(data.begin(), data.end(), uint8_t(0));
    data[1] = code;
    data[2] = value;
    data[3] = flag;
    return true;
}

} // namespace OV::QHL2::SERVER

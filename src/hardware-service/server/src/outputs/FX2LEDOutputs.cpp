/*
 * Turns the stored LED values into vendor command payloads, with a separate byte layout for each
 * device. A write builds its bytes from the store and hands them to the port, whose answer becomes
 * the result. The first S4 compares with the bytes it sent before and sends only differences; the
 * others send their full state on every write and ignore the force argument. The pedal boards also
 * mix in digit segments, kept in one atomic word apart from the store. The Zeffa's prepare must
 * run before write for a new backlight level to be in the payload.
 */
#include "outputs/FX2LEDOutputs.h"

#include "core/ServerTrace.h"
#include "outputs/HIDLEDLayouts.h"

#include <algorithm>
#include <cmath>

namespace OV::QHL2::SERVER::Outputs {

namespace {

// A store with fewer LEDs than the payload has room for reads as dark beyond its end.
uint8_t storedOrZero(const Interfaces::LEDsV1& store, uint32_t index) {
    return index < store.ledCount() ? store.ledByte(index) : 0;
}

} // namespace

// --- audio interface ---

std::array<uint8_t, 8> AudioInterfaceLEDs::build(const Interfaces::LEDsV1& store) {
    std::array<uint8_t, 8> bytes{};
    for (uint32_t i = 0; i < kLEDCount; ++i) {
        // Brightness is lost here: any stored value but 0 sets bit i for LED i.
        if (storedOrZero(store, i) != 0)
            bytes[0] |= uint8_t(1u << i);
    }
    return bytes;
}

bool AudioInterfaceLEDs::write(const Interfaces::LEDsV1& store, OutputPort& port, bool) {
    const auto bytes = build(store);
    return port.vendorCommand(VendorCommand::LEDsAndDigits, bytes);
}

// --- pedal boards ---

bool SegmentDigits::setSegments(uint32_t position, uint32_t segments) {
    if (position > 3)
        return false;
    // Position 0 is the highest byte of the word. Position 1 with segments 0x3F shifts by 16: mask
    // 0x00FF0000, wanted 0x003F0000.
    const unsigned shift = 8 * (3 - position);
    const uint32_t mask = 0xFFu << shift;
    const uint32_t wanted = (segments & 0xFFu) << shift;
    uint32_t current = m_word.load(std::memory_order_acquire);
    // A failed exchange reloads current, so the test and the new word are worked out again from
    // what another thread stored, and its change to another position is kept. Segments already in
    // place answer false without a callback.
    do {
        if ((current & mask) == wanted)
            return false;
    } while (!m_word.compare_exchange_weak(current, (current & ~mask) | wanted, std::memory_order_acq_rel));
    // Called after the exchange, so a callback that builds the LED bytes sees the new segments.
    if (m_onChange)
        m_onChange();
    return true;
}

bool SegmentDigits::setDigit(uint32_t position, uint32_t digit, uint32_t) {
    if (position > 3 || digit > 9)
        return false;
    return setSegments(position, kDigitSegments[digit]);
}

// In the Four layout the digits take bytes 0 to 3, LEDs 0 to 7 byte 4 and LED 8 byte 5. Otherwise
// LEDs and digits are packed into three bytes, and digit position 0 is not sent.
std::array<uint8_t, 8> PedalBoardLEDs::build(const Interfaces::LEDsV1& store) const {
    std::array<uint8_t, 8> bytes{};
    auto lit = [&](uint32_t led) { return storedOrZero(store, led) != 0; };
    if (m_layout == Layout::Four) {
        for (uint32_t p = 0; p < 4; ++p)
            bytes[p] = m_digits.position(p);
        for (uint32_t led = 0; led < 8; ++led) {
            if (lit(led))
                bytes[4] |= uint8_t(1u << led);
        }
        bytes[5] = lit(8) ? 1 : 0;
        return bytes;
    }
    // LED i goes to this bit of byte 0; -1: not shown.
    static constexpr int kBits[kLEDCount] = {5, 4, 3, -1, 2, 1, 0, -1, 6};
    for (uint32_t led = 0; led < kLEDCount; ++led) {
        if (kBits[led] >= 0 && lit(led))
            bytes[0] |= uint8_t(1u << kBits[led]);
    }
    // Seven-bit digits are packed without gaps: two bits of p1 and six of p2 in byte 1, then bit 6
    // of p2 and seven bits of p3 in byte 2. With p1 0x06, p2 0x5B and p3 0x4F the bytes are 0x6E
    // and 0x9F.
    const uint8_t p1 = m_digits.position(1), p2 = m_digits.position(2), p3 = m_digits.position(3);
    bytes[1] = uint8_t((p1 & 0x03) | (p2 << 2));
    bytes[2] = uint8_t(((p2 >> 6) & 1) | (p3 << 1));
    return bytes;
}

bool PedalBoardLEDs::write(const Interfaces::LEDsV1& store, OutputPort& port, bool) {
    const auto bytes = build(store);
    return port.vendorCommand(VendorCommand::LEDsAndDigits, bytes);
}

// --- Zeffa ---

void ZeffaLEDs::prepare(Interfaces::LEDsV1& store) {
    if (m_backlight && kBacklightLED < store.ledCount())
        store.setLED(kBacklightLED, m_backlight());
}

bool ZeffaLEDs::write(const Interfaces::LEDsV1& store, OutputPort& port, bool) {
    std::array<uint8_t, kLEDCount> bytes{};
    for (uint32_t i = 0; i < kLEDCount; ++i)
        bytes[i] = storedOrZero(store, i);
    return port.vendorCommand(VendorCommand::LEDBytes, bytes);
}

// --- first X1 ---

std::array<uint8_t, FirstX1LEDs::kSentCount> FirstX1LEDs::build(const Interfaces::LEDsV1& store) const {
    const auto levels = store.computeLevels();
    std::array<uint8_t, kSentCount> bytes{};
    for (uint32_t i = 0; i < kSentCount; ++i)
        bytes[i] = store.toDeviceBrightness(storedOrZero(store, i), levels.base, levels.slope);
    // MIDI mode overrides the store: byte 29 goes dark and byte 30 shines fully. Outside it only
    // byte 30 is forced to 0, and byte 29 follows the store.
    if (m_inMIDIMode && m_inMIDIMode()) {
        bytes[29] = 0;
        bytes[30] = store.toDeviceBrightness(kFullValue, levels.base, levels.slope);
    } else {
        bytes[30] = 0;
    }
    return bytes;
}

bool FirstX1LEDs::write(const Interfaces::LEDsV1& store, OutputPort& port, bool) {
    const auto bytes = build(store);
    return port.vendorCommand(VendorCommand::LEDBytes, bytes);
}

// --- first groove box ---

double FirstGrooveBoxLEDs::estimateCurrent(std::span<const uint8_t, kLEDCount> v) {
    auto sum = [&](uint32_t first, uint32_t last) {
        double total = 0.0;
        for (uint32_t i = first; i <= last; ++i)
            total += v[i];
        return total;
    };
    // Each weight is the current in mA of one LED at level 127. With every LED at 127 the groups
    // draw 130.08 + 50 + 101.25 and the backlight 190, together 471.33 mA.
    return (8.13 * sum(0, 15) + 6.25 * sum(32, 39) + 3.75 * (sum(16, 25) + sum(40, 56))) / 127.0 +
           v[kBacklightLED] * 190.0 / 127.0;
}

std::array<std::array<uint8_t, 32>, 2> FirstGrooveBoxLEDs::build(const Interfaces::LEDsV1& store) {
    std::array<uint8_t, kLEDCount> values{};
    for (uint32_t i = 0; i < kLEDCount; ++i)
        values[i] = storedOrZero(store, i);
    const double current = estimateCurrent(values);
    if (current > kPowerBudget) {
        // The estimate is linear in the values, so one common factor brings it down to the budget,
        // and truncation can only lower it further. The backlight is dimmed along with the rest.
        // At twice the budget the factor is 0.5 and 127 becomes 63.
        const double limit = kPowerBudget / current;
        for (auto& value : values)
            value = uint8_t(std::clamp(std::trunc(value * limit), 0.0, 127.0));
        serverTrace(kTraceInfo, "BrakkaMK1", "%s: Requested power consumption is %3.0f mA, limited to %2.1f %%\n",
                    current, 100.0 * limit);
    }
    std::array<std::array<uint8_t, 32>, 2> frames{};
    // Byte 0 of each frame is the index of its first LED; the values follow and unused bytes stay
    // 0.
    frames[0][0] = 0;
    std::copy(values.begin(), values.begin() + 30, frames[0].begin() + 1);
    frames[1][0] = 30;
    std::copy(values.begin() + 30, values.end(), frames[1].begin() + 1);
    return frames;
}

bool FirstGrooveBoxLEDs::write(const Interfaces::LEDsV1& store, OutputPort& port, bool) {
    const auto frames = build(store);
    const bool first = port.vendorCommand(VendorCommand::LEDBytes, frames[0]);
    // Sent even when the first frame failed, so half of the LEDs can still be updated.
    const bool second = port.vendorCommand(VendorCommand::LEDBytes, frames[1]);
    return first && second;
}

// --- first S4 ---

namespace {

// Both ends belong to the run; {80, 80} is a single LED.
struct Run {
    uint8_t first, last;
};
constexpr Run kNeverSent[] = {{8, 9},     {40, 43},   {80, 80},   {88, 88},   {96, 96},
                              {104, 104}, {128, 128}, {134, 135}, {152, 152}, {176, 179}};
constexpr Run kAlwaysOn[] = {{13, 13}, {136, 143}};
constexpr Run kFullOrOff[] = {{48, 63}, {81, 87}, {89, 95}, {97, 103}, {105, 111}, {160, 175}};
constexpr Run kHalfOnMains[] = {{38, 39}, {48, 63}, {116, 119}, {124, 127}, {160, 175}, {190, 191}};
constexpr Run kFifthOnMains[] = {{114, 115}, {122, 123}};

template <size_t N> bool within(const Run (&runs)[N], uint32_t led) {
    for (const auto& run : runs) {
        if (led >= run.first && led <= run.last)
            return true;
    }
    return false;
}

} // namespace

std::optional<uint8_t> FirstS4LEDs::deviceByte(const Interfaces::LEDsV1& store, uint32_t led,
                                               const Interfaces::LEDsV1::Levels& levels, bool mainsPower) {
    if (led >= kLEDCount || within(kNeverSent, led))
        return std::nullopt;
    uint8_t value = storedOrZero(store, led);
    // The fixed rules come before the level is computed. A full-or-off LED with anything but
    // kFullValue becomes 0, which then leaves as a raw level, without the base being added.
    if (within(kAlwaysOn, led))
        value = kFullValue;
    else if (within(kFullOrOff, led))
        value = value == kFullValue ? kFullValue : 0;
    if ((value & 0x80) == 0)
        return value; // a raw level goes as it is
    // Above 127 the value is 128 plus a percentage, and beyond kFullValue it counts as 100. For
    // 178, if within kFullValue, that is 50 percent: slope 0.5 and base 3 give 28, and LED 38 on
    // mains power gets 14.
    const double percent = value <= kFullValue ? double(value - 128) : 100.0;
    double level = percent * levels.slope + levels.base;
    if (mainsPower) {
        if (within(kHalfOnMains, led))
            level *= 0.5;
        else if (within(kFifthOnMains, led))
            level *= 0.2;
    }
    // Nearest, halves to even (the default rounding mode).
    return uint8_t(std::clamp(std::nearbyint(level), 0.0, 255.0));
}

bool FirstS4LEDs::write(const Interfaces::LEDsV1& store, OutputPort& port, bool force) {
    const auto levels = store.computeLevels();
    const bool mains = m_onMainsPower && m_onMainsPower();
    std::array<uint8_t, 32> frame{};
    size_t pairs = 0;
    bool allWritten = true;
    auto send = [&] {
        for (size_t k = pairs; k < 16; ++k) {
            frame[2 * k] = kFiller[0];
            frame[2 * k + 1] = kFiller[1];
        }
        // The shadow already holds the new bytes, so after a failure the LEDs are marked unsent;
        // otherwise the next write would take them as up to date and skip them.
        if (!port.vendorCommand(VendorCommand::LEDBytes, frame)) {
            allWritten = false;
            for (size_t k = 0; k < pairs; ++k)
                m_unsent.set(frame[2 * k]);
        }
        pairs = 0;
    };
    for (uint32_t led = 0; led < kLEDCount; ++led) {
        const auto byte = deviceByte(store, led, levels, mains);
        // The comparison uses the final device byte, so a changed level setting or power source
        // also causes sending, even when the stored value is the same.
        if (!byte || (!force && *byte == m_shadow[led] && !m_unsent.test(led)))
            continue;
        // Must come before send(), which may set the mark again for this very LED.
        m_unsent.reset(led);
        m_shadow[led] = *byte;
        frame[2 * pairs] = uint8_t(led);
        frame[2 * pairs + 1] = *byte;
        if (++pairs == 16)
            send();
    }
    // The last frame may be partly filled: 20 changed LEDs make one frame of 16 pairs and one of 4
    // pairs with 12 fillers.
    if (pairs > 0)
        send();
    return allWritten;
}

} // namespace OV::QHL2::SERVER::Outputs

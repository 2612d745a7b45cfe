#pragma once

// The motorised jog wheels of the V4 AD3: every input report 3 becomes wheel motion for both decks, each deck's
// renderer tree computes a motor torque that goes back to the device within the same call, wheel motion goes to
// the jog-wheel callable as a MsgJogwheelsChanged, and the ring indicators keep turning.
//
// Threads: processJogReport runs on the device's input thread (under the device's dispatch lock, as does
// installing the jog-wheel callable). The setters run on request threads; they only write atomics, post changes
// the next report applies, or swap marker lists, so the report path neither locks against them nor allocates. The
// setters are serialised among themselves by their own mutex.

#include "devices/HIDDevice.h"
#include "devices/HapticRenderers.h"

#include "OV/QHL2/MessageCodes.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <span>

namespace OV::QHL2 {

// The in-process jog-wheel message: request size, id 'jN', time in nanoseconds (high word first), entry count and
// up to eight 16-byte entries, in host byte order.
class MsgJogwheelsChanged {
public:
    static constexpr uint32_t kId = makeMessageId(makeCode('j', 'N'));
    static constexpr size_t kMaxEntries = 8;
    static constexpr size_t kHeaderSize = 20;
    static constexpr size_t kEntrySize = 16;

    struct Entry {
        uint32_t deck = 0;
        float speed = 0.0f;
        int32_t delta = 0; // counts
        uint8_t kind = 'M';
        uint8_t touched = 0;
    };

    explicit MsgJogwheelsChanged(uint64_t timeNs = 0);

    // False when the message is full.
    bool add(const Entry& entry);
    size_t count() const { return word(kCountOffset); }
    Entry entry(size_t index) const;
    uint32_t requestSize() const { return word(kSizeOffset); }
    uint32_t id() const { return word(kIdOffset); }
    uint64_t timeNs() const { return (uint64_t(word(kTimeHighOffset)) << 32) | word(kTimeLowOffset); }
    std::span<const uint8_t> bytes() const { return {m_bytes.data(), kHeaderSize + count() * kEntrySize}; }

private:
    static constexpr size_t kSizeOffset = 0;
    static constexpr size_t kIdOffset = 4;
    static constexpr size_t kTimeHighOffset = 8;
    static constexpr size_t kTimeLowOffset = 12;
    static constexpr size_t kCountOffset = 16;
    // Entry fields, from the entry's start.
    static constexpr size_t kDeckOffset = 0;
    static constexpr size_t kSpeedOffset = 4;
    static constexpr size_t kDeltaOffset = 8;
    static constexpr size_t kKindOffset = 12;
    static constexpr size_t kTouchOffset = 13;

    uint32_t word(size_t offset) const {
        uint32_t value;
        std::memcpy(&value, m_bytes.data() + offset, sizeof value);
        return value;
    }
    void setWord(size_t offset, uint32_t value) { std::memcpy(m_bytes.data() + offset, &value, sizeof value); }

    std::array<uint8_t, kHeaderSize + kMaxEntries * kEntrySize> m_bytes{};
};

class MotorJogwheelControl {
public:
    static constexpr size_t kDecks = 2;
    static constexpr size_t kMinimumReportSize = 59; // payload bytes of report 3
    static constexpr uint32_t kCountsPerRevolution = 2880;
    static constexpr uint8_t kStartReportId = 0x30;
    static constexpr uint8_t kTorqueReportId = 0x31;
    static constexpr uint8_t kIndicatorReportId = 0x32;
    static constexpr float kTensionMinimum = -0.09f;
    static constexpr float kTensionMaximum = 1.1f;

    using SendReport = std::function<bool(const HIDReport&)>;
    using JogwheelCallback = std::function<void(const MsgJogwheelsChanged&)>;

    struct Motion {
        uint32_t timestamp = 0;
        uint32_t rawPosition = 0;
        float position = 0.0f;
        float velocity = 0.0f;
        float acceleration = 0.0f;
        bool touched = false;
    };

    explicit MotorJogwheelControl(float rate = 500.0f);

    // Set by the device before reports run.
    void setSendReport(SendReport send) { m_sendReport = std::move(send); }
    // Set by the device, under the lock report processing runs under.
    void setJogwheelCallback(JogwheelCallback callback) { m_jogwheelCallback = std::move(callback); }

    // One report 3 without its id byte and its arrival time (monotonic nanoseconds). Shorter reports are ignored.
    void processJogReport(std::span<const uint8_t> payload, int64_t timeNs);

    // Deck 1's jog damping coefficient.
    float getTension() const;
    // Both decks' jog damping coefficient, limited to -0.09..1.1. A value that is not a number changes nothing.
    void setTension(float x);

    // The setters answer false for a deck other than 0 or 1 and for a float that is not finite.
    bool setHapticMode(int deck, int mode);
    bool setMotorOn(int deck, bool on);
    bool setTensionAdjust(int deck, bool on);
    bool setPlatterSpeed(int deck, float rpm);
    bool setTargetSpeed(int deck, float rpm);
    bool setTickCount(int deck, uint32_t n);
    bool setTimelineEnabled(int deck, bool on);
    bool setTimelineFlag(int deck, bool on);
    // 12-byte records; the float in bytes 8-11 of each is a marker position. A trailing partial record is ignored.
    bool setTimelineMarkers(int deck, std::span<const uint8_t> records);
    bool setPlayPosition(int deck, float position);
    bool setTimelineScale(int deck, float scale);
    bool setIndicatorMode(int deck, int type);
    bool setIndicatorColour(int deck, uint8_t colour);
    bool releasePlatter(int deck);

    // Read access for the device, tests and tools.
    const Motion& motion(size_t deck) const { return m_decks[deck].motion; }
    uint32_t motorStatus(size_t deck) const { return m_decks[deck].motorStatus.get(); }
    uint16_t indicatorPosition(size_t deck) const { return m_decks[deck].indicatorPosition.get(); }
    int tensionAdjustDeck() const { return m_tensionAdjustDeck.get(); }
    const HapticDriveJogWheelRenderer& renderer(size_t deck) const { return m_decks[deck].renderer; }
    HapticDriveJogWheelRenderer& renderer(size_t deck) { return m_decks[deck].renderer; }
    float lastTorque(size_t deck) const { return m_decks[deck].torque; }

    // The torque bytes of one deck: 0x01, direction, sign, magnitude low, high. Not finite counts as 0.
    static std::array<uint8_t, 5> torqueBytes(float torque);

private:
    struct Deck {
        explicit Deck(float rate) : renderer(rate) {}
        Motion motion;
        Motion previous;
        SharedValue<uint32_t> motorStatus{256};
        SharedValue<uint8_t> indicatorMode{0};
        SharedValue<uint8_t> indicatorColour{0};
        SharedValue<uint16_t> indicatorPosition{0};
        int64_t indicatorSentAt = 0; // 100-ns units of the monotonic clock
        bool indicatorSent = false;
        HapticDriveJogWheelRenderer renderer;
        float torque = 0.0f;
    };

    static bool validDeck(int deck) { return deck == 0 || deck == 1; }
    void decode(size_t deck, const uint8_t* block);
    void deliverJogwheelMessage(int64_t timeNs);
    void updateIndicator(size_t deck, int64_t timeNs);
    bool sendIndicator(size_t deck, uint16_t position, HIDReport& report);
    void sendTorques();

    float m_period;
    std::array<Deck, kDecks> m_decks;
    SharedValue<int> m_tensionAdjustDeck{-1};
    SendReport m_sendReport;
    JogwheelCallback m_jogwheelCallback;
    HIDReport m_torqueReport;    // input thread
    HIDReport m_indicatorReport; // input thread
    std::mutex m_setterMutex;
};

} // namespace OV::QHL2

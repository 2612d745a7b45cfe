#pragma once

// The model message hooks that need nothing of a model but the object they act on: the screen messages of a
// model's screen interface, the lock-for-app flag of the DJ models, the pedal flags and calibrations of the
// driver-device models, unit-number checks and 'RS'. Each answers in the message and returns true when it handled
// the code, false for a code it does not know. Value notifications go through the notify callback, which sends
// them to every client of the device except the sender.

#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/SERVER/conditioning/PedalInput.h"

#include <atomic>
#include <functional>
#include <span>

namespace OV::QHL2::SERVER::Hooks {

using Notify = std::function<void(Message& notification)>;

// 'VNf' (an unsigned value) or 'VNu' (a float value, given as its bits): version 3, the value id at 16 and the
// value at 20, request size 12, no reply.
Message valueNotification(bool floatValue, uint32_t valueId, uint32_t valueWord);

// 'dgB', 'dgC', 'dgI', 'dsB', 'dsC', 'dsI' on the model's screens; false without a screen interface and for any
// other code.
bool handleScreenMessage(Interfaces::LCDDisplay* screens, Message& message, const Notify& notify);

// 'DgL' and 'DsL'. flag: the model's process-wide lock-for-app flag, or null for a model without one (which
// answers 0 and ignores a change); settingName: where a change is stored (machine scope, 0 or 1).
bool handleLockForAppMessage(std::atomic<bool>* flag, const char* settingName, Message& message);

// 'RS': answers 0 at 16. Any other code beginning with 'R': false.
bool handleRS(Message& message);

// Whether a unit number may replace the stored one: 255 (no number) or 0 to highest, and not the stored one.
bool acceptsUnitNumber(uint8_t highest, uint8_t stored, uint8_t requested);

// The pedal messages of the driver-device models: 'pr'/'pX' start and end calibrations, 'pgS'/'pgt' read and
// 'psS'/'pst' set the switch-mode and tip flags of the pedals' inputs; an index past the pedals means every pedal
// (the getters answer 0 and 'true' for it). Runs under the owner's input lock. Answers whether the code was a
// pedal message and whether a flag changed, which the owner then sends to the device with the device settings
// while it is connected (after the lock).
struct PedalAnswer {
    bool handled = false;
    bool flagsChanged = false;
};
PedalAnswer handlePedalMessage(std::span<PedalInput> pedals, Message& message);

} // namespace OV::QHL2::SERVER::Hooks

namespace OV::QHL2::SERVER::Hooks {

// What the potentiometer messages use of one calibrator.
class PotCalibration {
public:
    virtual ~PotCalibration() = default;
    // 1, 2, 3 start seeking minimum, maximum or centre; 0 ends seeking and checks; 41, 42, 43 back up, restore,
    // reset to defaults.
    virtual void setState(uint32_t command) = 0;
    // Whether a reading was accepted since the last input reset.
    virtual bool hasValue() const = 0;
    // The next accepted reading is reported as an event.
    virtual void requestReport() = 0;
    virtual float value() const = 0;
};

struct PotTarget {
    std::span<PotCalibration* const> pots;
    uint32_t valueOffset = 0;               // added to a calibrator index to give its control number
    std::span<const uint32_t> leftOutOfAll; // calibrators not answered when every one is asked for
    bool anySender = false;                 // 'eq0' answered for any client, not only the focus client
    std::function<bool(uint64_t client)> isFocusClient;
    std::function<void(uint32_t index)> storeUserData; // after a calibration ended
    std::function<void(uint64_t client, Message& values)> sendTo;
};

// 'eN': time stamp high and low words at 16 and 20, the count at 24, then (control number, float value) pairs;
// request size 16 + 8 x count, reply offset 16, size 0; at most 48 entries.
inline constexpr uint32_t kMaxValueEntries = 48;

// 'osO' (index, command) and 'eq0' (index); an index past the calibrators means every calibrator.
bool handlePotMessage(PotTarget& target, uint64_t sender, Message& message);

} // namespace OV::QHL2::SERVER::Hooks

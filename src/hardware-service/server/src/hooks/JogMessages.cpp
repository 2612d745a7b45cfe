/*
 * Decodes jog-wheel request messages and turns each one into calls on a deck's calibrator or on
 * the motor jog-wheel control. Both handlers first check that the request reaches the last word
 * its code needs, then read the deck and value at their fixed offsets and dispatch on the code. A
 * false result means the code was not taken or the request was too short; true means it was
 * consumed, even where nothing was done. The calibration path also reaches the device through the
 * model's callbacks, which may be unset and are tested before use.
 */
#include "hooks/JogMessages.h"

#include "OV/QHL2/MessageCodes.h"
#include "core/RequestWords.h"
#include "core/ServerTrace.h"
#include "devices/MotorJogwheelControl.h"
#include "userdata/UserBlock.h"

#include <algorithm>
#include <span>

namespace OV::QHL2::SERVER::Hooks {

namespace {

constexpr size_t kDeckOffset = 16;
constexpr size_t kValueOffset = 20;
constexpr size_t kReplyOffset = 20;
constexpr size_t kRecordsOffset = 28;
constexpr size_t kRecordSize = 12;

// Also the answer for a deck without a calibrator, so a client sees the same state as after a
// failed range check.
constexpr uint32_t kFailedState = 255;

// Only the exact FourCC::True word counts as set; any other word, nonzero ones included, reads as
// false.
bool isTrue(const Message& message) {
    return message.word(kValueOffset) == FourCC::True;
}

// Puts the factory thresholds of one deck back into its calibrator and then has the user data
// written. The calibrator is set first because the write is what stores the thresholds in the
// device. An unset reader is treated like a failed read: it is logged and nothing is changed or
// written.
void restoreFactoryThresholds(JogTopModel& model, uint32_t deck, JogTopCalibration& calibration) {
    std::array<uint8_t, 32> block{};
    if (!model.readFactoryBlock || !model.readFactoryBlock(block)) {
        if (model.factoryTexts)
            serverTrace(kTraceWarning, model.category, "%s: Error reading factory data\n");
        else
            serverTrace(kTraceWarning, model.category, "%s: Error reading data\n");
        return;
    }
    // Separates two reasons for an empty result: only a block of invalid form is logged, any other
    // missing result passes silently.
    bool formInvalid = false;
    if (const auto thresholds = UserData::factoryJogThresholds(block, deck, formInvalid)) {
        calibration.setCalibration(thresholds->baseline, thresholds->top, thresholds->marker);
    } else if (formInvalid) {
        if (model.factoryTexts)
            serverTrace(kTraceInfo, model.category, "%s: Invalid factory data\n");
        else
            serverTrace(kTraceInfo, model.category, "%s: Invalid data\n");
    }
    if (model.writeUserData)
        model.writeUserData(); // whenever the block was read: the write sends only what changed
}

} // namespace

bool handleJogTopMessage(JogTopModel& model, Message& message) {
    const uint32_t code = message.code();
    // 'jgO' names its deck, 'jsO' the deck and its step.
    const bool query = code == makeCode('j', 'g', 'O');
    if ((query || code == makeCode('j', 's', 'O')) && !hasWord(message, query ? kDeckOffset : kValueOffset))
        return false;
    const uint32_t deck = message.word(kDeckOffset);
    // Null for a deck index above 1 as well as for an empty slot, so one test below covers both.
    JogTopCalibration* calibration = deck < 2 ? model.decks[deck] : nullptr;
    if (code == makeCode('j', 'g', 'O')) {
        message.setWord(kReplyOffset, calibration ? calibration->state() : kFailedState);
        message.setReply(kReplyOffset, 4);
        return true;
    }
    if (code != makeCode('j', 's', 'O'))
        return false;
    if (!calibration)
        return true; // a deck the model does not have: ignored
    const uint32_t step = message.word(kValueOffset);
    switch (step) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        calibration->setStage(step);
        break;
    case 10:
        calibration->setStage(10);
        // The stage change can end in the failed state, so the state is read afterwards and a
        // failed calibration is not stored.
        if (calibration->state() != kFailedState && model.writeUserData)
            model.writeUserData();
        break;
    case 42: {
        // The pressed state is compared around the stage change. If the change itself ends the
        // press, the model's button handling is given one release; a jog top that was not pressed,
        // or still is, gives none.
        const bool wasPressed = calibration->isPressed();
        calibration->setStage(42);
        if (wasPressed && !calibration->isPressed() && model.releaseJogTop)
            model.releaseJogTop(deck);
        break;
    }
    case 4012:
        restoreFactoryThresholds(model, deck, *calibration);
        break;
    default:
        break;
    }
    return true;
}

bool handleHapticJogMessage(MotorJogwheelControl& control, Message& message) {
    // Every code names its deck; all but the platter release carry a value after it.
    const bool release = message.code() == makeCode('j', 'X');
    if (!hasWord(message, release ? kDeckOffset : kValueOffset))
        return false;
    const int deck = message.word(kDeckOffset) == 0 ? 0 : 1;
    const uint32_t value = message.word(kValueOffset);
    // The same word is read as integer, float and flag; each case below uses the one reading that
    // fits its code.
    const float number = message.floatAt(kValueOffset);
    const bool flag = isTrue(message);
    switch (message.code()) {
    case makeCode('j', 's', 'A'):
        control.setTensionAdjust(deck, flag);
        return true;
    case makeCode('j', 's', 's'):
        control.setPlatterSpeed(deck, number);
        return true;
    case makeCode('j', 's', 'S'):
        control.setTargetSpeed(deck, number);
        return true;
    case makeCode('j', 's', 't'):
        control.setTimelineScale(deck, number);
        return true;
    case makeCode('j', 's', 'p'):
        control.setPlayPosition(deck, number);
        return true;
    case makeCode('j', 's', 'm'):
        control.setMotorOn(deck, flag);
        return true;
    case makeCode('j', 's', 'r'):
        control.setTimelineFlag(deck, flag);
        return true;
    case makeCode('j', 's', 'T'):
        control.setTimelineEnabled(deck, flag);
        return true;
    case makeCode('j', 's', 'M'):
        control.setHapticMode(deck, int(int32_t(value)));
        return true;
    case makeCode('j', 's', 'x'):
        control.setTickCount(deck, value);
        return true;
    case makeCode('j', 's', 'C'):
        control.setIndicatorColour(deck, uint8_t(value));
        return true;
    case makeCode('j', 's', 'L'):
        control.setIndicatorMode(deck, int(int32_t(value)));
        return true;
    case makeCode('j', 's', 'e'): {
        // The count the message states, limited to the records its request and its record hold.
        const size_t requestEnd = receivedEnd(message);
        // Whole records only: a request ending at 64 holds (64 - 28) / 12 = 3, one ending at 60
        // holds 2 and the rest is dropped. The comparison comes first because the unsigned
        // subtraction would wrap for a shorter request.
        const size_t present = requestEnd > kRecordsOffset ? (requestEnd - kRecordsOffset) / kRecordSize : 0;
        const size_t count = std::min<size_t>(value, present);
        const std::span<const uint8_t> records =
            count == 0 ? std::span<const uint8_t>()
                       : std::span<const uint8_t>(message.data() + kRecordsOffset, count * kRecordSize);
        // With no record the control still gets the call, with an empty span. The span points into
        // the message and is valid only as long as that is.
        control.setTimelineMarkers(deck, records);
        return true;
    }
    case makeCode('j', 'X'):
        control.releasePlatter(deck);
        return true;
    default:
        return false;
    }
}

} // namespace OV::QHL2::SERVER::Hooks

/*
 * Answers the request messages for displays, the application lock, pedals and potentiometers by
 * calling the objects the caller passes in. Getters write their result back into the request as a
 * four-byte reply, while setters act on the object and may build a separate message for other
 * clients. Each handler returns whether it took the code, so a caller can offer a message to one
 * handler after another. Nothing is kept here between calls: state lives in the passed objects,
 * and optional callbacks are tested before they are called.
 */
#include "hooks/ModelHooks.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/MessageCodes.h"
#include "core/RequestWords.h"
#include "core/ServerTrace.h"

#include <bit>

namespace OV::QHL2::SERVER::Hooks {

namespace {

constexpr size_t kWord0 = 16;
constexpr size_t kWord1 = 20;
constexpr uint8_t kNotificationVersion = 3;
constexpr uint32_t kNotificationRequestSize = 12;

uint32_t booleanWord(bool value) {
    return value ? FourCC::True : 0;
}

// Stores the word and marks just its four bytes as the reply, so the answer travels in the
// request's own buffer.
void reply(Message& message, size_t offset, uint32_t word) {
    message.setWord(offset, word);
    message.setReply(uint32_t(offset), 4);
}

// The screen a contrast index names: below 64 the screen itself, else a colour channel of screen index / 64 - 1.
uint32_t contrastScreen(uint32_t index) {
    // Index 64 gives screen 0 and index 129 gives 129 / 64 - 1 = 1. The subtraction cannot wrap,
    // since this branch starts at 64.
    return index < 64 ? index : index / 64 - 1;
}

} // namespace

// Builds a 24-byte message with the value's id at 16 and the value at 20. The value is passed as a
// raw word, so a float has to be bit-cast by the caller; floatValue only selects the message code.
Message valueNotification(bool floatValue, uint32_t valueId, uint32_t valueWord) {
    Message notification(floatValue ? makeCode('V', 'N', 'u') : makeCode('V', 'N', 'f'), 24);
    notification.setVersion(kNotificationVersion);
    notification.setWord(kWord0, valueId);
    notification.setWord(kWord1, valueWord);
    notification.setRequestSize(kNotificationRequestSize);
    notification.setReply(16, 0);
    return notification;
}

// Reads or changes one display setting. The first switch rejects foreign codes and requests too
// short for their code, so the words read after it are present; the second does the work. After a
// change the setting is read back from the display, so the notification reports what the display
// holds and not what was asked for.
bool handleScreenMessage(Interfaces::LCDDisplay* screens, Message& message, const Notify& notify) {
    if (!screens)
        return false;
    // The getters read the screen index, the setters the index and its value.
    switch (message.code()) {
    case makeCode('d', 'g', 'B'):
    case makeCode('d', 'g', 'C'):
    case makeCode('d', 'g', 'I'):
        if (!hasWord(message, kWord0))
            return false;
        break;
    case makeCode('d', 's', 'B'):
    case makeCode('d', 's', 'C'):
    case makeCode('d', 's', 'I'):
        if (!hasWord(message, kWord1))
            return false;
        break;
    default:
        return false;
    }
    const uint32_t index = message.word(kWord0);
    const uint32_t value = message.word(kWord1);
    auto send = [&](bool floatValue, uint32_t id, uint32_t word) {
        if (!notify)
            return;
        Message notification = valueNotification(floatValue, id, word);
        notify(notification);
    };
    switch (message.code()) {
    case makeCode('d', 'g', 'B'):
        reply(message, kWord1, screens->getBrightness(index));
        return true;
    case makeCode('d', 'g', 'C'):
        reply(message, kWord1, std::bit_cast<uint32_t>(screens->getContrast(index)));
        return true;
    case makeCode('d', 'g', 'I'):
        reply(message, kWord1, booleanWord(screens->isInverted(index)));
        return true;
    case makeCode('d', 's', 'B'):
        screens->setBrightness(index, value);
        send(false, makeFourCC('D', 'i', 's', 'B'), screens->getBrightness(index)); // one id for every screen
        return true;
    case makeCode('d', 's', 'C'): {
        // The contrast is set before the index is checked, so the display object sees every index;
        // the checks that follow only decide whether a notification goes out.
        screens->setContrast(index, std::bit_cast<float>(value));
        const uint32_t screen = contrastScreen(index);
        if (screen >= screens->getDisplayCount())
            return true;
        uint32_t id = 0;
        if (index < 64) {
            id = makeFourCC('D', 'i', 's', 'C') + screen;
        } else {
            static constexpr uint32_t kChannelIds[3] = {makeFourCC('D', 'C', 'R', '0'), makeFourCC('D', 'C', 'G', '0'),
                                                        makeFourCC('D', 'C', 'B', '0')};
            // The remainder is the colour channel: index 129 is channel 1 of screen 1, so the id
            // is the second table entry plus 1. Index 67 gives channel 3, which has no id.
            const uint32_t channel = index % 64;
            if (channel > 2)
                return true; // no notification for another channel
            id = kChannelIds[channel] + screen;
        }
        send(true, id, std::bit_cast<uint32_t>(screens->getContrast(index)));
        return true;
    }
    case makeCode('d', 's', 'I'):
        screens->setInverted(index, value == FourCC::True);
        if (index < screens->getDisplayCount())
            send(false, makeFourCC('D', 'i', 's', 'I') + index, screens->isInverted(index) ? 1 : 0);
        return true;
    default:
        return false;
    }
}

// Reads or sets the application lock. A null flag reads as unlocked, and setting it is accepted
// without effect.
bool handleLockForAppMessage(std::atomic<bool>* flag, const char* settingName, Message& message) {
    switch (message.code()) {
    case makeCode('D', 'g', 'L'):
        reply(message, kWord1, booleanWord(flag && flag->load()));
        return true;
    case makeCode('D', 's', 'L'): {
        if (!hasWord(message, kWord1))
            return false;
        const bool locked = message.word(kWord1) == FourCC::True;
        // The exchange sets the flag and yields its old value in one step, so the registry is
        // written only on a real change and a repeated request costs nothing. Without a setting
        // name the lock is kept in memory only.
        if (flag && flag->exchange(locked) != locked && settingName) {
            // The lock stays in force for this run; the log says why the next start will not have it.
            if (GP::Status stored = GP::registryStoreInt(settingName, locked ? 1 : 0, GP::kRegistryScopeMachine);
                !stored)
                serverLogPrint(kTraceError, "%s: the setting %s could not be stored: %s\n", "Settings", settingName,
                               stored.error().message().c_str());
        }
        return true;
    }
    default:
        return false;
    }
}

bool handleRS(Message& message) {
    if (message.code() != makeCode('R', 'S'))
        return false;
    reply(message, kWord0, 0);
    return true;
}

// Accepts 255 or a number up to the highest, unless it is already stored. With highest 3 and
// stored 2, the requests 0, 1, 3 and 255 pass, while 2 and 4 do not.
bool acceptsUnitNumber(uint8_t highest, uint8_t stored, uint8_t requested) {
    return (requested == 255 || requested <= highest) && requested != stored;
}

// Handles the pedal codes. An index beyond the pedals addresses all of them for the commands and
// setters, but cannot be answered from one pedal by the getters, which then reply with a fixed
// value. The second flag of the answer is true for the two setters only.
PedalAnswer handlePedalMessage(std::span<PedalInput> pedals, Message& message) {
    // Every pedal code names its pedal; the setters carry the flag after it.
    switch (message.code()) {
    case makeCode('p', 'r'):
    case makeCode('p', 'X'):
    case makeCode('p', 'g', 'S'):
    case makeCode('p', 'g', 't'):
        if (!hasWord(message, kWord0))
            return {};
        break;
    case makeCode('p', 's', 'S'):
    case makeCode('p', 's', 't'):
        if (!hasWord(message, kWord1))
            return {};
        break;
    default:
        return {};
    }
    const uint32_t index = message.word(kWord0);
    const bool one = index < pedals.size();
    const bool flagValue = message.word(kWord1) == FourCC::True;
    auto forEach = [&](auto&& fn) {
        if (one) {
            fn(pedals[index]);
            return;
        }
        for (PedalInput& pedal : pedals)
            fn(pedal);
    };
    switch (message.code()) {
    case makeCode('p', 'r'):
        forEach([](PedalInput& pedal) { pedal.startCalibration(); });
        return {true, false};
    case makeCode('p', 'X'):
        forEach([](PedalInput& pedal) { pedal.endCalibration(); });
        return {true, false};
    case makeCode('p', 'g', 'S'):
        // The index test guards the access: without a single pedal the reply is 0, whereas the tip
        // flag below is then reported as true.
        reply(message, kWord1, booleanWord(one && pedals[index].isSwitchMode()));
        return {true, false};
    case makeCode('p', 'g', 't'):
        reply(message, kWord1, booleanWord(!one || pedals[index].tipFlag()));
        return {true, false};
    case makeCode('p', 's', 'S'):
        forEach([&](PedalInput& pedal) { pedal.setSwitchMode(flagValue); });
        return {true, true};
    case makeCode('p', 's', 't'):
        forEach([&](PedalInput& pedal) { pedal.setTipFlag(flagValue); });
        return {true, true};
    default:
        return {};
    }
}

} // namespace OV::QHL2::SERVER::Hooks

#include "OV/QHL2/Timestamp.h"

#include <algorithm>

namespace OV::QHL2::SERVER::Hooks {

// Sets calibration states and reports pot values. As with the pedals, an index outside the pots
// means all of them.
bool handlePotMessage(PotTarget& target, uint64_t sender, Message& message) {
    const uint32_t index = message.word(kWord0);
    const bool one = index < target.pots.size();
    switch (message.code()) {
    case makeCode('o', 's', 'O'): {
        if (!hasWord(message, kWord1))
            return false;
        const uint32_t command = message.word(kWord1);
        if (one) {
            target.pots[index]->setState(command);
        } else {
            for (auto* pot : target.pots)
                pot->setState(command);
        }
        // Command 0 is the only one that leads to storing. The callback gets the index as
        // received, which may lie outside the pots when all were addressed.
        if (command == 0 && target.storeUserData)
            target.storeUserData(index);
        return true;
    }
    case makeCode('e', 'q', '0'): {
        if (!hasWord(message, kWord0))
            return false;
        // Without anySender and without a focus test every sender is refused. The result is still
        // true, because the code belongs to this handler.
        if (!target.anySender && !(target.isFocusClient && target.isFocusClient(sender)))
            return true; // only the focus client is answered
        Message values(makeCode('e', 'N'), 28 + 8 * kMaxValueEntries);
        values.setTimestamp(Timestamp::now());
        uint32_t count = 0;
        auto add = [&](uint32_t i) {
            PotCalibration& pot = *target.pots[i];
            // A pot that has no value yet is asked for a report and left out of this message.
            if (!pot.hasValue()) {
                pot.requestReport();
                return;
            }
            // Keeps the writes inside the message, which was sized for exactly this many entries.
            if (count >= kMaxValueEntries)
                return;
            values.setWord(28 + 8 * count, i + target.valueOffset);
            values.setFloat(32 + 8 * count, pot.value());
            ++count;
        };
        if (one) {
            add(index);
        } else {
            for (uint32_t i = 0; i < target.pots.size(); ++i) {
                // The exclusion list applies only when all pots are asked for; a request that
                // names such a pot directly is served.
                if (std::find(target.leftOutOfAll.begin(), target.leftOutOfAll.end(), i) == target.leftOutOfAll.end())
                    add(i);
            }
        }
        values.setWord(24, count);
        // Each entry takes 8 bytes from offset 28. Three entries end at 28 + 24 = 52 and give a
        // request size of 16 + 24 = 40.
        values.setRequestSize(16 + 8 * count);
        values.setReply(16, 0);
        if (target.sendTo)
            target.sendTo(sender, values);
        return true;
    }
    default:
        return false;
    }
}

} // namespace OV::QHL2::SERVER::Hooks

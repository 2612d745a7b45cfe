#pragma once

// The decoders shared by the controller models: each compares one field of a report (or a driver event's
// payload) with the stored control states, stores what changed, writes a trace line per change, and hands one
// message per control kind to the controller's event operations. Entries appear in control order; a change past a
// message's maximum is stored but not reported.
//
// Fields are spans over the bytes received; a decoder never reads past its span (a shorter field than the model's
// counts need decodes nothing: the report dispatch drops short reports before they get here).

#include "OV/QHL2/SERVER/input/EventMessages.h"
#include "OV/QHL2/SERVER/input/InputState.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace OV::QHL2::SERVER {

inline constexpr std::size_t kPadFrameWords = 32;

// The controller's event operations as the decoders call them.
class InputEventSink {
public:
    // 'sN' to the device-local button functions, which pass the rest on.
    virtual void handleButtons(Message& message) = 0;
    // 'pN', 'eN', 'wN', 'jN', 'PN', 'tN' to the focus client.
    virtual void handleEvents(EventKind kind, Message& message) = 0;
    // 'VNf' / 'VNu' to every client of the device.
    virtual void sendToAllClients(Message& message) = 0;
    // A raw pad frame for the pad detector.
    virtual void processPadData(std::span<const uint16_t, kPadFrameWords> frame, uint64_t stamp) = 0;
    // A focus client exists and it is not the sleep client.
    virtual bool hasActiveFocusClient() const = 0;

protected:
    ~InputEventSink() = default;
};

struct InputContext {
    InputState& state;
    EventMessages& messages;
    InputEventSink& sink;
};

// Hands a message on when it holds entries: buttons to handleButtons, the rest to handleEvents.
void handOn(InputContext& context, EventListWriter& writer);

// One switch or detector inside a byte: `width` bits from `shift`, notified under `key`. The trace line reads
// "<category>: <name> changed to <value>" (the value in hex for a hex field).
struct SwitchField {
    uint8_t shift;
    uint8_t width;
    uint32_t key;
    bool detector; // "Detect.Event", else "Switch.Event"
    const char* name;
    bool hex = false;
};

// Stores the new byte in the switch slot, then sends 'VNf' (key, value) for every field whose bits differ between the
// byte stored before and the new one, in the order given.
void decodeSwitchByte(InputContext& context, std::span<const SwitchField> fields, std::size_t slot, uint8_t value);
// Sends one 'VNf' with the trace line "<category>: <name> changed to <value>".
void notifySwitch(InputContext& context, const SwitchField& field, uint32_t value);

void decodeButtons(InputContext& context, std::span<const uint8_t> field, uint64_t stamp);
// Button `shift` (byte shift / 8, bit shift % 8 of the field) is compared and reported before the others.
void decodeButtonsShiftFirst(InputContext& context, std::span<const uint8_t> field, uint64_t stamp, uint32_t shift);
// Buttons whose bit numbers `switches` names are switches: their changes are notified, not reported as buttons.
struct ButtonSwitch {
    uint32_t bit;
    SwitchField field;
};
void decodeButtonsAndSwitches(InputContext& context, std::span<const uint8_t> field, uint64_t stamp,
                              std::span<const ButtonSwitch> switches);
void decodeEncoders(InputContext& context, std::span<const uint8_t> field, uint64_t stamp);
void decodeERPs(InputContext& context, std::span<const uint8_t> field, uint64_t stamp);
void decodePotis(InputContext& context, std::span<const uint8_t> field, uint64_t stamp);
// Channels `tops[i]` carry the pressure of jog top i, reported as button `topButtons[i]`; the others are
// potentiometers with 'eN' index = channel.
struct JogTopChannels {
    uint32_t channel[2];
    uint32_t button[2];
};
void decodePotisAndJogPush(InputContext& context, std::span<const uint8_t> field, uint64_t stamp,
                           const JogTopChannels& tops);
void decodeJogwheels(InputContext& context, std::span<const uint8_t> field, uint64_t stamp, uint8_t flag);
void decodeTouchstrips(InputContext& context, std::span<const uint8_t> field, uint64_t stamp);
// Pad records of 3 bytes after the report id (the whole report, byte 0 the id).
void decodePads(InputContext& context, std::span<const uint8_t> report, uint64_t stamp);
// Pedals as 16-bit words, little-endian or big-endian.
void decodePedals(InputContext& context, std::span<const uint8_t> payload, uint64_t stamp, bool littleEndian);
// Endless potentiometers read as two wiper bytes each at the payload positions `channels` gives.
using WiperChannels = std::pair<uint8_t, uint8_t>; // payload positions of the first and second wiper byte
void decodeDualByteERPs(InputContext& context, std::span<const uint8_t> payload, uint64_t stamp,
                        std::span<const WiperChannels> channels);
// 32 little-endian pad words from the field to the pad detector.
void forwardPadFrame(InputContext& context, std::span<const uint8_t> field, uint64_t stamp);
// 16 groups of 3 bytes unpacked to 32 pad words (pad number in the top four bits), to the pad detector, only while
// a focus client other than the sleep client exists.
void unpackStudioPads(InputContext& context, std::span<const uint8_t> field, uint64_t stamp);
// The unpacking alone.
void unpackStudioPadWords(std::span<const uint8_t, 48> groups, std::span<uint16_t, kPadFrameWords> words);

} // namespace OV::QHL2::SERVER

#include "OV/dawcontrol/mcu/McuProtocol.h"

#include <cstdlib>

namespace OV::dawcontrol::mcu {

namespace {

constexpr uint32_t kMidi1ChannelVoice = 2;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kPressed = 127;
constexpr uint8_t kNegativeJog = 0x40;
constexpr uint8_t kJogMagnitude = 0x3F;

} // namespace

void McuProtocol::send(uint8_t status, uint8_t data1, uint8_t data2) {
    if (!m_sender)
        return;
    m_sender(kMidi1ChannelVoice << 28 | uint32_t(m_group & 0x0F) << 24 | uint32_t(status) << 16 | uint32_t(data1) << 8 |
             uint32_t(data2));
}

void McuProtocol::sendNote(uint8_t note, bool released) {
    send(kNoteOn, note, released ? 0 : kPressed);
}

void McuProtocol::sendCursor(int direction, bool released) {
    switch (direction) {
    case kUp:
        return sendNote(kCursorUpNote, released);
    case kDown:
        return sendNote(kCursorDownNote, released);
    case kLeft:
        return sendNote(kCursorLeftNote, released);
    default:
        return sendNote(kCursorRightNote, released);
    }
}

void McuProtocol::sendJog(int32_t steps) {
    // In 64 bits: the magnitude of the most negative count is representable.
    const auto magnitude = uint8_t(uint64_t(std::llabs(int64_t(steps))) & kJogMagnitude);
    send(kControlChange, kJogController, uint8_t((steps < 0 ? kNegativeJog : 0) | magnitude));
}

void McuProtocol::onDawMessage(uint32_t word) {
    const uint8_t status = uint8_t(word >> 16);
    if ((word >> 28) != kMidi1ChannelVoice || status != kNoteOn)
        return;
    const uint8_t note = uint8_t((word >> 8) & 0x7F);
    const bool on = (word & 0x7F) != 0;
    switch (note) {
    case kCycleNote:
        m_cycleOn.store(on);
        break;
    case kStopNote:
        m_stopOn.store(on);
        break;
    case kPlayNote:
        m_playOn.store(on);
        break;
    case kRecordNote:
        m_recordOn.store(on);
        break;
    default:
        break;
    }
}

} // namespace OV::dawcontrol::mcu

#pragma once

// The Mackie Control messages the keyboards exchange with a host on their DAW port, all on MIDI channel 1: the
// transport and cursor buttons as note-ons (velocity 127 pressed, 0 released), the wheel as the jog control change
// 60, and the host's note-ons for cycle, stop, play and record as the four LED states. Every word it sends is a UMP
// MIDI 1.0 channel-voice word of its group; the sender turns it into the three MIDI bytes.

#include <atomic>
#include <cstdint>
#include <functional>

namespace OV::dawcontrol::mcu {

class McuProtocol {
public:
    using Sender = std::function<void(uint32_t word)>;

    static constexpr uint8_t kCycleNote = 86, kStopNote = 93, kPlayNote = 94, kRecordNote = 95;
    static constexpr uint8_t kCursorUpNote = 96, kCursorDownNote = 97, kCursorLeftNote = 98, kCursorRightNote = 99;
    static constexpr uint8_t kJogController = 60;
    enum Direction : int { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

    explicit McuProtocol(Sender sender, uint8_t group = 0) : m_sender(std::move(sender)), m_group(group) {}

    void sendCycle(bool released) { sendNote(kCycleNote, released); }
    void sendStop(bool released) { sendNote(kStopNote, released); }
    void sendPlay(bool released) { sendNote(kPlayNote, released); }
    void sendRecord(bool released) { sendNote(kRecordNote, released); }
    // 0 up, 1 down, 2 left, any other right.
    void sendCursor(int direction, bool released);
    // Bit 6 for a negative count, the magnitude's low six bits below it.
    void sendJog(int32_t steps);

    // A UMP word from the host: only a note-on of channel 1 (status 0x90) for 86, 93, 94 or 95 counts; its
    // velocity (not 0) is the state.
    void onDawMessage(uint32_t word);

    bool isCycleOn() const { return m_cycleOn.load(); }
    bool isPlayOn() const { return m_playOn.load(); }
    bool isStopOn() const { return m_stopOn.load(); }
    bool isRecordOn() const { return m_recordOn.load(); }

private:
    void sendNote(uint8_t note, bool released);
    void send(uint8_t status, uint8_t data1, uint8_t data2);

    Sender m_sender;
    uint8_t m_group;
    // Written on the MIDI input's thread, read on the tick's.
    std::atomic<bool> m_cycleOn{false};
    std::atomic<bool> m_playOn{false};
    std::atomic<bool> m_stopOn{false};
    std::atomic<bool> m_recordOn{false};
};

} // namespace OV::dawcontrol::mcu

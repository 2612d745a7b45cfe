#pragma once

// The common base of the A and M keyboards' DAW control clients (the generic DAW client and the Mackie Control
// client): in-process clients of the hardware server that the A/M controller creates with its other clients and
// that live as long as it does. The DAW's MIDI reaches them as 'MS' messages the controller parsed from the DAW
// port.
//
// Every message of the keyboard is queued (512 slots; a full inbox drops the message) and handled on the service
// thread, in arrival order: 'CN' keeps the focus state (and gives the focus back at once with 'C-' while the DAW
// side is not active), 'DN' the device state, 'MS' is split into short messages and SysEx for the subclass; every
// message but 'MS' then goes on to the subclass's controller object. The worker's tick, while started, runs the
// controller's periodic update every 40 ms on the service thread. All state is the service thread's: no lock.

#include "OV/dawcontrol/QueuedMessageWorker.h"
#include "OV/dawcontrol/TimedEventWorker.h"
#include "OV/dawcontrol/hw/InternalController.h"

#include "OV/QHL2/SERVER/ipc/InternalClient.h"
#include "OV/QHL2/SERVER/midi/MIDIParser.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace OV::dawcontrol {

class DAWControlClient : public QHL2::SERVER::InternalClient {
public:
    ~DAWControlClient() override;

    // The hardware server's entry: the message into the inbox; false when it was dropped.
    void handleMessage(QHL2::Message& message) override { static_cast<void>(deliver(message)); }
    bool deliver(const QHL2::Message& message);
    // The inbox's handler, on the service thread.
    virtual void processMessage(QHL2::Message& message);
    // An 'MS' message: each short message to onMidiEvent; a SysEx item (its header word's low byte 0xF0, a length
    // word, the data words) to onSysex. A SysEx item whose length or data words are missing ends the message.
    virtual void onMidiIn(const QHL2::Message& message);
    virtual void onMidiEvent(const QHL2::MIDI::Event& event) { static_cast<void>(event); }
    virtual void onSysex(const QHL2::MIDI::SysEx& record) { static_cast<void>(record); }
    // Keeps the state; the subclasses of this system also start (true while connected) or stop the worker.
    virtual void setDeviceActive(bool active);
    // The subclass's controller object.
    virtual hw::InternalController& controller() = 0;

    // 'CC' 'user' while the DAW side is active and this client does not hold the focus.
    void requestUserFocus();
    // 'SsF' with focusText, when there is one.
    void requestInstanceFocus();
    // 'NsA' with 'true' or 0: this client takes the keyboard's DAW side or gives it up.
    void sendDawActive(bool active);
    // 'C-' without payload.
    void sendGiveUpFocus();

    bool hasFocus() const { return m_hasFocus.load(); }
    bool isDeviceActive() const { return m_deviceActive.load(); }
    bool isConnected() const { return m_connected.load(); }
    const std::string& focusText() const { return m_focusText; }
    // Messages the inbox handled, for tests that wait for the service thread.
    uint64_t handledCount() const { return m_handled.load(); }

    // A text longer than 4 bytes that begins with "OVPB" stays; any other becomes empty.
    static std::string focusTextFilter(std::string_view text);

protected:
    // The worker's tick runs the controller's update; the worker is not started here.
    explicit DAWControlClient(const TimedEventWorkerFactory& workerFactory);

    void setConnected(bool connected) { m_connected.store(connected); }
    void setFocusText(std::string text) { m_focusText = std::move(text); }
    // setDeviceActive of the subclasses: the state, then the worker started while active and connected.
    void setDeviceActiveAndRunWorker(bool active);
    void startWorker() { m_worker->start(); }
    void stopWorker() { m_worker->stop(); }
    // Made last, before the first message can arrive: the subclass calls it at the end of its constructor.
    void openInbox();
    // The inbox and the worker go first: the subclass calls it at the start of its destructor, before its
    // controller goes, since a drain or a tick still running reaches it.
    void closeInbox();

private:
    void send(QHL2::Message& message) const;

    std::atomic<bool> m_hasFocus{false};
    std::atomic<bool> m_deviceActive{false};
    std::atomic<bool> m_connected{false};
    std::string m_focusText;
    TimedEventWorkerFactory m_workerFactory;
    std::unique_ptr<QueuedMessageWorker> m_inbox;
    std::unique_ptr<ITimedEventWorker> m_worker;
    std::atomic<uint64_t> m_handled{0};
};

} // namespace OV::dawcontrol

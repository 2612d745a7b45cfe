#pragma once

// The A/M keyboards' two mode clients, in-process clients of the agent's hardware server that receive the
// keyboard's messages while they hold its focus:
// - MidiModeClient<N> ('Srvc' 'MapH' 'SMap', "MIDI Mapping"), focus in the mode 'MIDI': handles each message on the
//   delivering thread (template stepping and the navigation LEDs);
// - InstanceModeClient<N> over InstanceModeClientAM ('Srvc' 'Inst' 'Inst', flags 4, "Instance"), focus in the mode
//   'Inst': queues each message and handles it on the service thread, where it keeps the list of the application
//   instances that may take the keyboard, draws the selection page on the display and speaks the highlight.

#include "OV/dawcontrol/QueuedMessageWorker.h"
#include "OV/dawcontrol/TimedEventWorker.h"
#include "OV/dawcontrol/accessibility/SpeechAssistance.h"
#include "OV/dawcontrol/hw/InternalController.h"
#include "OV/dawcontrol/hw/gui/MonoPages.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMInternalControllers.h"

#include "OV/QHL2/SERVER/ipc/InternalClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

// The clients' properties, by which the controller finds them again.
QHL2::SERVER::ClientProperties midiModeClientProperties();
QHL2::SERVER::ClientProperties instanceModeClientProperties();

// Client names that are never listed as instances: the in-service clients and the DAW clients.
bool isHiddenClientName(std::string_view name);
// The two texts of an instance entry from a client's name: a name longer than four bytes beginning with "OVPB" loses
// the digits behind the prefix; nothing after them gives ("PD", "No Instrument"), a rest with " - " its two sides,
// another rest ("PD", rest). Any other name gives ("Brakka", name).
std::pair<std::string, std::string> splitInstanceName(std::string_view name);

template <int N> class MidiModeClient final : public QHL2::SERVER::InternalClient {
public:
    MidiModeClient(std::function<bool()> canStepTemplates, std::function<void()> previousTemplate,
                   std::function<void()> nextTemplate);
    ~MidiModeClient() override;

    void handleMessage(QHL2::Message& message) override { onMessage(message); }
    // To the controller's message dispatch; then a changed 'CN' or 'DN' state refreshes the navigation LEDs.
    void onMessage(QHL2::Message& message);

    MidiModeController<N>& modeController() { return *controller; }

private:
    std::unique_ptr<MidiModeController<N>> controller;
    bool deviceOn = false;
    bool connected = false;
    std::function<bool()> canStepTemplates;
};

class InstanceModeClientAM : public QHL2::SERVER::InternalClient {
public:
    ~InstanceModeClientAM() override;

    void handleMessage(QHL2::Message& message) override { onMessage(message); }
    // Queues the message for the service thread; false when it was dropped (512 waiting).
    bool onMessage(const QHL2::Message& message);
    // The queue's handler, on the service thread: 'CN', 'DN' and 'VNf' 'INST' 'Updt' (the list rebuilt), then every
    // message to the controller.
    void processMessage(QHL2::Message& message);
    // The list asked anew from the hardware server, the highlight on the first entry.
    void rebuildEntries();

    // The page's texts and the spoken highlight of the selected entry.
    std::string currentInstanceTitle() const { return gui::currentInstanceTitle(instanceList, selectedIndex); }
    std::string currentInstanceDetail() const { return gui::currentInstanceDetail(instanceList, selectedIndex); }
    std::string currentInstanceSpeech() const { return gui::currentInstanceSpeech(instanceList, selectedIndex); }

    // Service thread only (or before the client is attached).
    std::vector<gui::MonoInstanceEntry> instanceList;
    uint64_t selectedIndex = 0;
    bool isConnected() const { return connected; }
    bool isDeviceOn() const { return deviceOn; }
    accessibility::ISpeechAssistance* speechSwitch() const { return speech; }
    hw::InternalController& modeController() { return *controller; }
    // Messages the queue handled, for tests that wait for the service thread.
    uint64_t handledCount() const { return m_handled.load(); }

protected:
    InstanceModeClientAM(std::unique_ptr<hw::InternalController> controller, accessibility::ISpeechAssistance* speech,
                         const TimedEventWorkerFactory& workerFactory);

private:
    bool connected = false;
    bool deviceOn = false;
    std::unique_ptr<hw::InternalController> controller;
    std::unique_ptr<QueuedMessageWorker> messageQueue;
    accessibility::ISpeechAssistance* speech;
    std::atomic<uint64_t> m_handled{0};
};

template <int N> class InstanceModeClient final : public InstanceModeClientAM {
public:
    InstanceModeClient(accessibility::ISpeechAssistance* speech, const TimedEventWorkerFactory& workerFactory);
};

extern template class MidiModeClient<2>;
extern template class MidiModeClient<3>;
extern template class InstanceModeClient<2>;
extern template class InstanceModeClient<3>;

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM

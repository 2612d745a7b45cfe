#pragma once

// An A/M keyboard controller over a simulated A49 for the controller's tests: settings the test gives and a saver
// that records, a recording SysEx sender in place of the keyboard's port, a DAW port that is only named, hand-run
// workers (or the service thread's), and a client table in which the two mode clients are found.

#include "AMTestSupport.h"
#include "KeyboardControllerFixture.h"

#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMModeClients.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/DirixAM_MK1.h"

#include "OV/DeviceIds.h"
#include "OV/TestSupport/Devices/ModelTestSupport.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace OV::dawcontrol::hw::amtesting {

using plenara_dirix::mk1_AM::CMMSysExErrorCode;
using plenara_dirix::mk1_AM::DirixAM_MK1;
namespace cmm = OV::hw::plenara_dirix::mk1_am::cmm;

// The report layout of the A keyboards.
inline std::vector<uint8_t> dirixADescriptor() {
    using QHL2::Testing::ReportKind;
    return QHL2::Testing::descriptorOf({{ReportKind::Input, 1, 29},
                                         {ReportKind::Output, 0x80, 21},
                                         {ReportKind::Output, 0xA0, 2},
                                         {ReportKind::Output, 0xF4, 32},
                                         {ReportKind::Output, 0xE0, 255},
                                         {ReportKind::Feature, 0xD0, 32},
                                         {ReportKind::Feature, 0xF8, 10}});
}

// Settings with n templates named "T0", "T1", ...; the active index when given.
inline cmm::Settings settingsWith(std::size_t count, boost::optional<uint64_t> active) {
    cmm::Settings settings;
    for (std::size_t n = 0; n < count; ++n) {
        cmm::Template added;
        added.name = "T" + std::to_string(n);
        settings.templates.push_back(added);
    }
    settings.activeTemplateIndex = active;
    return settings;
}

// A speech switch that says when it goes.
class WatchedSpeech final : public accessibility::ISpeechAssistance {
public:
    explicit WatchedSpeech(std::atomic<bool>& gone) : m_gone(gone) {}
    ~WatchedSpeech() override { m_gone.store(true); }
    void toggle() override {}
    bool isEnabled() const override { return false; }
    void speakResult(std::future<std::string>) override {}
    void speak(const std::string&) override {}

private:
    std::atomic<bool>& m_gone;
};

class AMKeyboardFixture : public QHL2::Testing::ModelFixture {
protected:
    ~AMKeyboardFixture() override { unplugAndDestroy(); }

    struct Setup {
        boost::optional<cmm::Settings> stored;
        // Empty: hand-run workers.
        TimedEventWorkerFactory workerFactory;
    };

    std::shared_ptr<DirixAM_MK1<2>> makeKeyboard(Setup setup = {}) {
        auto device = std::make_shared<QHL2::Plenara::DirixA::Device>();
        TimedEventWorkerFactory factory = setup.workerFactory ? setup.workerFactory : workers.factory();
        keyboard = std::make_shared<DirixAM_MK1<2>>(
            std::make_unique<WatchedSpeech>(speechGone), device, factory,
            std::make_shared<testing::NamedPort>("Plenara Dirix A DAW"), [stored = setup.stored] { return stored; },
            [this](const cmm::Settings& settings) {
                const std::lock_guard lock(m_mutex);
                saved.push_back(settings);
                savedWhileSpeechAlive.push_back(!speechGone.load());
            },
            [this] {
                return plenara_dirix::mk1_AM::SysExSender([this](const QHL2::MIDI::SysEx& message) {
                    const std::lock_guard lock(m_mutex);
                    sysex.push_back(message.data);
                    return sysexAnswer;
                });
            },
            [this](CMMSysExErrorCode code) {
                const std::lock_guard lock(m_mutex);
                errors.push_back(code);
            });
        keyboard->setClientManager(&clients);
        return keyboard;
    }

    // The mode clients' entries in the table (so that the controller finds them), the unit plugged and started.
    void plugAndStart(uint16_t product = DeviceIds::Product::kPlenaraDirixA49) {
        midiClient = clients.add(plenara_dirix::mk1_AM::midiModeClientProperties());
        instanceClient = clients.add(plenara_dirix::mk1_AM::instanceModeClientProperties());
        keyboard->createInternalClients(keyboard);
        unit = plugModel(QHL2::Testing::modelDevice(product, dirixADescriptor(), "AM-1"));
        keyboard->setDeviceWait([](std::chrono::milliseconds) {});
        ASSERT_TRUE(keyboard->connectDeviceCallbacks());
        ASSERT_TRUE(keyboard->onDeviceAdded(unit->description().path));
    }

    void unplugAndDestroy() {
        if (keyboard != nullptr) {
            if (keyboard->isDevicePresent())
                keyboard->onDeviceRemoved();
            keyboard->setClientManager(nullptr);
            keyboard.reset();
        }
        if (unit != nullptr) {
            m_bus->unplug(unit->description().path);
            unit.reset();
        }
    }

    std::vector<std::vector<uint8_t>> ledReports() const { return outputs(*unit, 0x80); }
    uint8_t deviceLed(uint32_t led) const { return keyboard->wrappedDevice()->getLEDs()->ledByte(led); }
    std::vector<cmm::Settings> savedSettings() {
        const std::lock_guard lock(m_mutex);
        return saved;
    }
    std::vector<std::vector<uint8_t>> sentSysEx() {
        const std::lock_guard lock(m_mutex);
        return sysex;
    }

    HandWorkers workers;
    standins::RecordingClientTable clients;
    std::shared_ptr<DirixAM_MK1<2>> keyboard;
    std::shared_ptr<QHL2::Testing::SimulatedDevice> unit;
    std::atomic<bool> speechGone{false};
    std::vector<cmm::Settings> saved;
    std::vector<bool> savedWhileSpeechAlive;
    std::vector<std::vector<uint8_t>> sysex;
    std::optional<CMMSysExErrorCode> sysexAnswer;
    std::vector<CMMSysExErrorCode> errors;
    uint64_t midiClient = 0;
    uint64_t instanceClient = 0;

private:
    std::mutex m_mutex;
};

} // namespace OV::dawcontrol::hw::amtesting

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
// A speech switch that is on, keeps what it was asked to say and says when it goes.
class WatchedSpeech final : public accessibility::ISpeechAssistance {
public:
    WatchedSpeech(std::atomic<bool>& gone, std::vector<std::string>& spoken) : m_gone(gone), m_spoken(spoken) {}
    ~WatchedSpeech() override { m_gone.store(true); }
    void toggle() override {}
    bool isEnabled() const override { return true; }
    void speakResult(std::future<std::string> text) override { m_spoken.push_back(text.get()); }
    void speak(const std::string& text) override { m_spoken.push_back(text); }

private:
    std::atomic<bool>& m_gone;
    std::vector<std::string>& m_spoken;
};

// An in-process client that only has its properties.
class StubClient final : public QHL2::SERVER::InternalClient {
public:
    explicit StubClient(const QHL2::SERVER::ClientProperties& properties) : InternalClient(0, 0, {}) {
        m_properties = properties;
    }
    void handleMessage(QHL2::Message&) override {}
};

inline QHL2::SERVER::ClientProperties dawControlProperties() {
    return {QHL2::makeFourCC('G', 'D', 'A', 'W'),
            QHL2::makeFourCC('D', 'A', 'W', 'c'),
            QHL2::FourCC::Primary,
            0,
            2,
            "Generic DAW"};
}
inline QHL2::SERVER::ClientProperties mackieProperties() {
    return {QHL2::makeFourCC('M', 'C', 'U', 'D'),
            QHL2::makeFourCC('M', 'C', 'U', 'c'),
            QHL2::FourCC::Primary,
            0,
            2,
            "MCU DAW"};
}
inline QHL2::SERVER::ClientProperties applicationProperties(const std::string& name) {
    return {QHL2::makeFourCC('O', 'v', 'P', 'D'), 0x77, QHL2::FourCC::Primary, 1, 0, name};
}

// The controller with the key values the test sets and, when asked, the two DAW-side clients.
class TestedAMKeyboard final : public DirixAM_MK1<2> {
public:
    using DirixAM_MK1<2>::DirixAM_MK1;
    bool getValueU(uint32_t valueId, uint32_t& value) override {
        if (valueId == QHL2::FourCC::Keys && keys) {
            value = *keys;
            return true;
        }
        if (valueId == QHL2::makeFourCC('R', 'K', 'e', 'y') && rootKey) {
            value = *rootKey;
            return true;
        }
        return DirixAM_MK1<2>::getValueU(valueId, value);
    }
    std::optional<uint32_t> keys;
    std::optional<uint32_t> rootKey;
    bool withDawSide = false;

protected:
    DawSideClients makeDawSideClients() override {
        if (!withDawSide)
            return {};
        return {std::make_shared<StubClient>(dawControlProperties()), std::make_shared<StubClient>(mackieProperties())};
    }
};

class AMKeyboardFixture : public QHL2::Testing::ModelFixture {
protected:
    ~AMKeyboardFixture() override { unplugAndDestroy(); }

    struct Setup {
        boost::optional<cmm::Settings> stored;
        // Empty: hand-run workers.
        TimedEventWorkerFactory workerFactory;
    };

    std::shared_ptr<TestedAMKeyboard> makeKeyboard(Setup setup = {}) {
        auto device = std::make_shared<QHL2::Plenara::DirixA::Device>();
        TimedEventWorkerFactory factory = setup.workerFactory ? setup.workerFactory : workers.factory();
        keyboard = std::make_shared<TestedAMKeyboard>(
            std::make_unique<WatchedSpeech>(speechGone, spoken), device, factory, dawPort,
            [stored = setup.stored] { return stored; },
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
    void plugAndStart(uint16_t product = DeviceIds::Product::kPlenaraDirixA49, uint16_t firmware = 0x0102) {
        if (keyboard->withDawSide) {
            dawClient = clients.add(dawControlProperties());
            mackieClient = clients.add(mackieProperties());
        }
        midiClient = clients.add(plenara_dirix::mk1_AM::midiModeClientProperties());
        instanceClient = clients.add(plenara_dirix::mk1_AM::instanceModeClientProperties());
        keyboard->createInternalClients(keyboard);
        QHL2::Testing::SimulatedDeviceDescription description =
            QHL2::Testing::modelDevice(product, QHL2::Testing::smallKeyboardDescriptor(30), "AM-1");
        description.revision = firmware;
        unit = plugModel(description);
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
    std::shared_ptr<testing::NamedPort> dawPort = std::make_shared<testing::NamedPort>("Plenara Dirix A DAW");
    standins::RecordingClientTable clients;
    std::shared_ptr<TestedAMKeyboard> keyboard;
    std::shared_ptr<QHL2::Testing::SimulatedDevice> unit;
    std::atomic<bool> speechGone{false};
    std::vector<std::string> spoken; // only from the test's thread
    std::vector<cmm::Settings> saved;
    std::vector<bool> savedWhileSpeechAlive;
    std::vector<std::vector<uint8_t>> sysex;
    std::optional<CMMSysExErrorCode> sysexAnswer;
    std::vector<CMMSysExErrorCode> errors;
    uint64_t midiClient = 0;
    uint64_t dawClient = 0;
    uint64_t mackieClient = 0;
    uint64_t instanceClient = 0;

private:
    std::mutex m_mutex;
};

} // namespace OV::dawcontrol::hw::amtesting

#pragma once

// A V-OZ2 controller over a simulated unit for the controller's tests: recording DAW servers, settings that the
// test gives, DAW ports that are only named, a tick the test runs by hand (or the service thread's), and the unit's
// bulk screens, whose frames a sink decodes into what each display shows.

#include "OV/dawcontrol/hw/DormantDawServer.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/DirixS_MK2.h"

#include "HandTick.h"
#include "RecordingDawServer.h"
#include "StandInControllers.h"

#include "OV/Dawlink/PlenaraDirixMK2.h"
#include "OV/DeviceIds.h"
#include "OV/QHL2/SERVER/midi/MIDIDevice.h"
#include "OV/TestSupport/ColourScreenFrames.h"
#include "OV/TestSupport/Devices/ModelTestSupport.h"
#include "OV/TestSupport/Devices/PlenaraDirixMK2Unit.h"
#include "OV/TestSupport/GoldenPngSupport.h"

#include "OV/dawcontrol/hw/gui/DisplayResources.h"

#include "OV/QHL2/DeviceCatalog.h"
#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/InterfaceDescriptor.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OV::dawcontrol::hw::testing {

using plenara_dirix::mk2::DirixS_MK2;

// The widget library started once for the test binary with the displays' style sheets, fonts and pictures, which the
// keyboard's pages draw with.
class KeyboardDisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QWL::isWidgetLibraryInitialised())
            QWL::Init_QWL();
        gui::registerDisplayResources();
    }
};

inline const ::testing::Environment* const kKeyboardDisplayEnvironment =
    ::testing::AddGlobalTestEnvironment(new KeyboardDisplayEnvironment);

// The user data of a unit with this device id.
inline std::vector<uint8_t> userDataWithDeviceId(uint8_t deviceId) {
    constexpr uint32_t kFamily = uint32_t(DeviceIds::Product::kPlenaraDirixS49MK2) << 16;
    std::vector<uint8_t> bytes = QHL2::Testing::userDataReport(kFamily | 2);
    bytes[5] = deviceId;
    bytes[6] = 80;
    bytes[7] = 100;
    return bytes;
}

// A DAW port that only has its name and whether it is open.
class NamedPort final : public QHL2::SERVER::MIDIDevice {
public:
    explicit NamedPort(std::string name) : m_name(std::move(name)) {}
    bool open(const QHL2::USBDeviceInfo&) override {
        setOpen(true);
        return true;
    }
    void close() override { setOpen(false); }
    std::wstring portName() const override { return std::wstring(m_name.begin(), m_name.end()); }
    void send(uint8_t, std::span<const uint8_t> packet) override {
        const std::lock_guard lock(m_sentLock);
        m_sent.emplace_back(packet.begin(), packet.end());
    }
    // The packets sent to the DAW side, in order.
    std::vector<std::vector<uint8_t>> sent() const {
        const std::lock_guard lock(m_sentLock);
        return m_sent;
    }
    void clearSent() {
        const std::lock_guard lock(m_sentLock);
        m_sent.clear();
    }
    const std::string& name() const { return m_name; }
    // MIDI arriving from the DAW side.
    void receive(std::vector<uint8_t> bytes) { deliverInput(kSecondPort, 0, bytes.data(), uint32_t(bytes.size()), 0); }

private:
    std::string m_name;
    mutable std::mutex m_sentLock;
    std::vector<std::vector<uint8_t>> m_sent;
};

class SilentSpeech final : public accessibility::ISpeechAssistance {
public:
    void toggle() override { m_enabled = !m_enabled; }
    bool isEnabled() const override { return m_enabled; }
    // Computes the deferred text and keeps it as spoken.
    void speakResult(std::future<std::string> text) override { speak(text.get()); }
    void speak(const std::string& text) override {
        const std::lock_guard lock(m_spokenLock);
        m_spoken.push_back(text);
    }
    std::vector<std::string> spoken() const {
        const std::lock_guard lock(m_spokenLock);
        return m_spoken;
    }

private:
    bool m_enabled = false;
    mutable std::mutex m_spokenLock;
    std::vector<std::string> m_spoken;
};

// Where one colour frame that reached the bulk interface draws: the screen and the region.
struct Handed {
    unsigned display;
    QHL2::Rect rectangle;
};

// The unit's two colour screens as its bulk interface receives them: each frame the display update thread sends is
// decoded as the screens would put it together, so that a test looks at what they show.
class BulkScreenSink {
public:
    // Observes the bulk unit's display writes from now on.
    void attach(QHL2::Testing::SimulatedDevice& bulkUnit) {
        bulkUnit.setWriteObserver([this](const Platform::SimulatedHostWrite& write) {
            if (write.op == Platform::SimulatedRequestOp::IoControl &&
                write.code == Platform::DriverCode::kBulkDisplayData)
                receive(write.bytes);
        });
    }

    std::vector<Handed> handed() const {
        const std::lock_guard lock(m_mutex);
        return m_handed;
    }
    // Frames that were not whole run-encoded frames of a screen.
    std::size_t brokenFrames() const {
        const std::lock_guard lock(m_mutex);
        return m_broken;
    }
    bool waitForHanded(std::size_t count, std::chrono::milliseconds deadline) const {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, deadline, [&] { return m_handed.size() >= count; });
    }
    // What the screen shows now, in RGB565, row by row.
    std::vector<uint16_t> shown(unsigned display) const {
        const std::lock_guard lock(m_mutex);
        return m_screens.screen(display);
    }
    // What the screen shows now, each channel widened from RGB565.
    void copyFrame(unsigned display, UIA::Picture& copy) const {
        const std::lock_guard lock(m_mutex);
        const std::unique_ptr<UIA::Picture> shown = m_screens.picture(display);
        copy.setSize(480, 272, true);
        std::copy(shown->pixels(), shown->pixels() + 480 * 272, copy.pixels());
    }

private:
    void receive(const std::vector<uint8_t>& frame) {
        const std::lock_guard lock(m_mutex);
        if (!m_screens.apply(frame)) {
            ++m_broken;
        } else {
            const auto drawn = QHL2::Testing::ColourScreenFrames::drawnBy(frame);
            m_handed.push_back({drawn.screen, drawn.rectangle});
        }
        m_changed.notify_all();
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QHL2::Testing::ColourScreenFrames m_screens;
    std::vector<Handed> m_handed;
    std::size_t m_broken = 0;
};

// The controller under test; its update thread stops before the test's objects go.
class TestedKeyboard final : public DirixS_MK2 {
public:
    using DirixS_MK2::DirixS_MK2;
    ~TestedKeyboard() override { hardwarePageManager().setRunning(false); }
};

// A stored template of the name with its pages' default knobs numbered from firstKnob (per page) and default buttons.
inline plenara_dirix::mk2::cmm::Template namedTemplate(const std::string& name, uint8_t firstKnob,
                                                       std::size_t pages = 4) {
    namespace cmm = plenara_dirix::mk2::cmm;
    cmm::Template made;
    cmm::setName(made.name, name);
    for (std::size_t page = 0; page < pages; ++page) {
        cmm::Page added;
        for (std::size_t slot = 0; slot < cmm::Page::kSlotCount; ++slot) {
            added.knobs[slot] = cmm::defaultKnob();
            added.knobs[slot].number = uint8_t(firstKnob + slot);
            added.buttons[slot] = cmm::defaultButton();
        }
        made.pages.push_back(added);
    }
    return made;
}

// What a keyboard is made with in a test, and what it leaves to look at.
struct KeyboardSetup {
    boost::optional<plenara_dirix::mk2::cmm::Settings> stored;
    // Empty: the test ticks by hand through tick().
    DirixS_MK2::TimerFactory timerFactory;
};

// The keyboard's four DAW servers, each of an integration that is not built (the base's behaviour): a test of one
// link puts that link's server in its place.
inline DirixS_MK2::DawServers dormantDawServers(IControllerHandle& handle) {
    DirixS_MK2::DawServers servers;
    servers.cubase = std::make_unique<DormantDawServer>(handle);
    servers.live = std::make_unique<DormantDawServer>(handle);
    servers.generic = std::make_unique<DormantDawServer>(handle);
    servers.mackie = std::make_unique<DormantDawServer>(handle);
    return servers;
}

class KeyboardControllerFixture : public QHL2::Testing::ModelFixture {
protected:
    ~KeyboardControllerFixture() override { unplugAndDestroy(); }

    std::shared_ptr<TestedKeyboard> makeKeyboard(KeyboardSetup setup = {}) {
        DirixS_MK2::Parts parts;
        parts.speech = std::make_unique<SilentSpeech>();
        parts.device = std::make_shared<QHL2::Plenara::DirixMK2::Device>();
        parts.device->bulkDisplay().setWait([](std::chrono::milliseconds) {}); // no bulk interface to wait for
        parts.timerFactory = setup.timerFactory ? setup.timerFactory : handTick.factory();
        parts.dawPortMaker = [this](const std::string& name) {
            auto port = std::make_shared<NamedPort>(name);
            madePorts.push_back(port);
            return port;
        };
        parts.dawPort = parts.dawPortMaker(plenara_dirix::mk2::dawPortName(0));
        parts.settingsLoader = [stored = setup.stored] { return stored; };
        parts.settingsWriter = [this](const plenara_dirix::mk2::cmm::Settings& settings) {
            saved.push_back(settings);
            return true;
        };
        parts.dawServers = dawServerMaker ? dawServerMaker : [this](IControllerHandle& handle) {
            DirixS_MK2::DawServers servers;
            auto make = [&](RecordingDawServer*& kept) {
                auto server = std::make_unique<RecordingDawServer>(handle);
                kept = server.get();
                return server;
            };
            servers.cubase = make(cubase);
            servers.live = make(live);
            servers.generic = make(generic);
            servers.mackie = make(mackie);
            return servers;
        };
        keyboard = std::make_shared<TestedKeyboard>(std::move(parts));
        keyboard->setClientManager(&clients);
        return keyboard;
    }

    // Plugs the unit's bulk screens (decoded by `displays`; not with `withBulkScreens` false) and the unit with the
    // device id, and runs the arrival as the device manager does; then the internal clients (the mode 'MIDI').
    void plugAndStart(uint8_t deviceId = 0, const std::string& serial = "KB-1", bool withBulkScreens = true) {
        ASSERT_NO_FATAL_FAILURE(plugUnitAndArrive(deviceId, serial, withBulkScreens));
        // The MIDI-mapping client's stand-in, which the mode 'MIDI' gives the focus.
        QHL2::SERVER::ClientProperties mapping;
        mapping.owner = QHL2::makeFourCC('S', 'r', 'v', 'c');
        mapping.serial = QHL2::makeFourCC('M', 'a', 'p', 'H');
        mapping.type = QHL2::makeFourCC('S', 'M', 'a', 'p');
        mapping.flags = 2;
        mapping.name = "MIDI Mapping";
        mappingClient = clients.add(mapping);
        keyboard->createInternalClients(keyboard);
    }

    // The keyboard with its clients in the agent's client table (the MIDI-mapping and instance-mode clients), then
    // the unit's arrival.
    void startOnClientTable(QHL2::SERVER::ClientManager& table) {
        makeKeyboard();
        keyboard->setClientManager(&table);
        keyboard->createInternalClients(keyboard);
        ASSERT_NO_FATAL_FAILURE(plugUnitAndArrive());
    }

    // Plugs the unit's bulk screens (unless `withBulkScreens` is false) and the unit with the device id, and runs
    // the arrival as the device manager does.
    void plugUnitAndArrive(uint8_t deviceId = 0, const std::string& serial = "KB-1", bool withBulkScreens = true) {
        if (withBulkScreens)
            plugBulkScreens(serial);
        unit = plugModel(QHL2::Testing::modelDevice(DeviceIds::Product::kPlenaraDirixS49MK2,
                                                    QHL2::Testing::dirixMK2Descriptor(), serial));
        unit->setFeatureReport(userDataWithDeviceId(deviceId));
        keyboard->setDeviceWait([](std::chrono::milliseconds) {});
        ASSERT_TRUE(keyboard->connectDeviceCallbacks());
        ASSERT_TRUE(keyboard->onDeviceAdded(unit->description().path));
    }

    // The keyboard's end on a client table that holds its clients: the unit's removal while it is there, the table
    // lets go of the clients (their pages go), then the keyboard goes.
    void endOnClientTable(QHL2::SERVER::ClientManager& table) {
        if (keyboard == nullptr)
            return;
        if (keyboard->isDevicePresent())
            keyboard->onDeviceRemoved();
        table.removeClientsOfDevice(keyboard.get());
        keyboard->setClientManager(nullptr);
        keyboard.reset();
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
        if (bulkUnit != nullptr) {
            m_bus->unplug(bulkUnit->description().path);
            bulkUnit.reset();
        }
    }

    // The unit's class-driver interface, which carries the colour frames of both screens.
    void plugBulkScreens(const std::string& serial) {
        constexpr uint16_t kProduct = DeviceIds::Product::kPlenaraDirixS49MK2;
        Platform::SimulatedDeviceDescription bulk =
            QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::ClassDriver, serial, kProduct);
        const QHL2::InterfaceDescriptor* record =
            QHL2::findCatalogRecord(DeviceIds::kVendorId, kProduct, QHL2::kVendorUSB);
        ASSERT_NE(record, nullptr);
        bulk.interfaceClass = record->windowsId == QHL2::ovdfuGuidMagic()
                                  ? std::string(DeviceIds::kOvbdInterfaceGuid)
                                  : std::string(record->windowsId.data(), record->windowsId.size());
        bulkUnit = plug(bulk);
        displays.attach(*bulkUnit);
    }

    // What both screens show once no frame came for a second (frames of the blank ground may come before the page's,
    // and its own changes after), against the goldens "<name>-left.png" and "<name>-right.png".
    void expectScreensShow(const std::string& name) {
        std::size_t seen = displays.handed().size();
        while (displays.waitForHanded(seen + 1, std::chrono::seconds(1)))
            seen = displays.handed().size();
        EXPECT_EQ(displays.brokenFrames(), 0u);
        for (unsigned display = 0; display < 2; ++display) {
            UIA::Picture frame;
            displays.copyFrame(display, frame);
            QWL::Testing::expectGoldenPng(frame, name + (display == 0 ? "-left.png" : "-right.png"));
        }
    }

    // One tick by hand; false when no tick is subscribed.
    bool tick() { return handTick(); }

    // The output reports of one id written to the unit, each cut to `length` bytes (id included).
    std::vector<std::vector<uint8_t>> reports(uint8_t id, std::size_t length) const {
        std::vector<std::vector<uint8_t>> result;
        for (const auto& report : outputs(*unit, id))
            result.emplace_back(report.begin(), report.begin() + std::ptrdiff_t(std::min(length, report.size())));
        return result;
    }

    standins::RecordingClientTable clients;
    std::shared_ptr<TestedKeyboard> keyboard;
    std::shared_ptr<QHL2::Testing::SimulatedDevice> unit;
    std::shared_ptr<QHL2::Testing::SimulatedDevice> bulkUnit;
    BulkScreenSink displays;
    std::vector<std::shared_ptr<NamedPort>> madePorts;
    std::vector<plenara_dirix::mk2::cmm::Settings> saved;
    // Set before makeKeyboard: the keyboard's DAW servers; empty: recording servers (the four below).
    DirixS_MK2::DawServerMaker dawServerMaker;
    RecordingDawServer* cubase = nullptr;
    RecordingDawServer* live = nullptr;
    RecordingDawServer* generic = nullptr;
    RecordingDawServer* mackie = nullptr;
    HandTick handTick;
    int& subscriptions = handTick.subscriptions;
    uint64_t mappingClient = 0;
};

} // namespace OV::dawcontrol::hw::testing

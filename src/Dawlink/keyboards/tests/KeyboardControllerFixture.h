#pragma once

// A V-OZ2 controller over a simulated unit for the controller's tests: recording DAW servers, settings that the
// test gives, DAW ports that are only named, a tick the test runs by hand (or the service thread's), and the two
// displays replaced by a sink that keeps each display's last frame.

#include "OV/dawcontrol/hw/plenara_dirix/mk2/DirixS_MK2.h"

#include "HandTick.h"
#include "RecordingDawServer.h"
#include "StandInControllers.h"

#include "OV/Dawlink/PlenaraDirixMK2.h"
#include "OV/DeviceIds.h"
#include "OV/TestSupport/Devices/ModelTestSupport.h"
#include "OV/TestSupport/Devices/PlenaraDirixMK2Unit.h"
#include "midi/MIDIDevice.h"

#include "OV/QHL2/Interfaces.h"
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
    void send(uint8_t, std::span<const uint8_t>) override {}
    const std::string& name() const { return m_name; }
    // MIDI arriving from the DAW side.
    void receive(std::vector<uint8_t> bytes) { deliverInput(kSecondPort, 0, bytes.data(), uint32_t(bytes.size()), 0); }

private:
    std::string m_name;
};

class SilentSpeech final : public accessibility::ISpeechAssistance {
public:
    void toggle() override { m_enabled = !m_enabled; }
    bool isEnabled() const override { return m_enabled; }
    void speakResult(std::future<std::string>) override {}
    void speak(const std::string&) override {}

private:
    bool m_enabled = false;
};

// One picture handed to a display: the display and the rectangle.
struct Handed {
    unsigned display;
    QHL2::Rect rectangle;
};

// The two displays: each keeps its last frame (480 x 272) with every handed rectangle copied in.
class FrameSink final : public QHL2::Interfaces::LCDDisplay {
public:
    FrameSink() {
        for (UIA::Picture& frame : m_frames) {
            frame.setSize(480, 272, true);
            frame.fill(0);
        }
    }
    uint32_t getDisplayCount() const override { return 2; }
    uint32_t getPixelFormat() const override { return QHL2::Interfaces::kColourRunsFormat; }
    float getContrast(uint32_t) override { return 0.5f; }
    bool setContrast(uint32_t, float) override { return true; }
    uint32_t getBrightness(uint32_t) override { return m_brightness; }
    bool setBrightness(uint32_t, uint32_t value) override {
        m_brightness = value;
        return true;
    }
    bool isInverted(uint32_t) override { return false; }
    bool setInverted(uint32_t, bool) override { return true; }
    bool sendPicture(uint32_t, const UIA::Picture&, uint32_t, const QHL2::Rect*) override { return false; }
    bool sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const QHL2::Rect* rect,
                            const UIA::Picture*) override {
        const std::lock_guard lock(m_mutex);
        if (screen < 2 && rect != nullptr) {
            for (int32_t y = rect->y0; y < rect->y1; ++y)
                for (int32_t x = rect->x0; x < rect->x1; ++x)
                    m_frames[screen].pixels()[y * 480 + x] = picture.pixels()[y * picture.width() + x];
            m_handed.push_back({screen, *rect});
        }
        m_changed.notify_all();
        return true;
    }
    bool auxiliaryUpload() override { return false; }

    std::vector<Handed> handed() const {
        const std::lock_guard lock(m_mutex);
        return m_handed;
    }
    bool waitForHanded(std::size_t count, std::chrono::milliseconds deadline) const {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, deadline, [&] { return m_handed.size() >= count; });
    }
    // The display's last frame.
    void copyFrame(unsigned display, UIA::Picture& copy) const {
        const std::lock_guard lock(m_mutex);
        copy.setSize(480, 272, true);
        std::copy(m_frames[display].pixels(), m_frames[display].pixels() + 480 * 272, copy.pixels());
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::array<UIA::Picture, 2> m_frames;
    std::vector<Handed> m_handed;
    uint32_t m_brightness = 0;
};

// The controller with its displays replaced by the sink.
class TestedKeyboard final : public DirixS_MK2 {
public:
    using DirixS_MK2::DirixS_MK2;
    // The update thread draws into the sink: it stops before the sink goes.
    ~TestedKeyboard() override { hardwarePageManager().setRunning(false); }
    QHL2::Interfaces::LCDDisplay* getLCDDisplay() override { return &displays; }
    FrameSink displays;
};

// What a keyboard is made with in a test, and what it leaves to look at.
struct KeyboardSetup {
    boost::optional<plenara_dirix::mk2::cmm::Settings> stored;
    // Empty: the test ticks by hand through tick().
    DirixS_MK2::TimerFactory timerFactory;
};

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
        parts.dawServers = [this](IControllerHandle& handle) {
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

    // Plugs a unit with the device id and runs the arrival as the device manager does; then the internal clients
    // (the mode 'MIDI').
    void plugAndStart(uint8_t deviceId = 0, const std::string& serial = "KB-1") {
        unit = plugModel(QHL2::Testing::modelDevice(DeviceIds::Product::kPlenaraDirixS49MK2, QHL2::Testing::dirixMK2Descriptor(), serial));
        unit->setFeatureReport(userDataWithDeviceId(deviceId));
        keyboard->setDeviceWait([](std::chrono::milliseconds) {});
        ASSERT_TRUE(keyboard->connectDeviceCallbacks());
        ASSERT_TRUE(keyboard->onDeviceAdded(unit->description().path));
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
    std::vector<std::shared_ptr<NamedPort>> madePorts;
    std::vector<plenara_dirix::mk2::cmm::Settings> saved;
    RecordingDawServer* cubase = nullptr;
    RecordingDawServer* live = nullptr;
    RecordingDawServer* generic = nullptr;
    RecordingDawServer* mackie = nullptr;
    HandTick handTick;
    int& subscriptions = handTick.subscriptions;
    uint64_t mappingClient = 0;
};

} // namespace OV::dawcontrol::hw::testing

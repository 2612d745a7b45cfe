#pragma once

// The S-MK1 and groove box MK3 controllers over simulated units for the controllers' tests: recording DAW servers
// (two, so that the fan-out's order shows), a tick the test runs by hand (or the service thread's), a private
// settings folder, the MK3's two displays replaced by a record of the frames handed to them, and the event and
// client messages the tests send.

#include "OV/dawcontrol/hw/brakka/mk3/BrakkaMK3.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1/DirixS_MK1.h"

#include "../../devices/tests/GrooveBoxTestSupport.h"
#include "../../hw/tests/BarPage.h"
#include "HandTick.h"
#include "KeyboardControllerFixture.h"
#include "RecordingDawServer.h"
#include "StandInControllers.h"

#include "OV/Dawlink/AgentDirixMK1.h"
#include "OV/DeviceIds.h"
#include "OV/QHL2/SERVER/devices/PlenaraKeyboardDevice.h"
#include "OV/TestSupport/SettingsTestFolder.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/dawcontrol/hw/HardwarePage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OV::dawcontrol::hw::testing {

using brakka::mk3::BrakkaMK3;
using plenara_dirix::mk1::DirixS_MK1;

// The MK3's two displays as a record of the rectangles handed to them: its tests ask only whether and when frames
// arrive, not what they show.
class HandedFrames final : public QHL2::Interfaces::LCDDisplay {
public:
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
    bool sendPictureChanges(uint32_t screen, const UIA::Picture&, const QHL2::Rect* rect,
                            const UIA::Picture*) override {
        const std::lock_guard lock(m_mutex);
        if (screen < 2 && rect != nullptr)
            m_handed.push_back({screen, *rect});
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

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Handed> m_handed;
    uint32_t m_brightness = 0;
};

// The MK3 with its displays replaced by the record.
class TestedGrooveBox final : public BrakkaMK3 {
public:
    using BrakkaMK3::BrakkaMK3;
    // The update thread draws into the sink: it stops before the sink goes.
    ~TestedGrooveBox() override { hardwarePageManager().setRunning(false); }
    QHL2::Interfaces::LCDDisplay* getLCDDisplay() override { return &displays; }
    HandedFrames displays;
};

// A page of the DAW side: a bar page under the id.
class DawPage final : public HardwarePage {
public:
    DawPage(IControllerHandle& handle, GP::InternedString id) : HardwarePage(handle, {}, 0), m_id(id) {}
    void attach() override {
        if (context() != nullptr)
            context()->pushPage(std::make_unique<BarPage>(m_id)).wait();
    }
    GP::InternedString id() const override { return m_id; }
    bool yieldsToDaw() const override { return true; }
    bool secondFlag() const override { return false; }

private:
    GP::InternedString m_id;
};

// A client of an application with that name and kind word; 'prmy', so that it takes the focus in 'APP '.
inline QHL2::SERVER::ClientProperties namedClient(const std::string& name, uint32_t owner = 0x41707031,
                                                  uint32_t kind = 0) {
    return standins::applicationClient(name, owner, kind);
}

// An 'lU' request: (LED, value) entries of 4 bytes (LED in bytes 0-1, one unused byte, the value).
inline QHL2::Message ledListRequest(const std::vector<std::pair<uint16_t, uint8_t>>& leds) {
    constexpr std::size_t kEntries = QHL2::LEDFrame::kBytesOffset;
    QHL2::Message request(QHL2::makeCode('l', 'U'), kEntries + 4 * leds.size());
    request.setWord(QHL2::LEDFrame::kCountOffset, uint32_t(leds.size()));
    for (std::size_t i = 0; i < leds.size(); ++i) {
        request.setByte(kEntries + 4 * i, uint8_t(leds[i].first & 0xFF));
        request.setByte(kEntries + 4 * i + 1, uint8_t(leds[i].first >> 8));
        request.setByte(kEntries + 4 * i + 3, leds[i].second);
    }
    request.setRequestSize(QHL2::RecordFrame::requestSizeTo(kEntries + 4 * leds.size()));
    return request;
}

// A request of a code with one word ('Dsb' 'true' and the like).
inline QHL2::Message wordRequest(uint32_t code, uint32_t word) {
    QHL2::Message request(code, QHL2::WordFrame::kSubjectOffset + 4);
    request.setWord(QHL2::WordFrame::kSubjectOffset, word);
    request.setRequestSize(QHL2::RecordFrame::requestSizeTo(QHL2::WordFrame::kSubjectOffset + 4));
    return request;
}

// A 'PN' message of (pad, kind) entries (12 bytes each: pad, kind, pressure 0).
inline QHL2::Message padMessage(const std::vector<std::pair<uint32_t, uint32_t>>& pads) {
    constexpr std::size_t kEntrySize = QHL2::EventFrame::kPadEntrySize;
    QHL2::Message message(QHL2::Codes::PadEvents, QHL2::EventFrame::kEntriesOffset + kEntrySize * pads.size());
    message.setWord(QHL2::EventFrame::kCountOffset, uint32_t(pads.size()));
    for (std::size_t i = 0; i < pads.size(); ++i) {
        message.setWord(QHL2::EventFrame::kEntriesOffset + kEntrySize * i, pads[i].first);
        message.setWord(QHL2::EventFrame::kEntriesOffset + kEntrySize * i + 4, pads[i].second);
    }
    message.setRequestSize(
        QHL2::RecordFrame::requestSizeTo(QHL2::EventFrame::kEntriesOffset + kEntrySize * pads.size()));
    return message;
}

class AgentControllerFixture : public QHL2::Testing::ModelFixture {
protected:
    AgentControllerFixture() { GP::setRegistryRoot("Dawlink"); }
    ~AgentControllerFixture() override {
        unplugAndDestroy();
        GP::shutdownRegistry();
    }

    // The servers the controllers get: two recording ones, kept in `first` and `second`.
    std::function<std::vector<std::unique_ptr<DawControlServer>>(IControllerHandle&)> recordingServers() {
        return [this](IControllerHandle& handle) {
            std::vector<std::unique_ptr<DawControlServer>> servers;
            auto one = std::make_unique<RecordingDawServer>(handle);
            auto two = std::make_unique<RecordingDawServer>(handle);
            first = one.get();
            second = two.get();
            servers.push_back(std::move(one));
            servers.push_back(std::move(two));
            return servers;
        };
    }

    std::shared_ptr<DirixS_MK1> makeKeyboard(TimerFactory timer = {}) {
        DirixS_MK1::Parts parts;
        parts.device = QHL2::Plenara::DirixMK1::makeAgentDevice();
        parts.timerFactory = timer ? std::move(timer) : tick.factory();
        parts.dawServers = recordingServers();
        keyboard = std::make_shared<DirixS_MK1>(std::move(parts));
        keyboard->setClientManager(&clients);
        controller = keyboard;
        return keyboard;
    }

    std::shared_ptr<TestedGrooveBox> makeGrooveBox(TimerFactory timer = {}) {
        BrakkaMK3::Parts parts;
        parts.device = std::make_shared<QHL2::BrakkaMK3::Device>();
        parts.device->bulkDisplay().setWait([](std::chrono::milliseconds) {}); // no bulk interface to wait for
        parts.timerFactory = timer ? std::move(timer) : tick.factory();
        parts.dawServers = recordingServers();
        grooveBox = std::make_shared<TestedGrooveBox>(std::move(parts));
        grooveBox->setClientManager(&clients);
        controller = grooveBox;
        return grooveBox;
    }

    // Plugs a unit of the controller's model and runs the arrival as the device manager does.
    void plugAndStart() {
        ASSERT_NE(controller, nullptr);
        if (keyboard != nullptr) {
            unit = plugModel(QHL2::Testing::modelDevice(
                DeviceIds::Product::kPlenaraDirixS49MK1,
                QHL2::Testing::descriptorOf({{QHL2::Testing::ReportKind::Input, 1, 37},
                                             {QHL2::Testing::ReportKind::Output, 0x80, 25},
                                             {QHL2::Testing::ReportKind::Output, 0x82, 147},
                                             {QHL2::Testing::ReportKind::Output, 0xA0, 2},
                                             {QHL2::Testing::ReportKind::Feature, 0xD0, 32},
                                             {QHL2::Testing::ReportKind::Feature, 0xD8, 32}}),
                "SMK1-1"));
            unit->setFeatureReport(
                QHL2::Testing::userDataReport(uint32_t(DeviceIds::Product::kPlenaraDirixS49MK1) << 16 | 1));
        } else {
            unit = plugModel(QHL2::Testing::modelDevice(DeviceIds::Product::kBrakkaMK3,
                                                        QHL2::Testing::fullSizeDescriptor(), "MK3-1"));
        }
        controller->setDeviceWait([](std::chrono::milliseconds) {});
        ASSERT_TRUE(controller->connectDeviceCallbacks());
        ASSERT_TRUE(controller->onDeviceAdded(unit->description().path));
    }

    void unplugAndDestroy() {
        if (controller != nullptr) {
            if (controller->isDevicePresent())
                controller->onDeviceRemoved();
            controller->setClientManager(nullptr);
        }
        controller.reset();
        keyboard.reset();
        grooveBox.reset();
        if (unit != nullptr) {
            m_bus->unplug(unit->description().path);
            unit.reset();
        }
    }

    // A client in the table that then takes the focus.
    uint64_t focusNew(const QHL2::SERVER::ClientProperties& properties) {
        const uint64_t id = clients.add(properties);
        controller->changeFocus(id, false);
        return id;
    }

    // The device's LED byte (what the last flush stored).
    uint8_t deviceLed(uint32_t led) const { return controller->wrappedDevice()->getLEDs()->ledByte(led); }

    Platform::Testing::SettingsTestFolder settings;
    standins::RecordingClientTable clients;
    HandTick tick;
    std::shared_ptr<QHL2::SERVER::ControllerDeviceProxy> controller;
    std::shared_ptr<DirixS_MK1> keyboard;
    std::shared_ptr<TestedGrooveBox> grooveBox;
    std::shared_ptr<QHL2::Testing::SimulatedDevice> unit;
    RecordingDawServer* first = nullptr;
    RecordingDawServer* second = nullptr;
};

} // namespace OV::dawcontrol::hw::testing

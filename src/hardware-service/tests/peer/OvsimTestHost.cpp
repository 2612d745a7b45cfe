// A small host for the end-to-end test of the simulated device bus: it listens for device creators (ovsim) on
// the bus socket, discovers the HID interfaces of the maker and the class-driver interface of one catalog model,
// opens what arrives, and prints what happens, one line each:
//   listening <socket>, arrival <path>, opened <product> <serial>, feature <hex> (a HID device's feature report
//   0xD0 when it has one), report <hex>, event <type> <hex>,
//   display <hex>, wrote <ok|failed>, bulk <ok|failed>, removal <path>
// HID devices get an output report every 200 ms; class-driver devices one bulk write. Ends at the end of input.
// An S2 MK3 is opened as its controller device instead: its control events are printed (button <index> <0|1>,
// poti <index> <position>), a pressed button lights its LED, potentiometer 18 drives meter 0, and the LEDs are
// flushed after every change, so ovsim prints the LED reports.
// A V4 AD3 is opened as its controller device with both jog wheels in jog mode, motor on and 16 ticks; its
// jog-wheel events are printed (jog <deck> <delta> <touched>), and ovsim prints the torque and indicator reports.

#include "devices/HIDDevice.h"
#include "devices/OVUCDevice.h"
#include "devices/SpindraDevices.h"
#include "devices/USBDeviceFactory.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/DeviceCatalog.h"

#include "platform/devices/SimulatedBus.h"
#include "platform/pipes/PipeFolder.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

using namespace OV;
using namespace OV::QHL2;

namespace {

std::mutex g_outputMutex;

void say(const std::string& line) {
    std::lock_guard lock(g_outputMutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string hex(const uint8_t* bytes, size_t size) {
    std::string text;
    char cell[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(cell, sizeof cell, i == 0 ? "%02x" : " %02x", bytes[i]);
        text += cell;
    }
    return text;
}

// One opened HID device with its writer thread.
class HidClient {
public:
    explicit HidClient(const std::string& path) {
        m_device.setReportCallback(
            [](const HIDReport& report, int64_t) { say("report " + hex(report.buffer(), report.bufferSize())); });
        if (!m_device.open(path)) {
            say("open failed " + path);
            return;
        }
        say("opened " + m_device.info().product + " " + m_device.info().serialNumber);
        HIDReport userData(32, 0xD0);
        if (m_device.getWholeFeature(userData)) {
            say("feature " + hex(userData.buffer(), userData.bufferSize()));
        }
        m_device.startReading();
        m_writer = std::thread([this] { writeLoop(); });
    }
    ~HidClient() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_changed.notify_all();
        }
        if (m_writer.joinable()) {
            m_writer.join();
        }
        m_device.close();
    }

private:
    void writeLoop() {
        uint8_t counter = 1;
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            lock.unlock();
            const uint8_t data[3] = {counter, 2, 3};
            say(std::string("wrote ") +
                (m_device.writeOutputReport(HIDReport(0x80, data, sizeof data)) ? "ok" : "failed"));
            ++counter;
            lock.lock();
            m_changed.wait_for(lock, std::chrono::milliseconds(200), [this] { return m_stop; });
        }
    }

    HIDDevice m_device;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    std::thread m_writer;
};

// An S2 MK3 opened through its controller device; LED changes made on the input thread are flushed on a thread of
// its own.
class S2MK3Client {
public:
    explicit S2MK3Client(const std::string& path) {
        m_device.setEventCallback([this](const DeviceEvent& event) { onEvent(event); });
        if (!m_device.open(path)) {
            say("open failed " + path);
            return;
        }
        say("opened model " + m_device.info().product + " " + m_device.info().serialNumber);
        m_flusher = std::thread([this] { flushLoop(); });
        wake();
    }
    ~S2MK3Client() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_changed.notify_all();
        }
        if (m_flusher.joinable()) {
            m_flusher.join();
        }
        m_device.close();
    }

private:
    void onEvent(const DeviceEvent& event) {
        char line[64];
        auto& leds = *m_device.getLEDs();
        if (event.type == kButtonEvent) {
            std::snprintf(line, sizeof line, "button %u %d", event.index, event.boolValue() ? 1 : 0);
            say(line);
            Interfaces::LEDInfo info;
            if (leds.getLEDIndex(Interfaces::kButtonElement, event.index, info)) {
                event.boolValue() ? leds.setBrightness(info.index, 2) : leds.clearLED(info.index);
            }
            wake();
        } else if (event.type == kPotiEvent) {
            std::snprintf(line, sizeof line, "poti %u %.3f", event.index, double(event.floatValue()));
            say(line);
            if (event.index == 18) {
                m_device.getLevelMeter()->setLevel(0, event.floatValue(), false);
            }
            wake();
        }
    }
    void wake() {
        std::lock_guard lock(m_mutex);
        m_pending = true;
        m_changed.notify_all();
    }
    void flushLoop() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            m_changed.wait(lock, [this] { return m_stop || m_pending; });
            if (m_stop) {
                break;
            }
            m_pending = false;
            lock.unlock();
            m_device.flush(false);
            lock.lock();
        }
    }

    Spindra::DirixS2MK3::Device m_device;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_pending = false;
    bool m_stop = false;
    std::thread m_flusher;
};

class V4AD3Client {
public:
    explicit V4AD3Client(const std::string& path) {
        m_device.setEventCallback([](const DeviceEvent& event) {
            if (event.type == kJogwheelEvent) {
                char line[64];
                std::snprintf(line, sizeof line, "jog %u %d %u", event.index, event.intValue(), event.flag);
                say(line);
            }
        });
        auto& control = m_device.motorControl();
        for (int deck = 0; deck < 2; ++deck) {
            control.setHapticMode(deck, 1);
            control.setMotorOn(deck, true);
            control.setTickCount(deck, 16);
        }
        if (!m_device.open(path)) {
            say("open failed " + path);
            return;
        }
        say("opened model " + m_device.info().product + " " + m_device.info().serialNumber);
    }
    ~V4AD3Client() { m_device.close(); }

private:
    Spindra::DirixS4MK3::Device m_device;
};

class ClassClient {
public:
    explicit ClassClient(const std::string& path) {
        m_device.setDriverEventCallback([](const WinDriverEvent& event) {
            const auto payload = event.payload();
            char type[8];
            std::snprintf(type, sizeof type, "%02x", event.type());
            say(std::string("event ") + type + " " + hex(payload.data(), payload.size()));
        });
        if (!m_device.open(path)) {
            say("open failed " + path);
            return;
        }
        say("opened " + m_device.info().product + " " + m_device.info().serialNumber);
        m_device.startEventReading(OVUCDevice::kDisplayEvents, [](const uint8_t* payload, size_t length) {
            say("display " + hex(payload, length));
        });
        const uint8_t data[4] = {0xDE, 0xAD, 0xBE, 0xEF};
        say(std::string("bulk ") + (m_device.writeBulk(2, data, sizeof data) ? "ok" : "failed"));
    }
    ~ClassClient() { m_device.close(); }

private:
    OVUCDevice m_device;
};

// Arrivals and removals are handled here, off the bus's notification thread.
class Host {
public:
    void post(bool removed, std::string path, uint32_t kind) {
        std::lock_guard lock(m_mutex);
        m_work.push_back({removed, std::move(path), kind});
        m_changed.notify_all();
    }
    void run(const std::atomic<bool>& stop) {
        std::unique_lock lock(m_mutex);
        while (!stop || !m_work.empty()) {
            if (!m_changed.wait_for(lock, std::chrono::milliseconds(100), [this] { return !m_work.empty(); })) {
                continue;
            }
            const Work work = m_work.front();
            m_work.pop_front();
            lock.unlock();
            handle(work);
            lock.lock();
        }
        m_hid.clear();
        m_models.clear();
        m_class.clear();
    }

private:
    struct Work {
        bool removed;
        std::string path;
        uint32_t kind;
    };

    void handle(const Work& work) {
        if (work.removed) {
            say("removal " + work.path);
            m_hid.erase(work.path);
            m_models.erase(work.path);
            m_jogModels.erase(work.path);
            m_class.erase(work.path);
            return;
        }
        say("arrival " + work.path);
        USBDeviceInfo ids;
        parseDevicePath(work.path, ids);
        if (work.kind == kHID && ids.productId == DeviceIds::Product::kSpindraDirixS2MK3) {
            m_models[work.path] = std::make_unique<S2MK3Client>(work.path);
        } else if (work.kind == kHID && ids.productId == DeviceIds::Product::kSpindraDirixV4AD3) {
            m_jogModels[work.path] = std::make_unique<V4AD3Client>(work.path);
        } else if (work.kind == kHID) {
            m_hid[work.path] = std::make_unique<HidClient>(work.path);
        } else {
            m_class[work.path] = std::make_unique<ClassClient>(work.path);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Work> m_work;
    std::map<std::string, std::unique_ptr<HidClient>> m_hid;
    std::map<std::string, std::unique_ptr<S2MK3Client>> m_models;
    std::map<std::string, std::unique_ptr<V4AD3Client>> m_jogModels;
    std::map<std::string, std::unique_ptr<ClassClient>> m_class;
};

} // namespace

int main(int argc, char** argv) {
    const std::string classModel = argc > 1 ? argv[1] : "Brakka MK3";
    const InterfaceDescriptor* classRecord = nullptr;
    for (const ProductRecord& record : DeviceCatalog::instance()) {
        for (const char* name : record.names) {
            if (classModel == name) {
                classRecord = DeviceCatalog::instance().find(DeviceIds::kVendorId, record.productId, kVendorUSB);
            }
        }
    }
    if (classRecord == nullptr) {
        std::fprintf(stderr, "testhost: no class-driver interface for \"%s\"\n", classModel.c_str());
        return 2;
    }

    auto bus = std::make_shared<Platform::SimulatedBus>();
    const std::string folder = Platform::defaultPipeFolder();
    // A folder that cannot be prepared shows as the listen's failure just below.
    static_cast<void>(Platform::preparePipeFolder(folder));
    const auto socket = Platform::pipeSocketPath(folder, Platform::kDeviceBusPipeName);
    if (!socket || !bus->listen(*socket).ok()) {
        std::fprintf(stderr, "testhost: cannot listen in %s\n", folder.c_str());
        return 1;
    }
    Platform::ScopedDeviceBackend backend(bus);

    Host host;
    USBDeviceFactory hidFactory;
    hidFactory.setCallbacks(
        [&](const USBDeviceOSHandle& path, const USBDeviceFilter&) { host.post(false, path, kHID); },
        [&](const USBDeviceOSHandle& path, const USBDeviceFilter&) { host.post(true, path, kHID); });
    USBDeviceFilter hidFilter;
    hidFilter.kind = kHID;
    hidFilter.vendorId = DeviceIds::kVendorId;
    hidFilter.windowsId = hidGuidMagic();
    hidFactory.enumerate(hidFilter, true);

    USBDeviceFactory classFactory;
    classFactory.setCallbacks(
        [&](const USBDeviceOSHandle& path, const USBDeviceFilter&) { host.post(false, path, kVendorUSB); },
        [&](const USBDeviceOSHandle& path, const USBDeviceFilter&) { host.post(true, path, kVendorUSB); });
    classFactory.enumerate(*classRecord, true);

    say("listening " + *socket);
    std::atomic<bool> stop{false};
    std::thread input([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        stop = true;
    });
    host.run(stop);
    input.join();
    hidFactory.stop();
    classFactory.stop();
    bus->stopListening();
    return 0;
}

#pragma once

// The screens of an HID model: a display implementation (HID reports, or colour frames through the bulk interface)
// owned by the model, whose reports go to the model's HID device. The model answers getLCDDisplay with them,
// initialises them once its device is open, before its start steps, and lets go of their bulk devices when it stops.
// WithModelScreens gives a model class all of that, 'dsD' on its screens and the black screens of its refresh.

#include "OV/QHL2/Message.h"
#include "devices/BulkDisplayImplementation.h"
#include "devices/HIDDisplayImplementation.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>

namespace OV::QHL2::SERVER {

template <class Display> class ModelScreens final : public DisplayOwner {
public:
    struct Access {
        std::function<bool()> connected;
        std::function<HIDDevice*()> device;
        // Raises the model's largest client message (a whole frame must fit in one 'dsD').
        std::function<void(uint32_t)> raiseLargestMessage;
    };

    ModelScreens(Access access, uint32_t width, uint32_t height, uint32_t pixelFormat, uint32_t screenCount)
        : m_access(std::move(access)), m_display(*this, width, height, pixelFormat, screenCount) {}
    ModelScreens(const ModelScreens&) = delete;
    ModelScreens& operator=(const ModelScreens&) = delete;

    Display& display() { return m_display; }

    bool isConnected() const override { return m_access.connected && m_access.connected(); }
    HIDDevice* displayDevice() const override { return m_access.device ? m_access.device() : nullptr; }
    void raiseMaxBulkTransferSize(uint64_t bytes) override {
        if (m_access.raiseLargestMessage)
            m_access.raiseLargestMessage(uint32_t(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max())));
    }

    // Once the device is open: the screens read their settings (and find their bulk device).
    void start() { m_display.initialize(); }
    void stop() {
        if constexpr (std::is_base_of_v<BulkDisplayImplementation, Display>)
            m_display.releaseBulkDevices();
    }
    // Every screen filled with opaque black. The fill writes each screen whole, so nothing the screens showed
    // before is left to send again.
    bool fillBlack() { return m_display.fill(HIDDisplayImplementation::kOpaqueBlack); }

private:
    Access m_access;
    Display m_display;
};

// 'dsD' on a model's screens: while connected the frame is written and the boolean reply (at 16) says whether it
// was; while not connected true without a reply.
bool answerScreenFrame(HIDDisplayImplementation& display, bool connected, Message& request);
bool isScreenFrame(const Message& request);

struct ScreenGeometry {
    uint32_t width;
    uint32_t height;
    uint32_t pixelFormat;
    uint32_t screenCount;
};

// A model class Base with its screens: started once the device is open (before the model's start steps), released
// when it stops, 'dsD' written to them (the other screen codes as Base answers them), and black after the LEDs of
// the refresh while the device is open.
template <class Base, class Display> class WithModelScreens : public Base {
public:
    template <class... Args>
    explicit WithModelScreens(const ScreenGeometry& geometry, Args&&... args)
        : Base(std::forward<Args>(args)...),
          m_screens({[this] { return this->isDevicePresent(); }, [this] { return &this->hidDevice(); },
                     [this](uint32_t size) { this->raiseLargestClientMessage(size); }},
                    geometry.width, geometry.height, geometry.pixelFormat, geometry.screenCount) {}

    Interfaces::LCDDisplay* getLCDDisplay() override { return &m_screens.display(); }
    void startDevice() override {
        if (this->isDevicePresent())
            m_screens.start();
        Base::startDevice();
    }
    void stopDevice() override {
        m_screens.stop();
        Base::stopDevice();
    }
    bool handleDisplayMessage(uint64_t clientId, Message& request) override {
        if (!isScreenFrame(request))
            return Base::handleDisplayMessage(clientId, request);
        return answerScreenFrame(m_screens.display(), this->isDevicePresent(), request);
    }
    void refreshOutputs() override {
        Base::refreshOutputs();
        if (this->isDevicePresent())
            m_screens.fillBlack();
    }

    Display& screens() { return m_screens.display(); }

private:
    ModelScreens<Display> m_screens;
};

} // namespace OV::QHL2::SERVER

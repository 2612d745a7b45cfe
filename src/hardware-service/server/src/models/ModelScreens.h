#pragma once

// The screens of an HID model: a display implementation (HID reports, or colour frames through the bulk interface)
// owned by the model, whose reports go to the model's HID device. The model answers getLCDDisplay with them,
// initialises them once its device is open, before its start steps, and lets go of their bulk devices when it stops.

#include "OV/QHL2/Message.h"
#include "devices/BulkDisplayImplementation.h"
#include "devices/HIDDisplayImplementation.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>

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

private:
    Access m_access;
    Display m_display;
};

// 'dsD' on a model's screens: while connected the frame is written and the boolean reply (at 16) says whether it
// was; while not connected true without a reply.
bool answerScreenFrame(HIDDisplayImplementation& display, bool connected, Message& request);

} // namespace OV::QHL2::SERVER

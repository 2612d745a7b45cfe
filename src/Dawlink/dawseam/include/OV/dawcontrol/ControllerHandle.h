#pragma once

// The one interface through which everything that acts on a keyboard from the DAW side reaches its controller: the
// DAW servers, their clients and keyboard callbacks, the hardware pages and the page managers. Callers never see
// the controller's type; where a controller has no counterpart for an operation, the handle answers a neutral
// value.
//
// `ControllerHandle<Controller>` implements it for the agent's three DAW-facing controllers: the S-MK1 keyboard
// (type 0), the V-OZ2 keyboard (type 1) and the groove box MK3 (type 4). The handle has no lock of its own: each
// operation runs on the caller's thread under the controller's own locks.
//
// What a controller gives its handle (the controller owns the handle; see HandledController below):
// - it is a hardware-server controller (`QHL2::SERVER::ControllerBase`): clients, focus, modes, device values,
//   firmware version, serial number and user data come from there;
// - `kControllerType`, `kButtonCount` (buttons at or above it are never pressed) and `kShiftButton`;
// - `isButtonBitSet`, `dawMidiDevice` (the virtual DAW port), `tickSignal` (emitted on every periodic tick),
//   `sharedSelf` (its own shared pointer, empty before it has one), `flushLeds`, `setDisplayBrightness` and
//   `displayBrightness` (display 0 of the device's display interface);
// - S-MK1 and V-OZ2: `holdFlagB` and `holdFlagM` ('Dsb', 'Dsm');
// - S-MK1: `setDawButtonLedOff` and `setDawButtonLedLevel` (its own LED rules);
// - V-OZ2 and groove box: `updateDawLayerLed` (reads and writes one LED's DAW-layer byte, 0 when it has none, under
//   the LED store's lock) and `pageManager`;
// - V-OZ2: `settingsEditActive`, `requestControlValues`, `velocityCurve`, `storeVelocityCurve`, `fixedVelocity`,
//   `keyZones`, `sendKeyZones`, `storedSettings`, `saveStoredSettings` (the settings saver with the stored
//   settings), `lockSettings` (the lock under which the key zones and the stored settings change as a whole) and
//   `showPage`;
// - groove box: `isPadHeld` (pads 0-15).

#include "OV/dawcontrol/Identifiers.h"

#include "OV/GP/Signal.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ClientProperties.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/QHL2/SERVER/focus/FocusControl.h"

#include <array>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace OV::QHL2::SERVER {
class InternalClient;
class MIDIDevice;
} // namespace OV::QHL2::SERVER

namespace OV::dawcontrol {

namespace hw {
class IHardwarePageManager; // a keyboard's page manager (V-OZ2 and groove box)
} // namespace hw

enum ControllerType : int32_t {
    kControllerTypeDirixS_MK1 = 0,
    kControllerTypeDirixS_MK2 = 1,
    kControllerTypeBrakkaMK3 = 4,
};

// LED bytes: colour index in bits 2-7, brightness 0-3 in bits 0-1.
inline constexpr uint8_t kDefaultLedColour = 31; // white
constexpr uint8_t ledByte(uint8_t brightness, uint8_t colour) {
    return uint8_t((brightness & 0x03) + 4 * (colour & 0x3F));
}
constexpr uint8_t ledBrightness(uint8_t byte) {
    return uint8_t(byte & 0x03);
}
constexpr uint8_t ledColour(uint8_t byte) {
    return uint8_t(byte >> 2);
}

// The version word's bits 8-11, 4-7 and 0-3 as decimal numbers joined by "."; 0x0123 gives "1.2.3". Higher bits are
// ignored.
std::string firmwareVersionText(uint32_t versionWord);

class IControllerHandle {
public:
    using ClientPredicate = std::function<bool(const QHL2::SERVER::ClientProperties&)>;

    virtual ~IControllerHandle();

    // The first client with transport word 1, application 'OvPD' or 'ODPD' and a name whose first six bytes (the
    // whole name when shorter) are the text goes to the front of the focus order and gets the focus; false when
    // there is none.
    virtual bool focusClientMatching(std::string_view text) = 0;
    virtual void switchToMidiMode() = 0;
    // To the device's client with that id (0: every client of the device) except the excluded one.
    virtual void sendToClients(QHL2::Message& message, uint64_t clientId, uint64_t excludedId) = 0;
    // The controller's virtual DAW port.
    virtual QHL2::SERVER::MIDIDevice* midiDevice() = 0;
    // 0 when no client has the focus.
    virtual uint64_t focusClientId() = 0;
    // Attaches the DAW's in-process client to the device (queued delivery) while the controller has a client
    // manager; nothing otherwise.
    virtual void setDawClient(std::shared_ptr<QHL2::SERVER::InternalClient> client) = 0;
    virtual void removeClient(uint64_t clientId) = 0;
    // Connects the function to the controller's periodic tick; disconnect through the answer: it returns after a
    // running call of the function has ended (from inside the function, at once).
    virtual GP::Connection connectTick(std::function<void()> function) = 0;
    virtual bool isHoldFlagBSet() = 0;
    virtual bool isHoldFlagMSet() = 0;
    virtual bool isSettingsEditActive() = 0;
    virtual void requestControlValues() = 0;
    virtual int32_t velocityCurve() = 0;
    virtual void setVelocityCurve(int32_t curve) = 0;
    virtual void setButtonLedOff(uint32_t led) = 0;
    // The DAW-layer byte becomes the brightness with the stored colour (31 when that is 0).
    virtual void setButtonLedBrightness(uint32_t led, uint8_t brightness) = 0;
    // The DAW-layer byte becomes the colour with the stored brightness.
    virtual void changeButtonLedColor(uint32_t led, uint8_t colour) = 0;
    virtual void setButtonLedColor(uint32_t led, uint8_t brightness, uint8_t colour) = 0;
    virtual void flushLeds(bool force) = 0;
    virtual bool isButtonPressed(uint32_t button) = 0;
    virtual bool isPadPressed(uint32_t pad) = 0;
    virtual bool isShiftPressed() = 0;
    virtual void setDisplayBrightness(uint32_t value) = 0;
    virtual uint32_t displayBrightness() = 0;
    virtual std::string firmwareVersionText() = 0;
    virtual std::string serialNumberText() = 0;
    virtual void loadDeviceSettings() = 0;
    virtual void saveDeviceSettings() = 0;
    virtual bool isDeviceOpen() = 0;
    // The first client of the device (in focus order) whose properties satisfy the predicate; 0 when none or
    // without a client manager.
    virtual uint64_t findClientId(const ClientPredicate& predicate) = 0;
    virtual bool getValueU(uint32_t valueId, uint32_t& value) = 0;
    virtual int32_t controllerType() = 0;
    // None on the S-MK1.
    virtual hw::IHardwarePageManager* pageManager() = 0;
    virtual void showMidiControlPage() = 0;

    // The client that the V-OZ2's plug-in button brings to the focus (0: none). Written by the V-OZ2 controller and
    // by the DAW clients that follow the DAW's selected instrument, read by the plug-in button and the hardware
    // pages, on their own threads.
    uint64_t pluginClient() const { return m_pluginClient.load(std::memory_order_relaxed); }
    void setPluginClient(uint64_t clientId) { m_pluginClient.store(clientId, std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> m_pluginClient{0};
};

// The callbacks' button LEDs: off when not on, else brightness 2 (bright) or 0 in the colour.
void setButtonLedState(IControllerHandle& handle, uint32_t led, bool bright, bool on, uint8_t colour);

// The focus-by-name test of focusClientMatching.
bool isApplicationInstanceNamed(const QHL2::SERVER::ClientProperties& properties, std::string_view text);

template <class Controller>
concept HandledController = std::derived_from<Controller, QHL2::SERVER::ControllerBase> &&
    requires(Controller& controller, const Controller& readOnly, uint32_t index, uint8_t byte, bool flag) {
    { Controller::kControllerType } -> std::convertible_to<int32_t>;
    { Controller::kButtonCount } -> std::convertible_to<uint32_t>;
    { Controller::kShiftButton } -> std::convertible_to<uint32_t>;
    { readOnly.isButtonBitSet(index) } -> std::same_as<bool>;
    { controller.dawMidiDevice() } -> std::convertible_to<QHL2::SERVER::MIDIDevice*>;
    { controller.tickSignal() } -> std::same_as<GP::Signal<void()>&>;
    { controller.sharedSelf() } -> std::convertible_to<std::shared_ptr<QHL2::SERVER::ControllerBase>>;
    controller.flushLeds(flag);
    controller.setDisplayBrightness(index);
    { controller.displayBrightness() } -> std::convertible_to<uint32_t>;
};

template <HandledController Controller> class ControllerHandle final : public IControllerHandle {
public:
    static constexpr int32_t kType = Controller::kControllerType;
    static constexpr bool kIsS_MK1 = kType == kControllerTypeDirixS_MK1;
    static constexpr bool kIsS_MK2 = kType == kControllerTypeDirixS_MK2;
    static constexpr bool kIsBrakkaMK3 = kType == kControllerTypeBrakkaMK3;
    static_assert(kIsS_MK1 || kIsS_MK2 || kIsBrakkaMK3, "a controller type the handle knows");

    explicit ControllerHandle(Controller& controller) : m_controller(controller) {}

    bool focusClientMatching(std::string_view text) override {
        const std::string wanted(text);
        const uint64_t clientId = findClientId([&wanted](const QHL2::SERVER::ClientProperties& properties) {
            return isApplicationInstanceNamed(properties, wanted);
        });
        if (clientId == 0) {
            return false;
        }
        if (QHL2::SERVER::ClientManager* const clients = m_controller.clientManager()) {
            clients->moveClient(&m_controller, clientId, false);
        }
        m_controller.changeFocus(clientId, true);
        return true;
    }

    void switchToMidiMode() override { m_controller.applyMode(QHL2::FourCC::MIDI, false); }

    void sendToClients(QHL2::Message& message, uint64_t clientId, uint64_t excludedId) override {
        if (QHL2::SERVER::ClientManager* const clients = m_controller.clientManager()) {
            clients->sendToClients(&m_controller, message, clientId, excludedId);
        }
    }

    QHL2::SERVER::MIDIDevice* midiDevice() override { return m_controller.dawMidiDevice(); }

    uint64_t focusClientId() override { return m_controller.focusControl().focusClient(); }

    void setDawClient(std::shared_ptr<QHL2::SERVER::InternalClient> client) override {
        const std::shared_ptr<QHL2::SERVER::ControllerBase> self = m_controller.sharedSelf();
        if (self == nullptr || m_controller.clientManager() == nullptr) {
            return;
        }
        m_controller.addInternalClient(self, std::move(client), kQueuedDelivery);
    }

    void removeClient(uint64_t clientId) override {
        if (QHL2::SERVER::ClientManager* const clients = m_controller.clientManager()) {
            clients->removeClientById(&m_controller, clientId);
        }
    }

    GP::Connection connectTick(std::function<void()> function) override {
        return m_controller.tickSignal().connect(std::move(function));
    }

    bool isHoldFlagBSet() override {
        if constexpr (kIsBrakkaMK3) {
            return false;
        } else {
            return m_controller.holdFlagB();
        }
    }

    bool isHoldFlagMSet() override {
        if constexpr (kIsBrakkaMK3) {
            return false;
        } else {
            return m_controller.holdFlagM();
        }
    }

    bool isSettingsEditActive() override {
        if constexpr (kIsS_MK2) {
            return m_controller.settingsEditActive();
        } else {
            return false;
        }
    }

    void requestControlValues() override {
        if constexpr (kIsS_MK2) {
            m_controller.requestControlValues();
        }
    }

    int32_t velocityCurve() override {
        if constexpr (kIsS_MK2) {
            return m_controller.velocityCurve();
        } else {
            return kNeutralVelocityCurve;
        }
    }

    void setVelocityCurve(int32_t curve) override {
        if constexpr (kIsS_MK2) {
            // The settings messages change the same key zones and settings on other threads.
            const auto settingsLock = m_controller.lockSettings();
            if (curve == m_controller.velocityCurve()) {
                return;
            }
            m_controller.storeVelocityCurve(curve);
            if (!m_controller.fixedVelocity()) {
                for (auto& zone : m_controller.keyZones()) {
                    zone[kZoneCurveByte] = uint8_t((zone[kZoneCurveByte] & ~kCurveBits) | (curve & kCurveBits));
                }
                m_controller.sendKeyZones();
            }
            m_controller.storedSettings().velocityCurve = uint64_t(curve);
            m_controller.saveStoredSettings();
        }
    }

    void setButtonLedOff(uint32_t led) override {
        if constexpr (kIsS_MK1) {
            m_controller.setDawButtonLedOff(led);
        } else {
            m_controller.updateDawLayerLed(led, [](uint8_t) { return uint8_t(0); });
        }
    }

    void setButtonLedBrightness(uint32_t led, uint8_t brightness) override {
        if constexpr (kIsS_MK1) {
            m_controller.setDawButtonLedLevel(led, brightness);
        } else {
            m_controller.updateDawLayerLed(led, [brightness](uint8_t stored) {
                const uint8_t colour = ledColour(stored);
                return ledByte(brightness, colour == 0 ? kDefaultLedColour : colour);
            });
        }
    }

    void changeButtonLedColor(uint32_t led, uint8_t colour) override {
        if constexpr (!kIsS_MK1) {
            m_controller.updateDawLayerLed(led,
                                           [colour](uint8_t stored) { return ledByte(ledBrightness(stored), colour); });
        }
    }

    void setButtonLedColor(uint32_t led, uint8_t brightness, uint8_t colour) override {
        if constexpr (kIsS_MK1) {
            m_controller.setDawButtonLedLevel(led, brightness);
        } else {
            m_controller.updateDawLayerLed(led, [=](uint8_t) { return ledByte(brightness, colour); });
        }
    }

    void flushLeds(bool force) override { m_controller.flushLeds(force); }

    bool isButtonPressed(uint32_t button) override {
        return button < Controller::kButtonCount && m_controller.isButtonBitSet(button);
    }

    bool isPadPressed(uint32_t pad) override {
        if constexpr (kIsBrakkaMK3) {
            return pad < kPadCount && m_controller.isPadHeld(pad);
        } else {
            return false;
        }
    }

    bool isShiftPressed() override { return m_controller.isButtonBitSet(Controller::kShiftButton); }

    void setDisplayBrightness(uint32_t value) override { m_controller.setDisplayBrightness(value); }
    uint32_t displayBrightness() override { return m_controller.displayBrightness(); }

    std::string firmwareVersionText() override {
        uint32_t version = 0;
        static_cast<void>(m_controller.getFirmwareVersion(version)); // an unread version shows as 0.0.0
        return dawcontrol::firmwareVersionText(version);
    }

    std::string serialNumberText() override {
        std::string serial;
        static_cast<void>(m_controller.getSerialString(serial)); // none read yet: the empty text
        return serial;
    }

    void loadDeviceSettings() override { m_controller.readUserData(); }
    void saveDeviceSettings() override { m_controller.storeUserData(); }
    bool isDeviceOpen() override { return m_controller.isDevicePresent(); }

    uint64_t findClientId(const ClientPredicate& predicate) override { return m_controller.findClient(predicate); }

    bool getValueU(uint32_t valueId, uint32_t& value) override { return m_controller.getValueU(valueId, value); }

    int32_t controllerType() override { return kType; }

    hw::IHardwarePageManager* pageManager() override {
        if constexpr (kIsS_MK1) {
            return nullptr;
        } else {
            return m_controller.pageManager();
        }
    }

    void showMidiControlPage() override {
        m_controller.applyMode(QHL2::FourCC::MIDI, false);
        if constexpr (kIsS_MK2) {
            m_controller.showPage(kPageMidiControl);
        }
    }

private:
    static constexpr uint32_t kQueuedDelivery = 1; // the DAW client's messages arrive on its delivery thread
    static constexpr int32_t kNeutralVelocityCurve = 3;
    static constexpr uint32_t kPadCount = 16;
    static constexpr std::size_t kZoneCurveByte = 3;
    static constexpr uint8_t kCurveBits = 0x0F;

    Controller& m_controller;
};

} // namespace OV::dawcontrol

#pragma once

// The agent's server models of its three groove boxes, device proxies over the agent's device classes of them:
// - each makes its in-process clients ("Instance" but on the Quill MK3, "MIDI Mapping", "Sleep Mode") and starts in
//   the application mode, so that the sleep client holds the unit while no application does;
// - the modifier with a shortcut button switches between the application, mapping and instance modes (the MK3 and
//   the Plus: 6 with 56 or 53; the Quill MK3: 25 with 0);
// - the transport buttons go to the transport client while it is active, their LEDs come only from it;
// - the MK3's MIDI leaves through the unit's own MIDI interface on port index 1, the Quill MK3's and the Plus's
//   through their virtual ports; the Plus takes the standalone device mode "STA ".

#include "OV/QHL2/SERVER/clients/InstanceModeClient.h"
#include "OV/QHL2/SERVER/clients/SleepModeClient.h"
#include "OV/QHL2/SERVER/controllers/ControllerDeviceProxy.h"
#include "OV/QHL2/SERVER/models/ModelClients.h"

#include "OV/QHL2/DisplayDrawers.h"
#include "OV/UIA/Picture.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace OV::QHL2 {
class ControllerDevice;
}

namespace OV::QHL2::SERVER {

// What sets one groove box apart in its button handling.
struct GrooveBoxButtons {
    uint32_t modifier;
    std::array<uint32_t, 5> transport;
    std::array<uint32_t, 5> transportLEDs;
    bool smallModel; // the Quill MK3: one shortcut (0), checked before the transport buttons
};

// The proxy with the groove boxes' shared behaviour; the three models below set it apart.
class GrooveBoxModel : public ControllerDeviceProxy {
public:
    static constexpr uint32_t kMappingShortcut = 56;
    static constexpr uint32_t kInstanceShortcut = 53;
    static constexpr uint32_t kSmallMappingShortcut = 0;

    ~GrooveBoxModel() override;

    // The modifier, shortcut and transport buttons first (see the file comment); what remains goes to the focus
    // client unless that is the sleep client. Only the entries the message holds are looked at.
    void handleButtons(Message& event) override;
    bool isTransportLED(uint32_t index) const override;

    bool isModifierHeld() const { return m_modifierHeld.load(); }
    InServiceLink& inServiceLink() { return m_inService; }

protected:
    GrooveBoxModel(std::shared_ptr<ControllerDevice> device, std::string name, const GrooveBoxButtons& buttons);

    // The "MIDI Mapping" client over a map handler made at its first need, then the "Sleep Mode" client, each
    // attached in that order after whatever the model attached before.
    void attachMappingClient(const std::shared_ptr<ControllerBase>& self,
                             std::function<std::unique_ptr<MapHandler>(ControllerBase*)> makeHandler);
    void attachSleepClient(const std::shared_ptr<ControllerBase>& self, std::shared_ptr<SleepModeClient> client);
    // The mapping client's delivery thread may still hand its handler a message: the handler lets go of the
    // controller before the controller goes. The most derived model calls it first in its destructor, before any
    // part of it is torn down (a model deriving from these calls it in its own destructor too).
    void detachMapHandler();
    // The device mode "APP ", without the controller lock, once the clients are attached.
    void startInApplicationMode();

private:
    // Sends one single-entry button message to the transport client.
    void sendToTransportClient(uint64_t stamp, uint32_t button, bool pressed, uint64_t transportClient);
    // The mapping shortcut: back to "MIDI" from instance mode, else the mode switch.
    void mappingShortcut();
    void instanceShortcut();

    const GrooveBoxButtons& m_buttons;
    std::atomic<bool> m_modifierHeld{false};
    InServiceLink m_inService{*this};
};

namespace BrakkaMK3Parts {

// The instance page of the two colour screens (title "INSTANCES", "LOAD", eight rows of instance names) and its
// LEDs: 0 and 67 pick the highlighted instance, the modifier lights the two shortcut LEDs while it is held.
class InstanceModeHandler : public InstanceModeClient::UpdateThread {
public:
    static constexpr uint32_t kVisibleRows = 8;
    static constexpr uint32_t kLedCount = 103;
    static constexpr uint32_t kSelectLed = 15;
    static constexpr uint32_t kSelectLevel = 2;
    static constexpr std::array<uint32_t, 2> kShortcutLeds{0, 1};

    // The device is not owned; the handler lets go of it with the instance client.
    InstanceModeHandler(InstanceModeClient& client, std::weak_ptr<ControllerDevice> device);
    ~InstanceModeHandler() override;

    // The buttons reach the page through the client's button events.
    void selectInstance(uint32_t controlId, bool pressed) override;
    void onListReset() override;

    // Always handled.
    bool onButton(uint32_t index, bool pressed);
    // While the unit is there and the instance client holds its focus: every LED dark but the select LED, lit at
    // level 2 while instances are listed. Without the focus the LEDs are another client's (or dark, asleep), and a
    // change of the instance list leaves them alone.
    void showInstanceLEDs();

    const QHL2::BrakkaStudio::DisplayDrawer& drawer() const { return m_drawer; }

protected:
    void drawPage(const DisplayList& list, std::span<const uint32_t> serials) override;

private:
    InstanceModeClient& m_client;
    std::weak_ptr<ControllerDevice> m_device;
    QHL2::BrakkaStudio::DisplayDrawer m_drawer;
};

// The two colour screens asleep: every LED dark, both screens at brightness 20 showing the model's two pictures;
// awake, the screens go back to the brightness they had.
class SleepModeClient : public SERVER::SleepModeClient {
public:
    static constexpr uint32_t kSleepBrightness = 20;

    // The pictures are the compiled-in resources of those numbers, decoded when first needed (the first draw, or a
    // picture asked for): the model's single controller makes its client at the agent's start, long before the
    // unit, if ever, goes to sleep. One that cannot be loaded stays empty.
    SleepModeClient(std::weak_ptr<ControllerDevice> device, int32_t leftPicture, int32_t rightPicture);
    ~SleepModeClient() override;

    void activate() override { draw(); }
    void deactivate() override { wake(); }
    void draw();
    void wake();

    const UIA::Picture& picture(size_t screen) const;
    bool picturesLoaded() const { return m_loaded.load(); }

private:
    void loadPictures() const;

    std::weak_ptr<ControllerDevice> m_device;
    std::array<int32_t, 2> m_resources;
    mutable std::once_flag m_loading;
    mutable std::atomic<bool> m_loaded{false};
    mutable std::array<UIA::Picture, 2> m_pictures; // written once, under m_loading
    std::mutex m_brightnessMutex;                   // draw and wake may come from different senders
    std::vector<uint32_t> m_brightnessAwake;        // empty while awake
};

} // namespace BrakkaMK3Parts

class BrakkaMK3 : public GrooveBoxModel {
public:
    using InstanceModeHandler = BrakkaMK3Parts::InstanceModeHandler;
    using SleepModeClient = BrakkaMK3Parts::SleepModeClient;
    static constexpr int32_t kSleepLeft = 13040;
    static constexpr int32_t kSleepRight = 13041;

    // A new device of the model unless one is given.
    explicit BrakkaMK3(std::shared_ptr<ControllerDevice> device = {});
    ~BrakkaMK3() override;

    // The port index byte set to 1: the unit's MIDI interface takes the agent's MIDI on its second port.
    bool sendToMIDIPort(uint32_t port, std::span<const uint8_t> bytes) override;
    void createInternalClients(const std::shared_ptr<ControllerBase>& self) override;
};

class BrakkaQuillMK3 : public GrooveBoxModel {
public:
    // The one small screen asleep: LEDs dark, the screen black; nothing to do on waking.
    class SleepModeClient : public SERVER::SleepModeClient {
    public:
        explicit SleepModeClient(std::weak_ptr<ControllerDevice> device);
        void activate() override { draw(); }
        void deactivate() override {}
        void draw();

    private:
        std::weak_ptr<ControllerDevice> m_device;
    };

    explicit BrakkaQuillMK3(std::shared_ptr<ControllerDevice> device = {});
    ~BrakkaQuillMK3() override;

    void createInternalClients(const std::shared_ptr<ControllerBase>& self) override;
};

class BrakkaPlus : public GrooveBoxModel {
public:
    using InstanceModeHandler = BrakkaMK3Parts::InstanceModeHandler;
    using SleepModeClient = BrakkaMK3Parts::SleepModeClient;
    static constexpr int32_t kSleepLeft = 13052;
    static constexpr int32_t kSleepRight = 13053;

    explicit BrakkaPlus(std::shared_ptr<ControllerDevice> device = {});
    ~BrakkaPlus() override;

    // "DsM" "STA ": the unit's standalone command; other messages as the proxy handles them.
    bool handleClientMessage(uint64_t clientId, Message& request) override;
    void createInternalClients(const std::shared_ptr<ControllerBase>& self) override;
};

} // namespace OV::QHL2::SERVER

#pragma once

// The in-service clients a model creates, made from its catalogue row: the mapping client with the model's map
// handler, the instance client with the model's instance page, the sleep client with the model's sleep screen. The
// pages and screens reach the controller through one link that the model keeps for as long as its clients live.

#include "clients/InServiceMapHandlers.h"
#include "clients/InstanceModeClient.h"
#include "clients/MappingClient.h"
#include "clients/ModelSleepScreens.h"
#include "clients/MonoInstancePages.h"
#include "clients/StudioInstancePage.h"
#include "clients/ZeffaInServiceClients.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace OV::QHL2::SERVER {

// The controller as the pages and sleep screens see it: its LEDs and screens, and what the model does for them
// (device mode, mode switching, pad detector). The display backlight it dims while asleep is taken back to the
// levels the displays had.
class ControllerPageLink : public ZEFFA::InstancePageController,
                           public BrakkaStudio::InstancePageOutputs,
                           public InstancePageScreens,
                           public SleepScreenOutputs {
public:
    struct Hooks {
        std::function<uint32_t()> deviceMode;
        std::function<void(uint32_t mode, bool locked)> applyMode;
        std::function<void()> resetPadDetector;
    };

    // Where a model keeps the backlight level its LED output writes with the LEDs (the Zeffa's screen): read and
    // stored without sending.
    struct BacklightStore {
        std::function<uint32_t()> level;
        std::function<void(uint32_t)> store;
    };

    ControllerPageLink(OV::QHL2::ControllerBase& controller, Hooks hooks);

    // Set once by the model, before its clients are created.
    void setBacklightStore(BacklightStore store) { m_backlightStore = std::move(store); }

    Interfaces::LCDDisplay* screen() override;
    Interfaces::LCDDisplay* screens() override;
    Interfaces::LEDs* leds() override;
    uint32_t deviceMode() const override;
    void applyMode(uint32_t mode, bool locked) override;

    Interfaces::LEDs* sleepLeds() override;
    Interfaces::LCDDisplay* sleepDisplays() override;
    uint32_t storedBacklight() const override;
    void setStoredBacklight(uint32_t level) override;
    void setDisplayBacklight(uint32_t level) override;
    void restoreDisplayBacklight() override;
    void resetPadDetector() override;

private:
    OV::QHL2::ControllerBase& m_controller;
    Hooks m_hooks;
    BacklightStore m_backlightStore;
    std::optional<uint32_t> m_storedBacklight;
    std::mutex m_backlightMutex;                  // the sleep screen dims and restores from more than one thread
    std::vector<uint32_t> m_backlightBeforeSleep; // empty while not dimmed
};

// The mapping client with the model's map handler (null for a model without one).
std::shared_ptr<MappingClient> makeModelMappingClient(const ModelEntry& row, OV::QHL2::ControllerBase* controller,
                                                      uint32_t unit);
// The instance client with the model's page (the base page for a model without one of its own); it asks the link
// while the link lives.
std::shared_ptr<InstanceModeClient>
makeModelInstanceClient(const ModelEntry& row, std::weak_ptr<InServiceController> link, ControllerPageLink& pages);
// The model's sleep client (the base client for a model without a sleep screen).
std::shared_ptr<SleepModeClient> makeModelSleepClient(const ModelEntry& row, InServiceController* link,
                                                      ControllerPageLink& pages);

} // namespace OV::QHL2::SERVER

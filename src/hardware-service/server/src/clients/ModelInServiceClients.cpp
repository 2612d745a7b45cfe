#include "clients/ModelInServiceClients.h"

#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/Interfaces.h"

#include <string_view>

namespace OV::QHL2::SERVER {

ControllerPageLink::ControllerPageLink(OV::QHL2::ControllerBase& controller, Hooks hooks)
    : m_controller(controller), m_hooks(std::move(hooks)) {}

Interfaces::LCDDisplay* ControllerPageLink::screen() {
    return m_controller.getLCDDisplay();
}

Interfaces::LCDDisplay* ControllerPageLink::screens() {
    return m_controller.getLCDDisplay();
}

Interfaces::LEDs* ControllerPageLink::leds() {
    return m_controller.getLEDs();
}

uint32_t ControllerPageLink::deviceMode() const {
    return m_hooks.deviceMode ? m_hooks.deviceMode() : 0;
}

void ControllerPageLink::applyMode(uint32_t mode, bool locked) {
    if (m_hooks.applyMode)
        m_hooks.applyMode(mode, locked);
}

Interfaces::LEDs* ControllerPageLink::sleepLeds() {
    return m_controller.getLEDs();
}

Interfaces::LCDDisplay* ControllerPageLink::sleepDisplays() {
    return m_controller.getLCDDisplay();
}

uint32_t ControllerPageLink::storedBacklight() const {
    if (m_backlightStore.level)
        return m_backlightStore.level();
    if (m_storedBacklight.has_value())
        return *m_storedBacklight;
    Interfaces::LCDDisplay* lcd = m_controller.getLCDDisplay();
    return lcd == nullptr ? 0 : lcd->getBrightness(0);
}

void ControllerPageLink::setStoredBacklight(uint32_t level) {
    if (m_backlightStore.store) {
        m_backlightStore.store(level);
        return;
    }
    m_storedBacklight = level;
}

// The levels to go back to are those from before the first dimming: the sleep screen is drawn again whenever its
// client is told of the focus once more, and must not take its own dim level for them. The displays may share one
// backlight, so every level is read before any is set.
void ControllerPageLink::setDisplayBacklight(uint32_t level) {
    Interfaces::LCDDisplay* lcd = m_controller.getLCDDisplay();
    if (lcd == nullptr)
        return;
    std::lock_guard lock(m_backlightMutex);
    if (m_backlightBeforeSleep.empty())
        for (uint32_t d = 0; d < lcd->getDisplayCount(); ++d)
            m_backlightBeforeSleep.push_back(lcd->getBrightness(d));
    for (uint32_t d = 0; d < lcd->getDisplayCount(); ++d)
        lcd->setBrightness(d, level);
}

void ControllerPageLink::restoreDisplayBacklight() {
    Interfaces::LCDDisplay* lcd = m_controller.getLCDDisplay();
    if (lcd == nullptr)
        return;
    std::lock_guard lock(m_backlightMutex);
    for (uint32_t d = 0; d < m_backlightBeforeSleep.size() && d < lcd->getDisplayCount(); ++d)
        lcd->setBrightness(d, m_backlightBeforeSleep[d]);
    m_backlightBeforeSleep.clear();
}

void ControllerPageLink::resetPadDetector() {
    if (m_hooks.resetPadDetector)
        m_hooks.resetPadDetector();
}

std::shared_ptr<MappingClient> makeModelMappingClient(const ModelEntry& row, OV::QHL2::ControllerBase* controller,
                                                      uint32_t unit) {
    auto handler = makeInServiceMapHandler(row, controller, unit);
    if (handler == nullptr)
        return nullptr;
    return std::make_shared<MappingClient>(std::move(handler));
}

std::shared_ptr<InstanceModeClient>
makeModelInstanceClient(const ModelEntry& row, std::weak_ptr<InServiceController> link, ControllerPageLink& pages) {
    using Factory = std::function<std::unique_ptr<InstanceModeClient::UpdateThread>(InstanceModeClient&)>;
    const std::string_view name = row.className;
    Factory page;
    if (name == "Zeffa1Dirix" || name == "Zeffa2Dirix")
        page = [&pages](InstanceModeClient& c) { return std::make_unique<ZEFFA::InstanceModeHandler>(c, pages); };
    else if (name == "BrakkaStudio")
        page = [&pages](InstanceModeClient& c) {
            return std::make_unique<BrakkaStudio::InstanceModeHandler>(c, pages);
        };
    else if (name == "BrakkaMK1")
        page = [&pages](InstanceModeClient& c) { return std::make_unique<BCMK1InstanceModeHandler>(c, pages); };
    else if (name == "BrakkaMK2")
        page = [&pages](InstanceModeClient& c) { return std::make_unique<BCMK2InstanceModeHandler>(c, pages); };
    else if (name == "BrakkaQuillMK1" || name == "BrakkaQuillMK2")
        page = [&pages](InstanceModeClient& c) { return std::make_unique<BQInstanceModeHandler>(c, pages); };
    return std::make_shared<InstanceModeClient>(std::move(link), std::move(page));
}

std::shared_ptr<SleepModeClient> makeModelSleepClient(const ModelEntry& row, InServiceController* link,
                                                      ControllerPageLink& pages) {
    if (const SleepScreenLayout* layout = findSleepScreen(row.className))
        return std::make_shared<ModelSleepClient>(link, pages, *layout);
    return std::make_shared<SleepModeClient>(link);
}

} // namespace OV::QHL2::SERVER

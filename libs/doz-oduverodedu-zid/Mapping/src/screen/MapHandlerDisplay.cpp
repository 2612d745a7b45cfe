#include "OV/QHL2/MapHandlerDisplay.h"

#include "OV/GP/RegistryKey.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/XmlOutput.h"

#include "../xml/XmlValues.h"

#include <atomic>
#include <mutex>

namespace OV::QHL2 {

namespace fs = std::filesystem;

namespace {

constexpr const char* kEditorSettingsKey = "Software\\Orvanta\\Assignery";
constexpr uint32_t kLastScreenMode = ScreenMonitor;

std::mutex& screenshotMutex() {
    static std::mutex mutex;
    return mutex;
}

ScreenshotSettings& storedScreenshotSettings() {
    static ScreenshotSettings settings;
    return settings;
}

XmlNode childElement(XmlNode parent, const char* name) {
    for (XmlNode child : parent.children(name))
        if (child.type() == XmlNodeKind::Element)
            return child;
    return {};
}

} // namespace

ScreenshotSettings screenshotSettings() {
    std::lock_guard<std::mutex> guard(screenshotMutex());
    return storedScreenshotSettings();
}

void setScreenshotSettings(const ScreenshotSettings& settings) {
    std::lock_guard<std::mutex> guard(screenshotMutex());
    storedScreenshotSettings() = settings;
}

MapHandlerDisplay::MapHandlerDisplay(MapHandler& handler, MapHandlerUpdateThread* thread)
    : m_handler(handler), m_thread(thread) {}

void MapHandlerDisplay::setDisplayMode(uint32_t mode, bool locked) {
    const uint32_t current = displayMode;
    bool entered = false;
    if (current >= ScreenHardwareInfo) {
        previousMode = lastPageMode = current;
        if (mode == ScreenStart || mode == ScreenInstances)
            storeDisplayMode(mode);
        else
            entered = true;
    } else if (mode == ScreenStart || mode == ScreenInstances) {
        storeDisplayMode(mode);
    } else {
        previousMode = mode;
        entered = true;
    }
    if (entered)
        enterPageMode(mode, locked);
    if (m_thread != nullptr)
        m_thread->setScreenMode(mode, false, false);
    TemplateStore(m_handler).reportRefresh(entered);
    if (m_thread != nullptr)
        m_thread->wake();
}

void MapHandlerDisplay::storeDisplayMode(uint32_t mode) {
    std::atomic_ref<uint32_t>(displayMode).store(mode, std::memory_order_relaxed);
}

uint32_t MapHandlerDisplay::currentDisplayMode() const {
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(displayMode)).load(std::memory_order_relaxed);
}

void MapHandlerDisplay::enterPageMode(uint32_t mode, bool locked) {
    lastPageMode = mode;
    storeDisplayMode(mode);
    if (mode == ScreenDeviceSettings)
        return;
    if (locked)
        drawCurrentTemplateListLocked(mode);
    else
        drawCurrentTemplateList(mode);
}

void MapHandlerDisplay::requestFullRefresh() {
    TemplateStore(m_handler).reportRefresh(false);
    if (m_thread != nullptr)
        m_thread->wake();
}

void MapHandlerDisplay::onDisplayEvent(const InstanceMap& instances, int32_t currentId) {
    if (m_thread == nullptr || m_handler.isDetaching() || !m_handler.getDeviceState() || displayMode != ScreenInstances)
        return;
    if (!instances.empty()) {
        m_thread->fillInstanceList(instances, currentId);
        setDisplayMode(ScreenInstances, true);
    } else {
        {
            const auto data = m_thread->lockScreenData();
            m_thread->redrawAll = true;
        }
        setDisplayMode(lastPageMode, true);
    }
}

bool MapHandlerDisplay::handleNavigationEncoder(uint32_t encoder, float delta) {
    if (m_thread == nullptr)
        return false;
    const bool wasZero = m_thread->knobMode == 0;
    if (!m_thread->handleScreenEncoder(encoder, delta))
        return false;
    if (wasZero != (m_thread->knobMode == 0))
        m_handler.notifyPageChanged(0, true); // the display settings count as edited
    m_thread->wake();
    return true;
}

bool MapHandlerDisplay::handleNavigationWheel(uint32_t ignored, int32_t rows) {
    if (m_thread == nullptr)
        return false;
    const bool handled = m_thread->scrollList(ignored, rows);
    if (handled)
        m_thread->wake();
    return handled;
}

void MapHandlerDisplay::drawCurrentTemplateList(uint32_t mode) {
    if (m_thread != nullptr)
        m_thread->drawList(mode, TemplateStore(m_handler).templatesHeld(), m_handler.getCurrentTemplateIndex());
}

void MapHandlerDisplay::drawCurrentTemplateListLocked(uint32_t mode) {
    TemplateStore(m_handler).readTemplates([&](const TemplateStore::TemplateList& list, size_t currentIndex) {
        if (m_thread != nullptr)
            m_thread->drawList(mode, list, currentIndex);
    });
}

void MapHandlerDisplay::readDisplaySettingsXml(XmlNode element) {
    if (m_thread == nullptr)
        return;
    // The worker reads both fields while it draws: they change under the screen-data lock.
    const auto data = m_thread->lockScreenData();
    if (const XmlNode state = childElement(element, "display_state")) {
        const int32_t mode = Xml::signedText(childElement(state, "display_mode"));
        // A mode that no screen has is a damaged file: the values page, as after construction.
        std::atomic_ref<uint32_t>(m_thread->screenMode)
            .store((mode >= 0 && static_cast<uint32_t>(mode) <= kLastScreenMode) ? static_cast<uint32_t>(mode)
                                                                                 : ScreenValues,
                   std::memory_order_relaxed);
        m_thread->knobMode = Xml::signedText(childElement(state, "knob_mode")) != 0 ? 1 : 0;
    }
    lastPageMode = previousMode = m_thread->screenMode;
    storeDisplayMode(m_thread->screenMode);
}

void MapHandlerDisplay::writeDisplaySettingsXml(XmlOutput& out) {
    if (m_thread == nullptr)
        return;
    m_thread->setScreenMode(lastPageMode, false, false);
    out.openElement("display_state");
    out.numberElement("display_mode", static_cast<int32_t>(m_thread->screenMode));
    out.numberElement("knob_mode", static_cast<int32_t>(m_thread->knobMode));
    out.closeElement();
}

void MapHandlerDisplay::readScreenshotSettings() {
    GP::RegistryKey key;
    if (!key.open(kEditorSettingsKey, GP::RegistryKey::kRead | GP::RegistryKey::kCurrentUser))
        return;
    ScreenshotSettings settings = screenshotSettings();
    bool flag = false;
    settings.active = key.getBool("ScreenshotActive", flag) && flag;
    flag = false;
    settings.asPng = key.getBool("ScreenshotAsPNG", flag) && flag;
    settings.folder.clear();
    std::string location;
    if (key.getString("ScreenshotSaveLocation", location) && !location.empty()) {
        std::error_code error;
        if (fs::exists(fs::path(location), error))
            settings.folder = location;
    }
    key.reset();
    setScreenshotSettings(settings);
}

} // namespace OV::QHL2

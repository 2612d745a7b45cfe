#include "OV/QHL2/MapHandlerUT.h"

#include "GrooveHandlerSupport.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/ControllerBase.h"

#include <pugixml.hpp>

#include <algorithm>

namespace OV::QHL2 {

GrooveUpdateThread::GrooveUpdateThread(ControllerBase* controller)
    : MapHandlerUpdateThread(controller, nullptr, nullptr) {}

GrooveUpdateThread::~GrooveUpdateThread() {
    setRunning(false);
}

MapHandlerUT::MapHandlerUT(std::string deviceName, std::unique_ptr<ControllerMap> initialTemplate,
                           std::unique_ptr<GrooveUpdateThread> thread, ControllerBase* controller)
    : MapHandler(std::move(deviceName), std::move(initialTemplate), controller), m_thread(std::move(thread)),
      m_display(*this, m_thread.get()) {
    MapHandlerDisplay::readScreenshotSettings();
}

MapHandlerUT::~MapHandlerUT() {
    m_thread->setRunning(false);
}

void MapHandlerUT::setController(ControllerBase* proxy) {
    // The update thread's cycles draw to the proxy's screens and flush its LEDs through pointers they took before;
    // the previous proxy may be freed as soon as this returns, so no cycle runs while they change.
    const auto cycles = m_thread->holdCycles();
    MapHandler::setController(proxy);
    m_thread->setController(proxy);
}

void MapHandlerUT::stopThreads() {
    m_thread->setRunning(false);
}

bool MapHandlerUT::showsKnobValues() const {
    const auto data = m_thread->lockScreenData();
    return m_thread->knobMode == 0;
}

void MapHandlerUT::onValueChangedU(uint32_t key, uint32_t value) {
    MapHandler::onValueChangedU(key, value);
    m_thread->onDeviceValueU(key, value);
}

void MapHandlerUT::onValueChangedF(uint32_t key, float value) {
    MapHandler::onValueChangedF(key, value);
    m_thread->onDeviceValueF(key, value);
}

void MapHandlerUT::readDisplaySettingsXml(XmlNode element) {
    m_display.readDisplaySettingsXml(element);
}

void MapHandlerUT::writeDisplaySettingsXml(XmlOutput& out) {
    m_display.writeDisplaySettingsXml(out);
}

// --- changes ---

void MapHandlerUT::onMapChanged(const MapChange& change) {
    keepModifiedMark(change);
    if (!change.valuesOnly)
        m_thread->forgetFilledTemplate();
    ControllerBase* proxy = controller.load();
    if (proxy == nullptr || detaching.load() || !deviceState.load())
        return;
    if (Interfaces::LEDs* leds = proxy->getLEDs()) {
        const std::span<const uint32_t> transport = transportLEDs();
        // The connection first: while connected the template's property need not be looked up.
        if (!transport.empty() && !connected.load() && currentTemplate != nullptr &&
            currentTemplate->getIntProperty(PropertyKey::HandleTransport, 0) != 0) {
            bool changed = false;
            for (const uint32_t led : transport)
                changed |= setUnlit(*leds, led);
            if (changed)
                leds->flush(false);
            return;
        }
        const bool valuesOnly = change.changeKind == ChangeValues && change.valuesOnly;
        if (valuesOnly ? updateMovedLEDs(*leds) : updateDeviceLEDs(*leds))
            m_thread->requestLEDRefresh();
    }

    if (reloading.load())
        return;
    const uint32_t mode = m_display.currentDisplayMode();
    if (change.changeKind == ChangeValues && change.valuesOnly &&
        m_thread->refreshValues(currentTemplate, lastTouchedControl, mode)) {
        m_thread->wake(); // draws only when the refresh or the LED pass asked for it
        return;
    }
    m_thread->onControlEvent(currentTemplate, lastTouchedControl);
    switch (change.changeKind) {
    case ChangeTemplateList:
        if (mode == ScreenValues || mode == ScreenTemplateList) {
            m_display.drawCurrentTemplateList(mode);
            m_thread->setScreenMode(mode, true, false);
        }
        break;
    case ChangeCurrentTemplate:
    case ChangeCurrentPage:
        lastTouchedControl = 0;
        m_display.drawCurrentTemplateList(mode);
        m_thread->setScreenMode(mode, false, true);
        break;
    case ChangePageList:
        if (mode == ScreenPageList) {
            m_display.drawCurrentTemplateList(ScreenPageList);
            m_thread->setScreenMode(ScreenPageList, true, false);
        }
        break;
    case ChangeValues:
        if (mode == ScreenValues || mode == ScreenPads) {
            m_display.drawCurrentTemplateList(mode);
            m_thread->setScreenMode(mode, false, false);
        }
        break;
    case ChangeRedrawAll:
        m_thread->requestLEDRefresh();
        m_thread->requestUpdate(0);
        break;
    default:
        break;
    }
    m_thread->wake();
}

void MapHandlerUT::updateTransportState(bool on, bool isConnected) {
    if (reloading.load())
        return;
    if (on) {
        MapHandler::updateTransportState(on, isConnected);
        if (!isConnected) {
            if (m_display.currentDisplayMode() == ScreenInstances) {
                m_thread->requestUpdate(0);
                m_display.setDisplayMode(m_display.lastPageMode, true);
            }
            m_thread->setRunning(false);
            return;
        }
        MapHandlerDisplay::readScreenshotSettings();
        {
            ReadLockGuard guard(lock);
            m_thread->setListWrap(currentTemplate != nullptr &&
                                  currentTemplate->getIntProperty(PropertyKey::WrapMode, 0) == 0);
        }
        m_thread->setRunning(true);
        if (m_display.currentDisplayMode() != m_display.lastPageMode)
            m_display.setDisplayMode(m_display.lastPageMode, true);
        else
            m_display.drawCurrentTemplateListLocked(m_display.currentDisplayMode());
        return;
    }
    if (isConnected)
        return;
    if (m_display.currentDisplayMode() == ScreenInstances) {
        m_thread->requestUpdate(0);
        m_display.setDisplayMode(m_display.lastPageMode, true);
    }
    m_thread->setRunning(false);
}

void MapHandlerUT::refreshAll() {
    if (!mayUpdateDevice())
        return;
    m_thread->requestUpdate(0);
    m_thread->requestLEDRefresh();
    m_thread->wake();
}

// --- navigation ---

bool MapHandlerUT::handleNavigationButton(uint32_t index, bool pressed) {
    if (MapHandler::handleNavigationButton(index, pressed))
        return true;
    int32_t value = 0;
    const uint32_t action = m_thread->handleScreenButton(index, pressed, value);
    const uint32_t v = static_cast<uint32_t>(value);
    const uint32_t collection = v > 0xFFFF ? v >> 16 : 0;
    const uint32_t low = v > 0xFFFF ? v & 0xFFFF : v;
    switch (action) {
    case ScreenActionHandled:
        return true;
    case ScreenActionLoadTemplate:
        selectTemplate(low, true);
        return true;
    case ScreenActionLoadPage:
        selectSectionPage(collection, low, true);
        return true;
    case 4: {
        WriteLockGuard guard(lock);
        if (low < templates.size())
            reportChange(ChangeCurrentTemplate);
        return true;
    }
    case 5: {
        WriteLockGuard guard(lock);
        const AssignmentMapCollBase* pages =
            currentTemplate == nullptr ? nullptr : currentTemplate->getPageCollection(collection, 0);
        if (pages != nullptr && low < pages->pageCount())
            reportChange(ChangeCurrentPage, collection);
        return true;
    }
    case ScreenActionRedraw:
        m_thread->requestUpdate(0);
        m_thread->wake();
        return true;
    default:
        return false;
    }
}

bool MapHandlerUT::handleNavigationEncoder(uint32_t encoder, float delta) {
    return m_display.handleNavigationEncoder(encoder, delta);
}

bool MapHandlerUT::handleNavigationWheel(uint32_t ignored, int32_t rows) {
    return m_display.handleNavigationWheel(ignored, rows);
}

bool MapHandlerUT::handleShiftButton(bool pressed, bool modeSwitching) {
    shiftHeld.store(pressed);
    if (modeSwitching) {
        if (pressed && m_display.currentDisplayMode() != ScreenInstances) {
            m_display.setDisplayMode(ScreenStart, true);
            return true;
        }
        if (!pressed && m_display.currentDisplayMode() == ScreenStart) {
            m_display.setDisplayMode(m_display.lastPageMode, true);
            return true;
        }
    }
    refreshLocked();
    return true;
}

bool MapHandlerUT::handleArrow(bool pressed, bool next) {
    if (!pressed)
        return true;
    if (shiftHeld.load())
        next ? nextTemplate(true) : previousTemplate(true);
    else
        next ? nextPage(0, true) : previousPage(0, true);
    return true;
}

bool MapHandlerUT::selectPadGroup(uint32_t g, bool pressed, uint32_t pageLimit) {
    WriteLockGuard guard(lock);
    ControllerMap* map = currentTemplate;
    if (map == nullptr || !map->isTemplateOptionEnabled(1))
        return false;
    AssignmentMapCollBase* pages = map->getPageCollection(1, 0);
    if (pressed && pages != nullptr && g < pages->pageCount() && g < pageLimit) {
        AssignmentMap* const old = pages->currentPage();
        pages->selectPage(g);
        if (old != pages->currentPage())
            deactivateTemplate(old);
        reportChange(ChangeCurrentPage, 1);
        if (pageChangedCallback)
            pageChangedCallback(1, true);
    }
    return true;
}

bool MapHandlerUT::passScreenButton(uint32_t number, bool pressed) {
    return MapHandlerUT::handleNavigationButton(number, pressed);
}

bool MapHandlerUT::handleScreenPageButton(uint32_t position, uint32_t number, bool pressed,
                                          const int8_t (&shiftModes)[8], bool shiftApplies, bool ordinary) {
    if (shiftApplies && position < 8) {
        const int8_t mode = shiftModes[position];
        if (mode == kConsumedByShift)
            return true;
        if (pressed)
            m_display.setDisplayMode(static_cast<uint32_t>(mode), true);
        return true;
    }
    if (passScreenButton(number, pressed))
        return true;
    return ordinary;
}

int32_t MapHandlerUT::padGroupColourOfCurrentPage() const {
    ReadLockGuard guard(lock);
    return currentTemplate == nullptr ? 0 : Groove::pageColour(currentTemplate->getCurrentPage(1, 0));
}

void MapHandlerUT::setPadGroupColourOfCurrentPage(int32_t colour, uint32_t change) {
    WriteLockGuard guard(lock);
    Groove::setCurrentPadGroupColour(currentTemplate, colour);
    reportChange(change);
}

bool MapHandlerUT::passScreenEncoder(uint32_t number, float delta) {
    return MapHandlerUT::handleNavigationEncoder(number, delta);
}

void MapHandlerUT::saveScreenshotIfActive() {
    if (!screenshotSettings().active)
        return;
    if (ScreenshotDrawer* drawer = m_thread->screenshotDrawer())
        drawer->saveScreenshot(false);
}

bool MapHandlerUT::setKnobTouch(uint32_t bit, bool pressed) {
    if (m_thread->screenMode != ScreenDeviceSettings)
        return false;
    if (pressed)
        m_thread->knobTouchMask.fetch_or(1u << bit);
    else
        m_thread->knobTouchMask.fetch_and(~(1u << bit));
    m_thread->requestUpdate(0);
    m_thread->wake();
    return true;
}

void MapHandlerUT::refreshLocked() {
    WriteLockGuard guard(lock);
    reportChange(ChangeRefresh);
}

// --- colours and device commands ---

const GroupColour& groupColourPalette(int32_t index) {
    static constexpr GroupColour kPalette[19] = {
        {{0x7F, 0x00, 0x00}, {0x20, 0x00, 0x00}, 0xFFFF130F}, {{0x7F, 0x0C, 0x00}, {0x20, 0x08, 0x00}, 0xFFFF3C14},
        {{0x7F, 0x30, 0x00}, {0x20, 0x10, 0x00}, 0xFFFF7800}, {{0x7F, 0x4A, 0x00}, {0x20, 0x18, 0x00}, 0xFFFFB900},
        {{0x7F, 0x6E, 0x00}, {0x20, 0x20, 0x00}, 0xFFFFFF00}, {{0x26, 0x7F, 0x00}, {0x10, 0x20, 0x00}, 0xFF92FF00},
        {{0x00, 0x7F, 0x00}, {0x00, 0x20, 0x00}, 0xFF26FF26}, {{0x00, 0x7F, 0x20}, {0x00, 0x20, 0x10}, 0xFF00D181},
        {{0x00, 0x7F, 0x78}, {0x00, 0x20, 0x1C}, 0xFF00B4E9}, {{0x00, 0x3C, 0x7F}, {0x00, 0x10, 0x20}, 0xFF0078FF},
        {{0x00, 0x00, 0x7F}, {0x00, 0x00, 0x20}, 0xFF0048FF}, {{0x26, 0x00, 0x7F}, {0x0C, 0x00, 0x20}, 0xFF8200FF},
        {{0x56, 0x00, 0x7F}, {0x16, 0x00, 0x20}, 0xFFA200C8}, {{0x7F, 0x00, 0x3E}, {0x20, 0x00, 0x14}, 0xFFF500C8},
        {{0x7F, 0x00, 0x1E}, {0x20, 0x00, 0x0A}, 0xFFFF0078}, {{0x7F, 0x00, 0x0A}, {0x20, 0x00, 0x04}, 0xFFF7073E},
        {{0x00, 0x00, 0x00}, {0x00, 0x00, 0x00}, 0xFF000000}, {{0x23, 0x28, 0x28}, {0x0B, 0x0E, 0x0B}, 0xFF5A5A5A},
        {{0x7F, 0x7F, 0x7F}, {0x0B, 0x0B, 0x0B}, 0xFFFFFFFF},
    };
    return kPalette[index >= 0 && index < 19 ? index : 0];
}

uint8_t deviceColourOfPageColour(int32_t colour) {
    switch (colour) {
    case 16:
        return 0;
    case 17:
        return 30;
    case 18:
        return 31;
    default:
        // A colour index read from a file outside the palette shows colour 0, never a device colour past the table.
        return colour >= 0 && colour < 16 ? static_cast<uint8_t>(colour + 1) : 0;
    }
}

void fillWithPageNames(DisplayList& list, const ControllerMap* map, uint32_t collection) {
    list.clear();
    list.visibleRows = 8;
    const AssignmentMapCollBase* pages = map == nullptr ? nullptr : map->getPageCollection(collection, 0);
    if (pages == nullptr)
        return;
    for (size_t i = 0; i < pages->pageCount(); ++i) {
        const std::string& name = pages->getPage(i)->displayName();
        list.add(name.empty() ? std::string_view("Page") : std::string_view(name));
    }
    list.selected = static_cast<uint32_t>(std::max(pages->indexOf(pages->currentPage()), 0));
}

bool sendGrooveDeviceCommand(ControllerBase& proxy, uint16_t productId, uint8_t command, uint8_t value) {
    SysExRecord record;
    record.manufacturerId = DeviceIds::kSysExManufacturerId;
    record.data = {static_cast<uint8_t>(productId >> 8),
                   static_cast<uint8_t>(productId & 0xFF),
                   0x4D,
                   0x50,
                   0x00,
                   0x01,
                   command,
                   value};
    return proxy.sendMidiBytes(record, 1, 0);
}

} // namespace OV::QHL2

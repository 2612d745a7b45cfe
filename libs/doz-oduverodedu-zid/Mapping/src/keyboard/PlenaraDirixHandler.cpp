// The keyboard's map handler: device values, template navigation by buttons, LEDs and the key-zone edits.

#include "OV/QHL2/PlenaraDirix.h"

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/LEDTables.h"

#include <algorithm>
#include <array>
#include <optional>

namespace OV::QHL2::Plenara::DirixMK1 {

namespace {

constexpr uint32_t kKnobPageKey = makeFourCC('C', 'P', 'a', 'g');
constexpr uint32_t kFootswitchModeKey = makeFourCC('F', 'S', '0', 'C');
constexpr uint32_t kRootKeyKey = makeFourCC('R', 'K', 'e', 'y');

constexpr uint32_t kPreviousTemplateButton = 1;
constexpr uint32_t kNextTemplateButton = 3;

// Brightness steps of the mono LEDs.
constexpr uint32_t kLit = 2;
constexpr uint32_t kUnlit = 0;

// The navigation LEDs: those cleared first, then the template and page steps.
constexpr std::array<uint32_t, 17> kClearedNavigationLEDs = {21, 22, 23, 24, 0, 3, 4, 5, 6, 7, 8, 11, 13, 15, 17, 2, 1};
constexpr uint32_t kPreviousTemplateLED = 12;
constexpr uint32_t kNextTemplateLED = 14;
constexpr uint32_t kPreviousPageLED = 9;
constexpr uint32_t kNextPageLED = 10;

// Relies on the order of the enumerators: each kind from ChangeTemplateList to ChangeValues
// counts.
bool isChangeToKeep(uint32_t kind) {
    return kind >= ChangeTemplateList && kind <= ChangeValues;
}

Interfaces::LEDs* ledsOf(ControllerBase* proxy) {
    return proxy == nullptr ? nullptr : proxy->getLEDs();
}

} // namespace

MapHandler::MapHandler(ControllerBase* controller, uint8_t unit)
    : OV::QHL2::MapHandler(kDeviceName, Map::createMap(unit), controller), m_unit(unit) {
    setIgnoreRepeatedConnectionState(true);
}

MapHandler::~MapHandler() {
    m_mapChanged.disconnectAll();
}

std::unique_ptr<ControllerMap> MapHandler::createTemplate() {
    return Map::createMap(m_unit.load());
}

std::unique_ptr<ControllerMap> MapHandler::createTemplateForReading() {
    return Map::createMap(m_unit.load(), TemplatePages::WithoutFilePages);
}

// Null when there is no current template or it is not a Map. No lock is taken here, so the caller
// must hold it, as editKeyZones and getKeyZones do.
Map* MapHandler::currentKeyboardTemplate() const {
    return dynamic_cast<Map*>(currentTemplate);
}

// --- device values ---

void MapHandler::onValueChangedU(uint32_t key, uint32_t value) {
    // A page number from the device counts only if that page exists: with 4 pages, 0 to 3 are
    // accepted. The count is read in its own block so that the read lock is released before
    // selectSectionPage is called.
    if (key == kKnobPageKey) {
        uint32_t pageCount = 0;
        {
            ReadLockGuard guard(lock);
            if (const ControllerMap* map = currentTemplate)
                if (const AssignmentMapCollBase* pages = map->getPageCollection(0, 0))
                    pageCount = static_cast<uint32_t>(pages->pageCount());
        }
        if (value < pageCount)
            selectSectionPage(0, value, true);
    } else if (key == kFootswitchModeKey) {
        setIntProperty(PropertyKey::FootswitchContinuous, value, PropertyFlagLocked);
    } else if (key == kRootKeyKey) {
        OV::QHL2::MapHandler::onValueChangedU(key, value);
    }
    // Reached for unknown keys too, so a signal left pending by an earlier change goes out here.
    emitPendingMapChanged();
}

void MapHandler::setUnitIndex(uint32_t unit) {
    const uint8_t wanted = static_cast<uint8_t>(unit);
    if (wanted == m_unit.load())
        return;
    {
        // The unit is stored before loading, because createTemplate and createTemplateForReading
        // build their maps for m_unit. The block ends first, so loadTemplates runs without this
        // lock.
        WriteLockGuard guard(lock);
        m_unit.store(wanted);
    }
    loadTemplates();
    emitPendingMapChanged();
}

// --- template properties ---

void MapHandler::onTemplatePropertyChanged(const TemplateProperty& property) {
    if (property.key != PropertyKey::FootswitchContinuous) {
        OV::QHL2::MapHandler::onTemplatePropertyChanged(property);
        return;
    }
    // The property tells who locks: if it is marked as locked, the write lock is taken here,
    // otherwise the caller must already hold it. The optional keeps the guard alive to the end of
    // the method, past the change report.
    std::optional<WriteLockGuard> guard;
    if (property.isLocked())
        guard.emplace(lock);
    if (currentTemplate == nullptr)
        return;
    currentTemplate->setProperty(TemplateProperty::ofUnsigned(property.key, property.value));
    reportChange(ChangeCurrentTemplate);
}

bool MapHandler::getTemplateProperty(TemplateProperty& property) const {
    if (property.key != PropertyKey::FootswitchContinuous)
        return OV::QHL2::MapHandler::getTemplateProperty(property);
    std::optional<ReadLockGuard> guard;
    if (property.isLocked())
        guard.emplace(lock);
    return currentTemplate != nullptr && currentTemplate->getProperty(property);
}

// --- navigation ---

bool MapHandler::handleNavigationButton(uint32_t controlId, bool pressed) {
    // Masking off the class bits leaves the button number. Releases and other buttons trigger no
    // template step, yet the method returns true for them as well.
    const uint32_t button = controlId & ~ControlClass::Mask;
    if (pressed && button == kPreviousTemplateButton)
        previousTemplate(true);
    else if (pressed && button == kNextTemplateButton)
        nextTemplate(true);
    emitPendingMapChanged();
    return true;
}

// --- change reports and LEDs ---

void MapHandler::onMapChanged(const MapChange& change) {
    // The mark is updated first because the test goes by pendingChangeKind, not by change itself;
    // an earlier change that is still pending therefore counts too.
    keepModifiedMark(change);
    if (isChangeToKeep(pendingChangeKind.load())) {
        m_keyZonesChanged.store(true);
        // Observers are called once the caller has released the lock (emitPendingMapChanged).
        m_signalPending.store(true);
    }
    if (detaching.load() || !deviceState.load())
        return;
    Interfaces::LEDs* leds = ledsOf(controller.load());
    if (leds == nullptr)
        return;
    // The |= operator evaluates its right side each time, so all three groups are updated, where
    // || would stop at the first change. Navigation LEDs come last, so their clearing wins over a
    // mapped button that uses the same LED.
    bool changed = updatePageLEDs();
    changed |= updateMappedLEDs();
    changed |= updateNavigationLEDs();
    if (changed)
        leds->flush(false);
}

bool MapHandler::hasPendingChanges() const {
    ReadLockGuard guard(lock);
    return m_keyZonesChanged.load();
}

void MapHandler::clearChangedFlag() {
    {
        WriteLockGuard guard(lock);
        m_keyZonesChanged.store(false);
        // Observers are told about the cleared flag as well, once the lock is released.
        m_signalPending.store(true);
    }
    emitPendingMapChanged();
}

void MapHandler::setChangedFlag() {
    WriteLockGuard guard(lock);
    m_keyZonesChanged.store(true);
}

// The exchange lets just one caller take the pending signal, and several changes noted before it
// result in one call. It must run without the handler's lock, because an observer that calls
// getKeyZones needs the read lock.
void MapHandler::emitPendingMapChanged() {
    if (m_signalPending.exchange(false))
        m_mapChanged();
}

bool MapHandler::updateMappedLEDs() {
    Interfaces::LEDs* leds = ledsOf(controller.load());
    const ControllerMap* map = currentTemplate;
    if (leds == nullptr || map == nullptr)
        return false;
    bool changed = false;
    for (uint32_t button = 0; button < kMappedButtonCount; ++button) {
        const Assignment* a = map->findAssignmentByControlId(ControlClass::Button | button);
        // Buttons without an assignment, with LED children or without an entry in the LED table
        // are passed over, and their LEDs keep their state here.
        if (a == nullptr || !a->ledChildren.empty())
            continue;
        uint32_t led = 0;
        if (!LEDTables::findButtonLED(LEDTables::PlenaraDirixMK1, button, led, false))
            continue;
        changed |= a->enabled ? leds->setBrightness(led, a->isLit() ? kLit : kUnlit) : leds->clearLED(led);
    }
    return changed;
}

bool MapHandler::updateNavigationLEDs() {
    Interfaces::LEDs* leds = ledsOf(controller.load());
    const ControllerMap* map = currentTemplate;
    if (leds == nullptr || map == nullptr)
        return false;
    bool changed = false;
    // None of the four step LEDs set below is in this list, so they are not cleared first and then
    // lit again.
    for (const uint32_t led : kClearedNavigationLEDs)
        changed |= leds->clearLED(led);

    // Wrap mode 0 means that navigation wraps, and then the step LEDs are lit at any position.
    // Without wrapping and with 3 templates, index 0 lights only the next LED, index 1 both and
    // index 2 only the previous one.
    const bool wraps = getIntProperty(PropertyKey::WrapMode, 0) == 0;
    // A template that is not found in the list counts as index 0.
    const size_t templateIndex = static_cast<size_t>(std::max(indexOfTemplate(map), 0));
    const size_t templateCount = templates.size();
    const bool firstTemplate = templateIndex == 0;
    const bool lastTemplate = templateIndex + 1 >= templateCount;
    changed |= leds->setBrightness(kPreviousTemplateLED, wraps || !firstTemplate ? kLit : kUnlit);
    changed |= leds->setBrightness(kNextTemplateLED, !wraps && lastTemplate ? kUnlit : kLit);

    if (const AssignmentMapCollBase* pages = map->getPageCollection(0, 0)) {
        const int32_t page = pages->indexOf(pages->currentPage());
        const bool firstPage = page <= 0;
        // A negative index has to be ruled out before the cast: -1 as size_t plus 1 wraps to 0 and
        // would look like a page with another one after it. Without wrapping, a negative index
        // leaves both page LEDs unlit.
        const bool pageAfter = page >= 0 && static_cast<size_t>(page) + 1 < pages->pageCount();
        changed |= leds->setBrightness(kPreviousPageLED, wraps || !firstPage ? kLit : kUnlit);
        changed |= leds->setBrightness(kNextPageLED, wraps || pageAfter ? kLit : kUnlit);
    }
    return changed;
}

// --- key zones ---

template <class Edit> void MapHandler::editKeyZones(Edit edit) {
    {
        // Shared path of the zone edits below: change and report happen under one write lock. The
        // report is made even if the edit left the zones as they were. Without a keyboard template
        // nothing is edited or reported.
        WriteLockGuard guard(lock);
        Map* map = currentKeyboardTemplate();
        if (map == nullptr)
            return;
        edit(map->keyZones());
        reportChange(ChangeValues);
    }
    // Outside the block on purpose, since observers may take the lock themselves.
    emitPendingMapChanged();
}

void MapHandler::addKeyZone() {
    editKeyZones([](KeyZones& zones) { zones.addZone(); });
}

// The value -1 stands for an end that is not to be moved. One call moves at most one end: with
// lower 20 and upper 40 only the lower key is used.
void MapHandler::setKeyZoneRange(size_t index, int32_t lower, int32_t upper) {
    editKeyZones([&](KeyZones& zones) {
        if (lower != -1)
            zones.setLowerKey(index, lower);
        else if (upper != -1)
            zones.setUpperKey(index, upper);
    });
}

void MapHandler::removeKeyZone(size_t index) {
    editKeyZones([&](KeyZones& zones) { zones.removeZone(index); });
}

void MapHandler::splitKeyZone(int32_t key) {
    editKeyZones([&](KeyZones& zones) { zones.splitAt(key); });
}

// If another zone already has the new upper key, replaceAt refuses and the zones stay unchanged.
void MapHandler::setKeyZone(size_t index, const KeyZone& zone) {
    editKeyZones([&](KeyZones& zones) { zones.replaceAt(index, zone); });
}

// out is written only when the zone exists; on false it keeps its former content.
bool MapHandler::getKeyZone(size_t index, KeyZone& out) const {
    ReadLockGuard guard(lock);
    const Map* map = currentKeyboardTemplate();
    if (map == nullptr || index >= map->keyZones().size())
        return false;
    out = map->keyZones()[index];
    return true;
}

// Returns a copy made under the read lock, so the caller can go through it without locking.
// Without a keyboard template the result is not empty but holds the default zone that the KeyZones
// constructor adds.
KeyZones MapHandler::getKeyZones() const {
    ReadLockGuard guard(lock);
    const Map* map = currentKeyboardTemplate();
    return map == nullptr ? KeyZones{} : map->keyZones();
}

} // namespace OV::QHL2::Plenara::DirixMK1

// The map handler's template list, template properties, change reports and notifications.

#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateFileLimits.h"

#include "OV/QHL2/Controller.h"

#include <algorithm>
#include <optional>

namespace OV::QHL2 {

namespace {

// The template properties the handler lets through to its current template.
bool isHandlerPropertyKey(uint32_t key) {
    return key == PropertyKey::DeckState || key == PropertyKey::MidiPort || key == PropertyKey::VelocityCurve ||
           key == PropertyKey::ShiftMode || key == PropertyKey::HandleTransport || key == PropertyKey::WrapMode;
}

} // namespace

// --- notifier ---

void IMapNotifier::notifyPageChanged(uint32_t collection, bool fromDevice) {
    if (pageChangedCallback)
        pageChangedCallback(collection, fromDevice);
}

void IMapNotifier::notifyTemplateChanged(bool fromDevice) {
    if (templateChangedCallback)
        templateChangedCallback(fromDevice);
}

void IMapNotifier::notifyAnyTouchChanged(bool touched) {
    if (anyTouchChangedCallback)
        anyTouchChangedCallback(touched);
}

// --- construction ---

MapHandler::MapHandler(std::string name, std::unique_ptr<ControllerMap> initialTemplate, ControllerBase* proxy)
    : controller(proxy), deviceName(std::move(name)) {
    if (initialTemplate) {
        currentTemplate = initialTemplate.get();
        templates.push_back(std::move(initialTemplate));
    }
}

MapHandler::~MapHandler() = default;

void MapHandler::notifyTemplateChanged(bool fromDevice) {
    std::optional<bool> hostTransport;
    {
        ReadLockGuard guard(lock);
        if (currentTemplate != nullptr && currentTemplate->hasProperty(PropertyKey::HandleTransport, 0))
            hostTransport = currentTemplate->getIntProperty(PropertyKey::HandleTransport, 0) != 0;
    }
    if (hostTransport.has_value())
        if (ControllerBase* proxy = controller.load())
            proxy->setHostTransportControl(*hostTransport);
    IMapNotifier::notifyTemplateChanged(fromDevice);
}

// --- change reports ---

void MapHandler::onMapChanged(const MapChange&) {}

void MapHandler::keepModifiedMark(const MapChange& change) {
    const auto marks = [](uint32_t kind) { return kind >= ChangeTemplateList && kind <= ChangeValues; };
    if (!marks(change.changeKind))
        return;
    uint32_t current = pendingChangeKind.load();
    while (!marks(current) && !pendingChangeKind.compare_exchange_weak(current, change.changeKind)) {
    }
}

bool MapHandler::isModified() const {
    const uint32_t kind = pendingChangeKind.load();
    return kind >= ChangeTemplateList && kind <= ChangeValues;
}

bool MapHandler::takeModifiedFlag() {
    const uint32_t kind = pendingChangeKind.exchange(0);
    return kind >= ChangeTemplateList && kind <= ChangeValues;
}

// --- template list ---

int32_t MapHandler::indexOfTemplate(const ControllerMap* map) const {
    for (size_t i = 0; i < templates.size(); ++i)
        if (templates[i].get() == map)
            return static_cast<int32_t>(i);
    return -1;
}

size_t MapHandler::getCurrentTemplateIndex() const {
    const int32_t index = indexOfTemplate(currentTemplate);
    return index < 0 ? 0 : static_cast<size_t>(index);
}

size_t MapHandler::getCurrentTemplateIndexLocked() const {
    ReadLockGuard guard(lock);
    return getCurrentTemplateIndex();
}

size_t MapHandler::getTemplateCount() const {
    ReadLockGuard guard(lock);
    return templates.size();
}

void MapHandler::applyTemplateMidiPort() {
    ControllerBase* proxy = controller.load();
    if (proxy == nullptr || currentTemplate == nullptr)
        return;
    const uint32_t port = currentTemplate->getIntProperty(PropertyKey::MidiPort, 0);
    proxy->setMidiUsage(port == 1 ? 2 : 1);
}

void MapHandler::switchTemplate(ControllerMap* target, bool deactivateOld) {
    std::map<uint32_t, AssignmentMap*> rememberedPages;
    if (currentTemplate != nullptr)
        currentTemplate->getCurrentPagesByCollection(rememberedPages, getSectionCount());
    if (deactivateOld)
        deactivateTemplate(currentTemplate);
    currentTemplate = target;
    applyTemplateMidiPort();
    // Relative knobs and pedals keep their positions across templates.
    for (const auto& [collection, page] : rememberedPages)
        if (AssignmentMap* newPage = target->getCurrentPageForEdit(collection, 0); newPage != nullptr)
            if (newPage != page)
                newPage->copyValuesFrom(*page);
}

bool MapHandler::addTemplate(const std::string& name, bool select) {
    {
        WriteLockGuard guard(lock);
        if (templates.size() >= kMaxTemplatesPerController)
            return false;
        std::unique_ptr<ControllerMap> created = createTemplate();
        if (!created)
            return false;
        created->setTemplateName(name);
        ControllerMap* const added = created.get();
        templates.push_back(std::move(created));
        if (select)
            switchTemplate(added, true);
        reportChange(ChangeTemplateList);
        if (select)
            reportChange(ChangeCurrentTemplate);
    }
    notifyTemplateChanged(false);
    return true;
}

void MapHandler::deleteTemplate(size_t index) {
    {
        WriteLockGuard guard(lock);
        if (index >= templates.size())
            return;
        if (templates.size() > 1) {
            ControllerMap* const doomed = templates[index].get();
            if (doomed == currentTemplate) {
                deactivateTemplate(doomed);
                currentTemplate = templates[index == 0 ? 1 : index - 1].get();
            }
            templates.erase(templates.begin() + static_cast<std::ptrdiff_t>(index));
        }
        applyTemplateMidiPort();
        reportChange(ChangeTemplateList);
    }
    notifyTemplateChanged(false);
}

void MapHandler::moveTemplate(size_t from, size_t to) {
    {
        WriteLockGuard guard(lock);
        if (from >= templates.size() || to >= templates.size() || from == to)
            return;
        std::unique_ptr<ControllerMap> moved = std::move(templates[from]);
        templates.erase(templates.begin() + static_cast<std::ptrdiff_t>(from));
        templates.insert(templates.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
        applyTemplateMidiPort();
        reportChange(ChangeTemplateList);
    }
    notifyTemplateChanged(false);
}

bool MapHandler::resetTemplates() {
    WriteLockGuard guard(lock);
    currentTemplate = nullptr;
    templates.clear();
    std::unique_ptr<ControllerMap> created = createTemplate();
    if (!created)
        return false;
    currentTemplate = created.get();
    templates.push_back(std::move(created));
    applyTemplateMidiPort();
    return true;
}

void MapHandler::setTemplateName(size_t index, const std::string& name) {
    {
        WriteLockGuard guard(lock);
        if (index >= templates.size())
            return;
        templates[index]->setTemplateName(name);
        reportChange(templates[index].get() == currentTemplate ? ChangeCurrentTemplate : ChangeTemplateList);
    }
    notifyTemplateChanged(false);
}

bool MapHandler::getTemplateName(size_t index, std::string& name) const {
    ReadLockGuard guard(lock);
    if (index >= templates.size() || templates[index]->templateName().empty())
        return false;
    name = templates[index]->templateName();
    return true;
}

// --- template properties ---

bool MapHandler::getTemplateProperty(TemplateProperty& property) const {
    if (!isHandlerPropertyKey(property.key))
        return false;
    std::optional<ReadLockGuard> guard;
    if (property.isLocked())
        guard.emplace(lock);
    return currentTemplate != nullptr && currentTemplate->getProperty(property);
}

bool MapHandler::hasTemplateProperty(uint32_t key, uint32_t flags) const {
    std::optional<ReadLockGuard> guard;
    if ((flags & PropertyFlagLocked) != 0)
        guard.emplace(lock);
    return currentTemplate != nullptr && currentTemplate->hasProperty(key, 0);
}

void MapHandler::onTemplatePropertyChanged(const TemplateProperty& property) {
    if (!isHandlerPropertyKey(property.key))
        return;
    std::optional<WriteLockGuard> guard;
    if (property.isLocked())
        guard.emplace(lock);
    if (currentTemplate == nullptr)
        return;
    if (property.key == PropertyKey::ShiftMode) {
        resetShiftModes();
        setPendingUpdate(true);
    }
    currentTemplate->setProperty(property);
    if (property.key == PropertyKey::MidiPort) {
        applyTemplateMidiPort();
        reportChange(ChangeCurrentTemplate);
    } else if (property.key == PropertyKey::HandleTransport) {
        setHostTransportControl(property.value != 0);
    } else {
        reportChange(ChangeCurrentTemplate);
    }
}

void MapHandler::setPropertyInAllTemplates(const TemplateProperty& property) {
    std::optional<WriteLockGuard> guard;
    if (property.isLocked())
        guard.emplace(lock);
    for (const auto& map : templates) {
        map->setProperty(property);
        if (property.key == PropertyKey::WrapMode && map.get() == currentTemplate)
            reportChange(ChangeRefresh);
    }
}

bool MapHandler::isHostTransportControlled() const {
    const ControllerMap* map = currentTemplate;
    return map != nullptr && map->hasProperty(PropertyKey::HandleTransport, 0) &&
           map->getIntProperty(PropertyKey::HandleTransport, 0) != 0;
}

void MapHandler::setHostTransportControl(bool on) {
    ControllerMap* map = currentTemplate;
    if (map == nullptr || !map->hasProperty(PropertyKey::HandleTransport, 0))
        return;
    const bool stored = map->getIntProperty(PropertyKey::HandleTransport, 0) != 0;
    const bool applied = map->getIntProperty(PropertyKey::HandleTransportApplied, 0) != 0;
    if (stored == on && applied == on)
        return;
    map->setIntProperty(PropertyKey::HandleTransport, on ? 1 : 0, 0);
    map->setIntProperty(PropertyKey::HandleTransportApplied, on ? 1 : 0, 0);
    if (ControllerBase* proxy = controller.load())
        proxy->setHostTransportControl(on);
    reportChange(ChangeCurrentTemplate);
}

} // namespace OV::QHL2

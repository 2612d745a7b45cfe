/*
 * Gathers device-family names in a pending and a reported set per kind, both mirrored as joined
 * text in the product settings. init loads what is stored; the model signals wired by connectModel
 * lead to onModelChange, which adds names not yet reported. persistPending stores them on a later
 * tick, and exit puts them into the end event and the reported sets. connectModel and
 * onModelChange do nothing before init.
 */
#include "OV/Editor/MixpanelTracker.h"

#include "OV/Editor/Model.h"
#include "OV/GP/ProductRegistryKey.h"
#include "OV/GP/Registry.h"
#include "OV/GP/RegistryKey.h"
#include "OV/URET/UsageStatistics.h"

namespace OV {

namespace {

struct KindNames {
    const char* reported;
    const char* pending;
    const char* property;
};
// Same order as index(kind): entry 0 is factory content, and every other kind falls to entry 1.
constexpr KindNames kKindNames[2] = {
    {"FactoryMappings", "FactoryMappingsPending", "Content:MIDIMappings:List"},
    {"UserMappings", "UserMappingsPending", "Created:MIDIMappings:List"},
};

const KindNames& namesOf(int kind) {
    return kKindNames[kind == MixpanelTracker::kFactoryContent ? 0 : 1];
}

// The stored text, or nothing when the key or the value cannot be read.
std::optional<std::string> readStored(const char* valueName) {
    GP::registryFlush();
    GP::RegistryKey key;
    std::string text;
    if (!GP::openProductRegistryKey(key, MixpanelTracker::kProductName, GP::kProductKeyUserRead) ||
        !key.getString(valueName, text)) {
        return std::nullopt;
    }
    return text;
}

// Replaces the whole value. An empty set is stored as an empty text, not deleted, and both readers
// treat that as nothing stored.
bool writeStored(const char* valueName, const NameSet& names) {
    GP::registryFlush();
    GP::RegistryKey key;
    if (!GP::openProductRegistryKey(key, MixpanelTracker::kProductName, GP::kProductKeyUserWrite) ||
        !key.setString(valueName, joinNames(names))) {
        return false;
    }
    key.flush();
    return true;
}

} // namespace

MixpanelTracker::MixpanelTracker(SelectedFamilyQuery selectedFamily) : m_selectedFamily(std::move(selectedFamily)) {}

MixpanelTracker::~MixpanelTracker() = default;

bool MixpanelTracker::readCounter(NameSet& names, int kind) {
    const auto text = readStored(namesOf(kind).reported);
    // splitNames would turn an empty text into one empty name, so it must not get that far.
    if (!text || text->empty()) {
        return false;
    }
    splitNames(*text, names);
    return true;
}

bool MixpanelTracker::writeCounter(const NameSet& names, int kind) {
    return writeStored(namesOf(kind).reported, names);
}

void MixpanelTracker::writePendingCounter(int kind) {
    writeStored(namesOf(kind).pending, m_pending[index(kind)]);
}

// Does not look at the reported names: a name whose send failed is stored as both, and has to
// become pending again to be sent by the next run.
void MixpanelTracker::readPendingCounter(int kind) {
    if (const auto text = readStored(namesOf(kind).pending); text && !text->empty()) {
        splitNames(*text, m_pending[index(kind)]);
    }
}

bool MixpanelTracker::sendEvent(const ov::uret::Event& event) {
    try {
        return ov::uret::trackAndWait(event, 0, kSendTimeoutMs);
    } catch (...) {
        // Counts as a failed send, so exit keeps the pending values and still reaches the
        // shutdown.
        return false;
    }
}

void MixpanelTracker::init(const UIA::IApplication* application, const GP::VersionNumber& trackingOptions) {
    if (m_initialised) {
        return;
    }
    ov::uret::setEnabled(false);
    ov::uret::init(kProductName, trackingOptions, ov::uret::Productive, true);
    for (auto& [key, value] : ov::uret::applicationProperties(application)) {
        ov::uret::setProperty(key, std::move(value));
    }
    // Both flags must be set before the calls below, since syncCounter returns at once while the
    // tracker is inactive.
    m_trackingAllowed = ov::uret::isTransferAllowed();
    m_initialised = true;
    if (m_trackingAllowed) {
        syncCounter(kFactoryContent);
        syncCounter(kUserMappings);
        readPendingCounter(kFactoryContent);
        readPendingCounter(kUserMappings);
    } else {
        clearPending();
    }
}

void MixpanelTracker::connectModel(Model& model) {
    if (!m_initialised) {
        return;
    }
    model.editingCountdown = {0, 0};
    m_models.push_back(&model);
    m_connections.emplace_back(
        model.editingChanged.connect([this](const Model* changed, bool kind) { onModelChange(changed, kind); }));
    m_connections.emplace_back(
        model.pageListChanged.connect([this, &model](uint32_t, bool) { onModelChange(&model, true); }));
    m_connections.emplace_back(model.templateListChanged.connect([this, &model] { onModelChange(&model, true); }));
}

// A null model skips the family and loading checks and is credited to the selected family.
void MixpanelTracker::onModelChange(const Model* model, bool kind) {
    if (!isActive() || !m_selectedFamily) {
        return;
    }
    const std::optional<SelectedFamily> selected = m_selectedFamily();
    if (!selected) {
        return;
    }
    // A template file being loaded announces its templates; what the file brings was not made here.
    if (model != nullptr && (model->kind != selected->familyIndex || model->editingSuspended)) {
        return;
    }
    // "Brakka MK2" is kept as "BrakkaMK2"; the stored names have this form too, so the lookups
    // below match.
    const std::string name = removeSpaces(selected->displayName);
    const std::size_t slot = kind ? 1 : 0;
    // Only a set that grew is written again: a family edited again changes nothing stored.
    if (!m_reported[slot].contains(name) && m_pending[slot].insert(name)) {
        m_pendingChanged.exchange(true);
    }
}

void MixpanelTracker::persistPending() {
    // Reads and clears the flag in one step. Both values are written even if just one set grew.
    if (m_pendingChanged.exchange(false)) {
        writePendingCounter(kFactoryContent);
        writePendingCounter(kUserMappings);
    }
}

void MixpanelTracker::syncCounter(int kind) {
    if (!isActive()) {
        return;
    }
    NameSet stored;
    readCounter(stored, kind);
    NameSet& reported = m_reported[index(kind)];
    for (const std::string& name : stored) {
        reported.insert(name);
    }
    // After the loop the reported set contains every stored name, so equal sizes mean equal sets.
    // With "A|B" stored and B, C in memory, the union has 3 names against 2 and "B|C|A" is
    // written. A failed read leaves stored empty, so any names in memory are written.
    if (stored.size() != reported.size()) {
        writeCounter(reported, kind);
    }
}

bool MixpanelTracker::sendMappingEvents(ov::uret::Event& event, int kind) {
    const NameSet& pending = m_pending[index(kind)];
    if (!isActive() || pending.empty()) {
        return false;
    }
    ov::uret::Value::List names;
    for (const std::string& name : pending) {
        m_reported[index(kind)].insert(name);
        names.emplace_back(name);
    }
    event.property(namesOf(kind).property) = std::move(names);
    // Stores the names as reported before the event is sent; until clearPending they are pending
    // as well, which is what lets a failed send be repeated.
    syncCounter(kind);
    return true;
}

void MixpanelTracker::clearPendingSets() {
    m_pending[0].clear();
    m_pending[1].clear();
}

void MixpanelTracker::clearPending() {
    clearPendingSets();
    GP::registryFlush();
    GP::registryDeleteValue(kKindNames[0].pending, 0);
    GP::registryDeleteValue(kKindNames[1].pending, 0);
}

void MixpanelTracker::setTrackingAllowed(bool allowed) {
    if (!m_initialised) {
        return;
    }
    ov::uret::setTransferAllowed(allowed);
    // Compares with the old value, so m_trackingAllowed is assigned last. Repeated calls with true
    // re-arm nothing.
    if (allowed && !m_trackingAllowed) {
        for (Model* model : m_models) {
            model->editingCountdown = {0, 0};
        }
    }
    m_trackingAllowed = allowed;
}

// Call once: afterwards the tracker is inactive, and a second call would delete the pending values
// kept after a failed send.
void MixpanelTracker::exit() {
    bool handled = false;
    if (isActive()) {
        // Names recorded since the last tick are stored before they count as reported, so a failed send keeps them.
        persistPending();
        ov::uret::Event event = ov::uret::makeApplicationEndEvent();
        // Two separate calls, because joining them with || would skip the user mappings whenever
        // factory content was pending.
        const bool content = sendMappingEvents(event, kFactoryContent);
        const bool created = sendMappingEvents(event, kUserMappings);
        if (content || created) {
            handled = true;
            if (sendEvent(event)) {
                clearPending();
            }
        }
    }
    // Also taken when tracking was switched off during the run: names gathered before that are
    // dropped unsent.
    if (!handled) {
        clearPending();
    }
    if (m_initialised) {
        ov::uret::shutdown();
        m_initialised = false;
        m_trackingAllowed = false;
    }
    m_connections.clear();
    m_models.clear();
}

} // namespace OV

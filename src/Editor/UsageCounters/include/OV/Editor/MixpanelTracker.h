#pragma once

// The editor's usage counters: for each device family, whether factory templates were used with it (kind 0) and
// whether the user created or changed mappings for it (kind 1). Names seen since the last report are "pending" and
// kept per user in the editor's product settings; at exit they go out with the editor's "Application end" event
// and become "reported". Everything runs on the UI thread; only the pending-changed flag is atomic.

#include "OV/Editor/UsageNames.h"
#include "OV/GP/Signal.h"
#include "OV/GP/VersionNumber.h"
#include "OV/URET/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OV::UIA {
class IApplication;
}

namespace OV {

class Model;

// The selected controller as the counters need it: its family's display name and its model's family index.
struct SelectedFamily {
    std::string displayName;
    uint32_t familyIndex = 0;
};
// Answers the selected controller; nothing while there is no controller registry or no controller is selected.
using SelectedFamilyQuery = std::function<std::optional<SelectedFamily>()>;

class MixpanelTracker {
public:
    static constexpr int kFactoryContent = 0;
    static constexpr int kUserMappings = 1;
    static constexpr const char* kProductName = "Assignery";
    static constexpr uint32_t kSendTimeoutMs = 2500;

    explicit MixpanelTracker(SelectedFamilyQuery selectedFamily);
    virtual ~MixpanelTracker();
    MixpanelTracker(const MixpanelTracker&) = delete;
    MixpanelTracker& operator=(const MixpanelTracker&) = delete;

    // The reported names of the kind from the settings into names (empty names included); false when the value is
    // missing, empty or cannot be read.
    virtual bool readCounter(NameSet& names, int kind);
    // The names as the reported value of the kind; false when it cannot be written.
    virtual bool writeCounter(const NameSet& names, int kind);
    // The pending set of the kind as its pending value.
    virtual void writePendingCounter(int kind);
    // The pending value of the kind, when not empty, into the pending set.
    virtual void readPendingCounter(int kind);
    // Sends the event through the usage statistics and waits at most kSendTimeoutMs for the result; false on
    // time-out, failure or any exception.
    virtual bool sendEvent(const ov::uret::Event& event);

    // Once: the usage statistics started for the product (their own end event off, the application's properties
    // added), then the stored names merged (while tracking is allowed) or the pending values deleted (while not).
    void init(const UIA::IApplication* application, const GP::VersionNumber& trackingOptions);
    // Once initialised: re-arms both of the model's one-shot editing notifications and records its editing
    // notification (its own kind), its page-list and its template-list changes (kind 1) while tracking is allowed.
    // The model must outlive the tracker's exit.
    void connectModel(Model& model);
    // Records the selected family under the kind, unless the model is of another family or loading a template file.
    // The event pump calls it with kind 1 for every assignment change of a model.
    void onModelChange(const Model* model, bool kind);
    // The UI tick: writes both pending values when a pending set grew since the last tick.
    void persistPending();
    // Names wait for persistPending.
    bool hasPending() const { return m_pendingChanged.load(); }
    // The stored reported names of the kind merged into memory; written back when memory held more.
    void syncCounter(int kind);
    // Adds the pending names of the kind to the event's list property and to the reported names; false when
    // inactive or nothing is pending. The pending names stay until clearPending.
    bool sendMappingEvents(ov::uret::Event& event, int kind);
    // Empties both pending sets and deletes both pending values through the product settings (the program opened
    // them for "Assignery" with GP::setRegistryRoot).
    void clearPending();
    // The preference "Allow usage data tracking", once initialised. Allowed again, the connected models' one-shot
    // notifications are re-armed: an edit made while it was not allowed spent them without being recorded.
    void setTrackingAllowed(bool allowed);
    // The application's exit: the end event with the pending names (when active and something is pending), the
    // pending values cleared when it was sent or nothing was pending, the usage statistics shut down.
    void exit();

    bool isInitialised() const { return m_initialised; }
    // Initialised and tracking allowed.
    bool isActive() const { return m_initialised && m_trackingAllowed; }
    const NameSet& reportedNames(int kind) const { return m_reported[index(kind)]; }
    const NameSet& pendingNames(int kind) const { return m_pending[index(kind)]; }

private:
    static std::size_t index(int kind) { return kind == kFactoryContent ? 0 : 1; }
    void clearPendingSets();

    NameSet m_reported[2];
    NameSet m_pending[2];
    std::atomic<bool> m_pendingChanged{false};
    bool m_initialised = false;
    bool m_trackingAllowed = true;
    SelectedFamilyQuery m_selectedFamily;
    std::vector<Model*> m_models;
    std::vector<GP::ScopedConnection> m_connections;
};

} // namespace OV

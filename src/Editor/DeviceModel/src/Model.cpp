// The generic device model: editing notification, device flags, template files, property forwarding and shutdown.

#include "OV/Editor/Model.h"

#include "OV/Editor/ContentFolders.h"
#include "OV/Editor/EditorFileTypes.h"
#include "OV/QHL2/Controller.h"
#include "OV/QHL2/MapHandler.h"
#include "platform/threads/TaskThread.h"

#include <cctype>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace OV {

namespace {

// An edit of a scope reports once this many edits were counted after arming.
constexpr std::array<uint64_t, 2> kEditingThresholds{1, 1};
// The largest value marks a scope as switched off, which keeps it apart from any real count: with
// a threshold of 1, counting ends long before.
constexpr uint64_t kEditingDisarmed = std::numeric_limits<uint64_t>::max();

} // namespace

// --- assignments: links and the editing notification ---

IAssignmentSupport::IAssignmentSupport(Model* source)
    : IAsynchronousEventNotifier(source),
      m_editingCounter(selectionContentUpdated.connect(
          [this](SelectionContentUpdateScope scope) { onSelectionContentChanged(scope); })) {}

// Reports the first edit after arming and then stays quiet. A count armed at 0 goes up to 1, meets
// the threshold of 1, sends the signal and is disarmed; further edits return early until the count
// is set again. The scope's number is the index into both arrays.
void IAssignmentSupport::onSelectionContentChanged(SelectionContentUpdateScope scope) {
    if (editingSuspended)
        return;
    const auto index = static_cast<size_t>(scope);
    uint64_t& count = editingCountdown[index];
    if (count == kEditingDisarmed)
        return;
    ++count;
    if (count < kEditingThresholds[index])
        return;
    editingChanged(eventSource, scope == SelectionContentUpdateScope::Templates);
    count = kEditingDisarmed;
}

// --- device binding ---

bool IModel::sendToController(uint32_t mode) {
    QHL2::Controller* proxy = getController();
    return proxy != nullptr && proxy->setClientMode(mode);
}

// A detaching model counts as disconnected even while its flag is still set.
bool IModel::isConnected() const {
    return !isDetaching() && connected.load();
}

void IModel::setConnected(bool on) {
    // The exchange returns the old value in one atomic step, so the signal is sent only for a real
    // change, and only once if two threads set the same state together.
    if (connected.exchange(on) != on)
        connectedSignal(eventSource, on);
}

void IModel::setFocused(bool on) {
    if (focused.exchange(on) != on)
        focusedSignal(eventSource, on);
}

bool IModel::isDeviceDescriptionInstalled() {
    // The search runs only while the checked flag is unset; otherwise the stored answer is
    // returned. An empty file name counts as not installed.
    if (!deviceDescriptionChecked.exchange(true)) {
        const std::string fileName = getDeviceFileName();
        deviceDescriptionInstalled.store(!fileName.empty() && findDeviceDescriptionFile(fileName));
    }
    return deviceDescriptionInstalled.load();
}

bool IModel::findDeviceDescriptionFile(const std::string& fileName) const {
    try {
        return isDeviceFileInstalled(fileName);
    } catch (const std::exception&) {
        return false; // no common files folder: nothing is installed
    }
}

bool IModel::getMapUpdateMode() const {
    return getMapHandler().getMapUpdateMode();
}

// --- the model ---

Model::Model(uint32_t familyIndex) : IModel(this, familyIndex) {
    setSectionCount(1);
}

Model::~Model() = default;

uint32_t Model::getSectionCount() const {
    return getMapHandler().getSectionCount();
}

bool Model::getMapUpdateMode() const {
    return IModel::getMapUpdateMode();
}

void Model::addControlGroup(std::vector<std::string>&& group) {
    if (controlGroups.size() >= controlGroups.max_size())
        throw std::length_error("list too long");
    controlGroups.push_back(std::move(group));
    // Leaves the caller's vector empty after the move. If the length check throws instead, the
    // vector is still intact.
    group.clear();
}

// The order matters. Templates are saved before the proxy is detached, and only if the model is
// enabled. The detach runs on this thread, or waits a limited time for one already under way.
// finishDetach() then joins the worker, whose queued task uses this model and its map handler, so
// it must have ended before the model is destroyed.
void Model::shutdown() {
    m_shuttingDown.store(true);
    if (isEnabled())
        getMapHandler().saveTemplates();
    detachController(true);
    finishDetach();
    clearLinkedControls();
}

// --- template properties ---

void Model::setIntProperty(uint32_t key, uint32_t value, uint32_t flags) {
    // Writes to all templates and adds the locked flag to whatever the caller passes. The signal
    // follows the write and also feeds the editing notification.
    getMapHandler().setPropertyInAllTemplates(PropertyRecord::ofUnsigned(key, value, flags | QHL2::PropertyFlagLocked));
    selectionContentUpdated(SelectionContentUpdateScope::Templates);
}

void Model::setFloatProperty(uint32_t key, float value, uint32_t flags) {
    getMapHandler().setPropertyInAllTemplates(PropertyRecord::ofFloat(key, value, flags | QHL2::PropertyFlagLocked));
    selectionContentUpdated(SelectionContentUpdateScope::Templates);
}

void ModelTemplateProperties::setIntProperty(uint32_t key, uint32_t value, uint32_t flags) {
    // Uses the handler's own property setter, not the one for all templates that the model's
    // function of the same name calls.
    m_model.getMapHandler().setIntProperty(key, value, flags | QHL2::PropertyFlagLocked);
    m_model.selectionContentUpdated(SelectionContentUpdateScope::Templates);
}

void ModelTemplateProperties::setFloatProperty(uint32_t key, float value, uint32_t flags) {
    m_model.getMapHandler().setFloatProperty(key, value, flags | QHL2::PropertyFlagLocked);
    m_model.selectionContentUpdated(SelectionContentUpdateScope::Templates);
}

uint32_t ModelTemplateProperties::getIntProperty(uint32_t key, uint32_t flags) const {
    // The const reference makes the read go through the const access to the map handler.
    const Model& model = m_model;
    return model.getMapHandler().getIntProperty(key, flags | QHL2::PropertyFlagLocked);
}

float ModelTemplateProperties::getFloatProperty(uint32_t key, uint32_t flags) const {
    const Model& model = m_model;
    return model.getMapHandler().getFloatProperty(key, flags | QHL2::PropertyFlagLocked);
}

// The caller's flags are ignored here: the handler is asked with the locked flag alone.
bool ModelTemplateProperties::hasProperty(uint32_t key, uint32_t) const {
    const Model& model = m_model;
    return model.getMapHandler().hasProperty(key, QHL2::PropertyFlagLocked);
}

// --- factory template files ---

void Model::loadTemplates() {
    ContentFolderScan folders;
    loadTemplates(folders);
}

void Model::loadTemplates(ContentFolderScan& folders) {
    // Both results are reset first, because the scan adds to them; without this, a second load
    // would keep entries for files that are gone.
    templateFiles.clear();
    unitTemplatesFound = false;
    scanTemplatesFolder(*this, templateFiles, unitTemplatesFound, folders);
}

// The model's kind is used as the row number. The result is null until that row is registered.
const GP::FileType* Model::getFileType() const {
    return findRegisteredFileType(kind);
}

// Files are stored by name without extension, so a later path with the same name replaces the
// earlier one. For families with several units, files meant for another unit are left out.
void Model::collectTemplateFile(const std::filesystem::path& path) {
    const std::string name =
        path.filename() == "." || path.filename() == ".." ? path.filename().string() : path.stem().string();
    // The cast is needed because isdigit() is undefined for negative char values, which bytes
    // outside ASCII can give.
    if (getMaxUnitCount() > 1 && !name.empty() && std::isdigit(static_cast<unsigned char>(name.back())) != 0) {
        static constexpr std::string_view kUnit = "Unit ";
        const size_t at = name.find(kUnit);
        // Accepts only one digit directly after the marker, at the end of the name. In "Foo Unit
        // 2" the marker is at 4, and 4 + 5 + 1 equals the length 10. "Unit 12" gives 6 against 7
        // and is stored as an ordinary name.
        if (at != std::string::npos && at + kUnit.size() + 1 == name.size()) {
            // Set before the unit is compared, so a file for another unit also counts as found.
            unitTemplatesFound = true;
            // Unit indexes start at 0 and names at 1: the model with index 1 keeps "Unit 2" and
            // drops "Unit 1".
            if (name.back() != static_cast<char>('1' + getUnitIndex()))
                return;
        }
    }
    templateFiles[name] = path;
}

} // namespace OV

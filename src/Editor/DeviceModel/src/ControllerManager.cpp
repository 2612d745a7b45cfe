// The controller manager: the controller list, attaching, sorting and grouping, the selection and the device menu.

#include "OV/Editor/ControllerManager.h"

#include "OV/Editor/ContentFolders.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Check.h"
#include "OV/GP/MessageBox.h"
#include "OV/QHL2/Controller.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"

#include <algorithm>
#include <tuple>

namespace OV {

namespace {

// Holds the single controller manager, which owns the controllers, builds and attaches their
// models and keeps the selection and the menu groups. A controller can be listed without a model;
// its model builder leads to buildFamily, which makes the models of a whole family together and
// also attaches them once attaching has begun. Models built on the UI thread are announced through
// modelBuilt at once, others wait for announceBuiltModels. m_buildMutex is held while models are
// built or attached and while the list grows or is reordered. shutdownModels resets the attach
// state, so a later attach runs the sequence anew.
std::unique_ptr<ControllerManager>& instanceSlot() {
    static std::unique_ptr<ControllerManager> instance;
    return instance;
}

// 'SgV' at the hardware service's main port: the version word, or 0 when it does not answer.
uint32_t queryServiceVersion() {
    QHL2::Message query(QHL2::Codes::ServiceVersion);
    query.setRequestSize(4);
    query.setReply(QHL2::VersionFrame::kServiceVersionOffset, QHL2::VersionFrame::kReplySize);
    if (!QHL2::Message::sendToNamedPort(query))
        return 0;
    return query.word(QHL2::VersionFrame::kServiceVersionOffset);
}

// A family never built has no device.
bool isModelConnected(IController* controller) {
    const Model* model = controller != nullptr ? controller->builtModel() : nullptr;
    return model != nullptr && model->isConnected();
}

} // namespace

// The prefix test is case-sensitive. The number is also the first sort key of the list, so names
// with neither prefix (0) come before groups 1 and 2.
int familyGroupOf(std::string_view displayName) {
    if (displayName.starts_with("Brakka"))
        return 1;
    if (displayName.starts_with("Spindra"))
        return 2;
    return 0;
}

// The unit decides first: unit 1 named "B" comes before unit 2 named "A". Two controllers that
// agree in both are equivalent, so a set ordered by this keeps one of them.
bool ControllerManager::GroupedControllerLess::operator()(IController* a, IController* b) const {
    const uint32_t unitA = a->unitIndex();
    const uint32_t unitB = b->unitIndex();
    if (unitA != unitB)
        return unitA < unitB;
    return a->getDisplayName() < b->getDisplayName();
}

ControllerManager& ControllerManager::getInstance() {
    std::unique_ptr<ControllerManager>& slot = instanceSlot();
    if (slot == nullptr)
        slot = std::make_unique<ControllerManager>();
    return *slot;
}

// Never creates the manager: the result is null before the first getInstance and after
// releaseInstance.
ControllerManager* ControllerManager::existingInstance() {
    return instanceSlot().get();
}

void ControllerManager::releaseInstance() {
    // The global pointer is empty before the manager goes, so that nothing reaches a manager being destroyed.
    std::unique_ptr<ControllerManager> taken = std::move(instanceSlot());
    taken.reset();
}

ControllerManager::ControllerManager(std::unique_ptr<IHardwareServiceProbe> probe)
    : ControllerSubscriptionMonitor(std::move(probe)) {
    serviceVersion.store(queryServiceVersion());
    // stop() does nothing while this is false, so it must be set for the destructor's stop to join
    // the watcher and release the subscriptions.
    m_active.store(true);
    m_serviceRunning.store(false);
}

ControllerManager::~ControllerManager() {
    // The watcher runs the manager's callbacks and never destroys the manager: a stop from it would leave a thread
    // running on a destroyed object.
    const GP::Status stopped = stop();
    OV_CHECK(stopped.has_value());
    // The watcher is joined and the subscriptions are gone by now, so no device record reaches a
    // controller while the list is taken down.
    for (std::unique_ptr<IController>& controller : m_controllers) {
        if (Model* model = controller->builtModel()) {
            model->shutdown();
            model->releaseController();
        }
        // The last controller of a family deletes the family's master, which leaves the registered list.
        controller.reset();
    }
    // A plain pointer into the list, which dangles once the controllers are destroyed.
    m_selected = nullptr;
    m_controllers.clear();
    controllerGroups.clear();
    serviceVersion.store(0);
}

// ---- the controller list ----

bool ControllerManager::addController(std::unique_ptr<IController> controller) {
    if (controller == nullptr)
        return false;
    // A second owner of a listed controller would delete it on return and leave the list with a
    // dangling pointer, so ownership is given up here instead.
    if (indexOfController(controller.get()) >= 0) {
        // Already listed, and so already owned here.
        (void)controller.release();
        return false;
    }
    controller->setMainWindow(m_mainWindow);
    controller->setPictureMakers(m_pictureMakers);
    controller->setModelBuilder([this](IController& asked) { buildFamily(asked); });
    std::lock_guard lock(m_buildMutex);
    if (Model* model = controller->builtModel())
        prepareModel(*model, controller->getDisplayName());
    else
        m_buildsOnArrival.store(true);
    m_controllers.push_back(std::move(controller));
    // The first controller becomes a provisional selection; as long as it is unsettled,
    // getSelectedModel does not build its family.
    if (m_selected == nullptr) {
        m_selected = m_controllers.back().get();
        m_selectionSettled = false;
    }
    return true;
}

void ControllerManager::prepareModel(Model& model, const std::string& displayName) {
    // Every add of a template keeps to the configuration file's budget.
    model.setAddedTemplateCheck(
        [this](const Model& grown, const QHL2::ControllerMap* map) { return addedTemplateRefusal(grown, map); });
    // sortControllers derives the same number from the display name again, because a family not
    // built yet has no model to read it from.
    model.controllerGroup = uint32_t(familyGroupOf(displayName));
}

void ControllerManager::buildFamily(IController& asked) {
    std::vector<Model*> built;
    {
        std::lock_guard lock(m_buildMutex);
        // Another thread may have built the family while this one waited for the mutex.
        if (asked.builtModel() != nullptr)
            return;
        std::vector<IController*> family;
        for (const auto& controller : m_controllers) {
            if (controller->familyIndex() == asked.familyIndex() && controller->builtModel() == nullptr)
                family.push_back(controller.get());
        }
        // addController hands out the builder before it lists the controller, so the asking one
        // may not be in the list yet; it is built all the same.
        if (std::find(family.begin(), family.end(), &asked) == family.end())
            family.push_back(&asked);
        // The family's models are made first, then attached: the master comes with the first, and an attach may ask
        // the master for its units.
        for (IController* controller : family)
            prepareModel(*controller->createModel(), controller->getDisplayName());
        // Before attaching has begun the models are only made, and attachModels or attachModel
        // attaches them later.
        if (m_attachOnBuild) {
            ContentFolderScan folders;
            for (IController* controller : family)
                attachOnce(*controller->createModel(), folders);
            // The family's attach migrated its content history files: their folder goes once it is empty, as the
            // sort of an attach pass removes it.
            deleteContentHistory();
        }
        // Marked ready only after the whole family has been made and, where due, attached.
        for (IController* controller : family) {
            controller->markModelReady();
            built.push_back(controller->builtModel());
        }
        // Listeners of modelBuilt are not called on a foreign thread: the models wait in
        // m_unannounced until announceBuiltModels takes them.
        if (std::this_thread::get_id() != m_uiThread) {
            m_unannounced.insert(m_unannounced.end(), built.begin(), built.end());
            return;
        }
    }
    // Emitted after the mutex is released, so a slot can call methods that take it.
    for (Model* model : built)
        modelBuilt(*model);
}

// The result tells whether any unbuilt controller handles one of the products, not what the builds
// achieved.
bool ControllerManager::buildFamiliesFor(const std::vector<uint32_t>& productIds) {
    std::vector<IController*> wanted;
    {
        std::lock_guard lock(m_buildMutex);
        // Before the list is attached a built master would not register and serve the arrival.
        if (!m_attachOnBuild)
            return false;
        for (const auto& controller : m_controllers) {
            if (controller->builtModel() == nullptr &&
                std::any_of(productIds.begin(), productIds.end(),
                            [&](uint32_t product) { return controller->handlesProduct(product); }))
                wanted.push_back(controller.get());
        }
    }
    // Run without the mutex, because getModel can lead to buildFamily, which takes it. If two
    // wanted controllers share a family, the first call builds both.
    for (IController* controller : wanted)
        controller->getModel();
    return !wanted.empty();
}

void ControllerManager::announceBuiltModels() {
    std::vector<Model*> built;
    {
        std::lock_guard lock(m_buildMutex);
        // Taken out under the mutex, so each model is announced once and one built meanwhile waits
        // for the next call.
        built.swap(m_unannounced);
    }
    for (Model* model : built)
        modelBuilt(*model);
}

// Calls the slot for models already announced and connects it for later ones. Models still in
// m_unannounced are left out: modelBuilt will bring them, and the slot would otherwise get them
// twice.
GP::Connection ControllerManager::forEachModel(const std::function<void(Model&)>& slot) {
    std::vector<Model*> announced;
    {
        std::lock_guard lock(m_buildMutex);
        for (const auto& controller : m_controllers) {
            Model* model = controller->builtModel();
            if (model != nullptr && std::find(m_unannounced.begin(), m_unannounced.end(), model) == m_unannounced.end())
                announced.push_back(model);
        }
    }
    // Connected before the loop, so a family built from within a slot call still reaches the slot.
    GP::Connection later = modelBuilt.connect(slot);
    for (Model* model : announced)
        slot(*model);
    return later;
}

void ControllerManager::setMainWindow(IMainWindowServices* window) {
    // Kept as well as passed on, because controllers added later get it from here.
    m_mainWindow = window;
    for (const auto& controller : m_controllers)
        controller->setMainWindow(window);
}

void ControllerManager::setPictureMakers(const DevicePictureMakers* makers) {
    m_pictureMakers = makers;
    for (const auto& controller : m_controllers)
        controller->setPictureMakers(makers);
}

// The templates load last, when the listener, the manager and the map handler are in place.
void ControllerManager::runAttachSequence(Model& model, IControllerManager& manager,
                                          IAsynchronousEventListener* listener, ContentFolderScan& folders) {
    model.initLinkedControls();
    model.setEventListener(listener);
    model.setManager(&manager);
    model.attachMapHandler();
    model.loadTemplates(folders);
}

void ControllerManager::attachOnce(Model& model, ContentFolderScan& folders) {
    // The insertion succeeds only the first time for a model, so overlapping attach calls run the
    // sequence once until shutdownModels clears the set.
    if (m_attached.insert(&model).second)
        runAttachSequence(model, *this, m_listener, folders);
}

void ControllerManager::attachModels(IAsynchronousEventListener* listener) {
    if (modelsAttached)
        return;
    modelsAttached = true;
    {
        std::lock_guard lock(m_buildMutex);
        m_listener = listener;
        // Only built models are attached below; from here on a family built later attaches itself,
        // with the listener kept above.
        m_attachOnBuild = true;
        // Every model of the pass loads its templates from one look at the content folders.
        ContentFolderScan folders;
        for (const auto& controller : m_controllers) {
            if (Model* model = controller->builtModel())
                attachOnce(*model, folders);
        }
    }
    // Called after the mutex is released, because the sort takes it itself.
    sortControllers();
}

// Leaves modelsAttached false, so attachModels can still follow for the rest; m_attached keeps
// this model from being attached twice. Nothing is sorted here.
void ControllerManager::attachModel(size_t index, IAsynchronousEventListener* listener) {
    if (modelsAttached || index >= m_controllers.size())
        return;
    std::lock_guard lock(m_buildMutex);
    m_listener = listener;
    m_attachOnBuild = true;
    if (Model* model = m_controllers[index]->builtModel()) {
        ContentFolderScan folders;
        attachOnce(*model, folders);
    }
}

void ControllerManager::sortControllers() {
    controllerGroups.clear();
    // Sorted by what every controller tells without its model: a family not built yet is enabled.
    for (const auto& controller : m_controllers) {
        const Model* model = controller->builtModel();
        // A disabled model is missing from the menu groups but stays in the controller list.
        if (model != nullptr && !model->isEnabled())
            continue;
        const int group = familyGroupOf(controller->getDisplayName());
        // The groups hold plain pointers. The sort below moves only the owning pointers and not
        // the controllers, so these and m_selected stay valid, while an index taken earlier may
        // now name another controller.
        controllerGroups[group][controller->familyIndex()].insert(controller.get());
    }
    // Group comes first, then family, then unit: (0, 7, 0) sorts before (1, 2, 0), and that before
    // (1, 2, 1).
    const auto key = [](const std::unique_ptr<IController>& controller) {
        return std::make_tuple(uint32_t(familyGroupOf(controller->getDisplayName())), controller->familyIndex(),
                               controller->unitIndex());
    };
    {
        std::lock_guard lock(m_buildMutex);
        std::stable_sort(m_controllers.begin(), m_controllers.end(),
                         [&](const auto& a, const auto& b) { return key(a) < key(b); });
    }
    deleteContentHistory();
}

void ControllerManager::shutdownModels() {
    modelsAttached = false;
    {
        std::lock_guard lock(m_buildMutex);
        m_attachOnBuild = false;
        // Forgetting the attached models lets the next attach run the sequence for them again.
        m_attached.clear();
    }
    for (const auto& controller : m_controllers) {
        if (Model* model = controller->builtModel())
            model->shutdown();
    }
    // The controllers stay listed, but nothing is selected until selectIndex runs again.
    m_selected = nullptr;
    m_selectionSettled = false;
    serviceVersion.store(0);
}

// ---- lookup and selection ----

IController* ControllerManager::getController(size_t index) const {
    return index < m_controllers.size() ? m_controllers[index].get() : nullptr;
}

int ControllerManager::indexOfController(const IController* controller) const {
    for (size_t i = 0; i < m_controllers.size(); ++i) {
        if (m_controllers[i].get() == controller)
            return int(i);
    }
    return -1;
}

int ControllerManager::indexOfDisplayName(std::string_view displayName) const {
    for (size_t i = 0; i < m_controllers.size(); ++i) {
        if (m_controllers[i]->getDisplayName() == displayName)
            return int(i);
    }
    return -1;
}

// Units of one family can share a display name, so the unit number is needed to tell them apart.
IController* ControllerManager::findControllerByDisplayName(std::string_view displayName, uint32_t unit) const {
    for (const auto& controller : m_controllers) {
        if (controller->getDisplayName() == displayName && controller->unitIndex() == unit)
            return controller.get();
    }
    return nullptr;
}

Model* ControllerManager::getSelectedModel() const {
    if (m_selected == nullptr)
        return nullptr;
    // The provisional selection builds no family: the start settles on another one as often as on it.
    return m_selectionSettled ? m_selected->getModel() : m_selected->builtModel();
}

// Returns true only when the selection moves to another controller. Choosing the provisional one
// again still settles it and asks for its model, but returns false and sends no notice.
bool ControllerManager::selectIndex(size_t index) {
    if (index >= m_controllers.size())
        return false;
    const bool changed = m_controllers[index].get() != m_selected;
    m_selected = m_controllers[index].get();
    m_selectionSettled = true;
    // Asked for before the notice goes out, so the build comes ahead of the listeners.
    m_selected->getModel();
    if (!changed)
        return false;
    notifySelectionChanged(int(index));
    return true;
}

void ControllerManager::selectController(size_t index) {
    selectIndex(index);
}

// Compares getName, not the display name; an unknown name leaves the selection as it is.
void ControllerManager::selectControllerByName(std::string_view name) {
    for (size_t i = 0; i < m_controllers.size(); ++i) {
        if (m_controllers[i]->getName() == name) {
            selectIndex(i);
            return;
        }
    }
}

// A connected device scores 2 and the saved name 1, so a connected controller (2) beats the saved
// one without a device (1), and both together (3) end the search. The first of equal scores wins.
// With an empty list selectIndex rejects index 0.
void ControllerManager::restoreSelectedController(std::string_view savedName) {
    int bestScore = -1;
    size_t bestIndex = 0;
    for (size_t i = 0; i < m_controllers.size() && bestScore < 3; ++i) {
        // A family not built yet counts as unconnected and can score only by its name.
        const Model* model = m_controllers[i]->builtModel();
        if (model != nullptr && !model->isEnabled())
            continue;
        const bool connected = model != nullptr && model->isConnected();
        const int score = (connected ? 2 : 0) + (m_controllers[i]->getName() == savedName ? 1 : 0);
        if (score > bestScore) {
            bestScore = score;
            bestIndex = i;
        }
    }
    selectIndex(bestIndex);
}

void ControllerManager::notifySelectionChanged(int index) {
    selectedControllerChanged(index);
}

bool ControllerManager::isAnyDeviceConnected() const {
    return std::any_of(m_controllers.begin(), m_controllers.end(),
                       [](const auto& controller) { return isModelConnected(controller.get()); });
}

// Collects one line per failing device and shows them in a single box; controllers without a model
// or device are passed over.
void ControllerManager::showConnectionErrors() {
    std::string text;
    for (const auto& controller : m_controllers) {
        Model* model = controller->builtModel();
        QHL2::Controller* device = model != nullptr ? model->getController() : nullptr;
        if (device == nullptr)
            continue;
        const std::string error = device->getErrorText();
        if (!error.empty())
            text += controller->getDisplayName() + ": " + error + "\n";
    }
    if (!text.empty())
        GP::showMessageBox(text.c_str(), text.size(), 0, 0, 0, nullptr);
}

// ---- the device menu ----

const std::map<uint32_t, ControllerManager::KindSet>* ControllerManager::groupOf(int group) const {
    const auto found = controllerGroups.find(group);
    return found != controllerGroups.end() ? &found->second : nullptr;
}

bool ControllerManager::isGroupConnected(int group) const {
    const auto* kinds = groupOf(group);
    if (kinds == nullptr)
        return false;
    return std::any_of(kinds->begin(), kinds->end(), [](const auto& kind) {
        return std::any_of(kind.second.begin(), kind.second.end(), isModelConnected);
    });
}

// Here n is a position among the group's families in ascending order of index: with families 3 and
// 9, n = 1 means 9. isControllerConnected takes the family index itself.
bool ControllerManager::isKindConnected(int group, size_t n) const {
    const auto* kinds = groupOf(group);
    if (kinds == nullptr || n >= kinds->size())
        return false;
    const KindSet& controllers = std::next(kinds->begin(), std::ptrdiff_t(n))->second;
    return std::any_of(controllers.begin(), controllers.end(), isModelConnected);
}

bool ControllerManager::isControllerConnected(int group, uint32_t kind, size_t n) const {
    const auto* kinds = groupOf(group);
    if (kinds == nullptr)
        return false;
    const auto found = kinds->find(kind);
    if (found == kinds->end() || n >= found->second.size())
        return false;
    // Here n counts within the family's set, in that set's own order, not in the controller list.
    return isModelConnected(*std::next(found->second.begin(), std::ptrdiff_t(n)));
}

} // namespace OV

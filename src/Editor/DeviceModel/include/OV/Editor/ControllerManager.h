#pragma once

// The editor's registry of device families: it creates the editor controllers of every family and unit in a fixed
// order, attaches their models, keeps them sorted and grouped for the device menu, and holds the selection. It also
// owns the editor's link to the hardware: two all-families subscriptions (the hardware service and the agent) whose
// receive threads only queue arrivals and removals, and one watcher thread that hands the queued records to the
// registered family masters and polls whether the hardware service runs.
//
// The families' models are built when they are first needed, not with the list: when a controller of the family is
// asked for its model (selected, shown, its templates read or written) or when a unit of the family arrives. A build
// makes the models of every controller of the family at once and, once the list was attached, runs their attach
// sequence; modelBuilt tells the UI thread of each. A family never needed holds no model, map handler or template.
//
// Threads: the UI thread does everything but the following; the subscriptions' receive threads call onDeviceAdded
// and onDeviceRemoved; the watcher thread builds the families of arriving units (without the manager mutex), hands
// out the records (under it) and calls statusCallback (without it); the application's start-up workers call
// attachModel one at a time. Lock order: the build mutex, then the manager mutex, then a master's masterMutex, then
// its callbackMutex. No receive thread is joined while the manager mutex is held.

#include "OV/Editor/EditorController.h"
#include "OV/Editor/HardwareServiceProbe.h"
#include "OV/Editor/IControllerManager.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/Expected.h"
#include "OV/GP/Signal.h"
#include "OV/QHL2/TemplateFileLimits.h"
#include "platform/threads/OwnedThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace OV::QHL2 {
class AllFamiliesSubscription;
class ControllerMap;
class XmlTextSink;

// The product catalog lookup that the manager carries as its second base; it adds nothing of its own.
class ProductDB {};
} // namespace OV::QHL2

namespace OV {

class IAsynchronousEventListener;

// One arrival or removal as a subscription's receive thread queued it.
struct PendingDevice {
    uint8_t arrived = 0; // 1 arrival, 0 removal
    std::string deviceName;
    uint32_t productId = 0;
    // The main port of the service whose subscription announced it.
    std::string servicePortName;
};

// The device link: the registered masters, the two subscriptions, the queue of device records, the watcher thread
// and the state of the hardware service.
class ControllerSubscriptionMonitor : public IControllerManager {
public:
    using Clock = std::chrono::steady_clock;
    using StatusCallback = std::function<void(bool running)>;

    // The least time between two polls of the service; the watcher sleeps until the next one is due.
    static constexpr std::chrono::milliseconds kServicePollInterval{2500};

    explicit ControllerSubscriptionMonitor(std::unique_ptr<IHardwareServiceProbe> probe);
    ~ControllerSubscriptionMonitor() override;
    ControllerSubscriptionMonitor(const ControllerSubscriptionMonitor&) = delete;
    ControllerSubscriptionMonitor& operator=(const ControllerSubscriptionMonitor&) = delete;

    // IControllerManager. unregisterModel compares pointers only, so a master may call it from its destructor.
    bool registerModel(IModel* master) override;
    void unregisterModel(IModel* master) override;
    bool isWithinStartupWindow() const override;

    // Polls the service, stores the start time and, when a master registered, starts the watcher and subscribes.
    // A second start while the watcher exists starts nothing more.
    void start();
    // New subscriptions at the hardware service and the agent, each asked for the devices present; an agent that
    // cannot be subscribed to is dropped.
    void subscribe();
    // Releases ('D-') and drops both subscriptions.
    void unsubscribe();
    // Ends the watcher, drops the subscriptions and empties the registered list. Called on the watcher thread it is
    // refused with resource_deadlock_would_occur, and nothing changes.
    GP::Status stop();

    // The subscriptions' callables: queue the record, with the main port of the service that announced it (empty:
    // the family's own), and wake the watcher.
    void onDeviceAdded(uint32_t productId, const std::string& deviceName, const std::string& servicePortName = {});
    void onDeviceRemoved(uint32_t productId, const std::string& deviceName, const std::string& servicePortName = {});

    bool isHardwareServiceRunning();
    // Polls the service when statusCallback is set and, unless forced, the last poll is 2.5 s old; a change of the
    // state is reported to statusCallback on the calling thread.
    void checkServiceState(bool force);

    // The application sets it before start; called with each change of the service's state.
    StatusCallback statusCallback;

    // What the tests and the tools look at.
    std::vector<IModel*> registeredModels() const;
    bool hasHardwareSubscription() const { return m_hardwareSubscription != nullptr; }
    bool hasAgentSubscription() const { return m_agentSubscription != nullptr; }
    bool isWatcherRunning() const { return m_watcherRunning.load(); }
    bool lastServiceState() const { return m_serviceRunning.load(); }
    // The agent's main port (its default unless set before subscribing).
    void setAgentPortName(std::string portName) { m_agentPortName = std::move(portName); }

protected:
    void watchLoop();
    // When the watcher polls the service next: 2.5 s after the last poll, now before the first.
    Clock::time_point nextServiceCheck() const;
    // Hands each queued record to the first registered master of its product, an arrival after the master was given
    // the announcing service's port; the manager mutex is held.
    void processPendingDevices();
    // Builds the families of the queued arrivals that no registered master handles (buildFamiliesFor), without the
    // manager mutex, until every such product was tried once; the lock is held again on return.
    void buildFamiliesOfUnservedArrivals(std::unique_lock<std::mutex>& lock);
    // Whether a registered master handles the product; the manager mutex is held.
    bool isServed(uint32_t productId) const;
    // Builds and attaches the families of the products that have a controller but no model yet; true when one was
    // built. Called on the watcher thread without the manager mutex; none here.
    virtual bool buildFamiliesFor(const std::vector<uint32_t>& /*productIds*/) { return false; }
    // Whether arrivals can find a family to build, so that the watcher starts without a registered master.
    virtual bool buildsFamiliesOnArrival() const { return false; }
    void queue(PendingDevice record);
    // Polls now and reports a change; the caller decided that it is time.
    void pollServiceState();
    // Takes the two subscriptions out (under no lock) so that they can be released and destroyed outside it.
    void dropSubscriptions(bool release);

    std::vector<IModel*> m_registeredModels;
    std::unique_ptr<QHL2::AllFamiliesSubscription> m_hardwareSubscription;
    std::unique_ptr<QHL2::AllFamiliesSubscription> m_agentSubscription;
    std::vector<PendingDevice> m_pendingDevices;
    Platform::OwnedThread m_watcher;
    std::condition_variable m_wake;
    mutable std::mutex m_managerMutex;
    // Steady-clock nanoseconds of the last poll; kNeverChecked before the first.
    static constexpr int64_t kNeverChecked = INT64_MIN;
    std::atomic<int64_t> m_lastServiceCheck{kNeverChecked};
    std::atomic<Clock::time_point> m_startTime{Clock::time_point{}};
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_watcherRunning{false};
    std::atomic<bool> m_serviceRunning{false};
    std::unique_ptr<IHardwareServiceProbe> m_probe;
    std::string m_agentPortName;
};

// What loadConfiguration found.
enum class ConfigurationReadResult {
    Read,              // the file's controllers were read into their models
    Missing,           // no such file, or it could not be read
    NotAConfiguration, // not XML, another root element, no "version", or larger than the editor reads
    Newer,             // a version above 3: refused as a whole
    TooLarge,          // more elements than a configuration holds, or more templates for a controller than it
                       // holds: refused as a whole; or templates that cost more than the file may: refused from there
};

// What a user is told when the configuration file's budget refuses a further template.
std::string configurationFullMessage(const QHL2::XmlFileLimits& limits);

// What saveConfiguration did.
enum class ConfigurationWriteResult {
    Written,
    NotWritten, // the file could not be written: the old file is kept
    TooLarge,   // the file would be refused by its reader (configurationLimits): not written, the old file is kept
};

class ControllerManager : public ControllerSubscriptionMonitor, public QHL2::ProductDB {
public:
    // Orders a kind's controllers: unit index, then display name (bytes).
    struct GroupedControllerLess {
        bool operator()(IController* a, IController* b) const;
    };
    using KindSet = std::set<IController*, GroupedControllerLess>;

    // The configuration file's root element and the highest version the editor reads and writes.
    static constexpr const char* kConfigurationRoot = "ov-controller-midi-map";
    static constexpr int kConfigurationVersion = 3;
    // The most bytes a configuration file may hold to be read.
    static constexpr size_t kMaxConfigurationBytes = size_t(256) << 20;
    // The bytes and elements a configuration file may hold, for its writer and its reader.
    static constexpr QHL2::XmlFileLimits kConfigurationLimits = QHL2::XmlFileLimits::forBytes(kMaxConfigurationBytes);

    // The process's manager, created on first use; releaseInstance deletes it.
    static ControllerManager& getInstance();
    static void releaseInstance();
    // The process's manager without creating one: null before getInstance and after releaseInstance.
    static ControllerManager* existingInstance();

    // Asks the hardware service for its version ('SgV', one call that fails at once without the service).
    explicit ControllerManager(std::unique_ptr<IHardwareServiceProbe> probe = makeHardwareServiceProbe());
    // Stops the device link, shuts every model down and deletes the controllers in list order.
    ~ControllerManager() override;

    // ---- the controller list ----
    // The 38 editor controllers of the 22 families, in the family table's order and unit order.
    void createFamilyControllers();
    // Appends; false for null or a controller already in the list. The first one added becomes the selection
    // silently, provisionally: it builds no family until the selection is settled (isSelectionSettled). The
    // controller gets the main window set here.
    bool addController(std::unique_ptr<IController> controller);
    // Runs the attach sequence on every model built so far, then sorts; once until shutdownModels. From then on a
    // model built later runs it as it is built, with the same listener.
    void attachModels(IAsynchronousEventListener* listener);
    // The attach sequence of one controller's model when it is built (else it runs when it is built, as above); the
    // application's start-up workers call it, one at a time.
    void attachModel(size_t index, IAsynchronousEventListener* listener);
    // Fills controllerGroups and each model's controllerGroup, sorts the list by (group, kind, unit) and removes an
    // emptied content history folder.
    void sortControllers();
    // Clears modelsAttached, shuts every built model down, forgets the selection and the service version. Models
    // built after it run no attach sequence until the next attachModels.
    void shutdownModels();
    // Emits modelBuilt for the models that were built on another thread since the last call; the UI thread calls it
    // before it handles the models' events.
    void announceBuiltModels();
    // On the UI thread: calls slot with every model built and announced so far, then with each one as modelBuilt
    // announces it, each model once (one built on another thread waits for its announcement); the connection ends
    // the later calls.
    GP::Connection forEachModel(const std::function<void(Model&)>& slot);
    // The main window that the controllers' unit changes talk to; given to every controller, now and later.
    void setMainWindow(IMainWindowServices* window);
    // The families' picture makers for every controller, listed and added later; they outlive the manager's use.
    void setPictureMakers(const DevicePictureMakers* makers);

    // ---- lookup and selection ----
    size_t getControllerCount() const { return m_controllers.size(); }
    IController* getController(size_t index) const;
    int indexOfController(const IController* controller) const;
    int indexOfDisplayName(std::string_view displayName) const;
    IController* findControllerByDisplayName(std::string_view displayName, uint32_t unit) const;
    IController* getSelectedController() const { return m_selected; }
    // The selected controller's model, built for the asking once the selection is settled; before, only a model
    // that something else built (null when none did).
    Model* getSelectedModel() const;
    // Whether a select or a restore chose the selection, rather than the first controller's being added.
    bool isSelectionSettled() const { return m_selected != nullptr && m_selectionSettled; }
    // Selecting a controller settles the selection and builds its family's models; only a change notifies.
    void selectController(size_t index);
    void selectControllerByName(std::string_view name);
    // Selects the best enabled controller, as selectController does: a connected one (2) whose name is the saved
    // one (+1); the first wins ties.
    void restoreSelectedController(std::string_view savedName);
    void notifySelectionChanged(int index);
    bool isAnyDeviceConnected() const;
    // Collects the connection errors of the controllers' devices into one message box.
    void showConnectionErrors();

    // ---- the device menu: the item gets "isMarked" "true" when a controller it stands for is connected ----
    template <class Item> void markGroupItem(Item& item, int group) const {
        if (isGroupConnected(group))
            item.setProperty(WidgetPropertyNames::isMarked, "true");
    }
    template <class Item> void markKindItem(Item& item, int group, size_t n) const {
        if (isKindConnected(group, n))
            item.setProperty(WidgetPropertyNames::isMarked, "true");
    }
    template <class Item> void markControllerItem(Item& item, int group, uint32_t kind, size_t n) const {
        if (isControllerConnected(group, kind, n))
            item.setProperty(WidgetPropertyNames::isMarked, "true");
    }
    bool isGroupConnected(int group) const;
    // The n-th kind of the group in ascending kind order.
    bool isKindConnected(int group, size_t n) const;
    bool isControllerConnected(int group, uint32_t kind, size_t n) const;

    // ---- the configuration file ----
    // The file's one budget, which its writer, its reader and every add of a template keep to: at most
    // kConfigurationLimits of text, at most kMaxTemplatesPerController templates in a controller's list, the pages
    // and the model's cost of the templates as a template file allows (TemplateFileLimits.h). Every add is checked
    // against it, so what the editor holds can always be saved and read back.
    //
    // Writes every controller's templates beside the file and renames it over the file; false (the old file kept)
    // when it could not be written.
    bool saveConfiguration(const std::filesystem::path& path);
    // The same, with the reason of a failure (when refusal is given): a file its reader would refuse is not written
    // (TooLarge, the rule it would pass), and a file that could not be written (NotWritten) names its error.
    ConfigurationWriteResult writeConfiguration(const std::filesystem::path& path, std::string* refusal = nullptr);
    // The bytes and elements of the budget: kConfigurationLimits unless set (a test sets a smaller budget to fill).
    void setConfigurationLimits(const QHL2::XmlFileLimits& limits) { m_configurationLimits = limits; }
    const QHL2::XmlFileLimits& configurationLimits() const { return m_configurationLimits; }
    // Why the configuration file could not hold the template besides the model's list, or (none) the lists as they
    // are (configurationFullMessage); empty when it can. The check prints the whole configuration to count it, as the
    // writer does, and keeps a little room besides. Every model of the list asks it before it adds a template.
    std::string addedTemplateRefusal(const Model& model, const QHL2::ControllerMap* map);
    // Reads the controllers' templates into their models; a file that is refused changes nothing.
    ConfigurationReadResult loadConfiguration(const std::filesystem::path& path);

    // Group -> kind -> controllers, filled by sortControllers.
    std::map<int, std::map<uint32_t, KindSet>> controllerGroups;
    GP::Signal<void(int)> selectedControllerChanged;
    // A family's model was built (and attached, when the list is): on the UI thread, at once when it was built there,
    // else from announceBuiltModels.
    GP::Signal<void(Model&)> modelBuilt;
    // The hardware service's version word (major in bits 16-23): 0 when it did not answer at construction.
    std::atomic<uint32_t> serviceVersion{0};
    bool modelsAttached = false;

private:
    // A template printed and charged after a model's list, as if it had been added there ({}: none).
    struct AddedTemplate {
        const Model* model;
        const QHL2::ControllerMap* map;
    };
    // The configuration file's text, as the writer writes it, to the sink.
    void printConfiguration(QHL2::XmlTextSink& sink, const AddedTemplate& added = {});
    // The rule of the budget that the text counted as written (and the models' templates) passes; empty when none.
    std::string configurationRefusal(const QHL2::XmlSizeCount& written, const AddedTemplate& added = {});

    QHL2::XmlFileLimits m_configurationLimits = kConfigurationLimits;

    static void runAttachSequence(Model& model, IControllerManager& manager, IAsynchronousEventListener* listener,
                                  ContentFolderScan& folders);
    // What the list gives every model as it is built: the configuration budget's check and the menu group.
    void prepareModel(Model& model, const std::string& displayName);
    // The attach sequence of a built model that has not run it since the last shutdown; the build mutex is held.
    void attachOnce(Model& model, ContentFolderScan& folders);
    // The controllers' model builder: builds the models of every controller of the asked one's family, prepares and
    // (when the list is attached) attaches them, then readies them; modelBuilt follows on the UI thread.
    void buildFamily(IController& asked);
    bool buildFamiliesFor(const std::vector<uint32_t>& productIds) override;
    bool buildsFamiliesOnArrival() const override { return m_buildsOnArrival.load(); }
    // Walks the controllers of the group (every kind), of one kind, or one controller.
    const std::map<uint32_t, KindSet>* groupOf(int group) const;
    bool selectIndex(size_t index);

    // Guards the builds, the attach state below and every change of m_controllers' order or size (the watcher reads
    // the list under it).
    mutable std::mutex m_buildMutex;
    IAsynchronousEventListener* m_listener = nullptr;
    // A model built from now on runs its attach sequence (attachModels or attachModel ran, shutdownModels did not).
    bool m_attachOnBuild = false;
    std::set<const Model*> m_attached;
    // Built on another thread, not yet announced by modelBuilt.
    std::vector<Model*> m_unannounced;
    // A controller of the list builds its model on first use.
    std::atomic<bool> m_buildsOnArrival{false};
    const std::thread::id m_uiThread = std::this_thread::get_id();

    std::vector<std::unique_ptr<IController>> m_controllers;
    IController* m_selected = nullptr;
    bool m_selectionSettled = false;
    IMainWindowServices* m_mainWindow = nullptr;
    const DevicePictureMakers* m_pictureMakers = nullptr;
};

// The family group of a display name: "Brakka" 1, "Spindra" 2, else 0 (case-sensitive prefixes).
int familyGroupOf(std::string_view displayName);

// The index of the controller that edits files of the product that a file type names, or -1.
int getProductTypeName(std::string_view productName, const ControllerManager& manager);
int getProductTypeName(std::string_view productName);

} // namespace OV

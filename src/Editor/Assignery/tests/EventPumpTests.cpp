// The editor's event pump and service watch in this process: the device events by type on the editor's own models
// and on a recording family model, the device properties of one drain, the watch's reaction to the service going
// and coming back, and a unit conflict's dialog. The window's content is a recorder in place of the widgets.

#include "DialogTestSupport.h"
#include "EditorTestSupport.h"
#include "OV/TestSupport/ModelTestSupport.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/IMultiInstanceDialog.h"
#include "OV/Assignery/MainWindowContent.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Registry.h"
#include "OV/QHL2/Controller.h"
#include "OV/QHL2/ControllerCallback.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/TestSupport/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace OV;
using namespace OV::AssigneryTesting;

namespace {

// The widgets' side of the events, written down one line per call.
class RecordingContent : public MainWindowContent {
public:
    void refreshAll() override { calls.push_back("refresh all"); }
    void onConnectionChanged(IController& selected) override { calls.push_back("connection " + selected.getName()); }
    bool isErrorOverlayShown() const override { return overlay.has_value(); }
    void showErrorOverlay(const ErrorOverlayDescription& shown) override {
        calls.push_back("show overlay");
        overlay = shown;
    }
    void hideErrorOverlay() override {
        calls.push_back("hide overlay");
        overlay.reset();
    }
    void onMidiActivity(uint32_t in, uint32_t out) override {
        calls.push_back("midi " + std::to_string(in) + " " + std::to_string(out));
    }
    bool isPreferencesOpen() const override { return preferencesOpen; }
    void refreshControllerViews() override { calls.push_back("controller views"); }
    void refreshPreferencePanel(Model&, const PropertyRecord& property) override {
        calls.push_back("panel " + std::to_string(property.key) + "=" + std::to_string(property.value));
    }
    void onAnyCapacitiveTouch(bool touched) override { calls.push_back(touched ? "touch on" : "touch off"); }

    std::vector<std::string> take() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    std::optional<ErrorOverlayDescription> overlay;
    bool preferencesOpen = false;
};

// The device proxy's callback of a proxy that only takes the service's focus reports.
class SilentCallback : public QHL2::ControllerCallback {
public:
    void onValueChangedU(uint32_t, uint32_t) override {}
    void onValueChangedF(uint32_t, float) override {}
    void onDeviceStateChanged(bool) override {}
    void onConnectionStateChanged(bool) override {}
};

// A family model that writes down what the events ask of it.
class RecordingModel : public EditorTesting::TestFamilyModel<QHL2::Spindra::DirixZ1::MapHandler> {
public:
    void onPageChanged(uint32_t pageSet) override { calls.push_back("page " + std::to_string(pageSet)); }
    void restoreSelection() override { calls.push_back("restore selection"); }
    void selectByControlId(uint32_t id) override { calls.push_back("select " + std::to_string(id)); }
    void updateDeviceProperty(const PropertyRecord& property) override {
        calls.push_back("property " + std::to_string(property.key) + "=" + std::to_string(property.value));
    }

    // The service gives (or takes) this editor the device's focus, as its 'CN' report does.
    void setServiceFocus(bool focused) {
        QHL2::Controller& proxy = *getController();
        if (!m_callbackSet) {
            // Nothing listens at that port: the attach fails and keeps the callback.
            proxy.attach("NoServiceHere", QHL2::FourCC::EditorApplication, QHL2::FourCC::MidiClient, &m_callback);
            m_callbackSet = true;
        }
        QHL2::Message report(QHL2::Codes::FocusState, QHL2::WordFrame::kValueOffset);
        report.setVersion(QHL2::kProtocolVersion);
        report.setWord(QHL2::WordFrame::kStatusOffset, focused ? QHL2::FourCC::True : 0);
        report.setRequestSize(QHL2::WordFrame::kSubjectSize);
        report.setReply(0, 0);
        ASSERT_TRUE(proxy.handleMessage(0, report));
        ASSERT_EQ(proxy.hasFocus(), focused);
    }

    std::vector<std::string> take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;

private:
    SilentCallback m_callback;
    bool m_callbackSet = false;
};

PropertyRecord property(uint32_t key, uint32_t value) {
    PropertyRecord record{};
    record.key = key;
    record.value = value;
    record.type = 1;
    return record;
}

// The editor started in this process with a recording content; the service counts as running, so that the ticks
// leave the models attached.
class AssigneryEventPump : public ::testing::Test {
protected:
    void start(const std::function<void()>& settings = {}) {
        if (settings)
            EditorWorld::writeSettings(settings);
        m_start.emplace();
        ASSERT_TRUE(m_start->started());
        auto recording = std::make_unique<RecordingContent>();
        content = recording.get();
        app().mainWindow()->setContent(std::move(recording));
        manager = AssigneryApp::controllerManager();
        ASSERT_NE(manager, nullptr);
        app().onServiceStatus(true);
    }
    void TearDown() override { m_start.reset(); }

    AssigneryApp& app() { return m_start->app(); }
    // The first two controllers with a model, the first of them selected.
    void selectFirstTwo(IController*& selected, IController*& other) {
        selected = other = nullptr;
        for (size_t i = 0; i < manager->getControllerCount() && other == nullptr; ++i) {
            IController* controller = manager->getController(i);
            if (controller->getModel() == nullptr)
                continue;
            if (selected == nullptr) {
                selected = controller;
                manager->selectController(i);
            } else {
                other = controller;
            }
        }
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(manager->getSelectedController(), selected);
    }

    EditorWorld world;
    RecordingContent* content = nullptr;
    ControllerManager* manager = nullptr;

private:
    std::optional<EditorStart> m_start;
};

TEST_F(AssigneryEventPump, ConnectionFocusAndMidiReachTheModelsAndTheWidgetsTheyConcern) {
    OV_ASSERT_SET_UP(start());
    IController* selected = nullptr;
    IController* other = nullptr;
    OV_ASSERT_SET_UP(selectFirstTwo(selected, other));
    Model& model = *selected->getModel();
    Model& otherModel = *other->getModel();
    app().processJobs();
    content->take();

    // The selected device's picture hears of its own device only; an open preferences dialog's device pages are
    // refreshed in place of the main widget.
    const std::string selectedPicture = "connection " + selected->getName();
    struct Case {
        const char* what;
        Model* source;
        bool connected;
        bool preferencesOpen;
        std::vector<std::string> calls;
    };
    for (const Case& c :
         {Case{"selected", &model, true, false, {selectedPicture, "refresh all"}},
          Case{"another", &otherModel, true, false, {"refresh all"}},
          Case{"selected, preferences open", &model, false, true, {selectedPicture, "controller views"}}}) {
        SCOPED_TRACE(c.what);
        content->preferencesOpen = c.preferencesOpen;
        c.source->notifyDeviceChange(c.connected);
        app().processJobs();
        EXPECT_EQ(c.source->connected.load(), c.connected);
        EXPECT_EQ(content->take(), c.calls);
    }

    model.notifyFocusChange(true);
    app().processJobs();
    EXPECT_TRUE(model.isFocused());
    EXPECT_EQ(content->take(), std::vector<std::string>{"controller views"});
    model.notifyAnyCapacitiveTouchChange(true);
    app().processJobs();
    EXPECT_EQ(content->take(), std::vector<std::string>{"touch on"});
    content->preferencesOpen = false;
    model.notifyFocusChange(false);
    model.notifyAnyCapacitiveTouchChange(false);
    app().processJobs();
    EXPECT_FALSE(model.isFocused());
    EXPECT_TRUE(content->take().empty()) << "focus and touch reach only an open preferences dialog";

    // The lamps show the selected device's MIDI alone.
    otherModel.notifyMidiActivity(0, 7);
    model.notifyMidiActivity(5, 0);
    app().processJobs();
    EXPECT_EQ(content->take(), std::vector<std::string>{"midi 5 0"});
}

TEST_F(AssigneryEventPump, AModelEndsOnItsLatestConnectionAndFocusWhenSeveralChangesWaitForOneDrain) {
    OV_ASSERT_SET_UP(start());
    IController* selected = nullptr;
    IController* other = nullptr;
    OV_ASSERT_SET_UP(selectFirstTwo(selected, other));
    Model& model = *selected->getModel();
    Model& otherModel = *other->getModel();
    app().processJobs();
    content->take();

    // A bound keyboard leaves and the one that waited for its unit is bound at once: off, then on, in one drain,
    // which hands the jobs out newest first.
    struct Case {
        const char* what;
        std::vector<bool> changes; // in posting order
    };
    for (const Case& c : {Case{"off then on", {false, true}}, Case{"on then off", {true, false}},
                          Case{"on, off, on", {true, false, true}}, Case{"off, on, off", {false, true, false}}}) {
        SCOPED_TRACE(c.what);
        for (const bool change : c.changes) {
            model.notifyDeviceChange(change);
            otherModel.notifyDeviceChange(!change);
            model.notifyFocusChange(change);
        }
        app().processJobs();
        EXPECT_EQ(model.connected.load(), c.changes.back());
        EXPECT_EQ(otherModel.connected.load(), !c.changes.back()) << "each model its own latest";
        EXPECT_EQ(model.isFocused(), c.changes.back());
        const std::vector<std::string> calls = content->take();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "connection " + selected->getName()), 1)
            << "the picture hears of the latest change only";
    }
    // A later drain takes a change as it comes.
    model.notifyDeviceChange(false);
    app().processJobs();
    EXPECT_FALSE(model.connected.load());
    model.notifyDeviceChange(true);
    app().processJobs();
    EXPECT_TRUE(model.connected.load());
}

TEST_F(AssigneryEventPump, TheFirstConnectionInsideTheStartUpWindowRestoresTheSelectionOnceAndOnlyWithoutTheSplash) {
    for (const bool splash : {false, true}) {
        SCOPED_TRACE(splash ? "with the splash" : "without the splash");
        // A start with the splash itself waits up to three seconds for a device, which on a loaded machine can use
        // up the window before the first event: the editor starts without it and then counts as started with it,
        // as the events see it (the setting's reading is the application's own test).
        OV_ASSERT_SET_UP(start());
        app().startupSplashScreen = splash;
        ASSERT_TRUE(manager->isWithinStartupWindow());
        IController* selected = nullptr;
        IController* saved = nullptr;
        OV_ASSERT_SET_UP(selectFirstTwo(selected, saved));
        GP::registrySetString("SelectedController", saved->getName(), GP::kRegistryScopeUser);

        // The saved device connects: restored, it is selected again (connected and of the saved name).
        saved->getModel()->notifyDeviceChange(true);
        app().processJobs();
        EXPECT_EQ(manager->getSelectedController(), splash ? selected : saved);

        // Once per process.
        manager->selectController(size_t(manager->indexOfController(selected)));
        saved->getModel()->notifyDeviceChange(false);
        saved->getModel()->notifyDeviceChange(true);
        app().processJobs();
        EXPECT_EQ(manager->getSelectedController(), selected);
        TearDown();
    }
}

TEST_F(AssigneryEventPump, PagesTemplatesTouchesAndPropertiesReachTheirModelAndAJobWithoutSourceIsDropped) {
    OV_ASSERT_SET_UP(start());
    RecordingModel model;
    model.setEventListener(&app());

    model.notifyPageChange(3, true);
    model.notifyTemplateChange(true);
    model.notifyControlTouched(42);
    app().processJobs();
    EXPECT_EQ(model.take(), (std::vector<std::string>{"select 42", "restore selection", "page 3"})) << "newest first";

    app().selectByHardware = false;
    model.notifyControlTouched(43);
    app().onAsynchronousEvent(nullptr);
    app().onAsynchronousEvent(std::make_shared<PageChangeEvent>(nullptr, 4));
    app().processJobs();
    EXPECT_TRUE(model.take().empty()) << "a touch with SelectByHardware off, and jobs without a record or source";

    // 1025 events before a tick: the last is dropped, the others come newest first.
    for (uint32_t page = 0; page <= AssigneryApp::kJobCapacity; ++page)
        model.notifyPageChange(page, true);
    app().processJobs();
    const std::vector<std::string> pages = model.take();
    ASSERT_EQ(pages.size(), AssigneryApp::kJobCapacity);
    EXPECT_EQ(pages.front(), "page 1023");
    EXPECT_EQ(pages.back(), "page 0");
    model.setEventListener(nullptr);
}

TEST_F(AssigneryEventPump, ADrainAppliesEachKeysLatestPropertyOnceInKeyOrderToModelsThatMayTakeThem) {
    OV_ASSERT_SET_UP(start());

    struct Case {
        const char* what;
        bool connected;
        uint32_t productLine;
        bool focus;
        bool applied;
    };
    for (const Case& c :
         {Case{"product line 0 needs no focus", true, 0, false, true},
          Case{"product line 1 with focus", true, 1, true, true},
          Case{"product line 1 without focus", true, 1, false, false},
          Case{"product line 2 without focus", true, 2, false, false}, Case{"not connected", false, 0, false, false}}) {
        SCOPED_TRACE(c.what);
        RecordingModel model;
        model.setEventListener(&app());
        model.controllerGroup = c.productLine;
        model.setConnected(c.connected);
        if (c.focus)
            OV_ASSERT_SET_UP(model.setServiceFocus(true));
        // Posted oldest first: key 9 twice, then key 2.
        model.notifyPropertyChange(property(9, 1));
        model.notifyPropertyChange(property(9, 2));
        model.notifyPropertyChange(property(2, 5));
        app().processJobs();
        if (c.applied)
            EXPECT_EQ(model.take(), (std::vector<std::string>{"property 2=5", "property 9=2"}));
        else
            EXPECT_TRUE(model.take().empty());
        // Dropped changes are gone: the next drain brings none of them back.
        model.notifyTemplateChange(true);
        app().processJobs();
        EXPECT_EQ(model.take(), std::vector<std::string>{"restore selection"});
        model.setEventListener(nullptr);
    }

    // The open preferences dialog's page hears each applied property.
    content->preferencesOpen = true;
    RecordingModel model;
    model.setEventListener(&app());
    model.setConnected(true);
    model.notifyPropertyChange(property(7, 1));
    model.notifyPropertyChange(property(7, 3));
    app().processJobs();
    EXPECT_EQ(model.take(), std::vector<std::string>{"property 7=3"});
    EXPECT_EQ(content->take(), std::vector<std::string>{"panel 7=3"});
    model.setEventListener(nullptr);
}

TEST_F(AssigneryEventPump, TheServiceGoingShutsTheModelsDownAndShowsTheOverlayAndItsReturnAttachesThemAgain) {
    OV_ASSERT_SET_UP(start());
    EXPECT_TRUE(manager->statusCallback) << "the watcher reports to the application";
    IController* selected = nullptr;
    IController* other = nullptr;
    OV_ASSERT_SET_UP(selectFirstTwo(selected, other));
    Model& model = *selected->getModel();
    model.setConnected(true);
    model.setFocused(true);
    std::vector<std::string> changes;
    GP::ScopedConnection focus(
        model.focusedSignal.connect([&](Model*, bool on) { changes.push_back(on ? "focus" : "no focus"); }));
    GP::ScopedConnection connection(
        model.connectedSignal.connect([&](Model*, bool on) { changes.push_back(on ? "connected" : "disconnected"); }));
    app().processJobs();
    content->take();

    app().onServiceStatus(false);
    app().processJobs();
    EXPECT_EQ(changes, (std::vector<std::string>{"no focus", "disconnected"}));
    EXPECT_FALSE(manager->modelsAttached);
    EXPECT_EQ(manager->getSelectedController(), nullptr);
    std::string saved;
    GP::registryGetString("SelectedController", "", saved, GP::kRegistryScopeUser);
    EXPECT_EQ(saved, selected->getName());
    EXPECT_FALSE(manager->isAnyDeviceConnected());
    EXPECT_EQ(content->take(), std::vector<std::string>{"show overlay"});
    ASSERT_TRUE(content->overlay);
    EXPECT_EQ(content->overlay->title, "Error");
    EXPECT_EQ(content->overlay->bodyLines,
              (std::vector<std::string>{"The Orvanta Hardware Controller Support is not running.",
                                        "Please reinstall the Assignery software or visit our support pages."}));
    EXPECT_EQ(content->overlay->linkLabel, "Read more...");
    EXPECT_FALSE(content->overlay->linkTarget.empty());
    EXPECT_EQ(content->overlay->buttonLabel, "Close");
    app().processJobs();
    EXPECT_TRUE(content->take().empty()) << "steady while down";

    app().onServiceStatus(true);
    app().processJobs();
    EXPECT_TRUE(manager->modelsAttached);
    EXPECT_EQ(manager->getSelectedController(), selected) << "the saved selection restored";
    EXPECT_EQ(content->take(), std::vector<std::string>{"hide overlay"});
    EXPECT_FALSE(content->overlay);
    app().processJobs();
    EXPECT_TRUE(content->take().empty()) << "steady while up";
}

TEST(AssigneryServiceWatch, ReportsDuringStartUpWaitForTheFirstTickAfterIt) {
    EditorWorld world;
    GP::setRegistryRoot("Assignery");
    {
        AssigneryApp app;
        // The first check found no service; start-up runs until it attached the models.
        app.checkServiceAndCreateControllers();
        ControllerManager& manager = *AssigneryApp::controllerManager();
        manager.attachModels(&app);
        EXPECT_TRUE(app.serviceState().busy.load());
        app.onServiceStatus(false);
        app.processJobs();
        EXPECT_TRUE(manager.modelsAttached) << "held back while starting";
        app.exit(false);
        ControllerManager::releaseInstance();
    }
    GP::shutdownRegistry();
}

TEST_F(AssigneryEventPump, AtTheFirstTickAfterAStartWithoutTheServiceTheModelsGoDown) {
    // The start found no service and attached the models all the same: the first tick follows the service.
    OV_ASSERT_SET_UP(start());
    app().onServiceStatus(false);
    EXPECT_TRUE(manager->modelsAttached);
    app().processJobs();
    EXPECT_FALSE(manager->modelsAttached);
    EXPECT_EQ(content->take(), std::vector<std::string>{"show overlay"});
}

// The multi-unit dialogs that are up, by the headless window system's top-level windows.
std::vector<IMultiInstanceDialog*> openConflictDialogs() {
    std::vector<IMultiInstanceDialog*> open;
    for (const uint64_t native : AssigneryTesting::headless().topLevelWindows())
        if (auto* dialog = dynamic_cast<IMultiInstanceDialog*>(UIA::WindowBase::fromNative(native)))
            open.push_back(dialog);
    return open;
}

TEST_F(AssigneryEventPump, AConflictRunsTheMultiUnitDialogOnceWhileTheServiceWatchWaitsForItsEnd) {
    OV_ASSERT_SET_UP(start());
    app().processJobs();
    content->take();
    struct Row {
        uint32_t units;
        uint8_t kind;
        bool serviceGoes; // the service stops while the dialog is up
    };
    for (const Row row :
         {Row{1, IMultiInstanceDialog::kTypeConflict, false}, Row{2, IMultiInstanceDialog::kNameConflict, true}}) {
        SCOPED_TRACE(row.units);
        EditorTesting::TestFamilyModel<QHL2::Spindra::DirixZ1::MapHandler> model(row.units);
        model.setEventListener(&app());
        int kind = -1;
        std::string title;
        size_t openInside = 0;
        std::vector<std::string> callsInside;
        bool ranInside = false;
        const uint64_t inside = app().startTimer(1000, [&] {
            const std::vector<IMultiInstanceDialog*> open = openConflictDialogs();
            ASSERT_EQ(open.size(), 1u);
            ranInside = true;
            kind = open[0]->getKind();
            title = AssigneryTesting::headless().options(open[0]->nativeHandle()).title;
            // A tick inside the dialog's loop drains a second conflict of the model, and a change of the service.
            model.notifyDeviceConflict();
            if (row.serviceGoes)
                app().onServiceStatus(false);
            app().processJobs();
            openInside = openConflictDialogs().size();
            callsInside = content->take();
            AssigneryTesting::DialogTestHost::closeBox(*open[0]);
        });
        const uint64_t guard = app().startTimer(20'000'000, [] {
            ADD_FAILURE() << "the conflict dialog did not close in time";
            for (IMultiInstanceDialog* dialog : openConflictDialogs())
                dialog->close();
        });
        model.notifyDeviceConflict();
        app().processJobs();
        app().stopTimer(guard);
        app().stopTimer(inside);
        EXPECT_TRUE(ranInside) << "processJobs returns only when the dialog has closed";
        EXPECT_EQ(kind, row.kind);
        EXPECT_EQ(title, "Test Family");
        EXPECT_EQ(openInside, 1u) << "no second dialog for the model";
        EXPECT_TRUE(callsInside.empty()) << "the watch waits for a tick outside the dispatch";
        EXPECT_TRUE(openConflictDialogs().empty());

        app().processJobs();
        EXPECT_TRUE(openConflictDialogs().empty()) << "the conflict drained inside was dropped";
        if (row.serviceGoes) {
            EXPECT_EQ(content->take(), std::vector<std::string>{"show overlay"}) << "the next tick follows the service";
            EXPECT_FALSE(manager->modelsAttached);
        }
        model.setEventListener(nullptr);
    }
}

TEST_F(AssigneryEventPump, AConflictDialogClosesFromADeviceThreadWhileDeviceThreadsPostAndTheWatcherReports) {
    OV_ASSERT_SET_UP(start());
    app().processJobs();
    content->take();
    EditorTesting::TestFamilyModel<QHL2::Spindra::DirixZ1::MapHandler> model(2);
    model.setEventListener(&app());
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    const uint64_t inside = app().startTimer(1000, [&] {
        const std::vector<IMultiInstanceDialog*> open = openConflictDialogs();
        ASSERT_EQ(open.size(), 1u);
        // Four device threads post, the watcher reports the service up, and another thread closes the dialog as
        // a master reports a change of its units.
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&model, &stop, i] {
                for (uint32_t n = 0; !stop.load(); ++n) {
                    model.notifyMidiActivity(n, uint32_t(i));
                    model.notifyPropertyChange(property(uint32_t(i), n));
                    std::this_thread::yield();
                }
            });
        threads.emplace_back([this, &stop] {
            while (!stop.load()) {
                app().onServiceStatus(true);
                std::this_thread::yield();
            }
        });
        // What the master's callback calls; the close is only posted, so the UI thread waits for that thread here.
        std::thread([dialog = open[0]] { dialog->onInstancesChanged(); }).join();
    });
    const uint64_t guard = app().startTimer(20'000'000, [] {
        ADD_FAILURE() << "the conflict dialog did not close in time";
        for (IMultiInstanceDialog* dialog : openConflictDialogs())
            dialog->close();
    });
    model.notifyDeviceConflict();
    app().processJobs();
    app().stopTimer(guard);
    app().stopTimer(inside);
    stop.store(true);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(openConflictDialogs().empty());
    app().processJobs();
    EXPECT_TRUE(manager->modelsAttached) << "the service stayed up";
    model.setEventListener(nullptr);
}

} // namespace

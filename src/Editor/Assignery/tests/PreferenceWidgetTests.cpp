// The preferences page over controllers of the test's own (some without a panel) in a pane, and its General
// switches over the running editor: the tree, the tabs as devices come and go, the panels' refresh, scrolling a
// tall panel, the switches stored at once, and the dialog that command 30001 opens once.

#include "MainWidgetTestSupport.h"
#include "OV/TestSupport/ManagerTestSupport.h"

#include "OV/Assignery/EditorDocuments.h"
#include "OV/Assignery/PreferenceWidget.h"
#include "OV/DevicePictures/LinkLabel.h"
#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/Editor/MixpanelTracker.h"
#include "OV/GP/Init.h"
#include "OV/QHL2/TemplateProperties.h"
#include "OV/QWL/Dialog.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/Slider.h"
#include "OV/UIA/Application.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::AssigneryTesting;

namespace {

// Key of the template property that carries the wrap mode to each model. Its value runs against
// the switch: switch index 1 (wrap) gives 0, index 0 gives 1.
constexpr uint32_t kListWrapMode = GP::fourCC('M', 'p', 'W', 'm');

// A panel of one row of the given height that writes what the page asks of it into its controller's log.
class RecordingPanel : public PreferencePanel {
public:
    using Log = std::vector<std::string>;
    RecordingPanel(Model& model, int32_t height, std::shared_ptr<Log> log) : m_model(model), m_log(std::move(log)) {
        initBar(QWL::kDirectionTopToBottom, nullptr);
        auto row = addLabelRow("Row", "a row");
        // Minimum, maximum and current size are all equal so that layout can neither stretch nor
        // shrink the row. The panel's content height is then exactly the height asked for, which
        // the 500 and 501 cases depend on.
        row->setMinimumSize({200, height});
        row->setMaximumSize({200, height});
        row->setSize({200, height});
    }
    void updateRows() override { m_log->push_back("update rows"); }
    // The value comes before the code in the arguments, but the log puts the code first: key 7
    // with value 3 is written as "property 7=3".
    void refreshProperty(uint32_t value, uint32_t code) override {
        m_log->push_back("property " + std::to_string(code) + "=" + std::to_string(value));
    }
    void onPreferencesClosed() override { m_log->push_back("closed"); }
    void onAnyCapacitiveTouch(bool touched) override { m_log->push_back(touched ? "touch" : "no touch"); }
    Model* getModel() override { return &m_model; }

private:
    // Only a reference: the model belongs to the controller, so the controller has to outlive the
    // panel.
    Model& m_model;
    // Shared with the controller, so entries written while the panel goes away can still be read
    // afterwards.
    std::shared_ptr<Log> m_log;
};

// An editor controller whose family gives a panel of the given height, or none.
class PanelController : public TestController {
public:
    PanelController(std::string name, int32_t panelHeight) : m_name(std::move(name)), m_height(panelHeight) {}
    std::string getDisplayName() const override { return m_name; }
    std::string getName() const override { return m_name; }
    std::shared_ptr<PreferencePanel> createPreferencePanel() override {
        // A height of 0 or less stands for a controller family without preferences. The page then
        // gives the controller a tab button but no page, and pageOfController() answers -1.
        if (m_height <= 0)
            return nullptr;
        auto made = std::make_shared<RecordingPanel>(model, m_height, m_log);
        // The page receives the owning pointer; the controller keeps a bare one so that tests can
        // compare it with the panel on show.
        panel = made.get();
        return made;
    }
    // What the panels were asked since the last take.
    std::vector<std::string> take() { return std::exchange(*m_log, {}); }
    // The last panel made; valid while its page lives.
    RecordingPanel* panel = nullptr;

private:
    std::string m_name;
    int32_t m_height;
    std::shared_ptr<RecordingPanel::Log> m_log = std::make_shared<RecordingPanel::Log>();
};

// A registry of its own and a page over it in a pane of 900 x 700.
class PreferencePage : public ::testing::Test {
protected:
    void SetUp() override {
        m_start.emplace();
        ASSERT_TRUE(m_start->started());
        // The page works on this manager instead of the running editor's, so the tabs are exactly
        // the controllers a test adds.
        registry = EditorTesting::makeManager(std::make_shared<EditorTesting::FakeServiceProbe::State>());
    }
    void TearDown() override {
        // The order matters: the pane holds the page as its root widget, the page was given a bare
        // pointer to the registry, and the editor has to run until all of them are gone.
        m_pane.reset();
        page.reset();
        registry.reset();
        m_start.reset();
    }
    PanelController& add(const std::string& name, int32_t panelHeight) {
        auto owned = std::make_unique<PanelController>(name, panelHeight);
        // Taken before the move, which leaves the unique_ptr empty. The reference stays good while
        // the registry owns the controller, at the latest until TearDown().
        PanelController& added = *owned;
        registry->addController(std::move(owned));
        return added;
    }
    void build() {
        // Tests call add() before build(), so the page finds its controllers in the registry when
        // it is constructed.
        page = std::make_shared<PreferenceWidget>(dialog, registry.get());
        m_pane = std::make_unique<QWL::Pane>();
        m_pane->setSize(900, 700);
        m_pane->setRootWidget(page, "PreferenceRoot");
        settle();
    }
    void settle() {
        // One update can change sizes or visibility that the next has to lay out, so several
        // passes run before positions are checked. The dirty region is dropped because nothing is
        // painted here.
        for (int pass = 0; pass < 3; ++pass) {
            GP::Region dirty;
            m_pane->update(dirty);
        }
    }
    void connect(PanelController& controller, bool on) {
        controller.model.setConnected(on);
        // The page is told by hand after the model's flag has changed, and then laid out, so
        // callers can check tabs and panels straight away.
        page->refreshControllerViews();
        settle();
    }
    // Which tab buttons take part in layout, and which one is selected ("*").
    std::string tabs() const {
        std::string out;
        for (const auto& button : page->tabButtons()) {
            // Buttons of unconnected controllers are inactive and left out. With Alpha and Beta
            // connected and Alpha selected the result is "General Alpha* Beta".
            if (button->isActive())
                out += (out.empty() ? "" : " ") + button->getText() + (button->isSelected() ? "*" : "");
        }
        return out;
    }
    int32_t tabPage() const { return page->tabStack()->getCurrentIndex(); }
    QWL::Widget* shownPanel() const {
        // An index below 0 means that the stack shows no child; it has to be caught before the
        // conversion to size_t would turn it into a huge index.
        const int32_t index = page->deviceStack()->getCurrentIndex();
        return index < 0 ? nullptr : page->deviceStack()->getChildren()[size_t(index)].get();
    }

    // Declared first and so destroyed last, after the editor that runs in it. Neither SetUp() nor
    // TearDown() touches it, so it stays the same when a test calls them itself.
    EditorWorld m_world;
    std::optional<EditorStart> m_start;
    std::unique_ptr<ControllerManager> registry;
    QWL::Dialog dialog;
    std::shared_ptr<PreferenceWidget> page;
    std::unique_ptr<QWL::Pane> m_pane;
};

TEST_F(PreferencePage, TheTreeHoldsTheGeneralPageTheDevicePanelsOneTabPerControllerAndTheScrollBar) {
    add("Alpha", 100);
    // Beta has no panel: below it gets a tab button, while the Controller stack holds Alpha's
    // panel alone. Both buttons are inactive because neither controller is connected.
    add("Beta", 0);
    build();
    const std::string expected = R"(Bar PreferenceRoot style=Preferences
  Label Header "Preferences"
  Bar TabSection
    Stack TabStack current=0
      Bar GeneralPrefs
        Label GlobalHeading "Global Editor Options"
        Switcher SelectByHW "Touch Select" index=1
        Switcher WrapMode "Wrap Template and Page Lists" index=1
        Label GlobalHeading "Usage Data Tracking"
        Label UserDataInfos "This product can track and send information about how you use"
        Label UserDataInfos "it to help improve our products."
        Label UserDataInfos "This pseudonymized data is collected according to our Privacy"
        Label UserDataInfos "Policy and will not affect performance."
        Label OverlayLink "Read more..."
        Switcher WrapMode "Allow usage data tracking" index=1
      Bar ControllerPrefs inactive
        Stack Controller current=0
          Bar AlphaPreferencePanel disabled
            Label Row "a row"
    Bar TabButtons
      Button Button selected "General"
      Button Button inactive "Alpha"
      Button Button inactive "Beta"
  Bar Bottom
    Button OK "OK"
  Scrollbar ControllerScrollBar inactive free
)";
    EXPECT_EQ(dumpTree(*page), expected);
    EXPECT_EQ(*page->tabButtons()[0]->findProperty(GP::InternedString::fromString("isTopButton")), "true");
    EXPECT_EQ(*page->tabButtons()[1]->findProperty(GP::InternedString::fromString("isTopButton")), "false");
    EXPECT_EQ(page->scrollBar()->getSlider().getStep(), 8);
    EXPECT_EQ(PreferenceWidget::usageTrackingArticleAddress(),
              "https://support.orvanta.example/hc/" + supportLocale() + "/articles/usage-data-tracking");
    const LinkLabel* link = nullptr;
    // The link is found by its id, and the dynamic_cast yields null for a plain label, so the
    // assertion after the loop also proves the type.
    for (const auto& child : page->tabStack()->getChildren().front()->getChildren())
        if (child->getId().view() == "OverlayLink")
            link = dynamic_cast<const LinkLabel*>(child.get());
    ASSERT_NE(link, nullptr) << "\"Read more...\" is a link";
    EXPECT_EQ(link->getLink(), PreferenceWidget::usageTrackingArticleAddress());
    EXPECT_EQ(link->getDisplayText(), "Read more...");
    EXPECT_FALSE(link->autoSize);
}

TEST_F(PreferencePage, TabsFollowTheDevicesAndATabWithoutAPanelShowsGeneral) {
    // The controller without a panel comes first on purpose, so that the three numberings differ:
    // Alpha is controller 1, page 0 and tab button 2. A mix-up of them would show the wrong panel.
    PanelController& none = add("No Panel", 0);
    PanelController& alpha = add("Alpha", 100);
    PanelController& beta = add("Beta", 120);
    build();
    ASSERT_EQ(page->pageOfController(0), -1);
    ASSERT_EQ(page->pageOfController(1), 0);
    ASSERT_EQ(page->pageOfController(2), 1);
    EXPECT_EQ(tabs(), "General*") << "nothing connected";
    EXPECT_EQ(tabPage(), 0);

    // The focus is set before connecting, so the panel is already enabled when it is first shown.
    // The take() after it drops what was logged while the page was built.
    alpha.model.setFocused(true);
    alpha.take();
    connect(alpha, true);
    EXPECT_EQ(tabs(), "General Alpha*") << "a device that connects while none shows is shown";
    EXPECT_EQ(tabPage(), 1);
    EXPECT_EQ(shownPanel(), alpha.panel) << "its own panel, although a controller before it has none";
    EXPECT_TRUE(alpha.panel->isEffectivelyEnabled()) << "its model holds the device's focus";
    EXPECT_EQ(alpha.take(), std::vector<std::string>{"update rows"});

    connect(beta, true);
    EXPECT_EQ(tabs(), "General Alpha* Beta") << "a second device only gets its button";
    EXPECT_EQ(shownPanel(), alpha.panel);
    EXPECT_EQ(alpha.take(), std::vector<std::string>{"update rows"}) << "the shown panel refreshed";

    // The device events reach the shown panel only.
    QHL2::TemplateProperty property{};
    property.key = 7;
    property.value = 3;
    // Beta is connected but not on show, so its property must reach neither log; Alpha's is the
    // one expected.
    page->refreshPreferencePanel(beta.model, property);
    page->refreshPreferencePanel(alpha.model, property);
    page->onAnyCapacitiveTouch(true);
    EXPECT_EQ(alpha.take(), (std::vector<std::string>{"property 7=3", "touch"}));
    EXPECT_TRUE(beta.take().empty());

    // Button 0 is General and the controllers follow in the order they were added, so Beta,
    // controller 2, is button 3.
    page->selectDeviceButton(3);
    EXPECT_EQ(tabs(), "General Alpha Beta*");
    EXPECT_EQ(shownPanel(), beta.panel);
    EXPECT_FALSE(beta.panel->isEffectivelyEnabled()) << "its model lacks the device's focus";

    // Beta is the tab on show and stays connected, yet losing Alpha still leads back to General.
    connect(alpha, false);
    EXPECT_EQ(tabs(), "General* Beta") << "any disconnection falls back to General";
    EXPECT_EQ(tabPage(), 0);

    connect(none, true);
    page->selectDeviceButton(1);
    EXPECT_EQ(tabPage(), 0) << "a controller without a panel has no page";
    EXPECT_TRUE(page->tabButtons()[0]->isSelected());

    // Closing is set before Beta disconnects. Its button staying active although the model is
    // disconnected proves that the refresh was skipped.
    page->setClosing(true);
    connect(beta, false);
    EXPECT_TRUE(page->tabButtons()[3]->isActive()) << "nothing refreshes once the dialog closed";
}

TEST_F(PreferencePage, APanelTallerThan500ScrollsUnderABarAtTheTabStacksRightEdge) {
    struct Case {
        int32_t height;
        bool scrolls;
    };
    // 500 is the tallest panel shown without a bar and 501 the first that scrolls; 800 leaves room
    // for a full wheel step.
    for (const Case& c : {Case{500, false}, Case{501, true}, Case{800, true}}) {
        SCOPED_TRACE(c.height);
        // Each height needs a fresh page and registry. The test framework has already run SetUp()
        // once, so every round first takes down what stands, and the framework's own TearDown()
        // ends the last round.
        TearDown();
        SetUp();
        PanelController& tall = add("Tall", c.height);
        build();
        connect(tall, true);
        ASSERT_EQ(shownPanel(), tall.panel);
        EXPECT_EQ(PreferenceWidget::panelContentHeight(*tall.panel), c.height);
        QWL::Scrollbar& bar = *page->scrollBar();
        EXPECT_EQ(bar.isActive(), c.scrolls);
        if (!c.scrolls)
            continue;
        EXPECT_EQ(bar.getTotal(), c.height);
        EXPECT_EQ(bar.getPage(), 482);
        EXPECT_EQ(bar.getSize().height, 482);
        const QWL::Rect tabStack = page->tabStack()->getAbsoluteRect();
        EXPECT_EQ(bar.getAbsolutePosition().x + bar.getSize().width - bar.getOuterMargin().left, tabStack.right);
        EXPECT_EQ(bar.getAbsolutePosition().y, page->deviceStack()->getAbsolutePosition().y);

        // 13 is no multiple of the step of 8, so the panel has to follow the exact position. It
        // also lies inside the shortest range, 501 - 482 = 19.
        bar.setPosition(13, true);
        EXPECT_EQ(page->deviceStack()->getReservedSpace().y, -13) << "the panel moves up by the position";
        EXPECT_EQ(page->deviceStack()->getReservedSpace().x, 0);
        UIA::MouseWheelEventData wheel{10, 10, 0, -120, 1};
        page->onWheel(&wheel);
        // From 13 one notch leads to 21. At height 501 the end is 19, so the position stops there;
        // at 800 the end is 318 and 21 stands.
        EXPECT_EQ(bar.getPosition(), std::min(13 + 8, c.height - 482))
            << "one notch is a step of 8, to the end at most";

        page->selectDeviceButton(0);
        EXPECT_FALSE(bar.isActive()) << "General has no scroll bar";
    }
}

TEST(PreferenceSwitches, StoreAtOnceAndTheWrapModeReachesEveryModel) {
    EditorWorld world;
    EditorStart start;
    ASSERT_TRUE(start.started());
    AssigneryApp& app = start.app();
    QWL::Dialog dialog;
    // No registry is passed here: the page serves the running editor, whose manager and settings
    // are checked below.
    auto page = std::make_shared<PreferenceWidget>(dialog);
    const auto& general = page->tabStack()->getChildren().front()->getChildren();
    auto switcher = [&](const char* id, size_t nth) {
        for (const auto& child : general) {
            // The count goes down only on a child whose id matches, because && stops before it
            // otherwise. Two switches share the id "WrapMode": nth 0 is the list wrapping, nth 1
            // the usage tracking.
            if (child->getId().view() == id && nth-- == 0)
                return static_cast<QWL::Switcher*>(child.get());
        }
        return static_cast<QWL::Switcher*>(nullptr);
    };
    QWL::Switcher* touch = switcher("SelectByHW", 0);
    QWL::Switcher* wrap = switcher("WrapMode", 0);
    QWL::Switcher* tracking = switcher("WrapMode", 1);
    ASSERT_TRUE(touch && wrap && tracking);
    ControllerManager& manager = *AssigneryApp::controllerManager();
    auto wrapModes = [&] {
        // A set folds equal values together, so comparing it with a set of one value proves that
        // all models agree. It also fails if there was no model to ask, since the set is then
        // empty.
        std::set<uint32_t> modes;
        for (size_t i = 0; i < manager.getControllerCount(); ++i) {
            if (Model* model = manager.getController(i)->getModel())
                modes.insert(ModelTemplateProperties(*model).getIntProperty(kListWrapMode, 0));
        }
        return modes;
    };
    auto stored = [](const char* name) {
        bool value = true;
        EXPECT_TRUE(GP::registryGetBool(name, true, value, GP::kRegistryScopeUser)) << name;
        return value;
    };

    // Both switches start at index 1, so going to 0 first makes a real change, and the second
    // round changes it back.
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        wrap->setIndex(index, true);
        EXPECT_EQ(app.wrapTemplateAndPageLists, index == 1);
        EXPECT_EQ(stored("WrapTemplateAndPageLists"), index == 1);
        EXPECT_EQ(wrapModes(), std::set<uint32_t>{index == 1 ? 0u : 1u}) << "'MpWm' 0 wraps, 1 stops";
        touch->setIndex(index, true);
        EXPECT_EQ(app.selectByHardware, index == 1);
        EXPECT_EQ(stored("SelectByHardware"), index == 1);
    }

    // The started editor's usage counters follow the tracking switch (a fresh user allows tracking).
    ASSERT_TRUE(app.usageTracker().isInitialised());
    EXPECT_EQ(tracking->getIndex(), 1);
    tracking->setIndex(0, true);
    EXPECT_FALSE(app.isUsageTrackingActive());
    tracking->setIndex(1, true);
    EXPECT_TRUE(app.isUsageTrackingActive());
}

TEST(PreferencesDialog, TheCommandOpensOneModalDialogAndOkClosesItTellingEveryPanel) {
    EditorWorld world;
    EditorStart start;
    ASSERT_TRUE(start.started());
    AssigneryApp& app = start.app();
    AssigneryWindow& window = *app.mainWindow();
    ControllerManager& manager = *AssigneryApp::controllerManager();
    auto owned = std::make_unique<PanelController>("Alpha", 100);
    PanelController& alpha = *owned;
    // The controller joins the running editor's manager before the dialog opens, so the dialog's
    // page makes a panel for it. The manager owns it from here on, which keeps the reference good.
    manager.addController(std::move(owned));
    auto* application = static_cast<UIA::Application*>(UIA::getApplication());

    int opened = 0;
    std::vector<std::string> seen;
    // While the dialog runs: a second command is ignored, then "OK" ends it.
    const uint64_t work = application->startTimer(1000, [&] {
        // The timer can fire while no dialog is up; such a tick does nothing and is not counted.
        PreferenceWidget* page = window.preferencesWidget();
        if (page == nullptr)
            return;
        ++opened;
        EXPECT_TRUE(window.content().isPreferencesOpen());
        // A second dialog would let the timer find a page again and raise the count above the 1
        // expected at the end.
        window.showPreferences();
        // The page's children are the header, the tab section and the bottom bar, so index 2 is
        // the bar whose first child is "OK".
        auto& ok = static_cast<QWL::Button&>(*page->getChildren()[2]->getChildren().front());
        ok.clicked(nullptr);
    });
    // The menu command returns only after the dialog has closed, so a dialog that stayed open
    // would hang the test. The guard records the failure and closes the page, which lets the
    // command return.
    const uint64_t guard = application->startTimer(20'000'000, [&] {
        ADD_FAILURE() << "the dialog did not end in time";
        if (PreferenceWidget* page = window.preferencesWidget())
            page->setClosing(true);
    });
    UIA::CommandEventData command{};
    command.commandId = 30001;
    EXPECT_TRUE(app.onMenuCommand(UIA::kCommandEventCode, &command));
    // Both callbacks refer to locals of this test, so the timers must be stopped before it
    // returns.
    application->stopTimer(guard);
    application->stopTimer(work);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(window.preferencesWidget(), nullptr) << "released once closed";
    EXPECT_FALSE(window.content().isPreferencesOpen());
    // The panel is gone with the page by now; its log is still there because the controller shares
    // it.
    const std::vector<std::string> asked = alpha.take();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "closed"), 1);
    EXPECT_EQ(asked.back(), "closed") << "once, after the dialog closed";
}

} // namespace

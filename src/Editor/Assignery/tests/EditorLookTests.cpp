// The editor's look, headless, with the Brakka Controller MK2 picked: on each tab of the main window, the about
// panel and the start's error overlay, every visible widget takes its colours, font and size from the editor's own
// sheets, every text reads against what it is painted on (WCAG 2.1: 4.5:1) and every control edge and focus ring
// stands out from its surround (3:1); the sheets load without a message; and the main window (each tab), the
// about panel, the preferences dialog (its General page, and the Spindra Dirix S5's page as a focused unit fills it)
// and the first page of the faders calibration match their golden pictures
// under docs/screenshots/ at scales 1 and 2. OV_UPDATE_GOLDEN=1 writes the pictures anew (look at each before
// committing it).

#include "DialogTestSupport.h"
#include "LookTestSupport.h"
#include "MainWidgetTestSupport.h"

#include "OV/Assignery/AssignerySplashScreen.h"
#include "OV/Assignery/IMultiInstanceDialog.h"
#include "OV/Assignery/JogwheelCalibrationDialog.h"
#include "OV/Assignery/PotiCalibrationDialog.h"
#include "OV/UIA/TimerJob.h"
#include "OV/TestSupport/ModelTestSupport.h"
#include "OV/Assignery/PreferenceWidget.h"
#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/QWL/Slider.h"
#include "OV/QWL/Dialog.h"
#include "OV/QWL/Window.h"
#include "OV/QWL/WidgetLibrary.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::AssigneryTesting {
namespace {

using namespace LookTesting;

constexpr const char* kTabNames[] = {"templates", "pages", "assign"};

// The window's pictures at the scale: the editor's windows follow the scale the window system reports to them.
template <class W> void scaleWindow(W& window, int scale) {
    float factor = float(scale);
    window.onEvent(UIA::kScaleFactorChangedEventCode, &factor);
}

// The widget library's messages while the test runs: a sheet error or a layout contradiction is a fault.
class LibraryMessages {
public:
    LibraryMessages() : m_sink(QWL::addErrorSink([this](const std::string& message) { m_messages.push_back(message); })) {}
    ~LibraryMessages() { QWL::removeErrorSink(m_sink); }
    const std::vector<std::string>& messages() const { return m_messages; }

private:
    std::vector<std::string> m_messages;
    QWL::ErrorSinkToken m_sink;
};

// The editor started at a scale (the system DPI set before its window exists), the MK2 picked.
class EditorLook : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        headless().setSystemDpi(96 * std::uint32_t(GetParam()));
        m_start.emplace();
        ASSERT_TRUE(m_start->started());
        m_messages.emplace();
        window = m_start->app().mainWindow();
        ASSERT_NE(window, nullptr);
        widget = window->mainWidget();
        manager = AssigneryApp::controllerManager();
        m_start->app().onServiceStatus(true);
        if (widget->errorOverlay) {
            settle();
            errorOverlay = widget->errorOverlay;
            checkScreen("the start's error overlay");
            widget->hideErrorOverlay();
        }
        const int index = manager->indexOfDisplayName("Brakka Controller MK2");
        ASSERT_GE(index, 0);
        widget->selectControllerByIndex(index);
        settle();
    }
    void TearDown() override {
        if (m_messages && !m_messages->messages().empty()) {
            ADD_FAILURE() << m_messages->messages().front();
        }
        m_messages.reset();
        m_start.reset();
        headless().setSystemDpi(96);
    }

    void settle() {
        for (int pass = 0; pass < 3; ++pass) {
            GP::Region dirty;
            window->update(dirty);
        }
    }
    const UIA::Picture& paint() {
        scaleWindow(*window, GetParam());
        settle();
        window->updateAndRepaint();
        return window->getCanvas().getPicture();
    }
    AssigneryApp& app() { return m_start->app(); }
    std::string suffix() const { return "-" + std::to_string(GetParam()) + "x.png"; }

    // The checks of one screen over every widget shown in the window.
    void checkScreen(const std::string& screen) {
        SCOPED_TRACE(screen);
        settle();
        checkWidgets(*window->getRootWidget());
    }

    EditorWorld world;
    AssigneryWindow* window = nullptr;
    MainWidget* widget = nullptr;
    ControllerManager* manager = nullptr;
    std::shared_ptr<QWL::Bar> errorOverlay;

private:
    std::optional<EditorStart> m_start;
    std::optional<LibraryMessages> m_messages;

public:
    static void checkWidgets(QWL::Widget& root) {
        forEachShownWidget(root, [](QWL::Widget& shown) {
            const std::string missing = missingLook(shown);
            EXPECT_TRUE(missing.empty()) << pathOf(shown) << ": only the library's defaults give its" << missing;
            const std::string* text = shownText(shown);
            if (text != nullptr && !text->empty()) {
                const std::uint32_t foreground = colourOf(shown, 2, false);
                const std::uint32_t under = paintedUnder(shown, true);
                EXPECT_GE(contrast(foreground, under), 4.5)
                    << pathOf(shown) << " \"" << *text << "\": text " << std::hex << foreground << " on " << under;
            }
            const std::uint32_t edge = colourOf(shown, 0, true);
            if ((edge >> 24) != 0) {
                const std::uint32_t surround = paintedUnder(shown, false);
                EXPECT_GE(contrast(edge, surround), 3.0)
                    << pathOf(shown) << ": edge " << std::hex << edge << " on " << surround;
            }
        });
    }
};

TEST_P(EditorLook, EveryTabIsStyledReadableAndAsItsGoldenPicture) {
    for (int tab = 0; tab < 3; ++tab) {
        widget->showTab(tab);
        checkScreen(std::string("the ") + kTabNames[tab] + " tab");
        expectScreenshot(paint(), std::string("main-") + kTabNames[tab] + suffix());
    }
}

TEST_P(EditorLook, FocusRingsStandOutFromTheirSurround) {
    std::vector<QWL::Widget*> focusable;
    for (int tab = 0; tab < 3; ++tab) {
        widget->showTab(tab);
        settle();
        forEachShownWidget(*window->getRootWidget(), [&](QWL::Widget& shown) {
            if ((shown.isFocusable() || dynamic_cast<QWL::TextEdit*>(&shown) != nullptr) &&
                shown.isEffectivelyEnabled())
                focusable.push_back(&shown);
        });
    }
    widget->showTab(2);
    ASSERT_FALSE(focusable.empty());
    for (QWL::Widget* target : focusable) {
        target->setFocus();
        settle();
        if (!target->hasFocus())
            continue;
        const std::uint32_t ring = colourOf(*target, 0, true);
        EXPECT_GE(contrast(ring, paintedUnder(*target, false)), 3.0) << pathOf(*target) << ": focus ring " << std::hex
                                                                        << ring;
    }
}

TEST_P(EditorLook, TheAboutPanelIsStyledReadableAndAsItsGoldenPicture) {
    widget->showAbout();
    checkScreen("the about panel");
    expectScreenshot(paint(), "about" + suffix());
}

TEST_P(EditorLook, ThePreferencesDialogIsStyledReadableAndAsItsGoldenPicture) {
    auto* application = static_cast<UIA::Application*>(UIA::getApplication());
    bool seen = false;
    const std::uint64_t work = application->startTimer(1000, [&] {
        PreferenceWidget* page = window->preferencesWidget();
        if (page == nullptr || seen)
            return;
        seen = true;
        auto* host = dynamic_cast<QWL::Window<UIA::ChildWindow>*>(page->getPane());
        ASSERT_NE(host, nullptr);
        for (int pass = 0; pass < 3; ++pass) {
            GP::Region dirty;
            host->update(dirty);
        }
        {
            SCOPED_TRACE("the preferences dialog");
            checkWidgets(*host->getRootWidget());
        }
        scaleWindow(*host, GetParam());
        host->updateAndRepaint();
        expectScreenshot(host->getCanvas().getPicture(), "preferences" + suffix());

        // The S5's page: disabled while its unit does not hold the editor's focus, then as a focused unit fills it.
        const int s5 = manager->indexOfDisplayName("Spindra Dirix S5");
        ASSERT_GE(s5, 0);
        // Its tab is shown while the unit is connected.
        page->tabButtons()[std::size_t(s5) + 1]->setActive(true);
        page->selectDeviceButton(std::size_t(s5) + 1);
        const std::int32_t s5Page = page->pageOfController(std::size_t(s5));
        ASSERT_GE(s5Page, 0);
        PreferencePanel* panel = page->devicePanels()[std::size_t(s5Page)];
        ASSERT_EQ(panel->getController()->getDisplayName(), "Spindra Dirix S5");
        const auto settleDialog = [&] {
            for (int pass = 0; pass < 3; ++pass) {
                GP::Region dirty;
                host->update(dirty);
            }
        };
        settleDialog();
        {
            SCOPED_TRACE("the S5's page without a unit");
            checkWidgets(*host->getRootWidget());
        }
        panel->setEnabled(true);
        panel->enableRows(true);
        panel->setPercentSliderRowValue(PreferencePanel::kDisplayBrightnessCode, 80);
        panel->setBrightnessRowValue(100, false);
        panel->setBrightnessRowValue(25, true);
        settleDialog();
        {
            SCOPED_TRACE("the S5's page filled from its unit");
            checkWidgets(*host->getRootWidget());
        }
        // The sliders stand in a 200-pixel column at the rows' right, their thumbs at the values.
        for (const std::uint32_t code : {PreferencePanel::kDisplayBrightnessCode, PreferencePanel::kOnBrightnessCode,
                                         PreferencePanel::kOffBrightnessCode}) {
            const auto* slider = dynamic_cast<const QWL::Slider*>(panel->rowWidget(code).get());
            ASSERT_NE(slider, nullptr) << code;
            const QWL::Rect track = slider->getAbsoluteRect();
            const QWL::Rect row = slider->getParent()->getAbsoluteRect();
            EXPECT_EQ(track.right - track.left, 200) << code;
            EXPECT_EQ(track.right, row.right) << code;
        }
        host->updateAndRepaint();
        expectScreenshot(host->getCanvas().getPicture(), "preferences-s5" + suffix());
        // "OK" in the bottom bar ends the dialog.
        static_cast<QWL::Button&>(*page->getChildren()[2]->getChildren().front()).clicked(nullptr);
    });
    UIA::CommandEventData command{};
    command.commandId = 30001;
    EXPECT_TRUE(app().onMenuCommand(UIA::kCommandEventCode, &command));
    application->stopTimer(work);
    EXPECT_TRUE(seen);
}

// The start-up splash while its job runs.
TEST_P(EditorLook, TheSplashIsStyledAndReadable) {
    AssignerySplashScreen splash(window);
    splash.setText("Querying controllers ...");
    class Looking : public UIA::TimerJob {
    public:
        explicit Looking(AssignerySplashScreen& shown) : TimerJob(&shown), m_splash(shown) {}
        void step() override {}
        bool advance() override {
            if (looked || !m_splash.isVisible())
                return !looked;
            looked = true;
            QWL::Window<UIA::ChildWindow>& content = m_splash.getContentHost();
            content.updateAndRepaint();
            SCOPED_TRACE("the splash");
            EditorLook::checkWidgets(*content.getRootWidget());
            return false;
        }
        bool looked = false;

    private:
        AssignerySplashScreen& m_splash;
    } job(splash);
    job.runToCompletion();
    EXPECT_TRUE(job.looked);
}

// The faders calibration's first page in the editor's sheet.
class CalibrationLook : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.registered());
        headless().setSystemDpi(96 * std::uint32_t(GetParam()));
        QWL::ManagerContainer::instance()->styleSheets().setMainStyleSheet("DefaultStyles.txt");
    }
    void TearDown() override { headless().setSystemDpi(96); }

    DialogTestHost host;
    LibraryMessages messages;
};

TEST_P(CalibrationLook, TheFirstPageIsStyledReadableAndAsItsGoldenPicture) {
    ICalibrationDialog::Texts texts;
    const std::map<std::uint8_t, std::string> fixed = {
        {0, "Faders Calibration"}, {1, "Move ALL faders"}, {2, "DOWN"}, {3, "UP"}};
    for (const auto& [key, text] : fixed)
        texts[key] = [text](std::string& out) { out = text; };
    PotiCalibrationDialog dialog({}, {}, texts);
    bool seen = false;
    host.script(dialog,
                {[&] {
                    seen = true;
                    QWL::Window<UIA::ChildWindow>& content = dialog.getContentHost();
                    scaleWindow(content, GetParam());
                    content.updateAndRepaint();
                    {
                        SCOPED_TRACE("the calibration page");
                        EditorLook::checkWidgets(*content.getRootWidget());
                    }
                    expectScreenshot(content.getCanvas().getPicture(),
                                     "calibration-faders-" + std::to_string(GetParam()) + "x.png");
                    dialog.close();
                }},
                [&dialog] { dialog.start(); });
    EXPECT_TRUE(seen);
    if (!messages.messages().empty()) {
        ADD_FAILURE() << messages.messages().front();
    }
}

// The other dialogs, each page looked at once: the jogwheel calibration's first page and the multi-unit dialog of
// each kind (a renamed device, two devices of one name, two of one type).
TEST_P(CalibrationLook, TheJogwheelWizardAndTheMultiUnitDialogsAreStyledAndReadable) {
    const auto look = [this](QWL::Dialog& dialog, const std::string& what, const std::function<void()>& run) {
        bool seen = false;
        host.script(dialog,
                    {[&] {
                        seen = true;
                        QWL::Window<UIA::ChildWindow>& content = dialog.getContentHost();
                        content.updateAndRepaint();
                        SCOPED_TRACE(what);
                        EditorLook::checkWidgets(*content.getRootWidget());
                        dialog.close();
                    }},
                    run);
        EXPECT_TRUE(seen) << what;
    };
    JogwheelCalibrationDialog jogwheel({}, {}, {});
    look(jogwheel, "the jogwheel calibration", [&] { jogwheel.start(); });
    for (const std::uint8_t kind :
         {IMultiInstanceDialog::kNameChanged, IMultiInstanceDialog::kNameConflict, IMultiInstanceDialog::kTypeConflict}) {
        EditorTesting::TestFamilyModel<QHL2::Spindra::DirixZ1::MapHandler> master(2);
        IMultiInstanceDialog dialog(kind, &master, 0);
        look(dialog, "the multi-unit dialog " + std::to_string(kind), [&] { dialog.run(); });
    }
    if (!messages.messages().empty()) {
        ADD_FAILURE() << messages.messages().front();
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, CalibrationLook, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "x" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(Scales, EditorLook, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "x" + std::to_string(info.param); });

} // namespace
} // namespace OV::AssigneryTesting

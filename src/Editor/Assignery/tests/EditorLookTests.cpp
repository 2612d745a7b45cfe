// The editor's look, headless, with the Brakka Controller MK2 picked: on each tab of the main window, the about
// panel and the start's error overlay, every visible widget takes its colours, font and size from the editor's own
// sheets, every text reads against what it is painted on (WCAG 2.1: 4.5:1) and every control edge and focus ring
// stands out from its surround (3:1); the sheets load without a message; and the main window (each tab), its menu
// bar, the about panel, the preferences dialog (its General page, and the Spindra Dirix S5's page as a focused unit
// fills it) and the first page of the faders calibration match their golden pictures under docs/screenshots/ at
// scales 1 and 2. An on switch's accent ring runs unbroken just inside its edge. OV_UPDATE_GOLDEN=1 writes the
// pictures anew (look at each before committing it).

#include "DialogTestSupport.h"
#include "LookTestSupport.h"
#include "MainWidgetTestSupport.h"

#include "OV/Assignery/AssignerySplashScreen.h"
#include "OV/Assignery/IMultiInstanceDialog.h"
#include "OV/Assignery/JogwheelCalibrationDialog.h"
#include "OV/Assignery/PotiCalibrationDialog.h"
#include "OV/Assignery/PreferenceWidget.h"
#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/QWL/BrightSlider.h"
#include "OV/QWL/Dialog.h"
#include "OV/QWL/Slider.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/QWL/Window.h"
#include "OV/TestSupport/ModelTestSupport.h"
#include "OV/UIA/MenuColours.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/TimerJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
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
    LibraryMessages()
        : m_sink(QWL::addErrorSink([this](const std::string& message) { m_messages.push_back(message); })) {}
    ~LibraryMessages() { QWL::removeErrorSink(m_sink); }
    const std::vector<std::string>& messages() const { return m_messages; }

private:
    std::vector<std::string> m_messages;
    QWL::ErrorSinkToken m_sink;
};

// An on switch with a text in the picture, its rectangle at scale 1 given: its accent ring runs 2 pixels wide (at
// scale 1) just inside its outermost pixels, unbroken along its four sides and round its corners, and those outermost
// pixels, its edge, are of one colour all round.
void expectUnbrokenRing(const UIA::Picture& picture, const QWL::Rect& rect, int scale, const std::string& what) {
    const std::uint32_t accent = *mainSheet().colourConstant("accent");
    const QWL::Rect r{rect.left * scale, rect.top * scale, rect.right * scale, rect.bottom * scale};
    ASSERT_LE(r.right, picture.width()) << what;
    ASSERT_LE(r.bottom, picture.height()) << what;
    const std::uint32_t edge =
        picture.pixels()[std::size_t(r.top) * std::size_t(picture.width()) + std::size_t(r.left)];
    int broken = 0;
    int unevenEdge = 0;
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        for (std::int32_t x = r.left; x < r.right; ++x) {
            const std::int32_t inset = std::min({x - r.left, r.right - 1 - x, y - r.top, r.bottom - 1 - y});
            const std::uint32_t pixel =
                picture.pixels()[std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)];
            if (inset >= scale && inset < 3 * scale && pixel != accent)
                ++broken;
            if (inset == 0 && pixel != edge)
                ++unevenEdge;
        }
    }
    EXPECT_EQ(broken, 0) << what << ": pixels of the ring that are not the accent";
    EXPECT_EQ(unevenEdge, 0) << what << ": pixels of the edge unlike its corner";
}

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

    // The layout passes, and the size notice a window system sends once the fit resized the window (the headless
    // one sends none), so that the window is painted at the size it takes for the picture.
    void settle() {
        for (int pass = 0; pass < 3; ++pass) {
            GP::Region dirty;
            window->update(dirty);
            const UIA::WindowSize client = window->size(UIA::kRectClient);
            const QWL::Size& content = window->getRootWidget()->getSize();
            if (content.width != client.width || content.height != client.height) {
                std::int32_t state = 0;
                window->onEvent(UIA::kSizeChangedEventCode, &state);
            }
        }
    }
    const UIA::Picture& paint() {
        scaleWindow(*window, GetParam());
        settle();
        window->updateAndRepaint();
        return window->getCanvas().getPicture();
    }
    AssigneryApp& app() { return m_start->app(); }
    // Opens the preferences dialog as its menu command does and, once it shows, hands its page and its window to
    // look, which closes it with "OK" in the bottom bar after it looked.
    void lookAtPreferences(const std::function<void(PreferenceWidget&, QWL::Window<UIA::ChildWindow>&)>& look) {
        auto* application = static_cast<UIA::Application*>(UIA::getApplication());
        bool seen = false;
        const std::uint64_t work = application->startTimer(1000, [&] {
            PreferenceWidget* page = window->preferencesWidget();
            if (page == nullptr || seen)
                return;
            seen = true;
            auto* host = dynamic_cast<QWL::Window<UIA::ChildWindow>*>(page->getPane());
            ASSERT_NE(host, nullptr);
            look(*page, *host);
            static_cast<QWL::Button&>(*page->getChildren()[2]->getChildren().front()).clicked(nullptr);
        });
        UIA::CommandEventData command{};
        command.commandId = 30001;
        EXPECT_TRUE(app().onMenuCommand(UIA::kCommandEventCode, &command));
        application->stopTimer(work);
        EXPECT_TRUE(seen);
    }
    static void settleDialog(QWL::Window<UIA::ChildWindow>& host) {
        for (int pass = 0; pass < 3; ++pass) {
            GP::Region dirty;
            host.update(dirty);
        }
    }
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
        EXPECT_GE(contrast(ring, paintedUnder(*target, false)), 3.0)
            << pathOf(*target) << ": focus ring " << std::hex << ring;
    }
}

// The menu bar, which the window layer draws above the client area: the sheet's raised face with its titles in the
// text colour (4.5:1) over an edge-strong line, nothing of the layer's own light colours; as its golden picture.
TEST_P(EditorLook, TheMenuBarTakesTheLookAndIsAsItsGoldenPicture) {
    scaleWindow(*window, GetParam());
    settle();
    const auto strip = headless().stripPicture(window->nativeHandle());
    ASSERT_TRUE(strip);
    ASSERT_GT(strip->height, 0) << "the window has its menu bar";
    const QWL::StyleSheet& sheet = mainSheet();
    const std::optional<std::uint32_t> face = sheet.colourConstant("menuFace");
    const std::optional<std::uint32_t> text = sheet.colourConstant("menuText");
    const std::optional<std::uint32_t> line = sheet.colourConstant("menuSeparator");
    ASSERT_TRUE(face && text && line) << "the sheet names the menus' colours";
    EXPECT_EQ(*face, sheet.colourConstant("raised"));
    EXPECT_GE(contrast(*text, *face), 4.5);
    EXPECT_GE(contrast(*line, *face), 3.0);
    for (const char* name : {"menuGreyedText", "menuHotText"}) {
        const std::optional<std::uint32_t> colour = sheet.colourConstant(name);
        ASSERT_TRUE(colour) << name;
        const std::optional<std::uint32_t> under =
            sheet.colourConstant(std::string(name) == "menuHotText" ? "menuHotFace" : "menuFace");
        ASSERT_TRUE(under) << name;
        EXPECT_GE(contrast(*colour, *under), 4.5) << name;
    }
    const auto count = [&](std::uint32_t colour) {
        return std::count(strip->pixels.begin(), strip->pixels.end(), colour);
    };
    EXPECT_GT(count(*face), std::ssize(strip->pixels) / 2) << "the bar's face";
    EXPECT_EQ(count(*line), strip->width) << "the line under the bar";
    EXPECT_GT(count(*text), 20) << "the titles";
    EXPECT_EQ(count(UIA::MenuColours{}.face), 0) << "the window layer's light face";
    UIA::Picture picture;
    ASSERT_TRUE(picture.setSize(strip->width, strip->height));
    std::copy(strip->pixels.begin(), strip->pixels.end(), picture.pixels());
    expectScreenshot(picture, "menu-bar" + suffix());
}

TEST_P(EditorLook, TheAboutPanelIsStyledReadableAndAsItsGoldenPicture) {
    widget->showAbout();
    checkScreen("the about panel");
    expectScreenshot(paint(), "about" + suffix());
}

TEST_P(EditorLook, ThePreferencesDialogIsStyledReadableAndAsItsGoldenPicture) {
    lookAtPreferences([&](PreferenceWidget& dialogPage, QWL::Window<UIA::ChildWindow>& dialogHost) {
        PreferenceWidget* page = &dialogPage;
        auto* host = &dialogHost;
        settleDialog(*host);
        {
            SCOPED_TRACE("the preferences dialog");
            checkWidgets(*host->getRootWidget());
        }
        scaleWindow(*host, GetParam());
        host->updateAndRepaint();
        expectScreenshot(host->getCanvas().getPicture(), "preferences" + suffix());
        int rings = 0;
        forEachShownWidget(*host->getRootWidget(), [&](QWL::Widget& shown) {
            const auto* switcher = dynamic_cast<const QWL::Switcher*>(&shown);
            if (switcher != nullptr && !switcher->getText().empty() && switcher->getIndex() == 1) {
                expectUnbrokenRing(host->getCanvas().getPicture(), shown.getAbsoluteRect(), GetParam(), pathOf(shown));
                ++rings;
            }
        });
        EXPECT_GE(rings, 1) << "the General page shows a switch that is on";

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
        settleDialog(*host);
        {
            SCOPED_TRACE("the S5's page without a unit");
            checkWidgets(*host->getRootWidget());
        }
        panel->setEnabled(true);
        panel->enableRows(true);
        panel->setPercentSliderRowValue(PreferencePanel::kDisplayBrightnessCode, 80);
        panel->setBrightnessRowValue(100, false);
        panel->setBrightnessRowValue(25, true);
        settleDialog(*host);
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
    });
}

// Every device page's sliders, each page shown as a focused unit fills it: a 200 by 16 sunken track in its edge, the
// value filled in the accent up to a raised thumb as tall as the track.
TEST_P(EditorLook, EveryDevicePagesSlidersShowTrackFillAndThumb) {
    int sliders = 0;
    lookAtPreferences([&](PreferenceWidget& dialogPage, QWL::Window<UIA::ChildWindow>& dialogHost) {
        PreferenceWidget* page = &dialogPage;
        auto* host = &dialogHost;
        scaleWindow(*host, GetParam());
        const std::uint32_t accent = *mainSheet().colourConstant("accent");
        const std::uint32_t sunken = *mainSheet().colourConstant("sunken");
        const std::uint32_t raised = *mainSheet().colourConstant("raised");
        for (std::size_t index = 0; index < manager->getControllerCount(); ++index) {
            const std::int32_t devicePage = page->pageOfController(index);
            if (devicePage < 0)
                continue;
            const std::string name = manager->getController(index)->getDisplayName();
            SCOPED_TRACE(name);
            page->tabButtons()[index + 1]->setActive(true);
            page->selectDeviceButton(index + 1);
            PreferencePanel* panel = page->devicePanels()[std::size_t(devicePage)];
            panel->setEnabled(true);
            panel->enableRows(true);
            settleDialog(*host);
            std::vector<QWL::BrightSlider*> shown;
            forEachShownWidget(*panel, [&](QWL::Widget& widget) {
                if (auto* slider = dynamic_cast<QWL::BrightSlider*>(&widget))
                    shown.push_back(slider);
            });
            for (QWL::BrightSlider* slider : shown) {
                slider->setPosition(slider->maximumPosition() / 2, false);
                ++sliders;
            }
            settleDialog(*host);
            host->updateAndRepaint();
            const UIA::Picture& picture = host->getCanvas().getPicture();
            for (QWL::BrightSlider* slider : shown) {
                const std::string what = pathOf(*slider);
                const QWL::Rect rect = slider->getAbsoluteRect();
                EXPECT_EQ(rect.right - rect.left, 200) << what;
                EXPECT_EQ(rect.bottom - rect.top, 16) << what;
                std::map<std::uint32_t, int> colours;
                for (std::int32_t y = rect.top * GetParam(); y < rect.bottom * GetParam(); ++y)
                    for (std::int32_t x = rect.left * GetParam(); x < rect.right * GetParam(); ++x)
                        ++colours[picture.pixels()[std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)]];
                const int area = (rect.right - rect.left) * (rect.bottom - rect.top) * GetParam() * GetParam();
                EXPECT_GT(colours[accent], area / 4) << what << ": the fill up to the middle";
                EXPECT_GT(colours[sunken], area / 4) << what << ": the track beyond the thumb";
                EXPECT_GT(colours[raised], 0) << what << ": the thumb";
            }
        }
    });
    EXPECT_GE(sliders, 10) << "the device pages' sliders were looked at";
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
        texts[key] = [text = text](std::string& out) { out = text; };
    PotiCalibrationDialog dialog({}, {}, texts);
    bool seen = false;
    host.script(dialog, {[&] {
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
        host.script(dialog, {[&] {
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
    for (const std::uint8_t kind : {IMultiInstanceDialog::kNameChanged, IMultiInstanceDialog::kNameConflict,
                                    IMultiInstanceDialog::kTypeConflict}) {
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

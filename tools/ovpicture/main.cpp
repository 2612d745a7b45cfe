// ovpicture [--family NAME] [--section N] [--scale N] [--png FILE] [--tree] [--attach]: one device family's picture in
// a window:
// the family's own picture where its device editor made one (the editor's picture makers, FamilyPictures.h), the
// window fitted to it, else one assignable control per control of the family's default template (FamilyPicture.h),
// in the look the editor's device-picture sheets give it (the shared device-picture rules and the family's own). A
// click selects a control, Shift+click extends the
// selection and Ctrl+click toggles a control in or out, a band dragged from the background selects the controls whose
// labels it covers; after every change of the model's selection the program
// prints it ("selection Pad1 Pad2", "selection (none)"). The window prints "ready <width>x<height>" once it is
// painted on screen. --png writes the first painted picture as a PNG file and ends, also without a display; --tree
// prints the laid-out widget tree (WidgetTreeText.h) and ends the same way.
//
// --attach attaches the family's model to its device through the hardware service (devicehost on OV_PIPE_DIR, as
// `make run` starts it), prints "bound <family>" and "unbound <family>" as the device comes and goes, and selects a
// control touched on the device as the editor does: a pad struck with ovsim is selected and printed too.
//
// --scale N draws the window at scale N (1 or 2), as a window system reporting that scale would have it drawn; the
// written picture is then N times the size.
//
// --section N shows the device's section N (0 first; a deck picture's left deck, mixer and right deck are 0, 1 and 2)
// in the picture and the model, as choosing it in the picture does; a section the family does not have ends with
// status 2.
//
// The family is named by its display name ("Brakka Controller MK2", the default); an unknown name lists the known
// ones and ends with status 2.

#include "FamilyPicture.h"

#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/DevicePictures/DeckPicture.h"
#include "OV/DevicePictures/FamilyPictures.h"
#include "OV/DevicePictures/PageSetStates.h"
#include "OV/DevicePictures/SectionPictures.h"
#include "OV/DevicePictures/WidgetTreeText.h"
#include "OV/Editor/AsynchronousEvents.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/EditorController.h"
#include "OV/Editor/EditorFileTypes.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Check.h"
#include "OV/GP/CommandLine.h"
#include "OV/GP/FileTypes.h"
#include "OV/GP/Init.h"
#include "OV/GP/Registry.h"
#include "OV/GP/ResourceRegistry.h"
#include "OV/QWL/Canvas.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/QWL/Window.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/PictureFile.h"
#include "OV/UIA/WindowEvents.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace OV;

constexpr std::int32_t kClientWidth = 900;
constexpr std::int32_t kClientHeight = 720;
constexpr const char* kStyleSheetName = "OvPictureStyles.txt";
// The device pictures' sheets as the editor's main sheet takes them in: every family's sheet, each the shared look
// followed by the family's own rules, which apply under the picture's panel id.
constexpr char kStyleSheet[] = R"(
@import url("PlenaraDirix.txt");
@import url("Brakka.txt");
@import url("BrakkaRove.txt");
@import url("BrakkaMK3.txt");
@import url("BrakkaQuill.txt");
@import url("BrakkaQuillMK3.txt");
@import url("BrakkaPlus.txt");
@import url("BrakkaStudio.txt");
@import url("SpindraDirixD2.txt");
@import url("SpindraDirixF1.txt");
@import url("SpindraDirixX1.txt");
@import url("SpindraDirixX1MK2.txt");
@import url("SpindraDirixS2.txt");
@import url("SpindraDirixS2MK2.txt");
@import url("SpindraDirixS4.txt");
@import url("SpindraDirixS4MK2.txt");
@import url("SpindraDirixS5.txt");
@import url("SpindraDirixS8.txt");
@import url("SpindraDirixX1.txt");
@import url("SpindraDirixX1MK2.txt");
@import url("SpindraDirixZ1.txt");
@import url("SpindraDirixZ2.txt");
)";

struct Options {
    std::string family = "Brakka Controller MK2";
    std::string png;
    std::optional<std::uint32_t> section;
    std::optional<int> scale;
    bool tree = false;
    bool attach = false;
    bool valid = true;
};

constexpr GP::ProgramUsage kUsage{
    "ovpicture", "usage: ovpicture [--family NAME] [--section N] [--scale N] [--png FILE] [--tree] [--attach]\n"};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const bool takesValue = std::strcmp(argv[i], "--family") == 0 || std::strcmp(argv[i], "--png") == 0 ||
                                std::strcmp(argv[i], "--section") == 0 || std::strcmp(argv[i], "--scale") == 0;
        const bool hasValue = i + 1 < argc && !GP::isOption(argv[i + 1]);
        if (takesValue && !hasValue) {
            kUsage.refuseMissingValue(argv[i]);
            options.valid = false;
            break;
        }
        if (std::strcmp(argv[i], "--family") == 0 && hasValue) {
            options.family = argv[++i];
        } else if (std::strcmp(argv[i], "--png") == 0 && hasValue) {
            options.png = argv[++i];
        } else if (std::strcmp(argv[i], "--section") == 0 && hasValue) {
            const std::string_view text = argv[++i];
            std::uint32_t section = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), section);
            if (error != std::errc() || end != text.data() + text.size()) {
                std::fprintf(stderr, "ovpicture: \"%s\" is not a section number\n", argv[i]);
                options.valid = false;
            }
            options.section = section;
        } else if (std::strcmp(argv[i], "--scale") == 0 && hasValue) {
            const std::string_view text = argv[++i];
            if (text != "1" && text != "2") {
                std::fprintf(stderr, "ovpicture: the scale \"%s\" is neither 1 nor 2\n", argv[i]);
                options.valid = false;
            }
            options.scale = text == "2" ? 2 : 1;
        } else if (std::strcmp(argv[i], "--tree") == 0) {
            options.tree = true;
        } else if (std::strcmp(argv[i], "--attach") == 0) {
            options.attach = true;
        } else {
            kUsage.refuseArgument(argv[i]);
            options.valid = false;
            break;
        }
    }
    return options;
}

void print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class PictureWindow : public QWL::Window<UIA::StandaloneWindow> {
public:
    bool onEvent(std::uint32_t code, void* data) override {
        const bool result = Window::onEvent(code, data);
        if (code == UIA::kPaintEventCode && !m_reported) {
            m_reported = true;
            const UIA::Picture& buffer = getCanvas().getPicture();
            print("ready " + std::to_string(buffer.width()) + "x" + std::to_string(buffer.height()));
        }
        return result;
    }

private:
    bool m_reported = false;
};

// The application's part of the device link: every model event is carried to the UI thread, where a device change
// binds the shown model and a touched control is selected.
class DeviceEventListener final : public IAsynchronousEventListener {
public:
    DeviceEventListener(UIA::Application& application, Model& model) : m_application(application), m_model(model) {}

    void onAsynchronousEvent(std::shared_ptr<AsynchronousEvent> event) override {
        if (event == nullptr || event->source != &m_model)
            return;
        // The work runs through the application's own queue, so the application is there when it runs; the model
        // belongs to the controller manager, which outlives the application.
        UIA::Application* application = &m_application;
        Model* model = &m_model;
        m_application.postToUIThread([application, model, event] { apply(*application, *model, *event); });
    }

private:
    static void apply(UIA::Application& application, Model& model, const AsynchronousEvent& event) {
        if (const auto* change = dynamic_cast<const DeviceChangeEvent*>(&event)) {
            model.setConnected(change->connected);
            print((change->connected ? "bound " : "unbound ") + model.getDisplayName());
        } else if (const auto* touched = dynamic_cast<const ControlTouchedEvent*>(&event)) {
            model.selectByControlId(touched->controlId);
            // Knobs and faders wait for the next UI tick.
            if (model.pendingControlId != 0)
                application.startTimer(kTickMicroseconds, [&model] { model.applyPendingControlSelection(); });
        }
    }

    static constexpr std::int64_t kTickMicroseconds = 40'000;
    UIA::Application& m_application;
    Model& m_model;
};

class PictureApplication : public UIA::Application {
public:
    PictureApplication(const Options& options, IController& controller)
        : m_options(options), m_controller(controller), m_model(*controller.getModel()),
          m_panelId(controller.getPanelName()) {}

    bool init() override {
        if (!Application::init())
            return false;
        setApplicationName("Device Picture");
        QWL::Init_QWL();
        QWL::ManagerContainer::instance()->styleSheets().setMainStyleSheet(kStyleSheetName);
        m_picture = m_controller.createWidget();
        const bool ownPicture = m_picture != nullptr;
        if (!ownPicture) {
            auto grid = std::make_shared<OvPicture::FamilyPicture>(m_model);
            grid->build();
            m_picture = grid;
        }
        if (m_options.section)
            showSection(*m_options.section);
        // The page sets as the editor's page panels show them: a page menu only while its page set is on.
        if (ownPicture)
            showPageSetStates(*m_picture, m_model);
        m_selection = m_model.selectionChanged.connect([this] { printSelection(); });
        // The picture's id is its family's panel id, as in the editor, so that the family's rules apply.
        m_window.setRootWidget(m_picture, m_panelId);
        QWL::Size client{kClientWidth, kClientHeight};
        if (ownPicture) {
            // A family's picture has the size its sheet gives it: the window is fitted to it.
            m_window.updateLayoutOnly();
            const QWL::Size natural = m_picture->getMinimumSize();
            if (natural.width > 0 && natural.height > 0)
                client = natural;
        }
        UIA::WindowDescription description;
        description.flags =
            UIA::kDescSizeGiven | UIA::kDescPositionGiven | UIA::kDescClientSize | UIA::kDescClientPosition;
        description.left = 40;
        description.top = 40;
        description.right = 40 + client.width;
        description.bottom = 40 + client.height;
        description.setTitle(m_model.getDisplayName().c_str());
        UIA::createWindowFromDescription(m_window, description);
        if (m_window.nativeHandle() == 0) {
            std::fprintf(stderr, "ovpicture: the window could not be made\n");
            return false;
        }
        if (m_options.scale) {
            float factor = float(*m_options.scale);
            m_window.onEvent(UIA::kScaleFactorChangedEventCode, &factor);
        }
        if (!m_options.png.empty() || m_options.tree) {
            if (!m_options.png.empty() && !UIA::writePNGFile(m_window.getCanvas().getPicture(), m_options.png)) {
                std::fprintf(stderr, "ovpicture: cannot write \"%s\"\n", m_options.png.c_str());
                m_failed = true;
            }
            if (m_options.tree) {
                std::fputs(describeWidgetTree(*m_picture).c_str(), stdout);
                std::fflush(stdout);
            }
            printSelection();
            startTimer(0, [this] { requestQuit(); });
            return true;
        }
        m_window.setVisible(true);
        if (m_options.attach) {
            ControllerManager& manager = ControllerManager::getInstance();
            m_listener = std::make_unique<DeviceEventListener>(*this, m_model);
            manager.attachModels(m_listener.get());
            manager.start();
            print(manager.lastServiceState() ? "service running" : "service stopped");
        }
        return true;
    }

    void shutdown() {
        if (m_listener != nullptr) {
            // No event reaches the listener after this: the device link is down and the models let go.
            ControllerManager& manager = ControllerManager::getInstance();
            // Stopped from the main thread, never the watcher: the stop is not refused.
            const GP::Status stopped = manager.stop();
            OV_CHECK(stopped.has_value());
            manager.shutdownModels();
            m_listener.reset();
        }
        m_selection.disconnect();
        m_window.setRootWidget(nullptr, m_panelId);
        m_picture.reset();
    }

    bool failed() const { return m_failed; }

private:
    // The section as the picture's own chooser shows it: a deck picture's strip, a section picture's selector; a
    // picture without sections of its own follows the model.
    void showSection(std::uint32_t section) {
        if (auto* decks = dynamic_cast<DeckPicture*>(m_picture.get()))
            decks->selectSection(section, true, true);
        else if (auto* sections = dynamic_cast<IGuiMultipleSectionSupport*>(m_picture.get()))
            sections->selectSection(section, true, true, false);
        else
            m_model.setCurrentSection(section);
    }

    void printSelection() {
        std::string line = "selection";
        const auto ids = OvPicture::selectedControls(m_model);
        for (const std::string& id : ids)
            line += " " + id;
        print(ids.empty() ? line + " (none)" : line);
    }

    Options m_options;
    IController& m_controller;
    Model& m_model;
    std::string m_panelId;
    PictureWindow m_window;
    std::unique_ptr<DeviceEventListener> m_listener;
    std::shared_ptr<ControllerWidget> m_picture;
    GP::ScopedConnection m_selection;
    bool m_failed = false;
};

class PictureModule : public UIA::AppModule {
public:
    bool init() override {
        auto application = std::make_unique<PictureApplication>(options, *controller);
        m_application = application.get();
        std::unique_ptr<UIA::IApplication> registered = std::move(application);
        return registerApplication(registered);
    }
    void shutdown(bool) override {
        if (m_application != nullptr) {
            m_failed = m_application->failed();
            m_application->shutdown();
        }
        m_application = nullptr;
        unregisterApplication();
        QWL::shutdownWidgetLibrary();
    }
    bool failed() const { return m_failed; }

    Options options;
    IController* controller = nullptr;

private:
    PictureApplication* m_application = nullptr;
    bool m_failed = false;
};

PictureModule g_module;

} // namespace

int main(int argc, char** argv) {
    if (GP::asksForHelp(argc, argv))
        return kUsage.help();
    g_module.options = parseOptions(argc, argv);
    if (!g_module.options.valid)
        return GP::kUsageExitStatus;
    GP::setUseDeviceNotifications(false);
    if (!GP::Init_GP(GP::fourCC('O', 'v', 'M', 'M'), nullptr)) {
        std::fprintf(stderr, "ovpicture: the base library did not start\n");
        return 1;
    }
    GP::setRegistryRoot("Assignery");
    GP::FileTypeRegistrationToken fileTypes = GP::beginFileTypeRegistration();
    registerEditorFileTypes();
    GP::commitFileTypeRegistration(fileTypes);
    GP::ResourceRegistry::add(GP::InternedString::fromString("STYLESHEET"),
                              GP::InternedString::fromString(kStyleSheetName), 100,
                              {reinterpret_cast<const std::uint8_t*>(kStyleSheet), sizeof(kStyleSheet) - 1});

    int status = 0;
    {
        DevicePictureMakers pictureMakers;
        registerFamilyPictures(pictureMakers);
        ControllerManager& manager = ControllerManager::getInstance();
        manager.setPictureMakers(&pictureMakers);
        manager.createFamilyControllers();
        IController* controller = manager.findControllerByDisplayName(g_module.options.family, 0);
        if (controller == nullptr || controller->getModel() == nullptr) {
            std::fprintf(stderr, "ovpicture: no family \"%s\"; the families are:\n", g_module.options.family.c_str());
            for (size_t i = 0; i < manager.getControllerCount(); ++i)
                if (IController* known = manager.getController(i); known->getName() == known->getDisplayName())
                    std::fprintf(stderr, "  %s\n", known->getDisplayName().c_str());
            status = 2;
        } else if (g_module.options.section && *g_module.options.section >= controller->getModel()->getSectionCount()) {
            std::fprintf(stderr, "ovpicture: \"%s\" has no section %u (it has %u)\n", g_module.options.family.c_str(),
                         unsigned(*g_module.options.section), unsigned(controller->getModel()->getSectionCount()));
            status = 2;
        } else {
            g_module.controller = controller;
            const int result = UIA::runApplicationModule();
            status = g_module.failed() ? 1 : result;
        }
        ControllerManager::releaseInstance();
    }
    unregisterEditorFileTypes();
    GP::rollbackFileTypeRegistration(fileTypes);
    GP::shutdownRegistry();
    GP::shutdownGP();
    return status;
}

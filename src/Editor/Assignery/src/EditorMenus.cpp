// The editor's menu bar and its event handler: menu commands and shortcuts, the items' enabled states, the
// "Select Device" popup refilled at every opening, a file handed over by a second start, and display changes.

#include "OV/Assignery/AssigneryApp.h"

#include "AppInternals.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/EditorDocuments.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/GP/Localizer.h"
#include "OV/GP/Registry.h"
#include "OV/GP/StringUtils.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/WindowEvents.h"

#include <system_error>

namespace OV {

namespace {

// Command ids.
constexpr uint32_t kOpenConfigurationCommand = 101;
constexpr uint32_t kSaveConfigurationCommand = 102;
constexpr uint32_t kOpenTemplateCommand = 103;
constexpr uint32_t kKnowledgeBaseCommand = 105;
constexpr uint32_t kHomePageCommand = 106;
constexpr uint32_t kTemplateDocumentationCommand = 107;
constexpr uint32_t kLiveTemplateManualCommand = 108;
constexpr uint32_t kToggleLabelsCommand = 109;
// Ids 110 to 189 are reserved for controllers, 80 in all, and the id less 110 is the controller's
// index: 113 selects index 3. A new command must not take an id from this range.
constexpr uint32_t kFirstControllerCommand = 110;
constexpr uint32_t kLastControllerCommand = 189;
constexpr uint32_t kPreferencesCommand = 30001;
constexpr uint32_t kAboutCommand = 30003;
constexpr uint32_t kManualCommand = 30004;

// Shortcuts: "Ctrl+" and the key code of "L"; F1.
constexpr uint32_t kCtrlL = 0x2000004C;
constexpr uint32_t kF1 = 0x10001;

// Commands closer together than this are one command given twice.
constexpr std::chrono::milliseconds kRepeatGuard{300};

const std::string& tr(const char* english) {
    return GP::applicationStrings().translate(english);
}

void appendItem(UIA::HMenu& menu, const char* text, uint32_t id, uint32_t keyCode = 0) {
    // Position -1 appends, so the order of the calls is the order of the items. The text is the
    // English wording, which also serves as the key for its translation.
    menu.insertItem(-1, tr(text), int32_t(id), 0, keyCode);
}

} // namespace

void AssigneryApp::buildMenus() {
    UIA::HMenuBar bar;
    UIA::HPopupMenu file;
    UIA::HPopupMenu view;
    UIA::HPopupMenu help;
    // Every menu is created before any item is added, so a failure leaves the application without
    // a menu bar and not with a partial one. The device popup is a member, unlike the others,
    // because fillSelectDeviceMenu needs it again at each opening.
    if (!bar.createMenuBar() || !file.createPopupMenu() || !view.createPopupMenu() || !help.createPopupMenu() ||
        !m_selectDeviceMenu.createPopupMenu())
        return;

    appendItem(file, "&Open Configuration...", kOpenConfigurationCommand);
    appendItem(file, "&Save Configuration...", kSaveConfigurationCommand);
    file.insertSeparator(-1);
    appendItem(file, "&Open Template...", kOpenTemplateCommand);
    file.insertSeparator(-1);
    appendItem(file, "Pre&ferences...", kPreferencesCommand);
    file.insertSeparator(-1);
    // This id belongs to the UIA library and has no case in dispatchMenuCommand, which passes it
    // on to the base handler.
    appendItem(file, "E&xit", UIA::kQuitCommandId);

    appendItem(view, "Toggle &Labels", kToggleLabelsCommand, kCtrlL);
    // The popup is still empty here; its items are added when it opens.
    view.insertSubmenu(-1, tr("&Select Device"), m_selectDeviceMenu);

    appendItem(help, "&Open Manual...", kManualCommand, kF1);
    appendItem(help, "&Open Template Documentation...", kTemplateDocumentationCommand);
    appendItem(help, "&Open Ableton Live Template Manual...", kLiveTemplateManualCommand);
    help.insertSeparator(-1);
    appendItem(help, "&Visit the Knowledge Base...", kKnowledgeBaseCommand);
    appendItem(help, "&Visit Orvanta on the web...", kHomePageCommand);
    help.insertSeparator(-1);
    appendItem(help, "&About...", kAboutCommand);

    bar.insertSubmenu(-1, tr("&File"), file);
    bar.insertSubmenu(-1, tr("&View"), view);
    bar.insertSubmenu(-1, tr("&Help"), help);
    installMenuBar(bar);
}

void AssigneryApp::toggleLabels(bool show) {
    // Showing the state that already holds neither writes the setting nor refreshes the widget.
    if (showAllLabels == show)
        return;
    // A flag that cannot be stored stays as stored, and the switch shows it again.
    if (GP::Status stored = GP::registryStoreBool(kShowAllLabelsSetting, show, GP::kRegistryScopeUser); !stored)
        reportPreferenceNotStored(stored.error());
    else
        showAllLabels = show;
    if (m_mainWindow != nullptr && m_mainWindow->mainWidget() != nullptr)
        m_mainWindow->mainWidget()->applyShowAllLabels();
}

bool AssigneryApp::acceptMenuCommand() {
    if (m_mainWindow == nullptr)
        return false;
    // A clock set in m_menuClock replaces the steady clock, which is the default because changes
    // to the system time do not move it.
    const auto now = m_menuClock ? m_menuClock() : std::chrono::steady_clock::now();
    // The interval runs from the last accepted command, and a refused one does not extend it:
    // after a command at 0 ms, one at 200 ms is dropped and one at 350 ms is taken. The id plays
    // no part, so two different commands within 300 ms also lose the second.
    if (m_lastMenuCommand && now - *m_lastMenuCommand < kRepeatGuard)
        return false;
    m_lastMenuCommand = now;
    return true;
}

bool AssigneryApp::dispatchMenuCommand(uint32_t id, void* data) {
    DocumentOpener& opener = m_documentOpener != nullptr ? *m_documentOpener : desktopDocumentOpener();
    // The documents object is built anew for each command, so the folder and the language are
    // those of the moment. It holds the opener chosen above, which the link commands use directly.
    const EditorDocuments documents(documentationFolder(), manualLanguageName(), opener);
    switch (id) {
    case kOpenConfigurationCommand:
        openConfiguration({});
        return true;
    case kSaveConfigurationCommand:
        saveConfiguration({});
        return true;
    case kOpenTemplateCommand:
        openTemplate(true);
        return true;
    case kKnowledgeBaseCommand:
        opener.openLink(kKnowledgeBaseAddress);
        return true;
    case kHomePageCommand:
        opener.openLink(kHomePageAddress);
        return true;
    case kTemplateDocumentationCommand:
        documents.openTemplateDocumentation();
        return true;
    case kLiveTemplateManualCommand:
        documents.openLiveTemplateManual();
        return true;
    case kToggleLabelsCommand:
        // The flag is tested here as well as in the item's enabled state, so a command that
        // arrives while labels are unavailable changes nothing yet counts as handled.
        if (labelsAvailable)
            toggleLabels(!showAllLabels);
        return true;
    case kPreferencesCommand:
        if (m_mainWindow != nullptr)
            m_mainWindow->showPreferences();
        return true;
    case kAboutCommand:
        // The window is used without a null test, so one must exist: onMenuCommand ensures this
        // through acceptMenuCommand, which refuses commands without a window.
        if (MainWidget* widget = m_mainWindow->mainWidget())
            widget->showAbout();
        return true;
    case kManualCommand:
        documents.openManual();
        return true;
    default:
        break;
    }
    // The lower bound is tested first, because the unsigned subtraction below would wrap for
    // smaller ids. An id beyond the present controllers selects nothing. Selected or not, the
    // event goes on to the base handler, unlike the commands above.
    if (id >= kFirstControllerCommand && id <= kLastControllerCommand) {
        ControllerManager* manager = controllerManager();
        if (manager != nullptr && id - kFirstControllerCommand < manager->getControllerCount())
            manager->selectController(id - kFirstControllerCommand);
    }
    return QWL::App::onEvent(UIA::kCommandEventCode, data);
}

void AssigneryApp::fillSelectDeviceMenu() {
    // Deleting the first item moves the rest up, so index 0 is right for each step until the menu
    // is empty.
    while (m_selectDeviceMenu.itemCount() > 0)
        m_selectDeviceMenu.deleteItem(0);
    ControllerManager* manager = controllerManager();
    if (manager == nullptr)
        return;
    // The limit is 189 - 110 + 1 = 80 items. A further one would get id 190, which
    // dispatchMenuCommand does not take for a controller.
    const size_t count =
        std::min<size_t>(manager->getControllerCount(), kLastControllerCommand - kFirstControllerCommand + 1);
    for (size_t i = 0; i < count; ++i)
        m_selectDeviceMenu.insertItem(-1, manager->getController(i)->getName(), int32_t(kFirstControllerCommand + i), 0,
                                      0);
}

bool AssigneryApp::onMenuCommand(uint32_t code, void* data) {
    switch (code) {
    case UIA::kCommandEventCode: {
        // The data is tested first, so an event without any does not start the repeat interval.
        if (data == nullptr || !acceptMenuCommand())
            return false;
        return dispatchMenuCommand(static_cast<const UIA::CommandEventData*>(data)->commandId, data);
    }
    case UIA::kMenuItemQueryEventCode: {
        const auto* query = static_cast<const UIA::MenuItemQuery*>(data);
        if (query != nullptr && query->id == int32_t(kToggleLabelsCommand)) {
            query->setEnabled(labelsAvailable);
            return true;
        }
        break;
    }
    case UIA::kMenuOpeningEventCode: {
        // Open popups are closed whichever menu is opening, not just for the device menu.
        if (m_mainWindow != nullptr)
            m_mainWindow->closePopups();
        const auto* query = static_cast<const UIA::MenuItemQuery*>(data);
        // Menus are compared by native handle, not by object address. The test against 0 keeps a
        // popup that was never created from matching a query whose handle is also 0.
        if (query != nullptr && query->menu != nullptr && query->menu->handle == m_selectDeviceMenu.handle &&
            m_selectDeviceMenu.handle != 0) {
            fillSelectDeviceMenu();
            return true;
        }
        break;
    }
    case UIA::kOpenFileEventCode: {
        const auto* handed = static_cast<const UIA::OpenFileEventData*>(data);
        if (handed != nullptr && handed->path != nullptr) {
            const std::filesystem::path path(GP::wideToUtf8(handed->path));
            std::error_code error;
            // Only an existing regular file: not a folder, a FIFO or a dangling link.
            if (std::filesystem::is_regular_file(path, error))
                openFile(path);
        }
        // The base handler receives this event too, whether or not a file was opened.
        break;
    }
    case UIA::kDisplayChangedEventCode:
        // Once quitting has been requested the window is left alone, but the event still counts as
        // handled.
        if (!quitRequested() && m_mainWindow != nullptr)
            m_mainWindow->invalidateRoot();
        return true;
    default:
        break;
    }
    return QWL::App::onEvent(code, data);
}

} // namespace OV

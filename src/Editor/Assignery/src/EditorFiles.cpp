// The editor's file commands (configurations and templates, through file dialogs or with a path) and the folders
// its dialogs start in.

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/EditorFolders.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/EditorFileTypes.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/StoredSettings.h"
#include "OV/GP/FileTypes.h"
#include "OV/GP/KnownFolders.h"
#include "OV/GP/MessageBox.h"
#include "OV/GP/Registry.h"
#include "OV/GP/StringUtils.h"
#include "OV/UIA/CommandLineInfo.h"
#include "OV/UIA/FileDialog.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>

namespace OV {

namespace {

constexpr const char* kConfigurationFileName = "Configuration.qcc";
constexpr const char* kConfigurationExtension = "qcc";
constexpr const char* kProductFolder = "Assignery";
constexpr const char* kFileMessageTitle = "Assignery";

// The folder a remembered path stands for: the path itself unless it names an existing non-folder.
std::filesystem::path folderOf(const std::filesystem::path& path) {
    // A file that exists gives its parent: "/docs/Live.qcc" becomes "/docs". A path that is
    // missing or whose status cannot be read comes back unchanged, since nothing shows that it is
    // a file.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        return path.parent_path();
    return path;
}

// A setting's folder, as lastConfigurationFolder and lastTemplateFolder read it.
bool folderFromSetting(const char* setting, std::filesystem::path& folder) {
    // The result tells where the folder came from: true for the stored setting, false for the
    // default. The folder is written in both cases, so callers may ignore the result, but the
    // default can be empty when the Documents folder is not found.
    std::string value;
    if (!GP::registryGetString(setting, "", value, GP::kRegistryScopeUser)) {
        defaultDocumentsFolder(folder);
        return false;
    }
    const std::filesystem::path path(value);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A missing path is no failure here: a remembered folder that has since been deleted is still
    // returned, with true. Other errors, such as denied access, lead to the default folder.
    if (error && error != std::errc::no_such_file_or_directory) {
        defaultDocumentsFolder(folder);
        return false;
    }
    folder = std::filesystem::exists(status) && !std::filesystem::is_directory(status) ? path.parent_path() : path;
    return true;
}

void storeFolderSetting(const char* setting, const std::filesystem::path& folder) {
    storeEditorSetting(setting, folder.string(), GP::kRegistryScopeUser);
}

// A load or save that the user asked for and that failed: said once, with the file's path.
void reportFileFailure(const char* what, const std::filesystem::path& path) {
    const std::string text = std::string(what) + "\n" + path.string();
    GP::showMessageBox(text.data(), text.size(), GP::kMessageBoxButtonsOk, GP::kMessageBoxResultOk,
                       GP::kMessageBoxIconWarning, kFileMessageTitle);
}

const char* configurationReadFailure(ConfigurationReadResult result) {
    // Null stands for success, so callers can test and report in one step with "if (const char*
    // failure = ...)". Each text returned is a literal and needs no release.
    switch (result) {
    case ConfigurationReadResult::Read:
        return nullptr;
    case ConfigurationReadResult::Missing:
        return "The configuration file could not be read.";
    case ConfigurationReadResult::NotAConfiguration:
        return "The file is not a configuration file.";
    case ConfigurationReadResult::Newer:
        return "The configuration file was written by a newer version of Assignery.";
    case ConfigurationReadResult::TooLarge:
        return "The configuration file holds more than Assignery reads (more elements, or more templates for a "
               "controller, than a configuration holds).";
    }
    return nullptr;
}

// The dialog's options: one filter, its type preselected, and the initial file or folder.
UIA::FileDialogOptions dialogOptions(const char* title, uint32_t row, const std::filesystem::path& initial,
                                     bool initialIsFolder) {
    UIA::FileDialogOptions options;
    options.setTitle(title);
    // A row without a registered filter leaves the dialog without one. The lookup returns a
    // pointer to const while the options take a plain one, hence the cast.
    if (const GP::FileTypeGroup* filter = findFileTypeFilter(row))
        options.addFilter(const_cast<GP::FileTypeGroup*>(filter));
    options.setChosenType(const_cast<GP::FileType*>(findRegisteredFileType(row)));
    // An empty initial path sets no starting place at all. Otherwise the flag decides whether the
    // path is a folder to open in or a full path whose last part is the suggested file name.
    if (!initial.empty()) {
        if (initialIsFolder)
            options.setInitialFolder(initial.string());
        else
            options.setInitialPath(initial.string());
    }
    return options;
}

// Runs the dialog; the chosen path, or an empty one when it was cancelled.
std::filesystem::path runDialog(UIA::FileDialogOptions& options, uint32_t mode, UIA::WindowBase* owner) {
    if (!UIA::showFileDialog(options, mode, owner) || options.path.empty())
        return {};
    return std::filesystem::path(GP::wideToUtf8(options.path));
}

// The extension without its dot, as the path spells it.
std::string extensionOf(const std::filesystem::path& path) {
    // The standard call keeps the dot, so "Set.qcc" gives ".qcc" and then "qcc". A name without an
    // extension gives an empty string, on which substr(1) would throw, hence the test.
    const std::string extension = path.extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

// The selected model and its last template folder; none without the main window or a selection.
Model* templateCommandModel(const AssigneryWindow* window, const EditorFolders& folders,
                            std::filesystem::path& folder) {
    ControllerManager* manager = AssigneryApp::controllerManager();
    Model* model = manager != nullptr ? manager->getSelectedModel() : nullptr;
    // The folder is written only when a model is returned, so callers must test the result before
    // they use it.
    if (window == nullptr || model == nullptr)
        return nullptr;
    folders.lastTemplateFolder(*model, folder);
    return model;
}

// After a confirmed template dialog: a failure is said, and the folder is remembered either way.
void finishTemplateCommand(EditorFolders& folders, const Model& model, const std::filesystem::path& chosen, bool done,
                           const char* failure) {
    if (!done)
        reportFileFailure(failure, chosen);
    // The chosen file's path is passed as it is; rememberTemplateFolder reduces it to a folder
    // itself.
    folders.rememberTemplateFolder(model, chosen);
}

} // namespace

// ---- folders ------------------------------------------------------------------------------------------------------

void defaultDocumentsFolder(std::filesystem::path& folder) {
    try {
        folder = GP::knownFolderDocuments() / kProductFolder;
    } catch (const std::exception&) {
        // Looking up the Documents folder may throw. The empty result then tells the callers that
        // there is no default, and their dialogs get no starting folder.
        folder.clear();
        return;
    }
    // A folder that already exists is not an error, and one that cannot be created is ignored: the
    // path is returned all the same.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
}

bool EditorFolders::lastConfigurationFolder(std::filesystem::path& folder) const {
    // The folder remembered in this session comes before the stored setting, which is read only
    // while nothing has been remembered. As in folderFromSetting, false means that the folder is
    // the default one.
    if (!m_configurationFolder.empty()) {
        folder = m_configurationFolder;
        return true;
    }
    return folderFromSetting(kConfigurationFolderSetting, folder);
}

void EditorFolders::rememberConfigurationFolder(const std::filesystem::path& path) {
    try {
        const std::filesystem::path folder = folderOf(path);
        // The setting is stored before the member changes. If storing throws, the session keeps
        // its earlier folder and does not run ahead of the stored value.
        storeFolderSetting(kConfigurationFolderSetting, folder);
        m_configurationFolder = folder;
    } catch (const std::exception&) {
        // Remembering is a convenience: the command that asked has done its work.
    }
}

std::string EditorFolders::templateFolderSetting(std::string_view displayName) {
    // Spaces are removed to form the setting's name: "Model X 2" gives "ModelX2" followed by the
    // suffix. Names that differ only in their spaces therefore share one setting.
    std::string name(displayName);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name + kTemplateFolderSettingSuffix;
}

bool EditorFolders::lastTemplateFolder(const IModel& model, std::filesystem::path& folder) const {
    const std::string key = model.getDisplayName();
    // The cache uses the display name with its spaces, unlike the setting. An entry holding an
    // empty path counts as no entry and falls through to the setting.
    if (const auto cached = m_templateFolders.find(key); cached != m_templateFolders.end() && !cached->second.empty()) {
        folder = cached->second;
        return true;
    }
    return folderFromSetting(templateFolderSetting(key).c_str(), folder);
}

void EditorFolders::rememberTemplateFolder(const IModel& model, const std::filesystem::path& path) {
    try {
        const std::string key = model.getDisplayName();
        const std::filesystem::path folder = folderOf(path);
        // Stored first and cached second, in the same order and for the same reason as the
        // configuration folder.
        storeFolderSetting(templateFolderSetting(key).c_str(), folder);
        m_templateFolders[key] = folder;
    } catch (const std::exception&) {
        // As for the configuration folder.
    }
}

// ---- commands -----------------------------------------------------------------------------------------------------

void AssigneryApp::openConfiguration(const std::filesystem::path& path) {
    ControllerManager* manager = controllerManager();
    if (m_mainWindow == nullptr || manager == nullptr)
        return;
    // With a path the file is loaded without any dialog: a failure is not shown, because the text
    // that loadConfigurationFile returns is dropped, and the folder is not remembered. Only the
    // dialog route below does both.
    if (!path.empty()) {
        loadConfigurationFile(path);
        return;
    }
    std::filesystem::path folder;
    m_folders.lastConfigurationFolder(folder);
    // The dialog suggests "Configuration.qcc" in the last folder. An empty folder is passed on
    // empty, since joining it with the name would give a relative path and not the absence of a
    // starting place.
    UIA::FileDialogOptions options = dialogOptions("Open configuration", kConfigurationFileTypeRow,
                                                   folder.empty() ? folder : folder / kConfigurationFileName, false);
    const std::filesystem::path chosen = runDialog(options, UIA::kFileDialogOpen, m_mainWindow);
    if (chosen.empty())
        return;
    if (const char* failure = configurationReadFailure(manager->loadConfiguration(chosen)))
        reportFileFailure(failure, chosen);
    // This also runs after a failed load, so the next dialog starts where the user last looked.
    m_folders.rememberConfigurationFolder(chosen);
}

const char* AssigneryApp::loadConfigurationFile(const std::filesystem::path& path) {
    ControllerManager* manager = controllerManager();
    // Null is returned here as well as after a successful load, so a null result alone does not
    // tell a caller that a file was read.
    if (m_mainWindow == nullptr || manager == nullptr)
        return nullptr;
    return configurationReadFailure(manager->loadConfiguration(path));
}

bool AssigneryApp::saveConfiguration(const std::filesystem::path& path, std::string* failure) {
    ControllerManager* manager = controllerManager();
    if (manager == nullptr)
        return false;
    // With a path the reason for a refusal goes to the caller through the failure argument, and no
    // message is shown. The dialog route reports to the user itself and leaves that argument
    // untouched.
    if (!path.empty())
        return manager->writeConfiguration(path, failure) == ConfigurationWriteResult::Written;
    std::filesystem::path folder;
    m_folders.lastConfigurationFolder(folder);
    UIA::FileDialogOptions options = dialogOptions("Save configuration", kConfigurationFileTypeRow,
                                                   folder.empty() ? folder : folder / kConfigurationFileName, false);
    const std::filesystem::path chosen = runDialog(options, UIA::kFileDialogSave, m_mainWindow);
    // A cancelled dialog returns false just as a failed write does, but without a message and
    // without remembering a folder.
    if (chosen.empty())
        return false;
    std::string refusal;
    const ConfigurationWriteResult result = manager->writeConfiguration(chosen, &refusal);
    const bool saved = result == ConfigurationWriteResult::Written;
    // This result has its own text because it can promise that the file was not changed. In both
    // calls c_str() points into a temporary string, which lives until the call has returned.
    if (result == ConfigurationWriteResult::TooLarge)
        reportFileFailure(("The configuration is too large to be saved; the file was not changed.\n" + refusal).c_str(),
                          chosen);
    else if (!saved)
        reportFileFailure(("The configuration file could not be written.\n" + refusal).c_str(), chosen);
    m_folders.rememberConfigurationFolder(chosen);
    return saved;
}

void AssigneryApp::openTemplate(bool intoNewTemplate) {
    std::filesystem::path folder;
    Model* model = templateCommandModel(m_mainWindow, m_folders, folder);
    if (model == nullptr)
        return;
    // The model's kind serves as the file type row, so the dialog offers the filter of the
    // selected controller's templates.
    UIA::FileDialogOptions options = dialogOptions("Open template", model->kind, folder, true);
    const std::filesystem::path chosen = runDialog(options, UIA::kFileDialogOpen, m_mainWindow);
    std::string refusal;
    if (!chosen.empty())
        finishTemplateCommand(m_folders, *model, chosen,
                              model->openTemplateFile(chosen, intoNewTemplate, false, &refusal),
                              refusal.empty() ? "The template file could not be read." : refusal.c_str());
}

void AssigneryApp::saveTemplate(uint64_t templateIndex) {
    std::filesystem::path folder;
    Model* model = templateCommandModel(m_mainWindow, m_folders, folder);
    if (model == nullptr)
        return;
    // The template's display name becomes the suggested file name within the last folder, so the
    // path is passed as an initial path and not as an initial folder. No extension is added here.
    const std::filesystem::path initial = folder / model->getTemplateDisplayName(templateIndex);
    UIA::FileDialogOptions options = dialogOptions("Save template", model->kind, initial, false);
    const std::filesystem::path chosen = runDialog(options, UIA::kFileDialogSave, m_mainWindow);
    if (!chosen.empty())
        finishTemplateCommand(m_folders, *model, chosen, model->saveTemplateFile(templateIndex, chosen),
                              "The template file could not be written.");
}

int AssigneryApp::controllerIndexOfFileType(const GP::FileType* type) {
    ControllerManager* manager = controllerManager();
    // A null type has to be refused before the search: a family without a registered type could
    // otherwise compare equal to it.
    if (type == nullptr || manager == nullptr)
        return -1;
    // A model's file type is its family's (Model::getFileType): found without building the model.
    for (size_t i = 0; i < manager->getControllerCount(); ++i) {
        // Types are compared by address, not by content, so the argument must be an entry of the
        // same registry. If several controllers share a family, the lowest index wins.
        if (findRegisteredFileType(manager->getController(i)->familyIndex()) == type)
            return int(i);
    }
    return -1;
}

void AssigneryApp::openFile(const std::filesystem::path& path) {
    try {
        ControllerManager* manager = controllerManager();
        if (manager == nullptr || path.empty())
            return;
        // The extension alone decides the route: "qcc" loads a configuration, and anything else is
        // looked up as a template type. The comparison with "qcc" is case-sensitive.
        const std::string extension = extensionOf(path);
        if (extension == kConfigurationExtension) {
            if (const char* failure = configurationReadFailure(manager->loadConfiguration(path)))
                reportFileFailure(failure, path);
            m_folders.rememberConfigurationFolder(path);
            return;
        }
        if (extension.empty())
            return;
        // An unknown extension, or one whose type belongs to no present controller, ends in -1 and
        // the file is passed over without a message.
        const int index = controllerIndexOfFileType(GP::findFileTypeByExtension(extension));
        if (index < 0)
            return;
        Model* model = manager->getController(size_t(index))->getModel();
        if (model == nullptr)
            return;
        // The file goes into a new template, and its controller is selected only after the load
        // has succeeded, so a file that cannot be read does not change the selection. Unlike the
        // template dialogs, this route does not remember the folder.
        if (model->openTemplateFile(path, true, false))
            manager->selectController(size_t(index));
        else
            reportFileFailure("The template file could not be read.", path);
    } catch (...) {
        // A file that cannot be opened leaves the editor as it was.
    }
}

// ---- start and end --------------------------------------------------------------------------------------------

void AssigneryApp::registerFileTypes() {
    // The editor's types must be registered between begin and commit. The token is kept as a
    // member because unregisterFileTypes needs it to roll this registration back.
    m_fileTypeToken = GP::beginFileTypeRegistration();
    registerEditorFileTypes();
    GP::commitFileTypeRegistration(m_fileTypeToken);
}

void AssigneryApp::unregisterFileTypes() {
    // The editor's maps point into the registry's group: they go first.
    unregisterEditorFileTypes();
    if (m_fileTypeToken.isValid())
        GP::rollbackFileTypeRegistration(m_fileTypeToken);
}

void AssigneryApp::openCommandLineFile() {
    UIA::CLI::CommandLineInfo commandLine;
    commandLine.parse();
    // A start without a file on the command line leaves the name empty and opens nothing. Failures
    // are handled within openFile.
    if (!commandLine.fileName.empty())
        openFile(std::filesystem::path(commandLine.fileName));
}

} // namespace OV

/*
 * Turns a caller's file type groups into dialog filters, shows the platform's open, save or folder
 * dialog and writes the answer back into the same options object. showFileDialog drives it: it
 * fills a request, has options.filterEntries rebuilt, converts the entries to platform filters and
 * waits for the answer in a nested loop. Entries and filters share one order, so one index serves
 * both. After a save the entries are searched again to find the chosen type from the file name.
 */
#include "OV/UIA/FileDialog.h"

#include "../Loop/UIThreadQueue.h"
#include "DialogImpl.h"

#include "OV/GP/FileTypes.h"
#include "OV/GP/StringUtils.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"

#include "platform/threads/OwnedThread.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

namespace OV::UIA {
namespace {

// The extensions an entry filters: those of all members of its group, else its type's.
std::vector<std::string> entryExtensions(const FileDialogFilterEntry& entry) {
    if (entry.group == nullptr)
        return entry.type != nullptr ? entry.type->extensions : std::vector<std::string>{};
    std::vector<std::string> extensions;
    for (const GP::FileType* member : entry.group->members)
        extensions.insert(extensions.end(), member->extensions.begin(), member->extensions.end());
    return extensions;
}

bool isWildcard(const std::string& extension) {
    return extension.find_first_of("*?") != std::string::npos;
}

// The extension of the path's last component without the dot; empty when it has none.
std::string extensionOf(const std::u16string& path) {
    const std::string name = std::filesystem::path(GP::wideToUtf8(path)).filename().string();
    const size_t dot = name.rfind('.');
    // A leading dot marks a hidden name and a trailing dot has nothing after it, so ".profile" and
    // "notes." give an empty result, while "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return {};
    return name.substr(dot + 1);
}

// Shows the dialog on a thread of its own while the UI thread waits in a nested turn of its loop, so posted work,
// timers and paints go on and the program's windows stay held off as under a modal dialog. Without an
// application the dialog is shown on the calling thread.
Platform::FileDialogAnswer presentFileDialogInLoop(const Platform::FileDialogRequest& request) {
    Application* application = getApplication();
    if (application == nullptr) {
        return Platform::presentFileDialog(request);
    }
    // Shared by the UI thread and the dialog's thread; the lambda holds its own shared_ptr copies
    // of this and of the queue, so neither depends on the caller's stack.
    struct Wait {
        std::atomic<bool> answered{false};
        Platform::FileDialogAnswer answer;
        Platform::FileDialogCancellation cancellation;
    };
    const auto wait = std::make_shared<Wait>();
    const std::shared_ptr<UIThreadQueue> queue = application->uiThreadQueue();
    Platform::OwnedThread shower("ovFileDialog", [wait, queue, request] {
        wait->answer = Platform::presentFileDialog(request, wait->cancellation);
        // Stored after the answer is written, so whoever reads true may read the answer too.
        // Posting before this store could wake the loop while its condition is still false.
        wait->answered.store(true);
        queue->post([] {}); // wakes the loop, which then sees the answer
    });
    DETAIL::ModalInputScope modal(0);
    if (!application->runModalLoop([&wait] { return wait->answered.load(); })) {
        // The program is quitting: the dialog goes away unanswered instead of holding the quit up.
        wait->cancellation.cancel();
        // The cancellation has to come first: joining alone would wait until the user answers.
        shower.join();
        return std::nullopt;
    }
    shower.join();
    return wait->answer;
}

} // namespace

void FileDialogOptions::setTitle(const char* text) {
    title = text != nullptr ? text : "";
}

void FileDialogOptions::setInitialPath(const std::string& utf8Path) {
    initialPath = GP::toWide(utf8Path);
    initialIsFolder = 0;
}

void FileDialogOptions::setInitialFolder(const std::string& utf8Path) {
    initialPath = GP::toWide(utf8Path);
    initialIsFolder = 1;
}

// Returns the index to preselect, or -1 for none and in folder mode. Opening lists a combined
// entry per non-empty group ahead of the single types; saving lists single types under their
// singular names. With groups A{a, b} and B{c}, opening gives A, B, a, b and saving gives a, b, c.
// The all-files group goes last wherever the caller placed it.
int buildFileDialogFilterEntries(FileDialogOptions& options) {
    options.filterEntries.clear();
    if (options.mode == kFileDialogFolder)
        return -1;
    GP::FileTypeGroup* allFiles = GP::builtInFileTypeGroup(0);
    const bool open = options.mode == kFileDialogOpen;
    bool allFilesListed = false;
    int preselected = -1;
    auto append = [&](FileDialogFilterEntry entry, bool preselect) {
        options.filterEntries.push_back(entry);
        // The last match wins: in the list A, B, a, b the chosen type a matches A at 0 and then a
        // at 2, so 2 is returned.
        if (preselect)
            preselected = int(options.filterEntries.size()) - 1;
    };
    for (GP::FileTypeGroup* group : options.groups) {
        if (group == nullptr)
            continue;
        if (group == allFiles) {
            allFilesListed = true;
            continue;
        }
        // The combined entry also carries the group's first type, so a chosen type can preselect
        // it even when its own entry is left out below.
        if (open && !group->members.empty())
            append({group, group->members.front(), false},
                   group == options.preferredGroup || group->members.front() == options.chosenType);
    }
    for (GP::FileTypeGroup* group : options.groups) {
        if (group == nullptr || group == allFiles)
            continue;
        for (size_t i = 0; i < group->members.size(); ++i) {
            if (open && i == 0 && group->members.size() == 1)
                continue; // the group's own entry stands for it
            GP::FileType* type = group->members[i];
            append({nullptr, type, !open}, type == options.chosenType);
        }
    }
    if (allFilesListed)
        append({allFiles, nullptr, false}, allFiles == options.preferredGroup);
    return preselected;
}

// Builds a filter even for an entry without extensions, since skipping one would shift the
// preselected index. Extensions png and jpg give the suffix " (*.png;*.jpg)" and the patterns
// "*.png" and "*.jpg".
std::vector<Platform::FileDialogFilter> fileDialogFilters(const std::vector<FileDialogFilterEntry>& entries) {
    std::vector<Platform::FileDialogFilter> filters;
    for (const auto& entry : entries) {
        Platform::FileDialogFilter filter;
        if (entry.group != nullptr)
            filter.description = entry.singular ? entry.group->name : entry.group->pluralName;
        else if (entry.type != nullptr)
            filter.description = entry.singular ? entry.type->name : entry.type->pluralName;
        const auto extensions = entryExtensions(entry);
        for (size_t i = 0; i < extensions.size(); ++i) {
            filter.description += (i == 0 ? " (*." : ";*.") + extensions[i];
            filter.patterns.push_back("*." + extensions[i]);
        }
        if (!extensions.empty())
            filter.description += ")";
        filters.push_back(std::move(filter));
    }
    return filters;
}

// Looks only at the first extension of an entry: one that leads with a wildcard is passed over
// even if a plain one follows.
std::string defaultFileDialogExtension(const std::vector<FileDialogFilterEntry>& entries) {
    for (const auto& entry : entries) {
        const auto extensions = entryExtensions(entry);
        if (!extensions.empty() && !isWildcard(extensions.front()))
            return extensions.front();
    }
    return {};
}

// Returns true with options.path set, or false with it empty when the mode is out of range or the
// dialog gives no answer. chosenType is input for the preselection and output of a save; an open
// or folder dialog leaves it null.
bool showFileDialog(FileDialogOptions& options, uint32_t mode, WindowBase* owner) {
    (void)owner; // the dialog program stays on top of the whole session
    options.path.clear();
    options.mode = mode;
    if (mode > kFileDialogFolder)
        return false;

    Platform::FileDialogRequest request;
    request.title = options.title;
    request.allowNewFolder = options.allowNewFolder != 0;
    std::string start = GP::wideToUtf8(options.initialPath);
    if (mode == kFileDialogFolder) {
        request.mode = Platform::FileDialogMode::Folder;
        // One trailing slash is dropped, but a lone "/" must stay, or the root would become an
        // empty path.
        if (start.size() > 1 && start.back() == '/')
            start.pop_back();
        request.initialPath = start;
        request.initialIsFolder = true;
    } else {
        request.mode = mode == kFileDialogOpen ? Platform::FileDialogMode::Open : Platform::FileDialogMode::Save;
        if (start.empty()) {
            std::error_code error;
            // The error_code overload reports failure without throwing; the path is then empty.
            start = std::filesystem::current_path(error).string();
            request.initialIsFolder = true;
        } else {
            request.initialIsFolder = options.initialIsFolder != 0;
        }
        request.initialPath = start;
    }
    const int preselected = buildFileDialogFilterEntries(options);
    request.filters = fileDialogFilters(options.filterEntries);
    if (preselected >= 0)
        request.preselectedFilter = size_t(preselected);

    // Cleared only now, because building the entries reads it to find the preselected one.
    options.chosenType = nullptr;
    const Platform::FileDialogAnswer answer = presentFileDialogInLoop(request);
    if (!answer || answer->empty())
        return false;
    options.path = GP::toWide(*answer);

    if (mode == kFileDialogSave && !options.filterEntries.empty()) {
        // The dialog program does not tell which filter was picked: the type is the one the name's extension
        // names among the entries, else the preselected (or first) entry's.
        const std::string extension = extensionOf(options.path);
        const FileDialogFilterEntry* picked = &options.filterEntries[preselected >= 0 ? size_t(preselected) : 0];
        bool named = false;
        for (const auto& entry : options.filterEntries)
            if (entry.type != nullptr && GP::fileTypeHasExtension(entry.type, extension)) {
                picked = &entry;
                named = true;
                break;
            }
        options.chosenType = picked->type;
        // Only a name without an extension gets one: with txt as the first extension "report"
        // becomes "report.txt", while "report.xyz", if no entry knows xyz, stays as typed and just
        // takes the fallback entry's type.
        if (!named && extension.empty()) {
            const GP::FileType* type = GP::fileTypeOrUnknown(picked->type);
            if (type != nullptr && !type->extensions.empty() && !isWildcard(type->extensions.front()))
                options.path += GP::toWide("." + type->extensions.front());
        }
    }
    return true;
}

} // namespace OV::UIA

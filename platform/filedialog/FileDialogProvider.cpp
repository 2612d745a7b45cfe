#include "platform/filedialog/FileDialogProvider.h"

#include "platform/messagebox/ZenityMessageBox.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <signal.h>
#include <sys/types.h>

namespace OV::Platform {
namespace {

struct OverrideState {
    std::mutex mutex;
    FileDialogProvider* active = nullptr;
};

OverrideState& overrideState() {
    static OverrideState state;
    return state;
}

const char* modeName(FileDialogMode mode) {
    switch (mode) {
    case FileDialogMode::Open:
        return "open";
    case FileDialogMode::Save:
        return "save";
    case FileDialogMode::Folder:
        return "folder";
    }
    return "?";
}

std::string filterArgument(const FileDialogFilter& filter) {
    std::string argument = "--file-filter=" + filter.description + " |";
    for (const auto& pattern : filter.patterns)
        argument += " " + pattern;
    return argument;
}

} // namespace

FileDialogAnswer EnvironmentFileDialog::show(const FileDialogRequest& request) {
    const char* answer = std::getenv("OV_FILEDIALOG_ANSWER");
    if (answer != nullptr && *answer != '\0') {
        std::fprintf(stderr, "file dialog (%s) \"%s\": answered %s\n", modeName(request.mode), request.title.c_str(),
                     answer);
        return std::string(answer);
    }
    std::fprintf(stderr, "file dialog (%s) \"%s\": cancelled, no display\n", modeName(request.mode),
                 request.title.c_str());
    return std::nullopt;
}

std::vector<std::string> zenityFileDialogArguments(const FileDialogRequest& request) {
    std::vector<std::string> arguments{"--file-selection"};
    if (request.mode == FileDialogMode::Save) {
        arguments.push_back("--save");
        arguments.push_back("--confirm-overwrite");
    } else if (request.mode == FileDialogMode::Folder) {
        arguments.push_back("--directory");
    }
    if (!request.title.empty())
        arguments.push_back("--title=" + request.title);
    if (!request.initialPath.empty()) {
        std::string start = request.initialPath;
        // A folder is shown as its contents: zenity takes that from a trailing separator.
        if (request.initialIsFolder && start.back() != '/')
            start += '/';
        arguments.push_back("--filename=" + start);
    }
    if (request.mode != FileDialogMode::Folder) {
        const auto& filters = request.filters;
        const size_t first =
            request.preselectedFilter && *request.preselectedFilter < filters.size() ? *request.preselectedFilter : 0;
        if (first < filters.size())
            arguments.push_back(filterArgument(filters[first]));
        for (size_t i = 0; i < filters.size(); ++i)
            if (i != first)
                arguments.push_back(filterArgument(filters[i]));
    }
    return arguments;
}

FileDialogAnswer ZenityFileDialog::interpret(int exitStatus, const std::string& output) {
    if (exitStatus != 0)
        return std::nullopt;
    std::string path = output.substr(0, output.find('\n'));
    if (path.empty())
        return std::nullopt;
    return path;
}

FileDialogAnswer ZenityFileDialog::show(const FileDialogRequest& request) {
    std::string output;
    const int status = runCollectingOutput(m_program, zenityFileDialogArguments(request), output);
    return interpret(status, output);
}

FileDialogAnswer ZenityFileDialog::showCancellable(const FileDialogRequest& request,
                                                   FileDialogCancellation& cancellation) {
    if (cancellation.cancelled()) {
        return std::nullopt;
    }
    std::string output;
    const int status = runCollectingOutput(m_program, zenityFileDialogArguments(request), output,
                                           [&cancellation](int process) { cancellation.setProcess(process); });
    if (cancellation.cancelled()) {
        return std::nullopt;
    }
    return interpret(status, output);
}

void FileDialogCancellation::cancel() {
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_process > 0) {
        ::kill(pid_t(m_process), SIGTERM);
    }
}

bool FileDialogCancellation::cancelled() const {
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void FileDialogCancellation::setProcess(int processId) {
    std::lock_guard lock(m_mutex);
    m_process = processId;
    if (m_cancelled && m_process > 0) {
        ::kill(pid_t(m_process), SIGTERM);
    }
}

FileDialogAnswer presentFileDialog(const FileDialogRequest& request) {
    FileDialogCancellation never;
    return presentFileDialog(request, never);
}

FileDialogAnswer presentFileDialog(const FileDialogRequest& request, FileDialogCancellation& cancellation) {
    FileDialogProvider* active = nullptr;
    {
        std::lock_guard lock(overrideState().mutex);
        active = overrideState().active;
    }
    if (active != nullptr)
        return active->showCancellable(request, cancellation);
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') {
        const std::string zenity = findZenity();
        if (!zenity.empty()) {
            ZenityFileDialog dialog(zenity);
            return dialog.showCancellable(request, cancellation);
        }
    }
    EnvironmentFileDialog fallback;
    return fallback.showCancellable(request, cancellation);
}

FileDialogProviderOverride::FileDialogProviderOverride(FileDialogProvider& provider) {
    std::lock_guard lock(overrideState().mutex);
    m_previous = overrideState().active;
    overrideState().active = &provider;
}

FileDialogProviderOverride::~FileDialogProviderOverride() {
    std::lock_guard lock(overrideState().mutex);
    overrideState().active = m_previous;
}

} // namespace OV::Platform

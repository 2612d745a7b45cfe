#pragma once

// File dialogs. A provider shows one open, save or folder dialog and answers the chosen path. Without a display
// the answer comes from OV_FILEDIALOG_ANSWER (a path), or the dialog is cancelled; either is said on stderr so no
// dialog ever blocks a process that nobody can see.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OV::Platform {

enum class FileDialogMode { Open, Save, Folder };

// One filter: its description and its patterns ("*.png").
struct FileDialogFilter {
    std::string description;
    std::vector<std::string> patterns;
};

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    std::string title;       // UTF-8; empty: the provider's own title
    std::string initialPath; // UTF-8; a folder, or a file when initialIsFolder is false
    bool initialIsFolder = false;
    std::vector<FileDialogFilter> filters;
    std::optional<size_t> preselectedFilter; // index into filters
    bool allowNewFolder = true;
};

// The chosen path, or nullopt when the dialog was cancelled or could not be shown.
using FileDialogAnswer = std::optional<std::string>;

// Lets another thread take a dialog that is being shown away: its process is ended and the dialog answers as
// cancelled. A dialog whose cancellation came first is never shown.
class FileDialogCancellation {
public:
    // Any thread.
    void cancel();
    bool cancelled() const;
    // For providers: the process that shows the dialog (0: it is gone and must not be signalled any more). A
    // process made known after the cancellation is ended at once.
    void setProcess(int processId);

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    int m_process = 0;
};

class FileDialogProvider {
public:
    virtual ~FileDialogProvider() = default;
    // Shows the dialog and blocks until it is answered.
    virtual FileDialogAnswer show(const FileDialogRequest& request) = 0;
    // The same, ended early by the cancellation where the provider can; the answer is then nullopt.
    virtual FileDialogAnswer showCancellable(const FileDialogRequest& request, FileDialogCancellation& cancellation) {
        if (cancellation.cancelled()) {
            return std::nullopt;
        }
        return show(request);
    }
};

// Answers with OV_FILEDIALOG_ANSWER when it is set and not empty, else cancels; says which on stderr.
class EnvironmentFileDialog final : public FileDialogProvider {
public:
    FileDialogAnswer show(const FileDialogRequest& request) override;
};

// Shows the dialog with the zenity dialog program and waits until it is answered.
class ZenityFileDialog final : public FileDialogProvider {
public:
    explicit ZenityFileDialog(std::string program) : m_program(std::move(program)) {}
    FileDialogAnswer show(const FileDialogRequest& request) override;
    // A cancellation ends the zenity process.
    FileDialogAnswer showCancellable(const FileDialogRequest& request, FileDialogCancellation& cancellation) override;

    // The answer from zenity's exit status (-1 when it could not run) and standard output: the path on the first
    // line when it exited with 0.
    static FileDialogAnswer interpret(int exitStatus, const std::string& output);

private:
    std::string m_program;
};

// The zenity arguments (without the program name) that show the request: one --file-filter per filter, the
// preselected one first. Texts are passed as arguments, never through a shell.
std::vector<std::string> zenityFileDialogArguments(const FileDialogRequest& request);

// Shows the dialog with the provider for the current environment: zenity when DISPLAY is set and zenity is on
// PATH, else the environment's answer. An active override wins.
FileDialogAnswer presentFileDialog(const FileDialogRequest& request);
FileDialogAnswer presentFileDialog(const FileDialogRequest& request, FileDialogCancellation& cancellation);

// Test seam: while an instance lives, presentFileDialog() uses its provider. Instances nest.
class FileDialogProviderOverride {
public:
    explicit FileDialogProviderOverride(FileDialogProvider& provider);
    ~FileDialogProviderOverride();
    FileDialogProviderOverride(const FileDialogProviderOverride&) = delete;
    FileDialogProviderOverride& operator=(const FileDialogProviderOverride&) = delete;

private:
    FileDialogProvider* m_previous;
};

} // namespace OV::Platform

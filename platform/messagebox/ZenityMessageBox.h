#pragma once

#include "platform/messagebox/MessageBoxProvider.h"

#include <functional>
#include <string>
#include <vector>

namespace OV::Platform {

// Shows the box with the zenity dialog program and waits until it is closed.
class ZenityMessageBox final : public MessageBoxProvider {
public:
    explicit ZenityMessageBox(std::string program) : m_program(std::move(program)) {}

    MessageBoxAnswer show(const MessageBoxRequest& request) override;

    // The program arguments (without the program name) that show the request. Texts are passed as arguments,
    // never through a shell, and shown without markup.
    static std::vector<std::string> arguments(const MessageBoxRequest& request);

    // The answer from zenity's exit status (-1 when it could not run) and standard output.
    static MessageBoxAnswer interpret(const MessageBoxRequest& request, int exitStatus, const std::string& output);

private:
    std::string m_program;
};

// Told the child's process id once it runs, and 0 just before it is reaped (after which the id may belong to
// another process): between the two the id may be signalled.
using ChildProcessWatcher = std::function<void(int processId)>;

// Runs program with arguments (no shell), collecting its standard output; answers the exit status, or -1 when it
// could not run or did not exit normally.
int runCollectingOutput(const std::string& program, const std::vector<std::string>& arguments, std::string& output,
                        const ChildProcessWatcher& watcher = {});

// The full path of an executable zenity on PATH, or empty.
std::string findZenity();

} // namespace OV::Platform

/*
 * Shows a message box by running zenity as a child process. show() passes the request through
 * arguments(), runCollectingOutput() and interpret(): the buttons become options, the child's exit
 * status and standard output come back, and the two together give the button. arguments() and
 * interpret() must agree on the layout, since what status 0 or 1 means depends on the number of
 * buttons.
 */
#include "platform/messagebox/ZenityMessageBox.h"

#include "platform/process/ProgramSearch.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this; the child gets the same environment.
extern char** environ;

namespace OV::Platform {

int runCollectingOutput(const std::string& program, const std::vector<std::string>& arguments, std::string& output,
                        const ChildProcessWatcher& watcher) {
    int pipeEnds[2];
    // Close-on-exec keeps both ends out of the child; the copy that dup2 makes as its standard
    // output stays open.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    pid_t child = -1;
    const int spawnError = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's copy of the write end must go right after this, or read() below would never see
    // end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawnError != 0) {
        ::close(pipeEnds[0]);
        return -1;
    }
    if (watcher) {
        watcher(int(child));
    }

    char buffer[512];
    // Reads to the end before waiting, as a child blocked on a full pipe would never exit.
    for (;;) {
        const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (count > 0)
            output.append(buffer, size_t(count));
        else if (count == 0 || errno != EINTR)
            break;
    }
    ::close(pipeEnds[0]);
    if (watcher) {
        watcher(0);
    }

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> ZenityMessageBox::arguments(const MessageBoxRequest& request) {
    std::vector<std::string> arguments;
    const auto& buttons = request.buttons;
    if (buttons.size() == 1) {
        arguments.push_back(request.icon == MessageBoxIcon::Error     ? "--error"
                            : request.icon == MessageBoxIcon::Warning ? "--warning"
                                                                      : "--info");
        if (buttons[0] != MessageBoxButton::Ok)
            arguments.push_back(std::string("--ok-label=") + buttonLabel(buttons[0]));
    } else if (buttons.size() == 2) {
        arguments.push_back("--question");
        arguments.push_back(std::string("--ok-label=") + buttonLabel(buttons[0]));
        arguments.push_back(std::string("--cancel-label=") + buttonLabel(buttons[1]));
        if (request.defaultButton == 1)
            arguments.push_back("--default-cancel");
    } else {
        // Zenity's own two buttons cannot carry three choices, so each choice becomes an extra
        // button, which zenity reports by printing its label.
        arguments.push_back("--question");
        arguments.push_back("--switch");
        for (MessageBoxButton button : buttons)
            arguments.push_back(std::string("--extra-button=") + buttonLabel(button));
    }
    arguments.push_back("--no-markup");
    arguments.push_back("--title=" + request.title);
    arguments.push_back("--text=" + request.text);
    return arguments;
}

MessageBoxAnswer ZenityMessageBox::interpret(const MessageBoxRequest& request, int exitStatus,
                                             const std::string& output) {
    std::string_view label(output);
    while (!label.empty() && (label.back() == '\n' || label.back() == '\r'))
        label.remove_suffix(1);
    // The label goes first because an extra button also exits with status 1, as closing the box
    // does: "Ignore\n" with status 1 is Ignore.
    if (!label.empty()) {
        for (MessageBoxButton button : request.buttons)
            if (label == buttonLabel(button))
                return button;
    }
    if (request.buttons.empty())
        return std::nullopt;
    if (exitStatus == 0)
        return request.buttons[0];
    // With two buttons status 1 is the second one, so closing a Yes/No box answers No.
    if (exitStatus == 1)
        return request.buttons.size() == 2 ? MessageBoxAnswer(request.buttons[1]) : dismissedAnswer(request);
    return std::nullopt; // time-out, error, or zenity did not run
}

MessageBoxAnswer ZenityMessageBox::show(const MessageBoxRequest& request) {
    std::string output;
    const int status = runCollectingOutput(m_program, arguments(request), output);
    return interpret(request, status, output);
}

std::string findZenity() {
    return findOnPath("zenity");
}

} // namespace OV::Platform

#pragma once

// For the tests that play a simulated unit beside the editor in their own process: one ovsim plugging the unit, its
// standard input a pipe the test writes command lines into ("knob 0 20", "pad 3 3000", "midi 2 90 0c 57"), and the
// editor's Brakka MK2 controller selected with Connect on.

#include "EditorTestSupport.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/DeviceHeader.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/QWL/Switcher.h"
#include "OV/TestSupport/DevicehostTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace OV::AssigneryTesting {

// The unit leaves the bus with the process, which ends with the object.
class ScriptedUnit {
public:
    // ovsim --model <model> --serial <serial>, then the further arguments ("--interface", "class").
    ScriptedUnit(const std::string& model, const std::string& serial, const std::vector<std::string>& more = {}) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        m_input = fds[1];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        // What the host writes to the unit, which ovsim prints, is not the test's concern.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string program = EditorTesting::DevicehostSession::ovsim();
        std::vector<std::string> arguments{program, "--model", model, "--serial", serial};
        arguments.insert(arguments.end(), more.begin(), more.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
    }
    ~ScriptedUnit() {
        if (m_input >= 0)
            ::close(m_input);
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    ScriptedUnit(const ScriptedUnit&) = delete;
    ScriptedUnit& operator=(const ScriptedUnit&) = delete;

    bool started() const { return m_pid > 0 && m_input >= 0; }
    bool say(const std::string& line) {
        const std::string text = line + "\n";
        return ::write(m_input, text.data(), text.size()) == ssize_t(text.size());
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
};

// The one selected control's id, or empty.
inline std::string firstSelectedId(Model& model) {
    const QHL2::Assignment* first = model.getSelectionCount() == 1 ? model.getSelectedAssignment(0, 0) : nullptr;
    return first == nullptr ? std::string() : first->id;
}

// Selects the started editor's Brakka MK2 controller and waits until its model is bound to the unit and holds it,
// with Connect on: the service may hand the unit to the editor by itself, else Connect asks for it. The model, or
// null with the failure added.
inline Model* connectedBrakkaMK2(AssigneryApp& app) {
    ControllerManager& manager = *AssigneryApp::controllerManager();
    IController* controller = manager.findControllerByDisplayName("Brakka Controller MK2", 0);
    if (controller == nullptr || app.mainWindow()->mainWidget() == nullptr) {
        ADD_FAILURE() << "no Brakka MK2 controller or no main widget";
        return nullptr;
    }
    Model& model = *controller->getModel();
    LargeHeader& header = *app.mainWindow()->mainWidget()->header;
    manager.selectController(size_t(manager.indexOfController(controller)));
    if (!loopUntil(app, [&] { return model.isConnected() && header.connectButton->isEffectivelyEnabled(); })) {
        ADD_FAILURE() << "not bound, or the header offers no Connect";
        return nullptr;
    }
    if (header.connectButton->getIndex() == 0)
        header.connectButton->setIndex(1, true);
    if (!loopUntil(app, [&] { return model.isFocused() && header.connectButton->getIndex() == 1; })) {
        ADD_FAILURE() << "Connect is not on";
        return nullptr;
    }
    return &model;
}

} // namespace OV::AssigneryTesting

#pragma once

// One start of the editor in a test process: the runner's start, then, when the test is done, the loop until the
// quit it asks for, and the runner's shut-down. Used inside an EditorWorld (EditorTestSupport.h).

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryAppModule.h"
#include "OV/UIA/AppModule.h"

namespace OV::AssigneryTesting {

class EditorStart {
public:
    EditorStart() { m_started = UIA::startApplicationModule(); }
    ~EditorStart() { end(); }
    EditorStart(const EditorStart&) = delete;
    EditorStart& operator=(const EditorStart&) = delete;

    bool started() const { return m_started; }
    AssigneryAppModule& module() { return m_module; }
    AssigneryApp& app() { return *getAssigneryApp(); }

    // Quits through the main window, as the quit command does, runs the loop to its end and shuts down.
    void end() {
        if (m_ended)
            return;
        m_ended = true;
        if (m_started) {
            app().requestQuit();
            UIA::runRegisteredApplication();
        }
        UIA::shutdownApplicationModule();
    }

private:
    AssigneryAppModule m_module;
    bool m_started = false;
    bool m_ended = false;
};

} // namespace OV::AssigneryTesting

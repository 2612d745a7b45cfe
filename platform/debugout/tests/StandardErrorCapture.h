#pragma once

// Test support: standard error redirected into a private file while an object lives.

#include "OV/TestSupport/FolderTestSupport.h"

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

namespace OV::TestSupport {

class StandardErrorCapture {
public:
    StandardErrorCapture() : m_sink(std::fopen((m_folder / "stderr").c_str(), "w")), m_saved(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        dup2(fileno(m_sink), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Ends the redirection and answers everything written meanwhile.
    std::string finish() {
        restore();
        return readTextFile(m_folder / "stderr");
    }

private:
    void restore() {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
        std::fclose(m_sink);
    }

    ScratchFolder m_folder;
    FILE* m_sink;
    int m_saved;
};

// Runs action and answers what it wrote to standard error.
inline std::string captureStandardError(const std::function<void()>& action) {
    StandardErrorCapture capture;
    action();
    return capture.finish();
}

} // namespace OV::TestSupport

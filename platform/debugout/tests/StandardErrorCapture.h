#pragma once

// Test support: standard error redirected into a private file while an object lives.

#include "folders/tests/FolderTestSupport.h"

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

namespace OV::TestSupport {

class StandardErrorCapture {
public:
    StandardErrorCapture() : sink_(std::fopen((folder_ / "stderr").c_str(), "w")), saved_(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        dup2(fileno(sink_), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Ends the redirection and answers everything written meanwhile.
    std::string finish() {
        restore();
        return readTextFile(folder_ / "stderr");
    }

private:
    void restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
        std::fclose(sink_);
    }

    ScratchFolder folder_;
    FILE* sink_;
    int saved_;
};

// Runs action and answers what it wrote to standard error.
inline std::string captureStandardError(const std::function<void()>& action) {
    StandardErrorCapture capture;
    action();
    return capture.finish();
}

} // namespace OV::TestSupport

#pragma once

// Test support: runs code in a forked child and collects what it writes and how it ends.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace OV::GP::Testing {

struct ChildProcessOutput {
    int exitCode = -1;  // -1: the child was ended by a signal
    std::string output; // standard output and standard error, in the order written
};

// Runs body in a forked child with message boxes on standard error and no scripted answer; the child exits with
// code 0 when body returns.
inline ChildProcessOutput runInChildProcess(const std::function<void()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[1]);
        setenv("OV_MESSAGEBOX", "stderr", 1);
        unsetenv("OV_MESSAGEBOX_ANSWER");
        unsetenv("DISPLAY");
        body();
        std::fflush(nullptr);
        _exit(0);
    }
    close(pipeEnds[1]);
    ChildProcessOutput result;
    char buffer[4096];
    ssize_t count;
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, size_t(count));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace OV::GP::Testing

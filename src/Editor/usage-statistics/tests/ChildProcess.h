#pragma once

// Runs one disabled test case of this test binary in a child process: the child roles of tests that need a fresh
// process (process-wide choices that never reset) or a process that ends in a particular way.

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace ov::uret::testing {

struct ChildOutcome {
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
};

// The child inherits the environment (the settings folder of the calling test among it).
inline ChildOutcome runChildTest(const std::string& testName) {
    std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=" + testName, "--gtest_also_run_disabled_tests"};
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    ChildOutcome outcome;
    if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) {
        return outcome;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        return outcome;
    }
    outcome.exited = WIFEXITED(status);
    outcome.exitCode = outcome.exited ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

} // namespace ov::uret::testing

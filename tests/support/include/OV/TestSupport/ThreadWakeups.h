#pragma once

// How often a thread blocked and woke again: the voluntary context switches that /proc counts for each thread of a
// process. A thread is found by its name (the 15 characters the kernel keeps). Header-only.

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace OV::TestSupport {

// The thread id of the process's first thread with that name; nothing when there is none.
inline std::optional<pid_t> threadNamed(pid_t process, const std::string& name) {
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(process) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name.substr(0, 15))
            return pid_t(std::stol(task.path().filename().string()));
    }
    return std::nullopt;
}

// The thread's voluntary context switches so far; -1 once it is gone.
inline std::int64_t voluntarySwitches(pid_t process, pid_t thread) {
    std::ifstream status("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) + "/status");
    std::string line;
    const std::string label = "voluntary_ctxt_switches:";
    while (std::getline(status, line)) {
        if (line.rfind(label, 0) == 0)
            return std::stoll(line.substr(label.size()));
    }
    return -1;
}

// The thread sleeps in the kernel (state S); false when it runs or is gone.
inline bool threadSleeps(pid_t process, pid_t thread) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S';
}

} // namespace OV::TestSupport

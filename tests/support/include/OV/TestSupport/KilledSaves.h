#pragma once

// Saves killed mid-way: a child process saves a file again and again, alternating two versions, and is killed with
// SIGKILL at a random point of a save. After each kill the file must read back whole as one of the versions with at
// most one temporary file beside it, and after a save that completes, with none. One fixture for every writer that
// replaces a file by a rename; each library's tests give it their writers.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <poll.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace OV::TestSupport {

// A writer under test, working in a folder of its own.
struct KilledSaveWriter {
    const char* label;
    // Saves version 0 or 1 of the file; true when the save completed. Runs in the test and in the children.
    std::function<bool(const std::filesystem::path& folder, int version)> save;
    // The version the file holds whole, or nothing when it is missing, torn or unreadable.
    std::function<std::optional<int>(const std::filesystem::path& folder)> version;
    // The folder entries that are the writer's own files (the file itself, its lock file): every other entry counts
    // as a temporary file.
    std::function<bool(const std::string& name)> isOwnFile;
};

// The entries of the folder that are neither the writer's own files nor folders.
inline std::vector<std::string> temporariesBeside(const std::filesystem::path& folder, const KilledSaveWriter& writer) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() && !writer.isOwnFile(name))
            names.push_back(name);
    }
    return names;
}

inline std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Kills `kills` children during their saves. A child reports the start of each save on a pipe; the parent waits for
// the reports (up to a deadline), measures how long a save takes and kills at a random point of a later save.
inline void killDuringSaves(const std::filesystem::path& folder, const KilledSaveWriter& writer, int kills) {
    SCOPED_TRACE(writer.label);
    ASSERT_TRUE(writer.save(folder, 0)) << "the first save";
    std::mt19937 random(0x5a7e5u);
    using Clock = std::chrono::steady_clock;
    constexpr auto kDeadline = std::chrono::seconds(30);
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round + 1));
        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(reports[0]);
            for (int version = 1;; version ^= 1) {
                const char started = 's';
                if (::write(reports[1], &started, 1) != 1 || !writer.save(folder, version))
                    ::_exit(1);
            }
        }
        ::close(reports[1]);
        // Two reports give the length of one save; the kill falls somewhere into the save after them.
        std::vector<Clock::time_point> starts;
        const auto until = Clock::now() + kDeadline;
        while (starts.size() < 2 && Clock::now() < until) {
            pollfd readable{reports[0], POLLIN, 0};
            if (::poll(&readable, 1, 100) <= 0)
                continue;
            char started = 0;
            if (::read(reports[0], &started, 1) != 1)
                break;
            starts.push_back(Clock::now());
        }
        const bool started = starts.size() == 2;
        if (started) {
            const auto save = std::chrono::duration_cast<std::chrono::microseconds>(starts[1] - starts[0]);
            std::uniform_int_distribution<long> into(0, std::max<long>(1, save.count()));
            // A random point in the save that just began, not a wait for anything.
            const auto killAt = starts[1] + std::chrono::microseconds(into(random));
            while (Clock::now() < killAt) {
            }
        }
        ::kill(child, SIGKILL);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(reports[0]);
        ASSERT_TRUE(started) << "the child never saved twice; status " << status;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself (a save failed); status " << status;
        const std::optional<int> held = writer.version(folder);
        ASSERT_TRUE(held.has_value()) << "the file is torn or missing";
        const auto left = temporariesBeside(folder, writer);
        ASSERT_LE(left.size(), 1u) << joined(left);
    }
    ASSERT_TRUE(writer.save(folder, 1)) << "the save after the kills";
    EXPECT_EQ(writer.version(folder), 1);
    EXPECT_EQ(joined(temporariesBeside(folder, writer)), "") << "a complete save leaves no temporary file";
}

} // namespace OV::TestSupport

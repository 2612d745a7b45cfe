#pragma once

// The python3 stand-in for the analytics service and the configuration server (uret_standin.py), run as a child
// process on a free port of 127.0.0.1; each request it receives comes back as one parsed JSON record.

#include "OV/TestSupport/FolderTestSupport.h"

#include <cpprest/json.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ov::uret::testing {

class StandIn {
public:
    StandIn() : m_folder(OV::TestSupport::temporaryFolder(), "uret-standin") {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        const std::string folder = m_folder.path().string();
        std::vector<std::string> args = {"python3", OV_URET_STANDIN_SCRIPT, "--folder", folder, "--stop-on-eof"};
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const int spawned = ::posix_spawnp(&m_pid, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        m_output = output[0];
        if (spawned != 0) {
            m_pid = -1;
            return;
        }
        // The output is read all the time, so the stand-in never blocks on a full pipe while a test waits.
        m_reader = std::thread([this] { readOutput(); });
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_port != 0 || m_ended; });
    }

    ~StandIn() {
        if (m_input >= 0) {
            ::close(m_input); // the stand-in ends when its input closes
        }
        if (m_pid > 0) {
            // The reader sees the end of the output when the stand-in exits; one that does not is killed.
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_ended; })) {
                ::kill(m_pid, SIGKILL);
            }
            lock.unlock();
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        if (m_reader.joinable()) {
            m_reader.join();
        }
        if (m_output >= 0) {
            ::close(m_output);
        }
    }

    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    bool started() const {
        const std::lock_guard lock(m_mutex);
        return m_port > 0;
    }
    int port() const {
        const std::lock_guard lock(m_mutex);
        return m_port;
    }
    std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port()) + path; }
    const std::filesystem::path& folder() const { return m_folder.path(); }

    // Writes tracking.cfg for the configuration downloads.
    void serveConfiguration(const std::string& text) const {
        std::ofstream(m_folder / "tracking.cfg", std::ios::binary) << text;
    }
    void serveConfiguration(uint32_t version, const std::string& serviceUrl) const {
        serveConfiguration("Version=" + std::to_string(version) + "\nTrackingServiceURL=" + serviceUrl + "\n");
    }

    // Waits until `count` requests (in all) have arrived or the timeout passed; answers all received so far.
    std::vector<web::json::value> waitForRequests(std::size_t count,
                                                  std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count || m_ended; });
        return m_requests;
    }

    // The requests received so far.
    std::vector<web::json::value> requests() const {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // The uploads (POSTs) among the requests, in order.
    std::vector<web::json::value> uploads() const {
        const std::lock_guard lock(m_mutex);
        return uploadsLocked();
    }

    // Waits until `count` uploads have arrived.
    std::vector<web::json::value> waitForUploads(std::size_t count,
                                                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, timeout, [&] { return uploadsLocked().size() >= count || m_ended; });
        return uploadsLocked();
    }

    // The event names of an upload; none for a body that did not arrive whole (a post cancelled mid-way).
    static std::vector<std::string> eventNames(const web::json::value& upload) {
        std::vector<std::string> names;
        if (!upload.at("events").is_array()) {
            return names;
        }
        for (const auto& event : upload.at("events").as_array()) {
            names.push_back(event.at("event").as_string());
        }
        return names;
    }

    // Waits until an upload has carried the named event (the stand-in's record may trail its answer); answers the
    // first such event as decoded, nothing when none came within the timeout.
    std::optional<web::json::value> waitForEvent(const std::string& name,
                                                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const std::vector<web::json::value> events = waitForEvents(name, 1, timeout);
        if (events.empty()) {
            return std::nullopt;
        }
        return events.front();
    }

    // Waits until the uploads have carried the named event `count` times in all; answers those events as decoded,
    // in the order they arrived (fewer when the timeout passed first).
    std::vector<web::json::value> waitForEvents(const std::string& name, std::size_t count,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        std::vector<web::json::value> found;
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, timeout, [&] {
            found = eventsLocked(name);
            return found.size() >= count || m_ended;
        });
        return found;
    }

    // How many bytes of a streaming answer (a path of the stand-in's too-large answers) the client took before it
    // stopped taking them; none when the stand-in has not stopped sending within the timeout.
    std::optional<uint64_t> waitForSent(const std::string& path,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, timeout, [&] { return m_sent.count(path) != 0 || m_ended; });
        const auto found = m_sent.find(path);
        return found == m_sent.end() ? std::nullopt : std::optional<uint64_t>(found->second);
    }

private:
    std::vector<web::json::value> uploadsLocked() const {
        std::vector<web::json::value> posts;
        for (const auto& request : m_requests) {
            if (request.at("method").as_string() == "POST") {
                posts.push_back(request);
            }
        }
        return posts;
    }

    std::vector<web::json::value> eventsLocked(const std::string& name) const {
        std::vector<web::json::value> events;
        for (const auto& upload : uploadsLocked()) {
            if (!upload.at("events").is_array()) {
                continue;
            }
            for (const auto& event : upload.at("events").as_array()) {
                if (event.at("event").as_string() == name) {
                    events.push_back(event);
                }
            }
        }
        return events;
    }

    // Parses the stand-in's lines until its output ends.
    void readOutput() {
        std::string pending;
        char buffer[65536];
        ssize_t got;
        while ((got = ::read(m_output, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
            if (got < 0) {
                continue;
            }
            pending.append(buffer, static_cast<std::size_t>(got));
            std::size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                {
                    const std::lock_guard lock(m_mutex);
                    if (m_port == 0 && line.rfind("ready ", 0) == 0) {
                        m_port = std::stoi(line.substr(6));
                    } else if (line.rfind("sent ", 0) == 0) {
                        const std::size_t blank = line.rfind(' ');
                        m_sent[line.substr(5, blank - 5)] = std::stoull(line.substr(blank + 1));
                    } else {
                        m_requests.push_back(web::json::value::parse(line));
                    }
                }
                m_changed.notify_all();
            }
        }
        {
            const std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_all();
    }

    OV::TestSupport::ScratchFolder m_folder;
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_port = 0;
    bool m_ended = false;
    std::vector<web::json::value> m_requests;
    std::map<std::string, uint64_t> m_sent;
};

} // namespace ov::uret::testing

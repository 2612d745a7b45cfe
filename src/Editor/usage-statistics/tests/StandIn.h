/*
 * Starts a Python server as a child process and reads what it writes. The constructor connects two
 * pipes to the child's standard input and output and waits for the line "ready <port>"; after that
 * each output line is one request. No thread reads in the background: pollOutput does, so requests
 * arrive just while a method or the destructor calls it. Nothing is locked, so an object belongs
 * to one thread. Closing the input pipe is the signal for the server to end.
 */
#pragma once

// The python3 stand-in for the analytics service and the configuration server (uret_standin.py), run as a child
// process on a free port of 127.0.0.1; each request it receives comes back as one parsed JSON record.

#include "OV/TestSupport/FolderTestSupport.h"

#include <cpprest/json.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ov::uret::testing {

class StandIn {
public:
    StandIn() : m_folder(OV::TestSupport::temporaryFolder(), "uret-standin") {
        int input[2];
        int output[2];
        // O_CLOEXEC keeps these descriptors out of other child processes and out of the server
        // itself. A copy of input[1] left open elsewhere would keep the server from seeing its
        // input end. The copies made by dup2 below stay open in the child.
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        const std::string folder = m_folder.path().string();
        std::vector<std::string> args = {"python3", OV_URET_STANDIN_SCRIPT, "--folder", folder};
        // argv points into the strings of args, so args must not change or go away before the
        // spawn.
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        // The argument list has to end with a null pointer.
        argv.push_back(nullptr);
        const int spawned = ::posix_spawnp(&m_pid, "python3", &actions, nullptr, argv.data(), environ);
        // The child's pipe ends are closed here whether or not the spawn worked. If this process
        // kept output[1], read would not report the end of output when the server exits.
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        m_output = output[0];
        if (spawned != 0) {
            // The destructor waits for and kills just a positive pid, so a failed spawn leaves it
            // nothing to do but close the pipes.
            m_pid = -1;
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Also ends early when the output closes, as when Python exits at once; the port then
        // stays 0 and started() is false.
        while (m_port == 0 && m_output >= 0 && std::chrono::steady_clock::now() < deadline) {
            pollOutput(std::chrono::milliseconds(100));
        }
    }

    ~StandIn() {
        if (m_input >= 0) {
            ::close(m_input); // the stand-in ends when its input closes
        }
        if (m_pid > 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            int status = 0;
            // With WNOHANG, 0 means that the child is still running. Its pid or an error ends the
            // loop.
            while (::waitpid(m_pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() >= deadline) {
                    ::kill(m_pid, SIGKILL);
                    ::waitpid(m_pid, &status, 0);
                    break;
                }
                pollOutput(std::chrono::milliseconds(20)); // also keeps the stand-in from blocking on its output
            }
        }
        if (m_output >= 0) {
            ::close(m_output);
        }
    }

    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // Tells that the server once reported its port; the port is not reset when the server ends.
    bool started() const { return m_port > 0; }
    int port() const { return m_port; }
    // The path is appended as it is, so it has to begin with a slash.
    std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    const std::filesystem::path& folder() const { return m_folder.path(); }

    // Writes tracking.cfg for the configuration downloads.
    void serveConfiguration(const std::string& text) const {
        // Replaces the whole file, and the temporary stream closes it before the function returns,
        // so a download started afterwards finds the full text.
        std::ofstream(m_folder / "tracking.cfg", std::ios::binary) << text;
    }
    void serveConfiguration(uint32_t version, const std::string& serviceUrl) const {
        serveConfiguration("Version=" + std::to_string(version) + "\nTrackingServiceURL=" + serviceUrl + "\n");
    }

    // Waits until `count` requests (in all) have arrived or the timeout passed; answers all received so far.
    const std::vector<web::json::value>& waitForRequests(std::size_t count,
                                                         std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        // One deadline covers the whole wait, however many requests arrive in between. The count
        // runs from the server's start: a caller waiting for one more passes the earlier number
        // plus 1.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_requests.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // Stops before a negative time reaches poll, which would take it as a wait without
            // end.
            if (left.count() <= 0) {
                break;
            }
            pollOutput(left);
        }
        return m_requests;
    }

    // The requests received so far (reads what has arrived without waiting).
    const std::vector<web::json::value>& requests() {
        pollOutput(std::chrono::milliseconds(0));
        return m_requests;
    }

    // The uploads (POSTs) among the requests, in order.
    std::vector<web::json::value> uploads() {
        // Returns copies, so the result stays valid while further requests are added to
        // m_requests.
        std::vector<web::json::value> posts;
        for (const auto& request : requests()) {
            if (request.at("method").as_string() == "POST") {
                posts.push_back(request);
            }
        }
        return posts;
    }

    // Waits until `count` uploads have arrived.
    std::vector<web::json::value> waitForUploads(std::size_t count,
                                                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (uploads().size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                break;
            }
            // Wakes for any output, also for a GET; the loop then counts the uploads again.
            pollOutput(left);
        }
        return uploads();
    }

private:
    // Reads available output (waiting at most timeout for some) and parses complete lines into requests.
    void pollOutput(std::chrono::milliseconds timeout) {
        if (m_output < 0) {
            return;
        }
        pollfd descriptor{m_output, POLLIN, 0};
        // A timeout and an interrupted call both return without data; the waiting methods loop
        // until their own deadline.
        if (::poll(&descriptor, 1, static_cast<int>(timeout.count())) <= 0) {
            return;
        }
        char buffer[65536];
        const ssize_t got = ::read(m_output, buffer, sizeof buffer);
        // No data after a successful poll means the server closed its output. The -1 makes later
        // calls return at once and keeps the destructor from closing the descriptor again.
        if (got <= 0) {
            ::close(m_output);
            m_output = -1;
            return;
        }
        m_pending.append(buffer, static_cast<std::size_t>(got));
        // A read may end inside a line. The rest stays in m_pending until a later read brings its
        // line end.
        std::size_t end;
        while ((end = m_pending.find('\n')) != std::string::npos) {
            const std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            // "ready 40123" sets the port to 40123. Lines that do not match have to be JSON.
            if (m_port == 0 && line.rfind("ready ", 0) == 0) {
                m_port = std::stoi(line.substr(6));
            } else {
                m_requests.push_back(web::json::value::parse(line));
            }
        }
    }

    // Declared first and so destroyed last, after the destructor has ended the server that uses
    // the folder.
    OV::TestSupport::ScratchFolder m_folder;
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    int m_port = 0;
    std::string m_pending;
    std::vector<web::json::value> m_requests;
};

} // namespace ov::uret::testing

#pragma once

// Test support for the application tests: a module that registers a given application, an application that
// records what reaches it, a private runtime folder, and a guard that ends a loop that would otherwise hang.

#include "OV/TestSupport/OtherUser.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::UIA::Testing {

// A module whose init registers the application handed to it.
class TestModule : public AppModule {
public:
    std::unique_ptr<IApplication> pending;
    std::vector<bool> shutdowns;
    bool initResult = true;

    bool init() override {
        if (!pending) {
            return initResult;
        }
        return registerApplication(pending);
    }
    void shutdown(bool ok) override {
        shutdowns.push_back(ok);
        unregisterApplication();
    }
};

// An application that records the events it receives and answers the quit query as told.
class RecordingApplication : public Application {
public:
    struct Received {
        uint32_t code;
        std::string text;
    };
    std::vector<Received> events;
    bool allowQuit = true;
    bool handleOpen = true;
    int suspends = 0;
    int resumes = 0;

    bool onEvent(uint32_t code, void* data) override {
        std::string text;
        if (code == kOpenLinkEventCode && data != nullptr) {
            text = static_cast<const char*>(data);
        }
        if (code == kOpenFileEventCode && data != nullptr) {
            for (const char16_t* p = static_cast<OpenFileEventData*>(data)->path; *p != 0; ++p) {
                text += char(*p); // the tests use ASCII paths
            }
        }
        events.push_back({code, text});
        if (code == kQuitQueryEventCode) {
            *static_cast<bool*>(data) = allowQuit;
            return true;
        }
        if (code == kOpenFileEventCode || code == kOpenLinkEventCode) {
            return handleOpen;
        }
        return Application::onEvent(code, data);
    }
    void onSuspend() override { ++suspends; }
    void onResume() override { ++resumes; }

    bool received(uint32_t code) const {
        for (const auto& event : events) {
            if (event.code == code) {
                return true;
            }
        }
        return false;
    }
};

// Ends the application's loop after the time-out and fails the test: a broken loop must not hang the suite.
inline void guardLoop(Application& application, int64_t timeoutMs = 10'000) {
    application.startTimer(timeoutMs * 1000, [&application] {
        ADD_FAILURE() << "the loop did not end in time";
        application.requestQuit();
    });
}

// A private XDG_RUNTIME_DIR, reachable by every user so that a child of another user can have its own below it.
class RuntimeFolder {
public:
    RuntimeFolder() {
        // Another user's instance lives below it in some tests: a base that user can reach.
        std::string pattern = (TestSupport::sharedTemporaryFolder() / "ovuia-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
            return;
        }
        m_path = pattern;
        std::filesystem::permissions(m_path, std::filesystem::perms(0755));
        if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) {
            m_previous = previous;
            m_hadPrevious = true;
        }
        ::setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
    }
    ~RuntimeFolder() {
        if (m_hadPrevious) {
            ::setenv("XDG_RUNTIME_DIR", m_previous.c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::string m_previous;
    bool m_hadPrevious = false;
};

} // namespace OV::UIA::Testing

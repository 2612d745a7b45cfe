#pragma once

// For the tests that make window hosts: the headless window system the tests run on, and an application module
// that registers the test's application and does nothing else.

#include "OV/UIA/AppModule.h"

#include "platform/window/HeadlessWindowSystem.h"

namespace OV::QWL::Testing {

inline Platform::HeadlessWindowSystem& headless() {
    return Platform::headlessWindowSystem();
}

class HostModule : public UIA::AppModule {
public:
    bool init() override { return true; }
    void shutdown(bool) override {}
};

} // namespace OV::QWL::Testing

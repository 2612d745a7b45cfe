#pragma once

// Waiting in tests for something another thread or process does: the condition is looked at again every few
// milliseconds until it holds or the deadline passes, so a loaded machine only makes the wait longer, never wrong.

#include <chrono>
#include <thread>

namespace OV::TestSupport {

// True once condition() holds; false when it still does not after the timeout.
template <class Condition> bool waitUntil(Condition&& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace OV::TestSupport

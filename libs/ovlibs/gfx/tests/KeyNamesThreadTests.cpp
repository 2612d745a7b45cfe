#include "OV/UIA/KeyNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace OV::UIA {
namespace {

// Four threads meet the name tables for the first time together and keep reading them; each sees complete tables.
// Built under ThreadSanitizer too, where a race in the one-time filling fails the run.
TEST(KeyNamesThreadTests, FourThreadsReadTheNamesAtOnce) {
    std::atomic<int> waiting{4};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
            }
            for (int round = 0; round < 200; ++round) {
                const uint32_t note = uint32_t(round + t) % 128;
                if (parseNoteName(noteName(note).c_str()) != note || shortcutText(0x2000004C) != "Ctrl+L" ||
                    acceleratorKeyName().size() != 31 || acceleratorModifierPrefix().size() != 5) {
                    wrong.fetch_add(1);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
} // namespace OV::UIA

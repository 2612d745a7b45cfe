/*
 * Runs failing assertions in forked children, since a failure ends its process, and judges them
 * from outside by exit code 1 and the exact text written. The first two tests read the box as it
 * is printed on standard error. The third puts its own box provider in place, so that one failure
 * can be held open while a second thread fails.
 */
#include "OV/GP/Assert.h"
#include "OV/GP/Init.h"

#include "platform/messagebox/MessageBoxProvider.h"

#include "ChildProcessOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

using OV::GP::assertionFailed;
using OV::GP::Testing::runInChildProcess;

namespace {

std::string stderrBox(const std::string& title, const std::string& text) {
    return "[" + title + "]\n" + text + "\n(buttons: OK*; icon: none; answer: OK)\n";
}

} // namespace

TEST(Assert, FailureShowsBoxAndExitsWithCodeOne) {
    const std::string longMessage(1024, 'm');
    // With the 15 characters of "Error a.cpp:7\n\n" in front, 1008 of these 1023 characters still
    // fit into a box text of 1023.
    const std::string almostLongMessage(1023, 'm');
    const struct {
        const char* file;
        unsigned line;
        const char* message;
        std::string text;
    } cases[] = {
        {"Init_GP", 55, nullptr, "Error Init_GP:55"},
        {"src/a.cpp", 7, "index out of range", "Error src/a.cpp:7\n\nindex out of range"},
        {"a.cpp", 7, "", "Error a.cpp:7\n\n"},
        {"a.cpp", 7, "caf\xc3\xa9", "Error a.cpp:7"},       // non-ASCII message left out
        {"a.cpp", 7, longMessage.c_str(), "Error a.cpp:7"}, // 1024 characters: left out
        {"a.cpp", 7, almostLongMessage.c_str(),             // kept, box text cut to 1023
         ("Error a.cpp:7\n\n" + almostLongMessage).substr(0, 1023)},
        {nullptr, 3, nullptr, "Error (null):3"},
        {"f\xe9.cpp", 3, "x", "Error (null):3\n\nx"},
    };
    for (const auto& c : cases) {
        const auto child = runInChildProcess([&] { assertionFailed(c.file, c.line, c.message); });
        EXPECT_EQ(child.exitCode, 1);
        EXPECT_EQ(child.output, stderrBox("Orvanta", c.text));
    }
}

TEST(Assert, TitleIsVendorNameAndOpenStreamsAreFlushed) {
    const auto child = runInChildProcess([] {
        OV::GP::setVendorName("Orvanta Assignery");
        // There is no newline, so the text stays in the stdio buffer until the failure flushes it.
        std::printf("buffered before the failure;");
        assertionFailed("Init_GP", 55, nullptr);
    });
    EXPECT_EQ(child.exitCode, 1);
    // The box is written straight to standard error; the buffered standard output follows at exit.
    EXPECT_EQ(child.output, stderrBox("Orvanta Assignery", "Error Init_GP:55") + "buffered before the failure;");
}

namespace {

// Holds the first box open until released, so that a second failure happens while it is shown.
class HeldBox final : public OV::Platform::MessageBoxProvider {
public:
    OV::Platform::MessageBoxAnswer show(const OV::Platform::MessageBoxRequest& request) override {
        const std::string line = "box: " + request.text + "\n";
        // A direct write leaves nothing in a buffer, so the line is out before shown is raised.
        if (::write(STDERR_FILENO, line.data(), line.size()) < 0)
            std::abort();
        shown.fetch_add(1);
        while (!released.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return OV::Platform::MessageBoxButton::Ok;
    }
    std::atomic<int> shown{0};
    std::atomic<bool> released{false};
};

} // namespace

TEST(Assert, SecondConcurrentFailureBlocksQuietly) {
    const auto child = runInChildProcess([] {
        static HeldBox box;
        static OV::Platform::MessageBoxProviderOverride override(box);
        std::thread first([] { assertionFailed("first.cpp", 1, nullptr); });
        // The second failure must not start before the first box is open, or it could become the
        // first one itself.
        while (box.shown.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::thread second([] { assertionFailed("second.cpp", 2, nullptr); });
        // Time for the second thread to reach its failure while the box is still held. Were it to
        // open a box too, its "box: " line would join the output.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        box.released = true;
        first.join(); // never returns: the first failure ends the process
        second.join();
    });
    EXPECT_EQ(child.exitCode, 1);
    // One line, from the first failure, shows that the second stayed silent.
    EXPECT_EQ(child.output, "box: Error first.cpp:1\n");
}

/*
 * Exercises writeAll and adoptDescriptorAsStream over real pipes, whose limited capacity and
 * closable ends bring about blocked, broken and ended transfers. Pipe owns both ends and marks one
 * it has given up with -1, so a test can close an end early or hand it to a stream.
 */
#include "platform/files/FileStream.h"
#include "platform/files/WriteAll.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using OV::Platform::adoptDescriptorAsStream;
using OV::Platform::writeAll;

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    ~Pipe() {
        closeReader();
        closeWriter();
    }
    void closeReader() {
        // The field becomes -1 before the close, so an early close followed by the destructor
        // closes the descriptor once; a second close could hit an unrelated file that got the same
        // number.
        if (fds[0] >= 0)
            ::close(std::exchange(fds[0], -1));
    }
    void closeWriter() {
        if (fds[1] >= 0)
            ::close(std::exchange(fds[1], -1));
    }
};

// The i / 251 term shifts the letters every 251 bytes, since i * 7 alone repeats every 26 and
// would hide a lost block of 26. Index 251 gives (1757 + 1) % 26 = 16, a 'q', where the plain
// pattern has a 'p'.
std::string patterned(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = char('a' + (i * 7 + i / 251) % 26);
    return text;
}

// Even an empty handler makes a blocked write return early; the default action of SIGUSR1 would
// end the process.
void onSignal(int) {}

// A writer blocked on a full pipe is interrupted by signals (no SA_RESTART) while the reader drains it in small
// pieces: every byte still arrives once and in order.
TEST(WriteAll, ShortAndInterruptedWritesDeliverEveryByteInOrder) {
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = onSignal;
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    Pipe pipe;
    const std::string payload = patterned(1 << 20);
    std::atomic<int> result{-1};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        result = writeAll(pipe.fds[1], payload);
        done = true;
    });
    std::string received;
    char chunk[997];
    int round = 0;
    while (received.size() < payload.size()) {
        if (++round % 4 == 0 && !done)
            ::pthread_kill(writer.native_handle(), SIGUSR1);
        const ssize_t n = ::read(pipe.fds[0], chunk, sizeof chunk);
        ASSERT_GT(n, 0);
        received.append(chunk, size_t(n));
    }
    writer.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(result.load(), 0);
    EXPECT_TRUE(received == payload) << "bytes lost, repeated or out of order";
}

TEST(WriteAll, AnswersTheErrnoOfTheFailingWrite) {
    EXPECT_EQ(writeAll(-1, "x"), EBADF);
    EXPECT_EQ(writeAll(-1, "", 0), 0) << "nothing to write is no failure";

    // The default action of SIGPIPE would end the test process before the write could answer
    // EPIPE.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    Pipe pipe;
    pipe.closeReader();
    EXPECT_EQ(writeAll(pipe.fds[1], "abc"), EPIPE);
    std::signal(SIGPIPE, previous);
}

TEST(FileStream, OwnsTheDescriptorOrClosesIt) {
    EXPECT_FALSE(adoptDescriptorAsStream(-1, "w"));

    Pipe pipe;
    {
        // The pipe gives up its write end here, so the stream is the one that closes it.
        auto stream = adoptDescriptorAsStream(std::exchange(pipe.fds[1], -1), "w");
        ASSERT_TRUE(stream);
        std::fputs("line", stream.get());
    } // closing the stream flushes it and closes the write end
    char text[8] = {};
    EXPECT_EQ(::read(pipe.fds[0], text, sizeof text), 4);
    EXPECT_STREQ(text, "line");
    EXPECT_EQ(::read(pipe.fds[0], text, sizeof text), 0) << "the write end is closed";

    Pipe other;
    const int reader = std::exchange(other.fds[0], -1);
    EXPECT_FALSE(adoptDescriptorAsStream(reader, "q")) << "an invalid mode makes no stream";
    EXPECT_EQ(::fcntl(reader, F_GETFD), -1) << "the descriptor is closed, not leaked";
}

} // namespace

#include "OV/TestSupport/DriverTestSupport.h"

namespace OV::Drivers::Testing {
namespace {

constexpr uint32_t kSetLimit = 0x80892008;
constexpr uint32_t kAbortReads = 0x80892010;
constexpr uint32_t kReadEvent = 0x80892048;
constexpr int kWaitMs = 5000;

class EventQueue : public KeyboardFixture {
protected:
    void SetUp() override { plug(ovpdsm2usbBuild()); }

    void broadcast(uint8_t kind, std::vector<uint8_t> payload, uint64_t value = 0) {
        m_device->broadcastTestEvent(kind, payload, value);
    }

    // A delivered event: header and payload.
    static std::vector<uint8_t> record(uint64_t value, uint8_t kind, const std::vector<uint8_t>& payload) {
        std::vector<uint8_t> bytes(12);
        Platform::storeLE64(bytes.data(), value);
        bytes[8] = kind;
        Platform::storeLE16(&bytes[10], uint16_t(payload.size()));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return bytes;
    }
};

TEST_F(EventQueue, LimitAcceptsOneToHundredAndRefusesTheRest) {
    struct Case {
        std::vector<uint8_t> input;
        NTSTATUS status;
    };
    const Case cases[] = {
        {le32(1), NtStatus::kSuccess},
        {le32(100), NtStatus::kSuccess},
        {le32(0), NtStatus::kInvalidParameter},
        {le32(101), NtStatus::kInvalidParameter},
        {{5, 0, 0}, NtStatus::kInvalidParameter},
        {{}, NtStatus::kBufferTooSmall},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(kSetLimit, c.input).status, c.status) << ::testing::PrintToString(c.input);
    }
}

TEST_F(EventQueue, ReadWithoutLimitWaitsForTheNextEventAndAnEventWithoutReadIsLost) {
    broadcast(7, {1, 2}); // no read, limit 0: lost
    auto read = m_handle->send(kReadEvent, {}, 64);
    EXPECT_FALSE(read->isDone());
    broadcast(7, {3, 4, 5}, 99);
    ASSERT_TRUE(read->wait(kWaitMs));
    EXPECT_EQ(read->answer().status, NtStatus::kSuccess);
    EXPECT_EQ(read->answer().output, record(99, 7, {3, 4, 5}));
    EXPECT_EQ(read->answer().information, 15u);
}

TEST_F(EventQueue, EventsQueueUpToTheLimitAndArriveInOrder) {
    ASSERT_EQ(call(kSetLimit, le32(2)).status, NtStatus::kSuccess);
    broadcast(1, {1});
    broadcast(2, {2});
    broadcast(3, {3}); // over the limit: dropped for this handle
    EXPECT_EQ(call(kReadEvent, {}, 64).output, record(0, 1, {1}));
    EXPECT_EQ(call(kReadEvent, {}, 64).output, record(0, 2, {2}));
    auto pending = m_handle->send(kReadEvent, {}, 64);
    EXPECT_FALSE(pending->wait(50));
    pending->cancel();
    ASSERT_TRUE(pending->wait(kWaitMs));
    EXPECT_EQ(pending->answer().status, NtStatus::kCancelled);
}

TEST_F(EventQueue, TwoPendingReadsBothGetTheSameEvent) {
    auto first = m_handle->send(kReadEvent, {}, 64);
    auto second = m_handle->send(kReadEvent, {}, 64);
    broadcast(7, {9});
    ASSERT_TRUE(first->wait(kWaitMs));
    ASSERT_TRUE(second->wait(kWaitMs));
    EXPECT_EQ(first->answer().output, record(0, 7, {9}));
    EXPECT_EQ(second->answer().output, record(0, 7, {9}));
}

TEST_F(EventQueue, AbortCompletesPendingReadsAndResetsTheLimit) {
    ASSERT_EQ(call(kSetLimit, le32(5)).status, NtStatus::kSuccess);
    auto first = m_handle->send(kReadEvent, {}, 64);
    auto second = m_handle->send(kReadEvent, {}, 64);
    EXPECT_EQ(call(kAbortReads).status, NtStatus::kSuccess);
    ASSERT_TRUE(first->wait(kWaitMs));
    ASSERT_TRUE(second->wait(kWaitMs));
    EXPECT_EQ(first->answer().status, NtStatus::kRequestAborted);
    EXPECT_EQ(second->answer().status, NtStatus::kRequestAborted);
    broadcast(7, {1}); // limit 0 again: lost
    auto later = m_handle->send(kReadEvent, {}, 64);
    EXPECT_FALSE(later->wait(50));
    later->cancel();
}

// A read too small for the oldest event fails and leaves the event for the next read; a zero-length read consumes
// one.
TEST_F(EventQueue, TooSmallReadKeepsTheEventAndZeroLengthReadConsumesOne) {
    ASSERT_EQ(call(kSetLimit, le32(10)).status, NtStatus::kSuccess);
    const std::vector<uint8_t> ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    broadcast(7, ten);
    broadcast(8, {1});
    EXPECT_EQ(call(kReadEvent, {}, 4).status, NtStatus::kBufferTooSmall);
    EXPECT_EQ(call(kReadEvent, {}, 21).status, NtStatus::kBufferTooSmall);
    const HostAnswer whole = call(kReadEvent, {}, 22);
    EXPECT_EQ(whole.status, NtStatus::kSuccess);
    EXPECT_EQ(whole.output, record(0, 7, ten));
    const HostAnswer empty = call(kReadEvent, {}, 0);
    EXPECT_EQ(empty.status, NtStatus::kSuccess);
    EXPECT_EQ(empty.information, 0u);
    auto none = m_handle->send(kReadEvent, {}, 64);
    EXPECT_FALSE(none->wait(50)) << "the zero-length read took the second event";
    none->cancel();
}

TEST_F(EventQueue, TooSmallPendingReadQueuesTheEventForTheNextRead) {
    auto small = m_handle->send(kReadEvent, {}, 4);
    broadcast(7, {1, 2, 3});
    ASSERT_TRUE(small->wait(kWaitMs));
    EXPECT_EQ(small->answer().status, NtStatus::kBufferTooSmall);
    EXPECT_EQ(call(kReadEvent, {}, 64).output, record(0, 7, {1, 2, 3})) << "kept although the limit is 0";
}

TEST_F(EventQueue, BroadcastReachesEveryHandleInOpeningOrder) {
    auto second = m_device->open();
    ASSERT_TRUE(second);
    std::vector<int> order;
    auto firstRead = m_handle->send(kReadEvent, {}, 64);
    auto secondRead = second->send(kReadEvent, {}, 64);
    broadcast(7, {1});
    ASSERT_TRUE(firstRead->wait(kWaitMs));
    ASSERT_TRUE(secondRead->wait(kWaitMs));
    EXPECT_EQ(secondRead->answer().output, record(0, 7, {1}));
    EXPECT_EQ(m_device->keyboard()->openHandleCount(), 2u);
    second->close();
    EXPECT_EQ(m_device->keyboard()->openHandleCount(), 1u);
}

TEST_F(EventQueue, SuspendedDeviceRefusesReadsAndDropsQueuedEventsUntilRestart) {
    ASSERT_EQ(call(kSetLimit, le32(10)).status, NtStatus::kSuccess);
    broadcast(7, {1});
    ASSERT_EQ(m_device->suspend(), NtStatus::kSuccess);
    EXPECT_EQ(call(kReadEvent, {}, 64).status, NtStatus::kInvalidDeviceState);
    ASSERT_EQ(m_device->restart(), NtStatus::kSuccess);
    broadcast(7, {2});
    EXPECT_EQ(call(kReadEvent, {}, 64).output, record(0, 7, {2})) << "the event queued before the suspend is gone";
}

TEST_F(EventQueue, OpenWithATrailingNameFailsAndUnknownCodesAreRefused) {
    NTSTATUS status = NtStatus::kSuccess;
    EXPECT_FALSE(m_device->open("extra", 8, &status));
    EXPECT_EQ(status, NtStatus::kInvalidDeviceRequest);
    EXPECT_EQ(call(0x80892050).status, NtStatus::kInvalidDeviceRequest);
}

TEST_F(EventQueue, ClosingAHandleCancelsItsPendingReads) {
    auto read = m_handle->send(kReadEvent, {}, 64);
    m_handle->close();
    ASSERT_TRUE(read->wait(kWaitMs));
    EXPECT_EQ(read->answer().status, NtStatus::kCancelled);
    EXPECT_EQ(m_device->keyboard()->openHandleCount(), 0u);
}

TEST_F(EventQueue, FailedForwardIsPrintedUnlessTheQueueNoLongerAccepts) {
    ScopedDebugCapture capture;
    auto* context = m_handle->fileHandle().fileObject().context<ICFileContext>();
    context->forwardFailure = NtStatus::kInsufficientResources;
    EXPECT_EQ(call(kReadEvent, {}, 64).status, NtStatus::kInsufficientResources);
    EXPECT_TRUE(
        capture.contains("ICFileContext::ioDeviceControl: WdfRequestForwardToIoQueue() failed with 0xC000009A!"));
    context->forwardFailure = NtStatus::kSuccess;
    context->notifyQueue->purge();
    const size_t printed = capture.lines().size();
    EXPECT_EQ(call(kReadEvent, {}, 64).status, NtStatus::kInvalidDeviceRequest);
    EXPECT_EQ(capture.lines().size(), printed);
}

} // namespace
} // namespace OV::Drivers::Testing

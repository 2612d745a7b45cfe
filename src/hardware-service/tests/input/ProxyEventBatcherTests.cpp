#include "InputTestSupport.h"

#include "OV/TestSupport/AllocationCounter.h"

#include "input/ProxyEventBatcher.h"

#include "devices/DeviceEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;

namespace {

DeviceEvent event(uint32_t type, uint32_t index = 0, uint32_t value = 0, uint32_t aux = 0, uint8_t tag = 0,
                  uint8_t flag = 0) {
    DeviceEvent e;
    e.type = type;
    e.index = index;
    e.value = value;
    e.aux = aux;
    e.tag = tag;
    e.flag = flag;
    return e;
}

DeviceEvent begin(uint32_t kind) {
    return event(ProxyEventBatcher::kBegin, 0, kind);
}

DeviceEvent end(uint32_t kind) {
    return event(ProxyEventBatcher::kEnd, 0, kind);
}

struct BatchCase {
    const char* name;
    std::vector<DeviceEvent> events;
    std::vector<std::string> expected;
};

class ProxyBatchTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(ProxyBatchTest, EventsBecomeTheseMessages) {
    OV::QHL2::Testing::RecordingSink sink;
    ProxyEventBatcher batcher(sink);
    for (const DeviceEvent& e : GetParam().events) {
        batcher.onDeviceEvent(e);
    }
    EXPECT_EQ(sink.lines, GetParam().expected);
}

const uint32_t kHalf = DeviceEvent::floatBits(0.5f);

INSTANTIATE_TEST_SUITE_P(
    Batches, ProxyBatchTest,
    ::testing::Values(
        BatchCase{"TwoButtonsInOneMessage", {begin(3), event(3, 4, 1), event(3, 9, 0), end(3)}, {"sN 4:1 9:0"}},
        BatchCase{"EndWithoutEntriesSendsNothing", {begin(4), end(4), end(3)}, {}},
        BatchCase{"EachKindToItsMessage",
                  {begin(4), event(4, 1, uint32_t(-3)), end(4), begin(5), event(5, 2, kHalf), event(7, 3, kHalf),
                   end(6), begin(8), event(8, 0, kHalf), end(8)},
                  {"wN 1:-3", "eN 2:0.5000 3:0.5000", "pN 0:0.5000"}},
        BatchCase{"PadKindsFollowTheEventType",
                  {begin(9), event(9, 1, kHalf), event(10, 2, kHalf), event(11, 3), event(12, 4), event(13, 5, kHalf),
                   end(13)},
                  {"PN 1/0/0.5000 2/1/0.5000 3/2/0.0000 4/3/0.0000 5/4/0.5000"}},
        BatchCase{"MotorJogKeepsItsFlag",
                  {begin(14), event(14, 0, uint32_t(-12), 777, 'M', 5), event(14, 1, 3, 8, 'J', 1), end(14)},
                  {"jN 0 t=777 c=-12 k=77 f=1 1 t=8 c=+3 k=74 f=0"}},
        BatchCase{"TouchStripValues",
                  {begin(15), event(15, 1, DeviceEvent::pairBits(0x0102, 0x0304), 6, 2), end(15)},
                  {"tN 1 a=6 (0102,0304)"}},
        BatchCase{"EventsOutsideABatchWaitForTheNextEnd",
                  {event(3, 7, 1), end(3), event(3, 8, 1), begin(3), event(3, 9, 1), end(3)},
                  {"sN 7:1", "sN 9:1"}},
        BatchCase{"ValuesGoOutAtOnce",
                  {begin(3), event(16, 0x46533031, 1), event(17, 0x46533032, kHalf), event(3, 1, 1), end(3)},
                  {"VNf FS01=1", "VNu FS02=0.5000", "sN 1:1"}},
        BatchCase{"UnknownTypesAndKindsAreIgnored",
                  {event(0), event(18, 1, 1), begin(2), begin(16), event(3, 1, 1), end(16), end(99)},
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProxyEventBatcherTest, FullBatchDropsTheRest) {
    OV::QHL2::Testing::RecordingSink sink;
    sink.keepMessages = true;
    ProxyEventBatcher batcher(sink);
    batcher.onDeviceEvent(begin(3));
    for (uint32_t i = 0; i < 130; ++i) {
        batcher.onDeviceEvent(event(3, i, 1));
    }
    batcher.onDeviceEvent(end(3));
    ASSERT_EQ(sink.messages.size(), 1u);
    const EventListReader list(sink.messages[0]);
    EXPECT_EQ(list.count(), 128u);
    EXPECT_EQ(list.index(127), 127u);
}

TEST(ProxyEventBatcherTest, BatchIsStampedWhenItBegins) {
    OV::QHL2::Testing::RecordingSink sink;
    sink.keepMessages = true;
    ProxyEventBatcher batcher(sink);
    batcher.onDeviceEvent(begin(3));
    batcher.onDeviceEvent(event(3, 1, 1));
    batcher.onDeviceEvent(end(3));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_GT(EventListReader(sink.messages[0]).stamp(), 0u);
    EXPECT_EQ(batcher.lastBegunKind(), 3u);
}

class BatchCountingSink : public InputEventSink {
public:
    void handleButtons(Message&) override { ++messages; }
    void handleEvents(EventKind, Message&) override { ++messages; }
    void sendToAllClients(Message&) override { ++messages; }
    void processPadData(std::span<const uint16_t, kPadFrameWords>, uint64_t) override {}
    bool hasActiveFocusClient() const override { return true; }
    std::size_t messages = 0;
};

TEST(ProxyEventBatcherTest, BatchesAllocateNothing) {
    BatchCountingSink sink;
    ProxyEventBatcher batcher(sink);
    OV::TestSupport::AllocationCounter counter;
    for (uint32_t round = 0; round < 100; ++round) {
        for (uint32_t kind = 3; kind <= 15; ++kind) {
            batcher.onDeviceEvent(begin(kind));
            batcher.onDeviceEvent(event(kind, round % 8, round));
            batcher.onDeviceEvent(end(kind));
        }
        batcher.onDeviceEvent(event(16, 1, round));
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(sink.messages, 100u * 14u);
}

} // namespace

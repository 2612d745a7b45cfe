// Generated hardware events: the message each control kind becomes (id, sizes, count, entry bytes) as a map
// handler that records them receives it, what is never sent, and a real template's knob turned into MIDI.

#include "MidiRecordingProxy.h"
#include "OV/TestSupport/ModelTestSupport.h"

#include "OV/Assignery/AutomationKeywords.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/Timestamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace OV;

namespace {

using Bytes = std::vector<uint8_t>;

// A map handler that answers a fixed set of assignments and keeps every event message handed to it, with the name
// of the operation that received it.
class EventRecorder : public QHL2::Spindra::DirixZ1::MapHandler {
public:
    explicit EventRecorder(QHL2::ControllerBase* proxy = nullptr, uint32_t unit = 0) : MapHandler(proxy, unit) {}

    struct Received {
        std::string receiver;
        QHL2::Message message;
    };

    // Each override files the message under the name of the operation that got it, so a message
    // routed to the wrong operation shows up as a wrong receiver. Footswitches share the button
    // operation, and both pad kinds share the pad one.
    void onButtonEvents(const QHL2::Message& m) override { received.push_back({"button", m}); }
    void onPedalEvents(const QHL2::Message& m) override { received.push_back({"pedal", m}); }
    void onEncoderEvents(const QHL2::Message& m) override { received.push_back({"encoder", m}); }
    void onWheelEvents(const QHL2::Message& m) override { received.push_back({"wheel", m}); }
    void onPadEvents(const QHL2::Message& m) override { received.push_back({"pad", m}); }
    void onTouchstripEvents(const QHL2::Message& m) override { received.push_back({"touchstrip", m}); }

    // An unknown id returns false and leaves out untouched.
    bool getAssignmentCopyById(const std::string& id, QHL2::Assignment& out) const override {
        const auto found = assignments.find(id);
        if (found == assignments.end())
            return false;
        out = found->second;
        return true;
    }

    // Reads the same map as the full copy above, so both lookups agree on which ids exist; on
    // false neither output is written.
    bool getAssignmentControlById(const std::string& id, int32_t& kind, uint32_t& controlId) const override {
        const auto found = assignments.find(id);
        if (found == assignments.end())
            return false;
        kind = found->second.kind;
        controlId = found->second.controlId;
        return true;
    }

    // emplace keeps the existing entry, so adding an id a second time changes nothing.
    void add(const std::string& id, int32_t kind, uint32_t controlId) {
        QHL2::Assignment assignment(kind, id);
        assignment.controlId = controlId;
        assignments.emplace(id, assignment);
    }

    std::map<std::string, QHL2::Assignment> assignments;
    std::vector<Received> received;
};

using RecorderModel = EditorTesting::TestFamilyModel<EventRecorder>;

// Copies the value as it lies in memory, so the argument's type sets the width: 3u gives four
// bytes, uint16_t(512) two. On a little-endian host 0x20000003u becomes 03 00 00 20, the order the
// literal {1, 0, 0, 0} entries also assume.
template <class T> Bytes bytesOf(const T& value) {
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}
// Parts follow each other without padding, so an expected entry must spell out each byte.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty recording and a
// focused model.
class GeneratedEvents : public ::testing::Test {
protected:
    GeneratedEvents() {
        recorder().add("Knob", QHL2::KindKnob, 0x20000003);
        recorder().add("Pedal", QHL2::KindPedal, 0x30000001);
        recorder().add("Button", QHL2::KindButton, 0x10000007);
        recorder().add("Footswitch", QHL2::KindFootswitch, 0x10000008);
        recorder().add("Wheel", QHL2::KindWheel, 0x40000002);
        recorder().add("PadTrigger", QHL2::KindPadTrigger, 0x50000004);
        recorder().add("PadPressure", QHL2::KindPadPressure, 0x60000004);
        recorder().add("Strip", QHL2::KindTouchstrip, 0x80000001);
        // A known id whose kind yields no event, which is a different path from a name that is not
        // found.
        recorder().add("Led", QHL2::KindLed, 0x90000001);
        model.setFocused(true);
    }
    EventRecorder& recorder() { return model.getMapHandler(); }

    RecorderModel model;
};

TEST_F(GeneratedEvents, EachKindBecomesOneEventOfItsMessageWithTheFirstEntryFilled) {
    struct Case {
        const char* control;
        float value;
        const char* receiver;
        uint32_t code;
        uint32_t requestSize;
        Bytes entry;
    };
    const uint8_t zero16[16] = {};
    // The request size is 16 plus the entry: 8 bytes give 24, a pad's 12 give 28, a strip's 32
    // give 48. The wheel turns its value into a direction, with 0.5 still on the minus side (-2)
    // and 0.6 on the plus side (2). The strip positions fit a scale of 1024: 0.5 gives 512, while
    // 70 would give 71680 and is held at 65535.
    const Case cases[] = {
        {"Knob", 0.25f, "encoder", QHL2::Codes::EncoderEvents, 24, join({bytesOf(0x20000003u), bytesOf(0.25f)})},
        {"Pedal", 0.75f, "pedal", QHL2::Codes::PedalEvents, 24, join({bytesOf(0x30000001u), bytesOf(0.75f)})},
        {"Button", 0.5f, "button", QHL2::Codes::ButtonEvents, 24, join({bytesOf(0x10000007u), {1, 0, 0, 0}})},
        {"Button", 0.0f, "button", QHL2::Codes::ButtonEvents, 24, join({bytesOf(0x10000007u), {0, 0, 0, 0}})},
        // The robot's text "1e-7" read as a float is no more than the threshold: a release.
        {"Button", std::strtof("1e-7", nullptr), "button", QHL2::Codes::ButtonEvents, 24,
         join({bytesOf(0x10000007u), {0, 0, 0, 0}})},
        {"Footswitch", 1.0f, "button", QHL2::Codes::ButtonEvents, 24, join({bytesOf(0x10000008u), {1, 0, 0, 0}})},
        {"Wheel", 0.5f, "wheel", QHL2::Codes::WheelEvents, 24, join({bytesOf(0x40000002u), bytesOf(-2)})},
        {"Wheel", 0.6f, "wheel", QHL2::Codes::WheelEvents, 24, join({bytesOf(0x40000002u), bytesOf(2)})},
        {"PadTrigger", 0.0f, "pad", QHL2::Codes::PadEvents, 28,
         join({bytesOf(0x50000004u), bytesOf(3u), bytesOf(0.0f)})},
        {"PadTrigger", 0.5f, "pad", QHL2::Codes::PadEvents, 28,
         join({bytesOf(0x50000004u), bytesOf(1u), bytesOf(0.5f)})},
        {"PadPressure", 0.0f, "pad", QHL2::Codes::PadEvents, 28,
         join({bytesOf(0x60000004u), bytesOf(4u), bytesOf(0.0f)})},
        {"Strip", 0.5f, "touchstrip", QHL2::Codes::TouchstripEvents, 48,
         join({bytesOf(0x80000001u), bytesOf(1u), bytesOf(512u), bytesOf(uint16_t(512)), bytesOf(uint16_t(0)),
               Bytes(zero16, zero16 + 16)})},
        // Past the 16 bits the position stays at their top, below 0 at 0.
        {"Strip", 70.0f, "touchstrip", QHL2::Codes::TouchstripEvents, 48,
         join({bytesOf(0x80000001u), bytesOf(1u), bytesOf(512u), bytesOf(uint16_t(65535)), bytesOf(uint16_t(0)),
               Bytes(zero16, zero16 + 16)})},
        {"Strip", -3.0f, "touchstrip", QHL2::Codes::TouchstripEvents, 48,
         join({bytesOf(0x80000001u), bytesOf(1u), bytesOf(512u), bytesOf(uint16_t(0)), bytesOf(uint16_t(0)),
               Bytes(zero16, zero16 + 16)})},
    };
    for (const Case& c : cases) {
        // to_string prints six decimals, so the 1e-7 case is traced as "Button 0.000000", just
        // like the plain zero case.
        SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.value));
        // The cases share one model, so without this the count below would include earlier
        // messages.
        recorder().received.clear();
        // Taken before the event is generated, which makes it a lower bound for the message's
        // timestamp.
        const int64_t before = QHL2::Timestamp::now();
        generateHardwareEvent(model, c.control, c.value);
        // Fatal on purpose: front() on an empty vector is undefined. A failure here also ends the
        // remaining cases.
        ASSERT_EQ(recorder().received.size(), 1u);
        // These names refer into the recording and hold only until the next clear.
        const auto& [receiver, message] = recorder().received.front();
        EXPECT_EQ(receiver, c.receiver);
        EXPECT_EQ(message.code(), c.code);
        EXPECT_EQ(message.version(), 3);
        EXPECT_EQ(message.requestSize(), c.requestSize);
        EXPECT_EQ(message.replyOffset(), 16u);
        EXPECT_EQ(message.replySize(), 0u);
        EXPECT_GE(message.timestamp(), before);
        EXPECT_EQ(message.word(QHL2::EventFrame::kCountOffset), 1u);
        // The received bytes hold the one entry, nothing more.
        EXPECT_EQ(QHL2::EventFrame::kEntriesOffset + c.entry.size(), size_t(message.requestSize()) + 12);
        // The message ends 12 bytes past its request size, so a knob's 24 gives an end of 36. The
        // smaller of that and the record size is used, so a short record yields a shorter entry
        // and fails the comparison.
        const Bytes entry(message.data() + QHL2::EventFrame::kEntriesOffset,
                          message.data() + std::min(message.recordSize(), size_t(message.requestSize()) + 12));
        // Floats are compared bit for bit here, with no tolerance.
        EXPECT_EQ(entry, c.entry);
    }
}

TEST_F(GeneratedEvents, NothingIsSentForAnLedAnUnknownNameOrAModelWithoutTheFocus) {
    generateHardwareEvent(model, "Led", 1.0f);
    generateHardwareEvent(model, "NoSuchControl", 1.0f);
    // Focus is dropped only now, so the silence of the first two calls cannot come from a missing
    // focus. The knob would otherwise send an encoder event.
    model.setFocused(false);
    generateHardwareEvent(model, "Knob", 0.5f);
    // Nothing clears the recording in between, so this one check covers all three calls.
    EXPECT_TRUE(recorder().received.empty());
}

TEST(GeneratedEventsOnATemplate, KnobOneOfTheGrooveBoxSendsItsControlChange) {
    BrakkaMK2ModelBase model;
    AssigneryTesting::MidiRecordingProxy proxy;
    // The proxy has to be attached before the event, since it is what collects the MIDI.
    model.getMapHandler().setController(&proxy);
    model.setFocused(true);
    generateHardwareEvent(model, "Knob1", 0.5f);
    // The proxy is declared after the model and is destroyed first, so it is detached here, before
    // the assertion below can leave the test early.
    model.getMapHandler().setController(nullptr);
    // Without this, an empty list would let the loop pass with nothing checked.
    ASSERT_FALSE(proxy.messages().empty());
    for (const std::vector<uint8_t>& message : proxy.messages()) {
        // 0xB0 is the MIDI status byte for a control change on the first channel; the value byte
        // is not checked.
        EXPECT_EQ(message[0], 0xB0);
        EXPECT_EQ(message[1], 14); // knob 1's controller on the first sound page
    }
}

} // namespace

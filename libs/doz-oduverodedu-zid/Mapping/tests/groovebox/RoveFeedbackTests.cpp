// The Rove template's host feedback: the header, the payload limits, what each command changes, and messages it
// refuses whole.

#include "GrooveTestSupport.h"

#include "OV/DeviceIds.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::QHL2 {
namespace {

using namespace GrooveTesting;

// The command lands at index 6 of the data and the payload starts at index 7. The tests that spoil
// a header rely on these positions. No closing byte is added here.
SysExRecord feedback(uint8_t command, std::vector<uint8_t> payload) {
    SysExRecord record;
    record.manufacturerId = DeviceIds::kSysExManufacturerId;
    record.data = {
        DeviceIds::Product::kBrakkaRove >> 8, DeviceIds::Product::kBrakkaRove & 0xFF, 0x4D, 0x50, 0x00, 0x01, command};
    for (const uint8_t byte : payload)
        record.data.push_back(byte);
    return record;
}

// Every value and display setting of the template, to show that a refused message changed nothing.
std::string snapshot(const ControllerMap& map) {
    // Both value fields are written out, as well as the strip display and the LED colour, so a
    // change to any of them alters the text. Beside the template's own assignments, the page got
    // for index 0 of each collection is included; a collection without one is skipped.
    std::string text;
    auto add = [&](const AssignmentMap& store) {
        for (const Assignment* a : store.assignments())
            text += a->id + ":" + std::to_string(a->lastValue) + "/" + std::to_string(a->lastExtValue) + "/" +
                    std::to_string(a->touchstrip.display) + "/" + std::to_string(a->led.colorOnIndex) + " ";
    };
    add(map);
    for (uint32_t c = 0; c < map.getPageCollectionCount(); ++c)
        if (const AssignmentMap* page = map.getCurrentPage(c, 0))
            add(*page);
    return text;
}

// Feedback may be stored in either field, so the second is read when the first is 0. A result of 0
// therefore means that both are 0.
int32_t valueOf(const Assignment* a) {
    return a->lastValue != 0 ? a->lastValue : a->lastExtValue;
}

TEST(RoveFeedback, RefusedMessagesChangeNothing) {
    BrakkaRove::Map map(0);
    const std::string before = snapshot(map);
    // The first four are one byte over the limit: 35 against 34, 81 against 80, 9 against 8 and 17
    // against 16. Their bytes are all 5, so a message applied in part would show in the snapshot.
    std::vector<SysExRecord> refused = {
        feedback(1, std::vector<uint8_t>(35, 5)), // longer than command 1 allows
        feedback(2, std::vector<uint8_t>(81, 5)),
        feedback(3, std::vector<uint8_t>(9, 5)),
        feedback(5, std::vector<uint8_t>(17, 5)),
        feedback(1, {}),  // no payload
        feedback(0, {5}), // unknown commands
        feedback(6, {5}),
    };
    // From here on the records start from a well-formed message and spoil one thing, so that no
    // other check can be what refuses them.
    SysExRecord otherMaker = feedback(1, {5});
    otherMaker.manufacturerId = 0x000066;
    refused.push_back(otherMaker);
    SysExRecord otherProduct = feedback(1, {5});
    // Flipping the lowest bit gives a different product whatever the real number is.
    otherProduct.data[1] ^= 1;
    refused.push_back(otherProduct);
    SysExRecord otherHeader = feedback(1, {5});
    otherHeader.data[5] = 0x02;
    refused.push_back(otherHeader);
    SysExRecord shortMessage = feedback(1, {});
    // Five bytes end inside the header, before the command at index 6, so the handler must check
    // the length before it reads the command.
    shortMessage.data.resize(5);
    refused.push_back(shortMessage);
    refused.push_back(SysExRecord{DeviceIds::kSysExManufacturerId, {}});
    for (const SysExRecord& record : refused)
        EXPECT_FALSE(map.handleSysex(record)) << record.data.size();
    EXPECT_EQ(snapshot(map), before);
}

TEST(RoveFeedback, ButtonValuesSkipDisabledTargets) {
    BrakkaRove::Map map(0);
    // The value at index i is i + 1, so a stored value tells which entry it came from: 25 on
    // BtnSwing means index 24. No byte is 0, so a 0 on a disabled button proves that it was
    // skipped.
    std::vector<uint8_t> payload(34);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i + 1);
    ASSERT_TRUE(map.handleSysex(feedback(1, payload)));
    EXPECT_EQ(valueOf(map.findAssignmentById("BtnArrange")), 1); // button 0
    EXPECT_EQ(valueOf(map.findAssignmentById("BtnStep")), 2);    // button 9
    EXPECT_EQ(valueOf(map.findAssignmentById("BtnMst")), 11);    // button 90
    EXPECT_EQ(valueOf(map.findAssignmentById("BtnSwing")), 25);  // button 104, the 25th entry
    EXPECT_EQ(valueOf(map.findAssignmentById("FswRing")), 0);    // 118 is not in the list
    for (const char* disabled : {"BtnSelect", "BtnGrid", "BtnSolo", "BtnMute"})
        EXPECT_EQ(valueOf(map.findAssignmentById(disabled)), 0) << disabled;
}

TEST(RoveFeedback, SceneMatrixAndGroupButtons) {
    BrakkaRove::Map map(0);
    // The two button entries noted below lie at the button number less 10: button 18 at index 8,
    // button 89 at index 79. At 80 bytes the payload is the longest this command accepts.
    std::vector<uint8_t> payload(80, 0);
    payload[0] = 3;  // scene 1
    payload[8] = 4;  // button 18: "BtnA1"
    payload[79] = 6; // button 89: "BtnGroupH"
    ASSERT_TRUE(map.handleSysex(feedback(2, payload)));
    EXPECT_EQ(valueOf(map.findAssignmentById("BtnScene1")), 3);
    EXPECT_EQ(valueOf(map.findAssignmentById("BtnA1")), 4);
    EXPECT_EQ(valueOf(map.findAssignmentById("BtnGroupH")), 6);
}

TEST(RoveFeedback, TouchStripValuesAndDisplay) {
    BrakkaRove::Map map(0);
    // A payload shorter than the strip count is accepted and fills the strips from TstA onwards.
    ASSERT_TRUE(map.handleSysex(feedback(3, {10, 20})));
    EXPECT_EQ(valueOf(map.findAssignmentById("TstA")), 10);
    EXPECT_EQ(valueOf(map.findAssignmentById("TstB")), 20);
    ASSERT_TRUE(map.handleSysex(feedback(4, {0, 0, 30})));
    // Read directly and not through valueOf, so a value stored in the other field would not pass.
    EXPECT_EQ(map.findAssignmentById("TstC")->lastValue, 30);

    // Pairs (display, colour byte); the fifth byte has no partner and is ignored.
    Assignment* a = map.findAssignmentById("TstA");
    Assignment* b = map.findAssignmentById("TstB");
    Assignment* c = map.findAssignmentById("TstC");
    // Set to 1 beforehand so that the command's clearing of it can be seen.
    a->touchstrip.relative = 1;
    const int32_t cBefore = c->ledChildren.front()->led.colorOnIndex;
    // Display 7 is stored as 3, while 2 stays 2. Colour byte 0 gives index 16, and 120, which is
    // 30 * 4, gives 17. The lone 0x01 must leave TstC's colour as it was.
    ASSERT_TRUE(map.handleSysex(feedback(5, {0x07, 0, 0x02, 30 * 4, 0x01})));
    EXPECT_EQ(a->touchstrip.display, 3);
    EXPECT_EQ(a->touchstrip.relative, 0);
    EXPECT_EQ(a->ledChildren.front()->led.colorOnIndex, 16);
    EXPECT_EQ(b->touchstrip.display, 2);
    EXPECT_EQ(b->ledChildren.front()->led.colorOnIndex, 17);
    EXPECT_EQ(c->ledChildren.front()->led.colorOnIndex, cBefore);

    struct Colour {
        uint8_t byte;
        int32_t index;
    };
    // The colour follows the byte divided by 4, less one: 4 gives 0, 8 gives 1, and 79 gives 19
    // and so 18, its two lowest bits being dropped. Beyond that, 80 and 127 also end at 18.
    for (const Colour& colour :
         {Colour{4, 0}, Colour{19 * 4 + 3, 18}, Colour{20 * 4, 18}, Colour{127, 18}, Colour{8, 1}}) {
        ASSERT_TRUE(map.handleSysex(feedback(5, {0, colour.byte})));
        EXPECT_EQ(a->ledChildren.front()->led.colorOnIndex, colour.index) << int(colour.byte);
    }
    // A strip without an LED child keeps its display setting and has no colour to change.
    a->ledChildren.clear();
    EXPECT_TRUE(map.handleSysex(feedback(5, {1, 8})));
    EXPECT_EQ(a->touchstrip.display, 1);
}

TEST(RoveFeedback, ClosingByteIsNoPayload) {
    BrakkaRove::Map map(0);
    // Eight bytes are the most that command 3 takes. If the 0xF7 added next were counted as
    // payload there would be nine, and the message would be refused.
    SysExRecord record = feedback(3, std::vector<uint8_t>(8, 9));
    record.data.push_back(0xF7);
    EXPECT_TRUE(map.handleSysex(record));
    EXPECT_EQ(valueOf(map.findAssignmentById("TstH")), 9);
}

TEST(RoveFeedback, ReachesTheTemplateThroughTheHandler) {
    BrakkaRove::MapHandler handler(nullptr, 0);
    const SysExRecord record = feedback(3, {42});
    EXPECT_TRUE(handler.getCurrentTemplate()->handleSysex(record));
    // The value is read back from a copy fetched through the handler, which shows that the handler
    // and the template it returned share the same assignment.
    Assignment copy;
    ASSERT_TRUE(handler.getAssignmentCopyById("TstA", copy));
    EXPECT_EQ(valueOf(&copy), 42);
}

} // namespace
} // namespace OV::QHL2

/*
 * Tests small building blocks of the plug-in model: a state block that either refers to the
 * caller's bytes or owns a copy, the text of a plug-in error, and the linked list of events with
 * its packed MIDI words. Each test stands alone and shares no state with the others.
 */
#include "OV/HOSTING/EventList.h"
#include "OV/HOSTING/PluginError.h"
#include "OV/HOSTING/PluginRecords.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace OV::HOSTING;

TEST(PluginStateTests, AssignKeepsCopiesOrRefersAndDropsUnknownKinds) {
    const char bytes[] = "state";
    PluginState state;
    // Without a copy the state keeps the caller's pointer, so those bytes must outlive it. The
    // size of 6 includes the terminating zero.
    EXPECT_TRUE(state.assign(bytes, sizeof bytes, false, kStateChunk));
    EXPECT_EQ(state.data(), bytes);
    EXPECT_FALSE(state.owned());

    EXPECT_TRUE(state.assign(bytes, sizeof bytes, true, 9));
    EXPECT_NE(state.data(), bytes);
    EXPECT_TRUE(state.owned());
    EXPECT_EQ(std::memcmp(state.data(), bytes, sizeof bytes), 0);
    EXPECT_EQ(state.kind(), kStateNone) << "a kind of 8 or more is stored as 0";

    EXPECT_TRUE(state.assign(bytes, 0, true, kStateParameterBank));
    EXPECT_EQ(state.data(), nullptr) << "a copy of nothing stores no data";
    EXPECT_FALSE(state.owned());
    EXPECT_EQ(state.kind(), kStateParameterBank);

    PluginState moved(std::move(state));
    EXPECT_EQ(moved.kind(), kStateParameterBank);
    // Reading the moved-from object is intended: the move must reset its kind to none.
    EXPECT_EQ(state.kind(), kStateNone);
}

TEST(PluginErrorTests, TextIsPathWithoutExtensionLineAndMessage) {
    EXPECT_EQ(plugin_error::compose("libs/ovhosting/VST2/src/VST2Plugin.cpp", 42, "Boom."),
              "libs/ovhosting/VST2/src/VST2Plugin(42): Boom.");
}

TEST(EventListTests, KeepsOrderAndClearsBackToTheAllocator) {
    EventList list;
    for (int i = 0; i < 1500; ++i) // past the first chunk of nodes
        list.addMidi(i, midiWord(0x90, 60, 100));
    // An event added by the general call is counted with the MIDI ones: 1500 + 1 = 1501.
    list.add(7, 3, 0);
    EXPECT_EQ(list.count(), 1501u);
    int expected = 0;
    // Stops after the 1500 MIDI events, because the last node does not continue the run of
    // positions.
    for (const EventNode* node = list.head(); node != nullptr && expected < 1500; node = node->next, ++expected)
        ASSERT_EQ(node->samplePosition, expected);
    list.clear();
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.count(), 0u);
}

TEST(EventListTests, MidiWordLayout) {
    // From the top byte down: 0x20 for type 2, then the status and the two data bytes.
    EXPECT_EQ(midiWord(0x90, 0x3C, 0x64), 0x20903C64u);
    EXPECT_EQ(midiWord(0xF8, 0, 0), 0x10F80000u) << "system messages are type 1";
}

} // namespace

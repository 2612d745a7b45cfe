#include "OV/dawcontrol/hw/EventForwarding.h"

#include "RecordingDawServer.h"
#include "StandInControllers.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/ClientProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace OV::dawcontrol::hw {
namespace {

using testing::eventMessage;
using testing::HandedMessage;
using testing::RecordingDawServer;
using Entries = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr uint32_t kInst = QHL2::makeFourCC('I', 'n', 's', 't');
constexpr uint32_t kMidi = QHL2::FourCC::MIDI;

std::vector<uint32_t> ids(const Entries& entries) {
    std::vector<uint32_t> result;
    for (const auto& entry : entries)
        result.push_back(entry.first);
    return result;
}

Entries ofIds(const std::vector<uint32_t>& controlIds) {
    Entries entries;
    for (const uint32_t id : controlIds)
        entries.emplace_back(id, 100 + id);
    return entries;
}

class Forwarding : public ::testing::Test {
protected:
    standins::HandledStandIn<standins::StandInS_MK2> keyboard;
    RecordingDawServer server{keyboard.handle};
};

struct ForwardCase {
    std::string name;
    uint32_t code;
    std::vector<uint32_t> incoming;
    ForwardingBlocks blocks;
    std::vector<uint32_t> forwarded;
    std::vector<uint32_t> taken;
    std::vector<uint32_t> left; // what the focus client gets after the removal
};

TEST_F(Forwarding, EachForwarderHandsOnAndTakesWhatItsTableSays) {
    const std::vector<uint32_t> twentyZeros(20, 0);
    std::vector<uint32_t> allTaken(20);
    for (uint32_t i = 0; i < 20; ++i)
        allTaken[i] = i;
    const std::vector<ForwardCase> cases = {
        {"wheels without id 0: an empty message", QHL2::Codes::WheelEvents, {1, 2, 5}, {}, {}, {}, {1, 2, 5}},
        {"20 wheel entries: 16 forwarded, 20 taken",
         QHL2::Codes::WheelEvents,
         twentyZeros,
         {},
         std::vector<uint32_t>(16, 0),
         allTaken,
         {}},
        {"wheels with group 2 claimed", QHL2::Codes::WheelEvents, {0, 0}, {4, false, kMidi}, {}, {}, {0, 0}},
        {"wheels while the spoken focus holds", QHL2::Codes::WheelEvents, {0}, {0, true, kMidi}, {}, {}, {0}},
        {"encoders 3, 9, 7", QHL2::Codes::EncoderEvents, {3, 9, 7}, {}, {3, 7}, {0, 2}, {9}},
        {"encoders ignore every block", QHL2::Codes::EncoderEvents, {0}, {0xFFFFFFFF, true, kInst}, {0}, {0}, {}},
        {"shift and 12 with group 1 claimed",
         QHL2::Codes::ButtonEvents,
         {15, 12},
         {2, false, kMidi},
         {15},
         {},
         {15, 12}},
        {"each group free",
         QHL2::Codes::ButtonEvents,
         {8, 12, 29, 42, 44, 30, 15},
         {0, false, kMidi},
         {8, 12, 29, 42, 44, 15},
         {0, 1, 2, 3, 4},
         {30, 15}},
        {"'Inst' keeps 42-47, not 8 and 12",
         QHL2::Codes::ButtonEvents,
         {42, 43, 44, 45, 46, 47, 8, 12},
         {0, false, kInst},
         {8, 12},
         {6, 7},
         {42, 43, 44, 45, 46, 47}},
        {"group 8 claimed keeps 29", QHL2::Codes::ButtonEvents, {29, 32}, {0x100, false, kMidi}, {32}, {1}, {29}},
        {"spoken focus: only shift goes on",
         QHL2::Codes::ButtonEvents,
         {8, 15, 44},
         {0, true, kMidi},
         {15},
         {},
         {8, 15, 44}},
        {"group 0 and 3 claimed",
         QHL2::Codes::ButtonEvents,
         {9, 14, 45, 16},
         {1 | 8, false, kMidi},
         {16},
         {3},
         {9, 14, 45}},
    };
    for (const ForwardCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDawServer fresh(keyboard.handle);
        QHL2::Message message = eventMessage(c.code, ofIds(c.incoming));
        std::vector<uint32_t> taken;
        {
            ConsumedEntries entries(message);
            if (c.code == QHL2::Codes::ButtonEvents)
                splitButtonEvents(c.blocks, entries, fresh);
            else if (c.code == QHL2::Codes::WheelEvents)
                forwardWheelEvents(c.blocks, entries, fresh);
            else
                forwardEncoderEvents(entries, fresh);
            taken = entries.taken().positions();
        }
        const std::vector<HandedMessage> handed = fresh.handed();
        ASSERT_EQ(handed.size(), 1u) << "the server is called once, also with nothing";
        EXPECT_EQ(handed[0].code, c.code);
        EXPECT_EQ(ids(handed[0].entries), c.forwarded);
        EXPECT_EQ(handed[0].requestSize, 16 + 8 * c.forwarded.size());
        EXPECT_EQ(taken, c.taken);
        const HandedMessage left = testing::describe(message);
        EXPECT_EQ(ids(left.entries), c.left);
        EXPECT_EQ(left.requestSize, 16 + 8 * c.left.size());
        EXPECT_EQ(message.word(16), 0x1234u) << "the header words stay";
    }
}

TEST_F(Forwarding, ForwardedEntriesKeepTheirValuesAndTheHeaderWords) {
    QHL2::Message message = eventMessage(QHL2::Codes::EncoderEvents, {{2, 0xFFFFFFFF}, {11, 7}, {5, 0x3F800000}});
    {
        ConsumedEntries entries(message);
        forwardEncoderEvents(entries, server);
    }
    const HandedMessage handed = server.handed().at(0);
    EXPECT_EQ(handed.entries, (Entries{{2, 0xFFFFFFFF}, {5, 0x3F800000}}));
    EXPECT_EQ(testing::describe(message).entries, (Entries{{11, 7}}));
}

TEST(ConsumedEntryRemoval, RemovesExactlyTheRecordedEntries) {
    struct Case {
        std::string name;
        std::vector<uint32_t> incoming;
        std::vector<uint32_t> consumed;
        std::vector<uint32_t> left;
    };
    const std::vector<Case> cases = {
        {"both of two", {37, 40}, {0, 1}, {}},
        {"0 and 2 of three keep the middle", {1, 2, 3}, {0, 2}, {2}},
        {"positions past the count are skipped", {1, 2}, {1, 5, 9}, {1}},
        {"nothing consumed", {4, 5}, {}, {4, 5}},
        {"recorded out of order", {1, 2, 3, 4}, {3, 0, 3}, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QHL2::Message message = eventMessage(QHL2::Codes::ButtonEvents, ofIds(c.incoming));
        {
            ConsumedEntries entries(message);
            for (const uint32_t position : c.consumed)
                entries.take(position);
        }
        const HandedMessage left = testing::describe(message);
        EXPECT_EQ(ids(left.entries), c.left);
        EXPECT_EQ(message.word(QHL2::EventFrame::kCountOffset), c.left.size());
        EXPECT_EQ(left.requestSize, 16 + 8 * c.left.size());
    }
}

TEST(ConsumedEntryRemoval, AMessageAnnouncingMoreEntriesThanItHoldsIsReadOnlyAsFarAsItGoes) {
    QHL2::Message message = eventMessage(QHL2::Codes::ButtonEvents, ofIds({8, 9}));
    message.setWord(QHL2::EventFrame::kCountOffset, 1000);
    standins::HandledStandIn<standins::StandInS_MK2> keyboard;
    RecordingDawServer server(keyboard.handle);
    {
        ConsumedEntries entries(message);
        splitButtonEvents({}, entries, server);
    }
    EXPECT_EQ(ids(server.handed().at(0).entries), (std::vector<uint32_t>{8, 9}));
    EXPECT_EQ(testing::describe(message).entries.size(), 0u);
}

TEST(LightArbitration, TheRolesOfEachLightWithAndWithoutShift) {
    struct Case {
        std::vector<uint32_t> lights;
        std::string withoutShift; // roles 4..0 as bits
        std::string withShift;
    };
    const std::vector<Case> cases = {
        {{0, 19}, "00000", "00000"},  {{1, 2, 12, 13}, "00101", "00101"},
        {{14, 15}, "01111", "01111"}, {{17, 18}, "11001", "00000"},
        {{20}, "00000", "00001"},     {{3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 21, 200}, "11001", "11001"},
    };
    for (const Case& c : cases) {
        for (const uint32_t light : c.lights) {
            SCOPED_TRACE("light " + std::to_string(light));
            EXPECT_EQ(allowedLightRoles(light, false).to_string(), c.withoutShift);
            EXPECT_EQ(allowedLightRoles(light, true).to_string(), c.withShift);
        }
    }
}

TEST(LightArbitration, OnlyTheFiveKeptLightsAreNotResettable) {
    for (uint32_t light = 0; light <= 25; ++light) {
        const bool kept = light == 0 || light == 14 || light == 15 || light == 19 || light == 20;
        EXPECT_EQ(isResettableLight(light), !kept) << "light " << light;
    }
}

TEST(DawMidi, OnlyAKnownClientWithMidiUsageBitOneReceivesIt) {
    standins::HandledStandIn<standins::StandInS_MK2> keyboard;
    QHL2::SERVER::ClientProperties daw;
    daw.flags = 2;
    QHL2::SERVER::ClientProperties both = daw;
    both.flags = 3 | QHL2::SERVER::kClientFlagWantsUpdates;
    QHL2::SERVER::ClientProperties usageOne = daw;
    usageOne.flags = 1;
    const uint64_t dawId = keyboard.clients.add(daw);
    const uint64_t bothId = keyboard.clients.add(both);
    const uint64_t usageOneId = keyboard.clients.add(usageOne);
    EXPECT_TRUE(receivesDawMidi(*keyboard.controller, dawId));
    EXPECT_TRUE(receivesDawMidi(*keyboard.controller, bothId));
    EXPECT_FALSE(receivesDawMidi(*keyboard.controller, usageOneId));
    EXPECT_FALSE(receivesDawMidi(*keyboard.controller, 0xDEAD));
    keyboard.controller->setClientManager(nullptr);
    EXPECT_FALSE(receivesDawMidi(*keyboard.controller, dawId)) << "no client table: nobody";
}

} // namespace
} // namespace OV::dawcontrol::hw

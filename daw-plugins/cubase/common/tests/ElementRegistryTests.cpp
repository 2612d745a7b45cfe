/*
 * Checks the registry's numbering, lookup and dispatch, the meter thinning, and the host text
 * helpers, each on objects built inside the test. The registry tests read definitions back by
 * number and record callback calls in a vector. The thinning tests feed a series of values and
 * compare those that passed, so the counter's state carries from one value to the next. The text
 * tests run tables of inputs and expected results, in which the near misses matter as much as the
 * matches.
 */
#include "dawremote/ElementRegistry.h"
#include "dawremote/HostText.h"
#include "dawremote/MeterThinning.h"

#include <gtest/gtest.h>

namespace OV::DawRemote {
namespace {

TEST(ElementRegistryTest, AutomaticNumbersFollowTheOrderOfAddingFrom512) {
    ElementRegistry registry;
    std::vector<std::pair<int, int>> calls;
    registry.addLedElement("Play LED", [&](int handle, int value) { calls.emplace_back(handle, value); });
    uint16_t first = 0;
    registry.addChannelElements(
        channelNames("Select LED"), [&](int handle, int) { calls.emplace_back(handle, -1); }, first);
    registry.addTextElement("Focus Follow Text 1");
    registry.addFunctionElement("Playhead Left");
    registry.addTrackNames(channelNames("Track Name"));
    registry.addChannelRange(channelNames("Track Volume"), 64, 127, 39);
    registry.addElement("Play", 17, 127, 1);

    // The LED takes 512, the eight channel elements 513 to 520, the text 521 and the function 522,
    // which leaves 523 as the next number. Track names, the channel range and "Play" have numbers
    // of their own and do not move the counter.
    EXPECT_EQ(first, 513);
    EXPECT_EQ(registry.nextNumber(), 523);
    struct Row {
        uint16_t number;
        const char* name;
        uint8_t status;
        uint8_t channel;
        int32_t maximum;
        int32_t flags;
    };
    const Row rows[] = {
        {512, "Play LED", 0xB0, 15, 127, 2},       {513, "Select LED 0", 0xB0, 15, 1, 2},
        {520, "Select LED 7", 0xB0, 15, 1, 2},     {521, "Focus Follow Text 1", 0x04, 0, 0xFFFF, 2},
        {522, "Playhead Left", 0xB0, 15, 127, 1},  {263, "Track Name 0", 0x04, 0, 0xFFFF, 2},
        {270, "Track Name 7", 0x04, 0, 0xFFFF, 2}, {64, "Track Volume 0", 0xB0, 15, 127, 39},
        {71, "Track Volume 7", 0xB0, 15, 127, 39}, {17, "Play", 0xB0, 15, 127, 1},
    };
    for (const Row& row : rows) {
        // Names the row in a failure message, since the same checks run for all of them.
        SCOPED_TRACE(row.name);
        const ElementDefinition* found = registry.find(row.number);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->name, row.name);
        EXPECT_EQ(found->status, row.status);
        EXPECT_EQ(found->channel, row.channel);
        EXPECT_EQ(found->maximum, row.maximum);
        EXPECT_EQ(found->flags, row.flags);
    }

    std::vector<uint16_t> order;
    registry.declareAll([&](const ElementDefinition& definition) { order.push_back(definition.number); });
    EXPECT_EQ(order.size(), registry.size());
    // Elements are declared in ascending number, not in the order of adding: "Play" with 17 was
    // added last but comes first.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));

    EXPECT_TRUE(registry.dispatch(512, 7, 1));
    // 516 is "Select LED 3", whose shared callback records the handle with -1.
    EXPECT_TRUE(registry.dispatch(516, 9, 1));
    EXPECT_TRUE(registry.dispatch(521, 3, 1)); // registered, without a callback
    EXPECT_FALSE(registry.dispatch(600, 3, 1));
    // Only two calls are recorded: 521 has no callback and 600 is not registered.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{7, 1}, {9, -1}}));
}

TEST(ElementRegistryTest, AddingUnderANumberThatIsPresentReplacesTheDefinition) {
    ElementRegistry registry;
    registry.addElement("First", 30, 127, 1);
    registry.addElement("Second", 30, 1, 5);
    // The count stays at one because both definitions use number 30.
    ASSERT_EQ(registry.size(), 1u);
    EXPECT_EQ(registry.find(30)->name, "Second");
    EXPECT_EQ(registry.find(30)->flags, 5);
}

TEST(MeterThinningTest, FallingAndSteadyValuesPassOneInSevenRisesAndZeroAtOnce) {
    MeterThinning thinning;
    std::vector<int32_t> passed;
    for (const int32_t value : {50, 40, 40, 30, 20, 10, 5, 3, 0}) {
        if (thinning.pass(0, value)) {
            passed.push_back(value);
        }
    }
    // 50 passes as a rise; 40, 40, 30, 20, 10 and 5 are the six held values; 3 is the seventh and
    // passes; 0 passes whatever the count.
    EXPECT_EQ(passed, (std::vector<int32_t>{50, 3, 0}));
}

TEST(MeterThinningTest, ARiseDoesNotRestartTheCountAndChannelsAreApart) {
    MeterThinning thinning;
    std::vector<int32_t> passed;
    // Three held, a rise passes, three more held, the seventh held-or-passed value goes out.
    for (const int32_t value : {100, 90, 80, 70, 95, 90, 80, 70, 60}) {
        if (thinning.pass(3, value)) {
            passed.push_back(value);
        }
    }
    // The count stands at three when 95 passes, and 90, 80 and 70 bring it to six, so 60 goes out.
    // Had the rise restarted the count, 60 would have been held.
    EXPECT_EQ(passed, (std::vector<int32_t>{100, 95, 60}));
    EXPECT_TRUE(thinning.pass(4, 10)); // another channel starts afresh
    // Channels outside the range are refused before the counters are indexed, even for a value
    // that would pass as a rise.
    EXPECT_FALSE(thinning.pass(8, 10));
    EXPECT_FALSE(thinning.pass(-1, 10));
}

TEST(HostTextTest, TrimmingRemovesOuterWhiteSpaceOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"  Bass  ", "Bass"},
        {"\t\n\v\f\rLead Synth \r\n", "Lead Synth"},
        {"no change", "no change"},
        {"   ", ""},
        {"", ""},
        {" a  b ", "a  b"},
        {"\xA0x\xA0", "\xA0x\xA0"}, // bytes of other encodings are not white space in the classic locale
    };
    for (const auto& [text, trimmed] : cases) {
        EXPECT_EQ(trimText(text), trimmed) << text;
    }
}

TEST(HostTextTest, ThePagePatternAsksForAnInstrumentPageAtTheEnd) {
    // The pattern is searched for, so text may come before it, but it must reach the end of the
    // string. Its spaces before "Page" may be missing altogether, while the one after the dash is
    // required.
    const std::pair<const char*, bool> cases[] = {
        {"- Instr Page:1/3", true},
        {"Synth - Instr   Page:12/3", true},
        {"- InstrPage:1", true},
        {"- Instr Page:1/3 ", false}, // something after the digits
        {"- Instr Page:", false},
        {"- Instr Page:1a", false},
        {"- Insert Page:1", false},
        {"-Instr Page:1", false},
        {"- Instr\tPage:1", false}, // only spaces between
        {"", false},
    };
    for (const auto& [text, matches] : cases) {
        EXPECT_EQ(matchesPagePattern(text), matches) << text;
    }
    // The channel number goes into the text unchanged, so callers count from 1 where the host
    // does.
    EXPECT_EQ(parameterText(1, "fader"), "1:fader");
    EXPECT_EQ(parameterText(8, "dial"), "8:dial");
}

} // namespace
} // namespace OV::DawRemote

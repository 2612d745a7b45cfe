/*
 * Checks how plugin state is saved from a test effect and loaded back, in each of its forms.
 * Effects without chunk support are stored as a bank: a header, then each program's values and
 * name, then the current values. Effects with chunk support hand over their own data block, and
 * the maker's plugins can use vendor requests for it. The program and parameter contents live in
 * the shared control record, where a test prepares them before load() and inspects them after the
 * serializer has run.
 */
#include "OV/GP/MemoryStorage.h"
#include "OV/GP/Stream.h"
#include "OV/HOSTING/VST2/VST2Parts.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"
#include "TestEffectFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace OV::HOSTING;
using namespace OV::HOSTING::VST2;
using OV::HOSTING::Testing::TestEffectFixture;

// A bank written value by value, as a peer would.
class BankWriter {
public:
    // Appends the value's bytes as they lie in memory, without any conversion. Returning the
    // writer lets a bank be written as one chain in file order.
    BankWriter& i32(std::int32_t value) {
        append(&value, 4);
        return *this;
    }
    BankWriter& f32(float value) {
        append(&value, 4);
        return *this;
    }
    BankWriter& name(const std::u16string& text) {
        // The field has a fixed size, so a short name is filled up with zeros. A character takes
        // two bytes, and a text too long for the field is cut without a closing zero.
        std::uint8_t bytes[kBankNameBytes] = {};
        std::memcpy(bytes, text.data(), std::min(text.size() * 2, sizeof bytes));
        append(bytes, sizeof bytes);
        return *this;
    }
    PluginState state() const {
        PluginState result;
        result.assign(m_bytes.data(), m_bytes.size(), true, kStateParameterBank);
        return result;
    }
    std::size_t size() const { return m_bytes.size(); }
    void truncate(std::size_t bytes) { m_bytes.resize(bytes); }

private:
    void append(const void* data, std::size_t count) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
    }
    std::vector<std::uint8_t> m_bytes;
};

class VST2SerializerTests : public TestEffectFixture {
protected:
    // Every value is program + parameter / 100, for example 2.04 for program 2 and parameter 4, so
    // a value stored in the wrong place is noticed.
    void programsAndParameters(int programs, int parameters) {
        control->numPrograms = programs;
        control->numParams = parameters;
        for (int p = 0; p < programs; ++p) {
            std::snprintf(control->programs[p].name, sizeof control->programs[p].name, "Program %d", p);
            for (int v = 0; v < parameters; ++v)
                control->programs[p].values[v] = float(p) + float(v) / 100.0f;
        }
    }
};

TEST_F(VST2SerializerTests, BankOfThreeProgramsAndTenParametersIs330BytesAndRoundTrips) {
    programsAndParameters(3, 10);
    control->currentProgram = 1;
    auto plugin = load();
    // Made after loading, so the save has to ask the effect for its present values.
    control->programs[1].values[4] = 0.5f; // an edit of the current program
    PluginState state(kStateParameterBank);
    ASSERT_TRUE(plugin->serializer()->save(state));
    EXPECT_EQ(state.kind(), kStateParameterBank);
    EXPECT_TRUE(state.owned());
    // Three names of 50 bytes, ten values of 4 bytes for each of the three programs and once more
    // for the current values, and five header integers: 150 + 160 + 20 = 330.
    ASSERT_EQ(state.size(), 3u * 50 + 10 * 4 * 4 + 20);

    OV::GP::MemoryStorage storage;
    storage.open(state.data(), state.size());
    OV::GP::Stream stream(&storage);
    EXPECT_EQ(stream.readI32(), kBankTag);
    EXPECT_EQ(stream.readI32(), kBankProgramsLayout);
    EXPECT_EQ(stream.readI32(), 3);
    EXPECT_EQ(stream.readI32(), 1);
    EXPECT_EQ(stream.readI32(), 10);
    // The bank covers all programs, so the save must end with program 1 selected again and its
    // edited value untouched.
    EXPECT_EQ(control->currentProgram, 1) << "saving leaves the current program";
    EXPECT_EQ(control->programs[1].values[4], 0.5f);

    const auto saved = std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(state.data()),
                                                 static_cast<const std::uint8_t*>(state.data()) + state.size());
    // Puts parameter 4 of program 1 back to 1.04; the 0.5 expected below can then only come from
    // the bank.
    programsAndParameters(3, 10); // forget everything
    std::strcpy(control->programs[2].name, "Changed");
    control->currentProgram = 0;
    ASSERT_TRUE(plugin->serializer()->load(state));
    EXPECT_EQ(control->currentProgram, 1);
    EXPECT_EQ(control->programs[1].values[4], 0.5f);
    EXPECT_STREQ(control->programs[2].name, "Program 2");
    PluginState again(kStateParameterBank);
    ASSERT_TRUE(plugin->serializer()->save(again));
    // Comparing a second save byte for byte also covers the names and values that are not checked
    // one by one.
    EXPECT_EQ(std::memcmp(again.data(), saved.data(), saved.size()), 0);
}

TEST_F(VST2SerializerTests, AnEffectWithoutProgramsSavesOneUnnamedProgram) {
    programsAndParameters(0, 2);
    auto plugin = load();
    PluginState state(kStateParameterBank);
    ASSERT_TRUE(plugin->serializer()->save(state));
    // One name, two values for the program, the same two as current values, and the header: 50 +
    // 16 + 20 = 86 bytes.
    EXPECT_EQ(state.size(), 50u + 2 * 2 * 4 + 20);
}

TEST_F(VST2SerializerTests, ExtraStoredValuesAreSkippedAndLongNamesCut) {
    programsAndParameters(2, 10);
    auto plugin = load();
    BankWriter bank;
    // The header announces 2 programs, program 1 as current and 20 values each, twice what the
    // effect has. The loader must read over the surplus, or the names would be read from the wrong
    // place.
    bank.i32(kBankTag).i32(kBankProgramsLayout).i32(2).i32(1).i32(20);
    for (int p = 0; p < 2; ++p) {
        for (int v = 0; v < 20; ++v)
            bank.f32(float(v + 10 * p));
        bank.name(p == 0 ? u"A name of thirty characters.." : u"Second");
    }
    for (int v = 0; v < 20; ++v)
        bank.f32(float(100 + v));
    ASSERT_TRUE(plugin->serializer()->load(bank.state()));
    EXPECT_EQ(control->programs[0].values[9], 9.0f);
    // Program 1 was stored with 10 as its first value. The block of current values at the end of
    // the bank replaces it with 100.
    EXPECT_EQ(control->programs[1].values[0], 100.0f) << "current program 1 takes the current values";
    EXPECT_EQ(control->programs[1].values[9], 109.0f);
    EXPECT_EQ(control->programs[0].values[10], 0.0f) << "values beyond the effect's count are not set";
    EXPECT_STREQ(control->programs[0].name, "A name of thirty charact") << "24 characters";
    EXPECT_STREQ(control->programs[1].name, "Second");
}

TEST_F(VST2SerializerTests, ValuesOnlyLayout) {
    programsAndParameters(1, 3);
    auto plugin = load();
    BankWriter bank;
    // This layout has no programs or names, only a count and the values. Five are stored, and the
    // effect has room for the first three.
    bank.i32(kBankTag).i32(kBankValuesLayout).i32(5).f32(0.1f).f32(0.2f).f32(0.3f).f32(0.4f).f32(0.5f);
    ASSERT_TRUE(plugin->serializer()->load(bank.state()));
    EXPECT_EQ(control->programs[0].values[2], 0.3f);
    BankWriter negative;
    // A negative count is treated as having no values, and the load still succeeds.
    negative.i32(kBankTag).i32(kBankValuesLayout).i32(-4);
    EXPECT_TRUE(plugin->serializer()->load(negative.state()));
}

TEST_F(VST2SerializerTests, BadBanksAreRefused) {
    programsAndParameters(2, 4);
    auto plugin = load();
    BankWriter wrongTag;
    wrongTag.i32(0x12345678).i32(kBankValuesLayout).i32(0);
    EXPECT_FALSE(plugin->serializer()->load(wrongTag.state()));
    BankWriter wrongLayout;
    wrongLayout.i32(kBankTag).i32(0x41414141);
    EXPECT_FALSE(plugin->serializer()->load(wrongLayout.state()));
    BankWriter empty;
    EXPECT_FALSE(plugin->serializer()->load(empty.state()));

    // Counts that promise more than the data holds end at the data's end.
    BankWriter huge;
    // A single value follows the huge count. It is set before the data runs out, and the load then
    // reports failure.
    huge.i32(kBankTag).i32(kBankProgramsLayout).i32(-1).i32(0).i32(0x7FFFFFFF).f32(0.75f);
    EXPECT_FALSE(plugin->serializer()->load(huge.state()));
    EXPECT_EQ(control->programs[0].values[0], 0.75f) << "values read before the end stay set";
    BankWriter cut;
    // Two programs are announced, but the data stops after the first one's name. What was read
    // stays applied, so a refused bank can leave the effect partly changed.
    cut.i32(kBankTag).i32(kBankProgramsLayout).i32(2).i32(0).i32(4);
    cut.f32(1).f32(2).f32(3).f32(4).name(u"First");
    EXPECT_FALSE(plugin->serializer()->load(cut.state()));
    EXPECT_STREQ(control->programs[0].name, "First");
}

TEST_F(VST2SerializerTests, ChunkEffectsSaveTheirChunkByReferenceAndLoadIt) {
    control->flags |= effFlagsProgramChunks;
    control->chunkSize = 5;
    std::memcpy(control->chunk, "chunk", 5);
    auto plugin = load();
    PluginState state(kStateParameterBank);
    ASSERT_TRUE(plugin->serializer()->save(state));
    // The state was created as a parameter bank, yet the effect's chunk flag decides and the kind
    // is changed on saving.
    EXPECT_EQ(state.kind(), kStateChunk);
    // The state points into the effect's memory and does not own it, so it can be used only as
    // long as the effect keeps that chunk.
    EXPECT_EQ(state.data(), control->chunk) << "not copied";
    EXPECT_FALSE(state.owned());
    // All three kinds reach the effect as a chunk here, the sound kind included, because this
    // effect does not support sound.
    for (const std::int32_t kind : {kStateChunk, kStateReadAsChunk, kStateOVSound}) {
        PluginState loaded;
        loaded.assign("abc", 3, true, kind);
        // Cleared for each kind, so the size checked below comes from this load and not from the
        // one before.
        control->loadedChunkSize = 0;
        EXPECT_TRUE(plugin->serializer()->load(loaded)) << kind;
        EXPECT_EQ(control->loadedChunkSize, 3);
        EXPECT_EQ(std::memcmp(control->loadedChunk, "abc", 3), 0);
    }
    PluginState none;
    none.assign("abc", 3, true, 3);
    EXPECT_FALSE(plugin->serializer()->load(none));
    control->chunkSize = 0;
    EXPECT_FALSE(plugin->serializer()->save(state)) << "an empty chunk is no state";
}

TEST_F(VST2SerializerTests, IntegrationStandardAndSoundStatesGoThroughTheirRequests) {
    std::strcpy(control->vendor, "Orvanta Keys");
    // Together with the maker's vendor name, the pointer and the flag give sound support. They
    // must be set before load().
    control->soundPointer = 0x1000;
    control->soundFlag = 1;
    control->chunkSize = 4;
    std::memcpy(control->chunk, "odss", 4);
    auto plugin = load();
    ASSERT_TRUE(plugin->supportsOVSound());
    for (const std::int32_t kind : {kStateODS, kStateOVSound}) {
        PluginState state(kind);
        ASSERT_TRUE(plugin->serializer()->save(state)) << kind;
        EXPECT_EQ(state.kind(), kind);
        EXPECT_EQ(state.data(), control->chunk);
        EXPECT_EQ(state.size(), 4u);
        PluginState back;
        back.assign("xyz", 3, true, kind);
        control->loadedChunkSize = 0;
        EXPECT_TRUE(plugin->serializer()->load(back)) << kind;
        // The data arrived although effSetChunk was never called, as the count after the loop
        // shows, so it went through the vendor requests.
        EXPECT_EQ(control->loadedChunkSize, 3);
    }
    EXPECT_EQ(control->calls[effSetChunk], 0) << "the sound state of a supporting plug-in is no chunk";
}

} // namespace

// Debian's Linux VST2 plug-ins as test subjects; each test skips when its package is not installed.

#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/PluginDiscovery.h"
#include "OV/HOSTING/VST2/VST2Discovery.h"
#include "OV/HOSTING/VST2/VST2Parts.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace OV::HOSTING;
using namespace OV::HOSTING::VST2;

// These plug-ins keep memory they never free (in their own code, unloaded by the time the leak check runs); under
// AddressSanitizer the leak check leaves out what is allocated while a test runs. The host's own paths are checked
// for leaks with the test effects.
class DebianPluginTests : public ::testing::Test {
#if defined(__SANITIZE_ADDRESS__)
    // As a member it lives from the fixture's construction to its destruction, so it spans the
    // whole test body.
    __lsan::ScopedDisabler m_leaksOfThePlugins;
#endif
};

// The ".so" files that the package installed, in dpkg's order; none when it is not installed.
std::vector<std::filesystem::path> packageLibraries(const std::string& package) {
    std::vector<std::filesystem::path> files;
    // The error text is discarded; a package that is not installed just yields no lines.
    const std::string command = "dpkg -L " + package + " 2>/dev/null";
    // The stream must be closed with pclose, not fclose, which also waits for the command to end.
    // A null pipe is never passed to the deleter.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        return files;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::string path(line);
        // fgets keeps the line end, which would make the suffix test below fail.
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
            path.pop_back();
        // dpkg also lists directories and other files, so the name alone is not enough.
        if (path.ends_with(".so") && std::filesystem::is_regular_file(path))
            files.emplace_back(path);
    }
    return files;
}

// Compares the file name alone, so the install folder doesn't matter. The empty path returned for
// no match is what REQUIRE_FILE tests.
std::filesystem::path packageLibrary(const std::string& package, const std::string& fileName) {
    for (const auto& file : packageLibraries(package))
        if (file.filename() == fileName)
            return file;
    return {};
}

// GTEST_SKIP returns from the enclosing function, so this works only directly in a test body or
// another function returning void. The caller writes the closing semicolon.
#define REQUIRE_FILE(path, package)                                                                                    \
    if ((path).empty())                                                                                                \
    GTEST_SKIP() << package << " is not installed (scripts/packages.txt)"

// Energy of the output of a block run after an impulse, the impulse block included.
double impulseTailEnergy(VST2Plugin& plugin, int blocks, std::uint32_t frames) {
    // Requires processing parts with an input and an output pin 0, and at least one frame, because
    // the impulse is written to the first sample. Only the first bus of each direction gets
    // buffers.
    PluginProcessing& processing = *plugin.processing();
    const auto inputs = std::size_t(processing.pin(kPinInputs, 0)->channelCount());
    const auto outputs = std::size_t(processing.pin(kPinOutputs, 0)->channelCount());
    std::vector<std::vector<float>> in(inputs, std::vector<float>(frames)), out(outputs, std::vector<float>(frames));
    // The pins store these pointers, not the samples, so the channel vectors must not be resized
    // while blocks run.
    std::vector<float*> inPointers, outPointers;
    for (auto& channel : in)
        inPointers.push_back(channel.data());
    for (auto& channel : out)
        outPointers.push_back(channel.data());
    // Rate, block size and buffers are all set before audio starts, and the same buffers serve
    // each block.
    processing.setSampleRate(48000.0f);
    processing.setBlockSize(frames);
    processing.pin(kPinInputs, 0)->setBuffers(frames, inPointers.data());
    processing.pin(kPinOutputs, 0)->setBuffers(frames, outPointers.data());
    processing.startAudio();
    EventList events;
    // The context keeps its defaults and is not advanced: 120 beats per minute, transport stopped,
    // position 0.
    ProcessContext context;
    double tail = 0.0;
    for (int block = 0; block < blocks; ++block) {
        // Clearing in each round removes the impulse again after block 0, so later blocks get
        // silence.
        for (auto& channel : in)
            std::fill(channel.begin(), channel.end(), 0.0f);
        if (block == 0)
            for (auto& channel : in)
                channel[0] = 1.0f;
        processing.process(events, context);
        // Block 0 is not summed, so the impulse passing straight through does not count. With 40
        // blocks of 512 frames, the sum covers blocks 1 to 39, which is 19968 samples per output
        // channel.
        if (block > 0)
            for (const auto& channel : out)
                for (const float sample : channel)
                    tail += double(sample) * sample;
    }
    processing.stopAudio();
    return tail;
}

TEST_F(DebianPluginTests, EachLspFileWithAnEntryPointGivesOneDescriptor) {
    const auto files = packageLibraries("lsp-plugins-vst");
    if (files.empty())
        GTEST_SKIP() << "lsp-plugins-vst is not installed (scripts/packages.txt)";
    int withEntry = 0;
    int withoutEntry = 0;
    for (const auto& file : files) {
        // Discovery reports a failed load on the error stream and returns an empty list, so the
        // test needs both the text and the list. The capture is restarted for each file, which
        // ties a message to its file.
        testing::internal::CaptureStderr();
        const PluginDescriptorList found = discoverPluginsInFile(file, {"OV FxcensusApp", 0});
        const std::string written = testing::internal::GetCapturedStderr();
        if (file.filename().string().starts_with("lsp-plugins-vst2-")) {
            // The core library that the plug-in files load: no entry point of its own.
            ++withoutEntry;
            EXPECT_TRUE(found.empty());
            EXPECT_THAT(written, testing::MatchesRegex(
                                     "Error while discovering VST2 plugins in \"" + file.string() +
                                     "\", exception: libs/ovhosting/VST2/src/VST2Plugin\\([0-9]+\\): "
                                     "GetProcAddress\\(\\.\\.\\.\\) failed\\. Neither 'VSTPluginMain' nor 'main' not "
                                     "found\\.\n"));
            continue;
        }
        ++withEntry;
        // An assertion that stops the test, because the lines below read the first entry.
        ASSERT_EQ(found.size(), 1u) << file << ": " << written;
        EXPECT_NE(dynamic_cast<const VST2PluginDescriptor&>(*found[0]).uid.id, 0u) << file;
        // The expected name is the file name without its extension, as the descriptor's
        // constructor sets it.
        EXPECT_EQ(found[0]->name, file.stem().string());
    }
    // Exactly one core library is expected, so a package with none or with two fails here.
    EXPECT_EQ(withoutEntry, 1);
    EXPECT_GT(withEntry, 100);
}

TEST_F(DebianPluginTests, DragonflyLoadsThroughMainAndAnImpulseLeavesATail) {
    const auto file = packageLibrary("dragonfly-reverb-vst", "DragonflyRoomReverb-vst.so");
    REQUIRE_FILE(file, "dragonfly-reverb-vst");
    // Built from the path alone, so this test loads the plug-in without going through discovery.
    VST2PluginDescriptor descriptor(file);
    VST2Plugin plugin(descriptor, {"OV vst2probe", 0});
    EXPECT_FALSE(plugin.name().empty());
    EXPECT_NE(plugin.getUniqueId(), 0);
    // The input is silent after the first block, so energy above this small threshold must come
    // from the plug-in itself.
    EXPECT_GT(impulseTailEnergy(plugin, 40, 512), 1e-6);
}

TEST_F(DebianPluginTests, ZynAddSubFXValidatesAsAnInstrumentTakingMidi) {
    const auto file = packageLibrary("zynaddsubfx-vst", "ZynAddSubFX.so");
    REQUIRE_FILE(file, "zynaddsubfx-vst");
    const PluginDescriptorList found = discoverPluginsInFile(file, {});
    ASSERT_EQ(found.size(), 1u);
    // The category flags and the version are read from the list that revalidation returns, not
    // from the first discovery.
    const PluginDescriptorList validated = revalidateDescriptor(*found[0]);
    ASSERT_EQ(validated.size(), 1u);
    // Compares for equality, so a further category flag would fail the test as well as a missing
    // one.
    EXPECT_EQ(validated[0]->categoryFlags, kCategoryInstrument | kCategoryMidiInput);
    EXPECT_GE(validated[0]->vstVersion, 2000u);
}

TEST_F(DebianPluginTests, AChunkPluginSavesItsChunkAndLoadsItBack) {
    // The first plug-in that reports program chunks is used, whichever package it comes from. Each
    // candidate is loaded only for this question and loaded anew below.
    std::filesystem::path chunkFile;
    for (const char* package : {"dragonfly-reverb-vst", "zynaddsubfx-vst"}) {
        for (const auto& file : packageLibraries(package)) {
            VST2PluginDescriptor descriptor(file);
            VST2Plugin plugin(descriptor, {});
            if (plugin.hasProgramChunks()) {
                chunkFile = file;
                break;
            }
        }
        // The break above leaves only the inner loop; this one stops the search through the
        // packages.
        if (!chunkFile.empty())
            break;
    }
    REQUIRE_FILE(chunkFile, "a Debian plug-in with program chunks");
    VST2PluginDescriptor descriptor(chunkFile);
    VST2Plugin plugin(descriptor, {});
    // Asks for a parameter bank on purpose: a plug-in with program chunks answers with a chunk,
    // and the state's kind must say so.
    PluginState state(kStateParameterBank);
    ASSERT_TRUE(plugin.serializer()->save(state)) << chunkFile;
    EXPECT_EQ(state.kind(), kStateChunk);
    PluginState copy;
    // An owned copy keeps the saved bytes independent of the first state's buffer while they are
    // loaded back.
    copy.assign(state.data(), state.size(), true, state.kind());
    EXPECT_TRUE(plugin.serializer()->load(copy));
    PluginState again(kStateParameterBank);
    ASSERT_TRUE(plugin.serializer()->save(again));
    // Only the sizes are compared, so the test does not demand that the plug-in write identical
    // bytes twice.
    EXPECT_EQ(again.size(), copy.size());
}

TEST_F(DebianPluginTests, EachLoadsAndUnloadsRepeatedlyInOneProcess) {
    std::vector<std::filesystem::path> files;
    for (const auto& [package, name] : {std::pair{"lsp-plugins-vst", "comp-delay-stereo.so"},
                                        std::pair{"dragonfly-reverb-vst", "DragonflyHallReverb-vst.so"},
                                        std::pair{"zynaddsubfx-vst", "ZynAddSubFX.so"}}) {
        const auto file = packageLibrary(package, name);
        // Packages that are not installed are left out, and the test skips only when none of the
        // three files is found.
        if (!file.empty())
            files.push_back(file);
    }
    if (files.empty())
        GTEST_SKIP() << "none of the Debian VST2 packages is installed (scripts/packages.txt)";
    // The rounds are outermost, so different plug-ins alternate instead of one being reloaded five
    // times in a row. With all three files that makes 15 loads.
    for (int round = 0; round < 5; ++round) {
        for (const auto& file : files) {
            VST2PluginDescriptor descriptor(file);
            // Declared after the descriptor, so it is destroyed first, at the end of each pass and
            // before the next file loads.
            VST2Plugin plugin(descriptor, {});
            // A sum of squares is never negative, so this can fail only for a result that is not a
            // number. The call is here mainly to run audio between loading and unloading.
            EXPECT_GT(impulseTailEnergy(plugin, 2, 256), -1.0) << file;
        }
    }
}

} // namespace

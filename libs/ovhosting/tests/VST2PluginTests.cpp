/*
 * Drives VST2 loading, the host callback and the vendor extension negotiation against small test
 * effect libraries. A test writes the wished behaviour into the shared control record, calls
 * load() to create the plugin, and then reads call counters and recorded values back from the same
 * record. The opposite direction, an effect calling the host, is played by ask(), with either the
 * last created effect or null as the caller. What the effect reports while loading must be in
 * control before load(); later changes affect only later calls. The callback hooks and the locale
 * are set through free functions, so they are not tied to one plugin.
 */
#include "OV/GP/Init.h"
#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/VST2/VST2Parts.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"
#include "OV/TestSupport/TestPaths.h"
#include "TestEffectFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

using namespace OV::HOSTING;
using namespace OV::HOSTING::VST2;
using OV::HOSTING::Testing::TestEffectFixture;
using OV::HOSTING::Testing::testEffectPath;

// Gives the message of a failed load, or a text that none of the expected endings match when the
// load succeeds. The plugin is a local of the try block, so it is already destroyed when the
// function returns. An exception of another type passes through and fails the test.
std::string loadError(const std::filesystem::path& path) {
    try {
        VST2PluginDescriptor descriptor(path);
        VST2Plugin plugin(descriptor, {});
    } catch (const plugin_error& error) {
        return error.what();
    }
    return "(loaded)";
}

// RTLD_NOLOAD makes dlopen return a handle only for a library that is already in the process, so
// the probe itself never loads anything. A successful probe still adds a reference, which dlclose
// gives back; otherwise asking would keep the library loaded.
bool isLoaded(const std::filesystem::path& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        ::dlclose(handle);
    return handle != nullptr;
}

TEST(VST2LoadTests, FailuresThrowTheirMessageFromTheVST2SourceAndFreeTheLibrary) {
    // The prefix ends at the opening bracket and the expected endings begin at the closing one, so
    // what stands between the brackets is left open.
    const std::string prefix = "libs/ovhosting/VST2/src/VST2Plugin(";
    EXPECT_THAT(loadError({}), testing::StartsWith(prefix));
    EXPECT_THAT(loadError({}), testing::EndsWith("): VST2 plugin descriptor has empty filename."));
    const auto missing = std::filesystem::path(OV_TEST_PLUGIN_DIR) / "Missing.so";
    EXPECT_THAT(loadError(missing), testing::EndsWith("): LoadLibraryW( " + missing.string() + " ) failed."));
    // This library opens but has no entry point, so a handle exists when the load fails. That is
    // what gives the isLoaded check below its meaning; a missing file would never have had a
    // handle to free.
    const auto noEntry = testEffectPath("TestEffectNoEntry.so");
    EXPECT_THAT(loadError(noEntry),
                testing::EndsWith("): GetProcAddress(...) failed. Neither 'VSTPluginMain' nor 'main' not found."));
    EXPECT_FALSE(isLoaded(noEntry)) << "the library is freed before the throw";
}

class VST2PluginTests : public TestEffectFixture {};

TEST_F(VST2PluginTests, EntryResultsThatAreNoEffectFailToLoad) {
    control->entryResult = TestEffect::EntryResult::Null;
    EXPECT_THAT(loadError(path()), testing::EndsWith("): Loading VST2 plugin from entryPoint failed."));
    // loadError creates a new plugin on each call, so the changed setting takes effect without a
    // reset in between.
    control->entryResult = TestEffect::EntryResult::BadMagic;
    EXPECT_THAT(loadError(path()), testing::EndsWith("): VST2 plugin could not be identified."));
    // The count covers both failures: an effect that is null or has the wrong magic is turned down
    // before any effOpen is sent to it.
    EXPECT_EQ(control->calls[effOpen], 0);
}

TEST_F(VST2PluginTests, AFileExportingOnlyMainLoads) {
    // The fixture must be switched to the other library first, because load() is given no path.
    open(testEffectPath("TestEffectMain.so"));
    auto plugin = load();
    EXPECT_EQ(plugin->name(), "Test Effect");
    EXPECT_EQ(plugin->format(), 1u);
    EXPECT_EQ(control->calls[effOpen], 1);
}

TEST_F(VST2PluginTests, VendorComesFromTheEffectOnlyWhenTheDescriptorHasNone) {
    auto asked = load();
    EXPECT_EQ(asked->vendor(), "Test Vendor");
    EXPECT_EQ(control->calls[effGetVendorString], 1);
    // The first plugin is still alive and the counters run on across loads, so a count that stays
    // at 1 shows that this second load sent no vendor request.
    auto kept = load("Stored Vendor");
    EXPECT_EQ(kept->vendor(), "Stored Vendor");
    EXPECT_EQ(control->calls[effGetVendorString], 1) << "a stored vendor text is not asked for again";
}

TEST_F(VST2PluginTests, OpensOnLoadAndClosesAndUnloadsOnDestruction) {
    // The bits are added to the flags already present rather than replacing them, and they are set
    // before load() so that the created effect carries them.
    control->flags |= effFlagsIsSynth | effFlagsProgramChunks;
    control->uniqueID = 0x41424344;
    {
        auto plugin = load();
        EXPECT_EQ(control->liveEffects, 1);
        // The effect's reserved field holds the address of its plugin, which gives code that has
        // only the AEffect a way to the plugin object.
        EXPECT_EQ(reinterpret_cast<VST2Plugin*>(control->lastEffect->resvd1), plugin.get());
        EXPECT_TRUE(plugin->isInstrument());
        EXPECT_TRUE(plugin->hasProgramChunks());
        EXPECT_EQ(plugin->getUniqueId(), 0x41424344);
        EXPECT_EQ(plugin->vstVersion(), 2400);
    }
    // The scope has ended and the plugin is destroyed. Its effect was closed once and is no longer
    // counted as live, and the control record must still be readable at this point.
    EXPECT_EQ(control->calls[effClose], 1);
    EXPECT_EQ(control->liveEffects, 0);
}

TEST_F(VST2PluginTests, AnEffectThatThrowsAnswersZero) {
    auto plugin = load();
    // Armed only after load(), so that loading runs undisturbed. The exception must not leave
    // vstVersion(), which turns it into the answer 0.
    control->throwOnOpcode = effGetVstVersion;
    EXPECT_EQ(plugin->vstVersion(), 0);
}

// An effect may call the host from inside its entry point, when no AEffect exists that could lead
// to a plugin. The test effect records what it is told at that moment, and the answers have to
// come from the descriptor and host identity of the plugin under construction.
TEST_F(VST2PluginTests, EffectsAskingBeforeTheirRecordExistsGetTheCreatingPluginsValues) {
    VST2PluginDescriptor member = descriptor();
    member.uid.id = 0x5368656C;
    // The name is longer than the buffer on purpose: of the 100 characters 63 arrive, followed by
    // the closing zero.
    const std::string longProduct(100, 'p');
    VST2Plugin plugin(member, HostIdentity{longProduct, 7});
    EXPECT_EQ(control->currentIdAtEntry, 0x5368656C);
    EXPECT_EQ(std::string(control->productAtEntry), std::string(63, 'p')) << "63 bytes and a zero fit the buffer";
    EXPECT_EQ(currentShellId(), 0x5368656C);
    // A null effect is still answered after construction, here with the 7 given in the host
    // identity.
    EXPECT_EQ(ask(nullptr, audioMasterGetVendorVersion), 7);
}

TEST_F(VST2PluginTests, CallbackAnswersForAnyEffect) {
    auto plugin = load();
    struct Case {
        std::int32_t opcode;
        std::intptr_t answer;
    };
    // These are the answers that need no setup beyond a loaded plugin. The last row is an opcode
    // without an answer of its own, which gives 0.
    for (const Case c :
         {Case{audioMasterVersion, 2400}, Case{audioMasterWantMidi, 1}, Case{audioMasterGetParameterQuantization, 1},
          Case{audioMasterWillReplaceOrAccumulate, 1}, Case{audioMasterGetNumAutomatableParameters, 32767},
          Case{audioMasterGetCurrentProcessLevel, 2}, Case{audioMasterSizeWindow, 1}, Case{99, 0}}) {
        EXPECT_EQ(ask(control->lastEffect, c.opcode), c.answer) << c.opcode;
    }
    char vendor[64] = {};
    EXPECT_EQ(ask(nullptr, audioMasterGetVendorString, 0, 0, vendor), 1);
    EXPECT_STREQ(vendor, "Orvanta");
}

TEST_F(VST2PluginTests, CanDoIsExactAndCaseSensitive) {
    for (const char* text : {"sendVstTimeInfo", "sendVstEvents", "sendVstMidiEvent", "shellCategory", "supplyIdle",
                             "sizeWindow", "OVZVPIVendorSpecificCallbacks"})
        EXPECT_EQ(ask(nullptr, audioMasterCanDo, 0, 0, const_cast<char*>(text)), 1) << text;
    // The near misses differ by one capital letter, by one trailing space, or name the receiving
    // direction. None may be accepted, so the comparison covers the whole text.
    for (const char* text : {"SendVstEvents", "sendVstEvents ", "receiveVstEvents", ""})
        EXPECT_EQ(ask(nullptr, audioMasterCanDo, 0, 0, const_cast<char*>(text)), 0) << text;
    // No text is passed at all, and the callback has to answer 0 instead of reading one.
    EXPECT_EQ(ask(nullptr, audioMasterCanDo), 0);
}

TEST_F(VST2PluginTests, VendorRequestsGoToTheHooks) {
    std::vector<std::uint16_t> codes;
    // The hook refers to the local vector, so it must be removed before the test ends; a later
    // vendor call would otherwise write to a dead object.
    setVendorSpecificHook([&](std::uint16_t code, void*, std::int64_t) {
        codes.push_back(code);
        return true;
    });
    // The index combines a request tag with a code. The callback checks the tag, takes it apart
    // again and hands the hook the bare code 5.
    EXPECT_EQ(ask(nullptr, audioMasterVendorSpecific, odsIndex(kODSFromPlugin, 5), 0), 1);
    EXPECT_EQ(ask(nullptr, audioMasterVendorSpecific, odsIndex(kODSQuery, 5), 0), 0) << "only 'QD' requests";
    // A single entry shows that the query above was refused before the hook was reached, not by
    // the hook's own answer.
    EXPECT_THAT(codes, testing::ElementsAre(5));
    EXPECT_EQ(ask(nullptr, audioMasterVendorSpecific, odsIndex(kODSRequest, 0x32), 16), 0) << "no request hook";
    setVendorRequestHook([](std::uint16_t, void*, std::int64_t) { return true; });
    EXPECT_EQ(ask(nullptr, audioMasterVendorSpecific, odsIndex(kODSRequest, 0x32), 16), 1);
    setVendorRequestHook(nullptr);
    setVendorSpecificHook(nullptr);
    EXPECT_EQ(ask(nullptr, audioMasterVendorSpecific, odsIndex(kODSFromPlugin, 5), 0), 0);
    EXPECT_EQ(ask(nullptr, audioMasterCanDo, 0, 0, const_cast<char*>("OVZVPIVendorSpecificCallbacks")), 0);
    // Leaves a hook installed that captures nothing. The vendor callback text is answered with 1
    // only while such a hook is set, and CanDoIsExactAndCaseSensitive expects that 1.
    setVendorSpecificHook([](std::uint16_t, void*, std::int64_t) { return true; });
}

// The language is worked out on the first ask and then kept, so the later change to DEU has no
// effect. An ask under another locale before this one could fix a different answer; no other test
// here asks for the language.
TEST_F(VST2PluginTests, LanguageKeepsItsFirstAnswer) {
    OV::GP::setGPLocale("FRA");
    EXPECT_EQ(ask(nullptr, audioMasterGetLanguage), 3);
    OV::GP::setGPLocale("DEU");
    EXPECT_EQ(ask(nullptr, audioMasterGetLanguage), 3);
}

// Writes every notification into one text, so a single comparison checks the order as well as the
// contents. std::to_string prints six decimals, which is why 0.25 appears as 0.250000.
class RecordingListener : public ParameterListener {
public:
    void beginEdit(std::int32_t index) override { log += "begin " + std::to_string(index) + ";"; }
    void valueChanged(std::int32_t index, double value) override {
        log += "value " + std::to_string(index) + "=" + std::to_string(value) + ";";
    }
    void endEdit(std::int32_t index) override { log += "end " + std::to_string(index) + ";"; }
    void parametersChanged() override { log += "changed;"; }
    std::string log;
};

TEST_F(VST2PluginTests, EditsAndDisplayUpdatesReachTheListener) {
    auto plugin = load();
    RecordingListener listener;
    plugin->parameters()->setListener(&listener);
    AEffect* effect = control->lastEffect;
    EXPECT_EQ(ask(effect, audioMasterBeginEdit, 2), 0);
    // 1.5 lies above the parameter range and reaches the listener as 1.000000, while 0.25 passes
    // unchanged.
    EXPECT_EQ(ask(effect, audioMasterAutomate, 2, 0, nullptr, 1.5f), 0);
    EXPECT_EQ(ask(effect, audioMasterAutomate, 2, 0, nullptr, 0.25f), 0);
    EXPECT_EQ(ask(effect, audioMasterEndEdit, 2), 0);
    EXPECT_EQ(listener.log, "begin 2;value 2=1.000000;value 2=0.250000;end 2;");

    listener.log.clear();
    // An update request from the effect only marks that something changed; the listener hears of
    // it on a flush. While suspended the request is still answered with 1, but the flush delivers
    // nothing.
    plugin->parameters()->suspendDisplayUpdates();
    EXPECT_EQ(ask(effect, audioMasterUpdateDisplay), 1);
    plugin->parameters()->flushDisplayUpdate();
    EXPECT_EQ(listener.log, "") << "suspended";
    plugin->parameters()->resumeDisplayUpdates();
    EXPECT_EQ(ask(effect, audioMasterUpdateDisplay), 1);
    plugin->parameters()->flushDisplayUpdate();
    // The second flush finds nothing pending. Two requests and three flushes therefore end in one
    // "changed;".
    plugin->parameters()->flushDisplayUpdate();
    EXPECT_EQ(listener.log, "changed;");
}

TEST_F(VST2PluginTests, TransportAndFormatAnswersComeFromTheProcessingPart) {
    auto plugin = load();
    AEffect* effect = control->lastEffect;
    // The half shows where precision is kept: the callback returns an integer and cuts 48000.5 to
    // 48000, while the effect and the time record get the full value.
    plugin->processing()->setSampleRate(48000.5f);
    plugin->processing()->setBlockSize(256);
    EXPECT_EQ(ask(effect, audioMasterGetSampleRate), 48000);
    EXPECT_EQ(ask(effect, audioMasterGetBlockSize), 256);
    EXPECT_EQ(control->sampleRate, 48000.5f);
    EXPECT_EQ(control->blockSize, 256);
    // The callback returns an address as an integer. It must be the processing part's own record,
    // so that the effect sees the values maintained there.
    auto* time = reinterpret_cast<VstTimeInfo*>(ask(effect, audioMasterGetTime));
    EXPECT_EQ(time, plugin->vst2Processing()->timeInfo());
    EXPECT_EQ(time->sampleRate, 48000.5);
}

TEST_F(VST2PluginTests, IdleRunsTheEffectsIdleOnlyBelowVersion2400) {
    control->vstVersion = 2300;
    auto plugin = load();
    EXPECT_EQ(ask(control->lastEffect, audioMasterIdle), 1);
    EXPECT_EQ(control->calls[effIdle], 1);
    EXPECT_EQ(control->calls[effEditIdle], 1);
    // Changed on the running plugin without a new load. Since effIdle then stays at 1, the version
    // is asked for at idle time and not remembered from loading.
    control->vstVersion = 2400;
    EXPECT_EQ(ask(control->lastEffect, audioMasterIdle), 1);
    EXPECT_EQ(control->calls[effIdle], 1);
}

// The integration-standard negotiation: which requests go out and whether the extensions end up active.
TEST_F(VST2PluginTests, ExtensionNegotiation) {
    // The fields from vendor to flag are written into control as the effect's side of the
    // negotiation; odsPlugin, active and requests are the expected outcome.
    struct Case {
        const char* vendor;
        std::intptr_t callbacksAnswer;
        std::uint64_t version;
        bool accept;
        std::uint8_t flag;
        bool odsPlugin;
        bool active;
        int requests; // 'OV' 0x20 and 'ov' 0x20 sent
    };
    const Case cases[] = {
        {"Test Vendor", 0, 8, true, 0, false, false, 0},  // neither asked nor the maker's: nothing is sent
        {"Test Vendor", 1, 7, true, 0, false, false, 0},  // version 7: no request
        {"Test Vendor", 1, 8, false, 0, false, false, 1}, // refused
        {"Test Vendor", 1, 8, true, 0, false, true, 1},   // accepted
        {"Test Vendor", 1, 8, true, 1, false, true, 2},   // accepted, and the effect wants the send
        {"Orvanta Keys", 0, 7, true, 0, true, true, 0},   // the maker's plug-ins are always active
        {"orvanta keys", 0, 8, true, 0, false, false, 0}, // the maker's name is case-sensitive
    };
    for (const Case& c : cases) {
        // Without the reset, the recorded vendor calls and settings of one row would be counted in
        // the next. The previous row's plugin is gone by now, as it lives only inside the loop
        // body.
        reset();
        std::strcpy(control->vendor, c.vendor);
        control->odsCallbacksAnswer = c.callbacksAnswer;
        control->odsVersion = c.version;
        control->odsAccept = c.accept;
        control->odsFlag = c.flag;
        auto plugin = load();
        EXPECT_EQ(plugin->isODSPlugin(), c.odsPlugin) << c.vendor << " " << c.version;
        EXPECT_EQ(plugin->isODSActive(), c.active) << c.vendor << " " << c.version;
        int requests = 0;
        // Vendor calls with other codes are ignored. In the row with flag 1, one request and one
        // send are found, which makes 2.
        for (int i = 0; i < control->vendorCallCount; ++i) {
            const auto& call = control->vendorCalls[i];
            if (call.index == odsIndex(kODSRequest, 0x20))
                ++requests;
            if (call.index == odsIndex(kODSSend, 0x20)) {
                ++requests;
                EXPECT_EQ(call.value, 8);
            }
        }
        EXPECT_EQ(requests, c.requests) << c.vendor << " " << c.version;
        EXPECT_EQ(plugin->odsRequest(1, nullptr, 0), false) << "the effect answers 0 to other requests";
    }
}

TEST_F(VST2PluginTests, RequestsAreNotSentWhileTheExtensionsAreInactive) {
    auto plugin = load();
    // Checked first, because the refusals below prove nothing if the extensions are active.
    ASSERT_FALSE(plugin->isODSActive());
    void* pointer = nullptr;
    bool flag = false;
    EXPECT_FALSE(plugin->odsQuery(48, &pointer, &flag));
    EXPECT_FALSE(plugin->odsSend(8, nullptr, 0));
    // The count also covers loading, so neither the negotiation nor the two calls above reached
    // the effect.
    EXPECT_EQ(control->calls[effVendorSpecific], 0);
}

TEST_F(VST2PluginTests, SoundSupportNeedsTheMakersPluginAPointerAndTheFlag) {
    struct Case {
        const char* vendor;
        std::uint64_t pointer;
        std::uint8_t flag;
        bool supported;
    };
    // The first row meets all three conditions and each later row takes one away: the pointer, the
    // flag, the maker's vendor name.
    for (const Case c : {Case{"Orvanta Keys", 0x1000, 1, true}, Case{"Orvanta Keys", 0, 1, false},
                         Case{"Orvanta Keys", 0x1000, 0, false}, Case{"Other", 0x1000, 1, false}}) {
        reset();
        std::strcpy(control->vendor, c.vendor);
        // With these three settings the negotiation succeeds for the vendor "Other" too, so its
        // row shows that active extensions alone do not give sound support.
        control->odsCallbacksAnswer = 1;
        control->odsVersion = 8;
        control->odsAccept = true;
        control->soundPointer = c.pointer;
        control->soundFlag = c.flag;
        EXPECT_EQ(load()->supportsOVSound(), c.supported) << c.vendor << " " << c.pointer << " " << int(c.flag);
    }
}

} // namespace

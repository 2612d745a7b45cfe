/*
 * Tests the script splitter, sessions that load a real module and run scripts against it, the
 * modules' factories, and the built remotehost program. The session tests hand a Transcript to a
 * RemoteSession, load a module and judge the session's error or the recorded lines. Scripts that
 * reach a surface keep one order, ports, detector, detect, surface, activate, because a step is
 * refused or finds nothing when the one before it is left out. The Transcript is declared before
 * its session, so that it outlives it.
 */
#include "remotehost/RemoteSession.h"

#include "cubasekit/KitText.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>

namespace OV::RemoteHost {
namespace {

using namespace Steinberg;

const std::string kModules[] = {OV_S_SERIES_MODULE, OV_AM_SERIES_MODULE};

// Compares whole lines, so a line that merely contains the wanted text does not count.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ScriptLineTest, WordsQuotedTextsEscapesAndComments) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(splitScriptLine(R"(  value "Track Volume 3"  100 # a comment)", words, error));
    EXPECT_EQ(words, (std::vector<std::string>{"value", "Track Volume 3", "100"}));
    ASSERT_TRUE(splitScriptLine(R"(text mixer 896 "say \"hi\" \\ \xE9\xF7")", words, error));
    // In the raw literal above the escapes reach the splitter as typed characters; here the
    // compiler turns them into the quotes, the backslash and the bytes E9 and F7 that the splitter
    // must produce.
    EXPECT_EQ(words.back(), "say \"hi\" \\ \xE9\xF7");
    ASSERT_TRUE(splitScriptLine("# only a comment", words, error));
    // The vector still held the words of the line before, so this also proves that a line without
    // words empties it.
    EXPECT_TRUE(words.empty());
    EXPECT_FALSE(splitScriptLine(R"(layer "Mute Layer)", words, error));
    EXPECT_EQ(error, "a quoted text is not closed");
    EXPECT_FALSE(splitScriptLine(R"(layer "\q")", words, error));
    // A \x escape needs two hex digits; here the closing quote follows the first.
    EXPECT_FALSE(splitScriptLine(R"(layer "\x4")", words, error));
}

TEST(RemoteSessionTest, BadLinesAreRefusedWithTheirLineNumber) {
    Transcript transcript;
    RemoteSession session(transcript, nullptr);
    ASSERT_TRUE(session.loadModule(OV_S_SERIES_MODULE)) << session.error();
    const std::pair<const char*, const char*> cases[] = {
        {"activate", "line 1: no surface: run surface first"},
        {"classes\nsurface", "line 2: no device is bound to a port pair: run detect first"},
        {"detect", "line 1: no detector: run detector first"},
        {"port \"x\" sideways", "line 1: cannot run \"port\" with 2 arguments"},
        {"names 12", "line 1: names takes none, 8 or 16"},
        {"unplug \"nothing\"", "line 1: no port \"nothing\" to unplug"},
        {"\n\nfly", "line 3: cannot run \"fly\" with 0 arguments"},
    };
    for (const auto& [script, error] : cases) {
        EXPECT_FALSE(session.runScript(std::string(script))) << script;
        EXPECT_EQ(session.error(), error) << script;
    }
}

TEST(RemoteSessionTest, ANonModuleIsRefusedWithAReason) {
    Transcript transcript;
    RemoteSession session(transcript, nullptr);
    // The maths library can be loaded but has no GetPluginFactory, so this fails at the symbol
    // lookup; the path further down fails earlier, at the load itself. The same session serves
    // both attempts.
    EXPECT_FALSE(session.loadModule("libm.so.6"));
    EXPECT_NE(session.error().find("is no remote plug-in module: "), std::string::npos) << session.error();
    EXPECT_NE(session.error().find("GetPluginFactory"), std::string::npos) << session.error();
    EXPECT_FALSE(session.loadModule("/nonexistent/module.so"));
    EXPECT_NE(session.error().find("/nonexistent/module.so"), std::string::npos) << session.error();
}

TEST(ModuleTest, EachModuleExportsItsFactoryWithTheTwoClassesAndSharesIt) {
    const std::pair<std::string, const char*> modules[] = {{OV_S_SERIES_MODULE, "Plenara Dirix S-Series"},
                                                           {OV_AM_SERIES_MODULE, "Plenara Dirix A/M-Series"}};
    for (const auto& [path, name] : modules) {
        SCOPED_TRACE(name);
        LoadedModule module;
        ASSERT_TRUE(module.load(path)) << module.error();
        const auto classes = module.classes();
        ASSERT_EQ(classes.size(), 2u);
        EXPECT_STREQ(classes[0].category, "Remote Devices");
        EXPECT_STREQ(classes[0].name, name);
        EXPECT_EQ(classes[0].cardinality, 0x7FFFFFFF);
        EXPECT_STREQ(classes[1].category, "Device Detection");
        EXPECT_STREQ(classes[1].name, name);
        EXPECT_EQ(classes[1].cardinality, 1);
        EXPECT_FALSE(classes[0].cid == classes[1].cid);

        // A second GetPluginFactory: the same factory, one reference more.
        KitPtr<IPluginFactory> again = module.pluginFactory();
        EXPECT_EQ(again.get(), module.factory());
        // The module's own reference and the one in again make two, so addRef answers 3. The
        // release below must pair with it, since again gives back just its own reference.
        EXPECT_EQ(again->addRef(), 3u);
        EXPECT_EQ(again->release(), 2u);
    }
}

// Both modules stay loaded until the end of the test, so a factory or class id shared between them
// would show up as equal.
TEST(ModuleTest, TheTwoModulesLiveApartInOneProcess) {
    LoadedModule s;
    LoadedModule am;
    ASSERT_TRUE(s.load(OV_S_SERIES_MODULE)) << s.error();
    ASSERT_TRUE(am.load(OV_AM_SERIES_MODULE)) << am.error();
    EXPECT_NE(s.factory(), am.factory());
    EXPECT_FALSE(s.classes()[0].cid == am.classes()[0].cid);
}

// A host whose every query fails, with modules loaded and unloaded again and again: nothing crashes (the sanitizer
// build checks that nothing is read out of bounds, leaked or used after its release), and the module unloads.
TEST(ModuleTest, HostileHostsAndRepeatedLoadsCrashNothingAndUnloadTheModule) {
    // The ports and the first detect come before hostile, so that a device is already bound when
    // the surface is made. The commands after activate then pass handles such as #-1 and #99999.
    // The last part takes away one host service at a time and detects again.
    const char* script = R"(
classes
port "Plenara Dirix DAW - 1" in
port "Plenara Dirix DAW - 1" out
port "Plenara Dirix A DAW" in
port "Plenara Dirix A DAW" out
detector
detect
hostile
surface
activate
idle 3
binding B0 15 512 #0 1
binding B0 15 96 #-1 247
binding 90 15 70 #99999 1
binding B0 15 80 #3 1
input #-1 1
input #0 64
layer "Mute Layer"
deactivate
release
missing registry
detect
missing portlist
detect
missing context
detector
detect
)";
    for (int round = 0; round < 20; ++round) {
        for (const std::string& path : kModules) {
            Transcript transcript;
            {
                // The inner block ends the session before the dlopen check below, which needs the
                // module to have been let go.
                RemoteSession session(transcript, nullptr);
                ASSERT_TRUE(session.loadModule(path)) << session.error();
                ASSERT_TRUE(session.runScript(std::string(script))) << session.error();
                // This is the answer of the last detect, made with the context missing. A failure
                // code from the module is recorded in the transcript and does not fail the script,
                // which is why runScript still returns true.
                EXPECT_EQ(transcript.lines().back(), "return 0x8000FFFF");
                // Shut down first, while the session still exists to be asked: the count must be
                // zero once the module's objects have been released.
                session.shutDown();
                EXPECT_EQ(session.detectionHost().outstandingReferences(), 0);
            }
            // RTLD_NOLOAD loads nothing and gives a handle just when the module is still in the
            // process, so null proves that it was unloaded.
            EXPECT_EQ(::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module stays loaded";
        }
    }
}

TEST(ModuleTest, TheDetectorBindsWhatTheScriptPlugsAndTheSurfaceEndsWithItsDevice) {
    Transcript transcript;
    RemoteSession session(transcript, nullptr);
    ASSERT_TRUE(session.loadModule(OV_S_SERIES_MODULE));
    // Port 2 is plugged before port 1, and the checks below expect it as device 0. Unplugging one
    // half of its pair is enough for the second detect to remove the device.
    ASSERT_TRUE(session.runScript(std::string(R"(
names 16
port "Plenara Dirix DAW - 2" in
port "Plenara Dirix DAW - 2" out
port "Plenara Dirix DAW - 1" in
port "Plenara Dirix DAW - 1" out
detector
category
detect
surface
activate
unplug "Plenara Dirix DAW - 2" out
detect
)"))) << session.error();
    const auto& lines = transcript.lines();
    EXPECT_TRUE(contains(lines, R"(return 0x00000000 "Remote Devices" "Plenara Dirix S-Series" "Plug and Play")"));
    EXPECT_TRUE(contains(lines, R"(addPort device 0 "Plenara Dirix DAW - 2" in)"));
    EXPECT_TRUE(contains(lines, R"(addPort device 0 "Plenara Dirix DAW - 2" out)"));
    // The device goes: its active surface is deactivated (stop message first) and released.
    const auto removed = std::find(lines.begin(), lines.end(), "removeDevice device 0");
    ASSERT_NE(removed, lines.end());
    // Positions count from the removeDevice line, so the order is tested as well: deactivate, its
    // message, then release. The two lines between the message and the release are left unchecked.
    EXPECT_EQ(*(removed + 1), "call deactivate");
    EXPECT_EQ(*(removed + 2), "sendSysex F0 00 4F 56 63 75 62 61 01 00 00 00 00 00 F7");
    EXPECT_EQ(*(removed + 5), "call release");
    EXPECT_TRUE(session.detectionHost().devices().empty());
}

TEST(ProgramTest, RemotehostRunsAScriptAndWritesTheTranscript) {
    TestSupport::ScratchFolder folder;
    const std::string script = (folder / "script.txt").string();
    TestSupport::writeTextFile(script, "classes\nport \"Plenara Dirix A DAW\" in\nport \"Plenara Dirix A DAW\" out\n"
                                       "detector\ndetect\nsurface\nactivate\nidle\n");
    const std::string program = std::string(OV_TEST_BIN_DIR) + "/remotehost";
    const std::string transcript = (folder / "transcript.txt").string();
    // The single quotes keep paths with spaces whole in the shell.
    const std::string command =
        program + " --no-midi --transcript '" + transcript + "' '" + OV_AM_SERIES_MODULE + "' '" + script + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = TestSupport::readTextFile(transcript);
    EXPECT_NE(text.find("class \"Remote Devices\" \"Plenara Dirix A/M-Series\" cardinality 2147483647\n"),
              std::string::npos);
    EXPECT_NE(text.find("sendShortMessage BF 01 03\n"), std::string::npos);

    // The command names the same script path, so rewriting the file changes what the next run
    // does. It now sets a value without a surface, which must fail.
    TestSupport::writeTextFile(script, "classes\nvalue \"Play LED\" 1\n");
    // std::system returns a wait status with the exit code in its second byte: 256 >> 8 is 1 for a
    // failed script, 512 >> 8 is 2 for an unknown option.
    EXPECT_EQ(std::system((command + " 2>/dev/null").c_str()) >> 8, 1);
    EXPECT_EQ(std::system((program + " --bad 2>/dev/null").c_str()) >> 8, 2);
}

} // namespace
} // namespace OV::RemoteHost

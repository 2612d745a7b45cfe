// maptool with the DJ type names: the MIDI bytes a control of a default template sends, decoded by mido, and the
// default template file it writes.

#include "OV/QHL2/SpindraDirix.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace OV::QHL2;

namespace {

#ifdef OV_TEST_BIN_DIR
// OV_TEST_BIN_DIR has to be a string literal naming the folder that holds the built maptool; the
// path goes unquoted into shell commands, so it has to be free of spaces.
const std::string kMaptool = std::string(OV_TEST_BIN_DIR) + "/maptool";
#else
// Without a binary folder the path stays empty, and the fixture takes that as a reason to skip.
const std::string kMaptool;
#endif

// Standard output of a shell command, and its exit status.
std::string run(const std::string& command, int& status) {
    // popen hands the command to the shell, so quoting, pipes and redirections work in it.
    // Standard error is not collected unless the command itself adds 2>&1.
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // A shell that could not be started reads as a failure, because callers compare the status
    // with 0.
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    char buffer[512];
    size_t read = 0;
    // The read count is passed on to append, so output longer than 512 bytes arrives in pieces and
    // a zero byte in it does not cut the string.
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, read);
    // pclose returns the wait status, not the plain exit code: on Linux an exit code of 1 arrives
    // as 256. Only the comparison with 0 is meaningful to callers.
    status = pclose(pipe);
    return output;
}

class DirixMaptool : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip inside SetUp also keeps the test body from running, so the tests below may assume
        // a runnable maptool and mido.
        if (kMaptool.empty() || !std::filesystem::exists(kMaptool))
            GTEST_SKIP() << "maptool is not built beside the test binary";
        int status = 0;
        run("/usr/bin/python3 -c 'import mido' 2>/dev/null", status);
        if (status != 0)
            GTEST_SKIP() << "python3 with mido is not installed (Debian package python3-mido)";
    }

    // The messages mido finds in what maptool prints for the press (or release) of a control.
    std::string decodedPress(const std::string& arguments) {
        int status = 0;
        // Two commands run in turn: maptool prints the message as hex digits, then Python turns
        // them into bytes and prints one line for each message.
        const std::string hex = run(kMaptool + " press " + arguments, status);
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_EQ(status, 0) << arguments;
        const std::string decoded = run("printf '%s' '" + hex +
                                            "' | /usr/bin/python3 -c \"import mido,sys; "
                                            "[print(m) for m in mido.parse_all(bytes.fromhex(sys.stdin.read()))]\"",
                                        status);
        // A pipeline's status is that of its last command, here Python, which fails when the text
        // is not valid hex.
        EXPECT_EQ(status, 0);
        return decoded;
    }
};

TEST_F(DirixMaptool, PressedControlsDecodeAsTheirMessages) {
    struct Case {
        // Pasted into the command line as it stands, so a control name with a space carries its
        // own quotes, as in \"Left Play\".
        const char* arguments;
        const char* expected;
    };
    // mido counts channels from 0, so channel=13 control=12 value=127 stands for the bytes BD 0C
    // 7F. The F1 rows add the unit to channel 12: unit 1 gives 13 and unit 3 gives 15. The X1 rows
    // use the unit itself, 3 for unit 3, and unit 20 ends at channel 15.
    const Case cases[] = {
        {"--type SpindraDirixF1 --unit 1 --control PadA3", "control_change channel=13 control=12 value=127 time=0\n"},
        {"--type SpindraDirixF1 --unit 0 --control PadA3 --release",
         "control_change channel=12 control=12 value=0 time=0\n"},
        {"--type SpindraDirixF1 --unit 3 --control DialPush",
         "control_change channel=15 control=42 value=127 time=0\n"},
        {"--type SpindraDirixX1 --unit 3 --control \"Left Play\"",
         "control_change channel=3 control=40 value=127 time=0\n"},
        {"--type SpindraDirixX1 --unit 20 --control BtnLowerB",
         "control_change channel=15 control=25 value=127 time=0\n"},
        {"--type SpindraDirixZ2 --control Pad1AC", "control_change channel=3 control=7 value=127 time=0\n"},
        {"--type SpindraDirixZ2 --control LoopPushBD", "control_change channel=3 control=109 value=127 time=0\n"},
        {"--type SpindraDirixS4 --control Play_AC", "control_change channel=0 control=10 value=127 time=0\n"},
        {"--type SpindraDirixS4 --control FootSw", "control_change channel=4 control=13 value=127 time=0\n"},
        {"--type SpindraDirixS2 --control Play_B", "control_change channel=1 control=10 value=127 time=0\n"},
        {"--type SpindraDirixS2MK2 --control ButtonLoadB", "control_change channel=1 control=1 value=127 time=0\n"},
        {"--type SpindraDirixS4MK2 --control ButtonPlayBd", "control_change channel=1 control=10 value=127 time=0\n"},
        {"--type SpindraDirixS5 --control BtnCueRight", "note_on channel=4 note=34 velocity=127 time=0\n"},
        {"--type SpindraDirixS8 --control BtnTempoMixer", "note_on channel=4 note=86 velocity=127 time=0\n"},
        {"--type SpindraDirixD2 --unit 1 --control ButtonPad1",
         "control_change channel=5 control=15 value=127 time=0\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodedPress(c.arguments), c.expected) << c.arguments;
}

// Every model's dump is well-formed XML for libxml2, and ElementTree finds in each template element the properties,
// then "controls", then the page collections, with a "hint" only ever right before a page element.
TEST_F(DirixMaptool, DumpsAreWellFormedAndOrdered) {
    int status = 0;
    run("command -v xmllint >/dev/null", status);
    if (status != 0)
        GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils)";
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dirix-dumps-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The script is passed to the shell between single quotes, so it must contain no single quote
    // itself. A missing "controls" makes index() raise, and a failed assert raises too; either way
    // "ok" is not printed.
    const char* checker = R"(
import sys, xml.etree.ElementTree as ET
collections = {"pages", "pagesLeft", "pagesMixer", "pagesRight", "pageSet1Content", "pageSet1Section1",
               "pageSet1Section2", "pageSet1Section3"}
for template in ET.parse(sys.argv[1]).getroot().iter("midi-map"):
    names = [child.tag for child in template]
    controls = names.index("controls")
    assert all(n not in collections and n != "controls" for n in names[:controls]), names
    assert names[controls + 1:] and all(n in collections for n in names[controls + 1:]), names
    for collection in template[controls + 1:]:
        kids = [child.tag for child in collection]
        for i, tag in enumerate(kids):
            if tag == "hint":
                assert i + 1 < len(kids) and kids[i + 1] not in ("hint", "current_index"), kids
print("ok")
)";
    for (const auto& info : Spindra::dirixModels()) {
        SCOPED_TRACE(info.typeName);
        const std::filesystem::path file = folder / (std::string(info.typeName) + ".xml");
        // The dump goes to a file because two programs read it afterwards; run() returns no text
        // here and only the status counts.
        run(kMaptool + " dump --type " + info.typeName + " > '" + file.string() + "'", status);
        ASSERT_EQ(status, 0);
        run("xmllint --noout '" + file.string() + "' 2>&1", status);
        EXPECT_EQ(status, 0);
        // With 2>&1 a Python traceback becomes part of the compared text, so a failure shows which
        // element order was found.
        EXPECT_EQ(run("/usr/bin/python3 -c '" + std::string(checker) + "' '" + file.string() + "' 2>&1", status),
                  "ok\n");
    }
    std::filesystem::remove_all(folder);
}

TEST_F(DirixMaptool, DumpWritesEveryDjTemplate) {
    for (const char* type : {"SpindraDirixZ1", "SpindraDirixZ2", "SpindraDirixS8", "SpindraDirixD2"}) {
        int status = 0;
        const std::string xml = run(kMaptool + " dump --type " + type, status);
        EXPECT_EQ(status, 0) << type;
        // The search includes the attribute name and both quotes, so a type name that merely
        // begins the same way does not match.
        EXPECT_NE(xml.find(std::string("type=\"") + type + "\""), std::string::npos) << type;
    }
    int status = 0;
    const std::string z2 = run(kMaptool + " dump --type SpindraDirixZ2", status);
    EXPECT_NE(z2.find("LoopPushAC"), std::string::npos);
    // Searching with the quotes demands "Shift" as a complete quoted value, not as a part of a
    // longer name.
    EXPECT_NE(z2.find("\"Shift\""), std::string::npos);
}

} // namespace

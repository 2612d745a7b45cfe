// maptool with the DJ type names: the MIDI bytes a control of a default template sends, decoded by mido, and the
// default template file it writes.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

#ifdef OV_TEST_BIN_DIR
const std::string kMaptool = std::string(OV_TEST_BIN_DIR) + "/maptool";
#else
const std::string kMaptool;
#endif

// Standard output of a shell command, and its exit status.
std::string run(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    char buffer[512];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, read);
    status = pclose(pipe);
    return output;
}

class DirixMaptool : public ::testing::Test {
protected:
    void SetUp() override {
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
        const std::string hex = run(kMaptool + " press " + arguments, status);
        EXPECT_EQ(status, 0) << arguments;
        const std::string decoded = run("printf '%s' '" + hex +
                                            "' | /usr/bin/python3 -c \"import mido,sys; "
                                            "[print(m) for m in mido.parse_all(bytes.fromhex(sys.stdin.read()))]\"",
                                        status);
        EXPECT_EQ(status, 0);
        return decoded;
    }
};

TEST_F(DirixMaptool, PressedControlsDecodeAsTheirMessages) {
    struct Case {
        const char* arguments;
        const char* expected;
    };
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodedPress(c.arguments), c.expected) << c.arguments;
}

TEST_F(DirixMaptool, DumpWritesEveryDjTemplate) {
    for (const char* type : {"SpindraDirixZ1", "SpindraDirixZ2", "SpindraDirixS8", "SpindraDirixD2"}) {
        int status = 0;
        const std::string xml = run(kMaptool + " dump --type " + type, status);
        EXPECT_EQ(status, 0) << type;
        EXPECT_NE(xml.find(std::string("type=\"") + type + "\""), std::string::npos) << type;
    }
    int status = 0;
    const std::string z2 = run(kMaptool + " dump --type SpindraDirixZ2", status);
    EXPECT_NE(z2.find("LoopPushAC"), std::string::npos);
    EXPECT_NE(z2.find("\"Shift\""), std::string::npos);
}

} // namespace

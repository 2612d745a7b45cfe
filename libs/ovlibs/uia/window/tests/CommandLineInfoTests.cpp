/*
 * Tests command line parsing and the opening of files and programs through the shell helpers. The
 * parameterised cases start a peer program with a given argument list and compare the parse it
 * prints with the expected one, so the arguments pass through a real exec. The remaining tests
 * call the parser and the open functions directly, and the last one has a small script record the
 * arguments it receives.
 */
#include "OV/TestSupport/TestPaths.h"
#include "OV/UIA/CommandLineInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace OV::UIA::CLI {
namespace {

struct Parsed {
    uint32_t flags;
    uint32_t currentKind;
    std::string fileName;
    std::array<std::string, 3> extraArguments;

    // Compares all four fields, so a case also fails on a leftover file name or extra argument.
    bool operator==(const Parsed&) const = default;
};

// The test framework finds this by argument type and uses it in failure messages instead of a raw
// byte dump.
void PrintTo(const Parsed& p, std::ostream* out) {
    *out << "flags " << p.flags << ", kind " << p.currentKind << ", file [" << p.fileName << "], extra ["
         << p.extraArguments[0] << "][" << p.extraArguments[1] << "][" << p.extraArguments[2] << "]";
}

// Runs the peer program with `arguments` exactly as given and reads back what its parse found.
Parsed parseInChild(const std::vector<std::string>& arguments) {
    const std::string program = std::string(OV_TEST_BIN_DIR) + "/ovuia_commandline_peer";
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> raw;
    // The raw pointers refer to the strings in argv, so argv must not change or go away until the
    // child has called execv. The list needs a closing null pointer.
    for (std::string& a : argv) {
        raw.push_back(a.data());
    }
    raw.push_back(nullptr);
    const pid_t child = ::fork();
    // The child sends its standard output into the pipe. If execv returns at all it has failed,
    // and _exit leaves without running the exit handlers and buffers copied from the test process.
    // The status 127 then fails the check below.
    if (child == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execv(program.c_str(), raw.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string output;
    char buffer[512];
    // Reading goes on until end of file, which comes only because the parent closed its own write
    // end first. Waiting for the child before reading could hang if the output filled the pipe.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    std::vector<std::string> lines;
    for (size_t begin = 0; begin < output.size();) {
        // Without a final newline, end is npos; the string constructor then takes the rest, and
        // begin moves to the end of the output to stop the loop.
        const size_t end = output.find('\n', begin);
        lines.emplace_back(output, begin, end - begin);
        begin = end == std::string::npos ? output.size() : end + 1;
    }
    // The peer prints one line each for the flags, the kind, the file name and the three extra
    // arguments. Another count is reported with the output, before the lines are indexed.
    if (lines.size() != 6) {
        ADD_FAILURE() << output;
        return {};
    }
    // Drops the first and last character, so "[]" gives an empty string, and spaces at either end
    // of a value stay visible.
    const auto bracketed = [](const std::string& line) { return line.substr(1, line.size() - 2); };
    return {uint32_t(std::stoul(lines[0])),
            uint32_t(std::stoul(lines[1])),
            bracketed(lines[2]),
            {bracketed(lines[3]), bracketed(lines[4]), bracketed(lines[5])}};
}

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    Parsed expected;
};

void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandLineCases : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineCases, ParseReadsTheRealArguments) {
    EXPECT_EQ(parseInChild(GetParam().arguments), GetParam().expected);
}

// No arguments give flags 4, and a plain file gives 8 instead. A switch adds its own value to the
// 4: -p makes 4 + 16 = 20, -pt 4 + 32 = 36, -regserver 4 + 1 = 5. After -unregister, the unknown
// -x sets the kind back to 0 but keeps the flag, so the result is 6 and the file is taken.
INSTANTIATE_TEST_SUITE_P(
    CommandLineInfoTests, CommandLineCases,
    ::testing::Values(
        CommandLineCase{"NoArguments", {}, {4, 0, "", {}}},
        CommandLineCase{"OneFile", {"/home/u/My Songs/a b.ovt"}, {8, 0, "/home/u/My Songs/a b.ovt", {}}},
        CommandLineCase{"BytesKept", {"caf\xc3\xa9 \"q\"; $(x)"}, {8, 0, "caf\xc3\xa9 \"q\"; $(x)", {}}},
        CommandLineCase{"LaterFileReplacesEarlier", {"a.ovt", "b.ovt"}, {8, 0, "b.ovt", {}}},
        CommandLineCase{"SwitchPThenFile", {"-p", "song.ovt"}, {20, 16, "song.ovt", {}}},
        CommandLineCase{"SlashIsAPathNotASwitch", {"/p"}, {8, 0, "/p", {}}},
        CommandLineCase{"PtTakesThreeArguments", {"-pt", "a", "b", "c", "d"}, {36, 32, "", {"a", "b", "c"}}},
        CommandLineCase{"RegisterIsCaseSensitive", {"-Register", "song.ovt"}, {8, 0, "song.ovt", {}}},
        CommandLineCase{"RegisterIgnoresFiles", {"-regserver", "song.ovt"}, {5, 1, "", {}}},
        CommandLineCase{"UnregisterThenUnknownSwitchTakesFile", {"-unregister", "-x", "f"}, {6, 0, "f", {}}},
        CommandLineCase{"BareDashIsAnEmptySwitch", {"-"}, {0, 0, "", {}}},
        CommandLineCase{"EmptyArgumentIsNoFile", {""}, {0, 0, "", {}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineInfoTests, ParseParamAnswersWhetherTheArgumentWasTaken) {
    CommandLineInfo info;
    EXPECT_TRUE(info.parseParam("pt", true, false));
    EXPECT_TRUE(info.parseParam("a", false, false));
    EXPECT_TRUE(info.parseParam("b", false, false));
    EXPECT_TRUE(info.parseParam("c", false, false));
    // The three extra slots are full after "c", so a fourth argument is turned down and does not
    // become the file name.
    EXPECT_FALSE(info.parseParam("d", false, false));
    EXPECT_TRUE(info.parseParam("register", true, false));
    EXPECT_FALSE(info.parseParam("f", false, true));
    // Flags add up over several switches: the value of pt stays set after register has followed
    // it.
    EXPECT_EQ(info.flags, 4u | 32u | 1u);
    EXPECT_TRUE(info.fileName.empty());
}

TEST(CommandLineInfoTests, ShellOpenRefusesMissingPaths) {
    // Null and empty paths are both refused before anything is started.
    EXPECT_FALSE(openInShell(nullptr, nullptr));
    EXPECT_FALSE(openInShell("", "x"));
    EXPECT_FALSE(openFileInShell(u""));
    EXPECT_FALSE(openDocument(nullptr));
}

TEST(CommandLineInfoTests, AnExecutablePathRunsDirectlyWithItsParametersSplit) {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X characters in place,
    // so it needs the string's own writable buffer, and the path is read from it only afterwards.
    std::string folder = std::string(base && *base ? base : "/tmp") + "/ovuia-open-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::filesystem::path dir(folder);
    const std::filesystem::path program = dir / "record args";
    // The script writes each argument followed by a NUL, so spaces inside an argument cannot be
    // mistaken for a boundary. It renames the finished file to "out", so the polling below never
    // sees it half written. The temporary stream closes at the end of the statement, before the
    // script is run.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" << (dir / "out.tmp").string() << "\" && mv \""
                           << (dir / "out.tmp").string() << "\" \"" << (dir / "out").string() << "\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    // The double quotes keep "a b" together, while the unquoted $(touch injected) is split at its
    // space into two plain arguments.
    ASSERT_TRUE(openInShell(program.c_str(), "\"a b\" $(touch injected) -x"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The call does not hand back the program's result, so the test polls for the file and gives
    // up after ten seconds.
    while (!std::filesystem::exists(dir / "out") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(dir / "out", std::ios::binary);
    const std::string received{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The length is given because the literal contains NULs: 4 + 8 + 10 + 3 = 25 bytes for the
    // four arguments with their terminators.
    EXPECT_EQ(received, std::string("a b\0$(touch\0injected)\0-x\0", 25));
    // Had a shell expanded the parameters, touch would have created this file; the relative name
    // looks in the test's working directory.
    EXPECT_FALSE(std::filesystem::exists("injected"));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace OV::UIA::CLI

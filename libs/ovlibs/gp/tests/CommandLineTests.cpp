/*
 * Checks the command line helpers on made-up argument lists: what counts as an option, where the
 * search for options ends, and how a value is taken. The ProgramUsage tests then capture both
 * standard streams, since help belongs on standard output with status 0, while a refusal goes to
 * standard error, followed by the usage text, with status 2.
 */
#include "OV/GP/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using OV::GP::ProgramUsage;

// argv of a program named "tool" with the arguments given.
struct Arguments {
    // The program name goes in front as argv[0], so the first given argument has index 1, as the
    // indices in the tests assume.
    explicit Arguments(std::vector<const char*> given) : values(std::move(given)) {
        values.insert(values.begin(), "tool");
    }
    int argc() const { return int(values.size()); }
    const char* const* argv() const { return values.data(); }
    std::vector<const char*> values;
};

TEST(CommandLine, AnOptionStartsWithADashButIsNeitherStandardInputNorANumber) {
    struct Case {
        const char* argument;
        bool option;
    };
    // "--" counts as an option here even though it ends the options, and a dash before a digit or
    // a decimal point makes a number.
    const Case cases[] = {
        {"--help", true}, {"-x", true},  {"--", true},    {"-", false},   {"", false},
        {"file", false},  {"-1", false}, {"-0.5", false}, {"-.5", false}, {"a-b", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OV::GP::isOption(c.argument), c.option) << '"' << c.argument << '"';
    }
}

TEST(CommandLine, HelpIsAskedAnywhereBeforeTheEndOfTheOptions) {
    // Both temporaries live until the end of the full expression, so the argv pointer stays valid
    // during the call.
    EXPECT_TRUE(OV::GP::asksForHelp(Arguments({"--help"}).argc(), Arguments({"--help"}).argv()));
    const Arguments late({"dump", "--out", "x", "--help"});
    EXPECT_TRUE(OV::GP::asksForHelp(late.argc(), late.argv()));
    const Arguments ended({"--", "--help"});
    EXPECT_FALSE(OV::GP::asksForHelp(ended.argc(), ended.argv())) << "after --, --help is a name";
    // Neither the single-dash form nor the bare word asks for help.
    const Arguments none({"-help", "help"});
    EXPECT_FALSE(OV::GP::asksForHelp(none.argc(), none.argv()));
    // The search stops at "--" without returning it, and the "--help" behind it is a plain name.
    EXPECT_EQ(OV::GP::firstOption(ended.argc(), ended.argv()), nullptr);
    const Arguments mixed({"file", "-", "-3", "--x", "--y"});
    EXPECT_STREQ(OV::GP::firstOption(mixed.argc(), mixed.argv()), "--x");
}

TEST(CommandLine, AnOptionIsNeverTakenForAValue) {
    const Arguments arguments({"--out", "--help", "--folder", "-", "--level", "-2", "--last"});
    // i is the index of the option itself. On success optionValue moves it onto the value, as from
    // "--folder" at 3 to "-" at 4, so a caller's loop then steps past both.
    int i = 1;
    EXPECT_EQ(OV::GP::optionValue(arguments.argc(), arguments.argv(), i), nullptr);
    EXPECT_EQ(i, 1) << "a refused value is not passed over";
    i = 3;
    EXPECT_STREQ(OV::GP::optionValue(arguments.argc(), arguments.argv(), i), "-");
    EXPECT_EQ(i, 4);
    i = 5;
    EXPECT_STREQ(OV::GP::optionValue(arguments.argc(), arguments.argv(), i), "-2");
    i = 7;
    EXPECT_EQ(OV::GP::optionValue(arguments.argc(), arguments.argv(), i), nullptr) << "no argument after the last";
}

TEST(CommandLine, HelpGoesToStandardOutputAndARefusalNamesItsArgumentOnStandardError) {
    constexpr ProgramUsage usage{"tool", "usage: tool [--out FILE] FILE\n"};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(usage.help(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "usage: tool [--out FILE] FILE\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    struct Case {
        int status;
        std::string said;
    };
    // Takes the refusal as a callable, so that its message is printed while the capture is
    // running, and pairs the returned status with that message. Standard output must stay empty.
    const auto refused = [](auto refuse) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = refuse();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        return Case{status, testing::internal::GetCapturedStderr()};
    };
    const std::string text = "usage: tool [--out FILE] FILE\n";
    const Case cases[] = {
        {2, "tool: unknown option \"--x\"\n" + text}, {2, "tool: unexpected argument \"extra\"\n" + text},
        {2, "tool: --out needs a value\n" + text},    {2, "tool: unknown command \"frob\"\n" + text},
        {2, "tool: unknown option \"-q\"\n" + text},
    };
    // These stand in the same order as the expected cases, as the two arrays are compared index by
    // index. The last one shows that a command starting with a dash is reported as an unknown
    // option.
    const Case got[] = {
        refused([&] { return usage.refuseArgument("--x"); }),
        refused([&] { return usage.refuseArgument("extra"); }),
        refused([&] { return usage.refuseMissingValue("--out"); }),
        refused([&] { return usage.refuseCommand("frob"); }),
        refused([&] { return usage.refuseCommand("-q"); }),
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(got[i].status, cases[i].status) << i;
        EXPECT_EQ(got[i].said, cases[i].said) << i;
    }
}

TEST(CommandLine, ACommandTakesItsNumberOfArgumentsNoneOfThemAnOption) {
    constexpr ProgramUsage usage{"tool", "usage: tool unit PROGRAM FILE\n"};
    const std::vector<std::string> right{"/usr/bin/x", "-"};
    // nullopt means that nothing was refused and the command can run; "-" passes as an ordinary
    // argument.
    EXPECT_EQ(usage.refuseUnlessArguments("unit", right, 2, "a PROGRAM and a FILE"), std::nullopt);
    struct Case {
        std::vector<std::string> arguments;
        std::string said;
    };
    // The second list has the right length and is still refused, because one of its arguments is
    // an option. With too many arguments, the message names the first one beyond the expected
    // number.
    const Case cases[] = {
        {{"/usr/bin/x", "file", "more"}, "tool: unexpected argument \"more\"\n"},
        {{"/usr/bin/x", "--out"}, "tool: unknown option \"--out\"\n"},
        {{"/usr/bin/x"}, "tool: unit needs a PROGRAM and a FILE\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(usage.refuseUnlessArguments("unit", c.arguments, 2, "a PROGRAM and a FILE"), 2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said + "usage: tool unit PROGRAM FILE\n");
    }
}

} // namespace

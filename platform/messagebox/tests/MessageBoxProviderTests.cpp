/*
 * Tests the message boxes without a real dialog. The pure steps, dismissedAnswer(), arguments()
 * and interpret(), are checked with tables of requests and expected results. The stderr provider
 * runs with its output captured, and the choice of provider is tested with a shell script named
 * zenity in a scratch folder that is put on PATH. Environment variables decide much of the
 * behaviour, so the cases set or unset the ones they depend on before the call.
 */
#include "platform/messagebox/MessageBoxProvider.h"
#include "platform/messagebox/StderrMessageBox.h"
#include "platform/messagebox/ZenityMessageBox.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "platform/debugout/tests/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace OV::Platform;
using Button = MessageBoxButton;
using namespace OV::TestSupport;

namespace {

MessageBoxRequest request(std::vector<Button> buttons, size_t defaultButton = 0,
                          MessageBoxIcon icon = MessageBoxIcon::None) {
    return MessageBoxRequest{"Title", "Line one\nLine two", std::move(buttons), defaultButton, icon};
}

// Writes a stand-in zenity that records its arguments one per line and answers as told.
void writeFakeZenity(const std::filesystem::path& folder, const std::string& output, int status) {
    const auto program = folder / "zenity";
    // The script's own printf expands escapes in output, so a caller passes a backslash and an n
    // where zenity would end the label with a line feed. The arguments land in the file "args"
    // beside the script, which also serves as proof that it ran.
    writeTextFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                               (folder / "args").string() + "'\nprintf '" + output + "'\nexit " +
                               std::to_string(status) + "\n");
    // Without the execute permission the file would not count as a program that can be run.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

// Answers Retry whatever the box offers and records each text, so a test can tell its answer from
// those of the other providers and count the calls.
class FixedProvider final : public MessageBoxProvider {
public:
    MessageBoxAnswer show(const MessageBoxRequest& request) override {
        shown.push_back(request.text);
        return Button::Retry;
    }
    std::vector<std::string> shown;
};

} // namespace

TEST(PlatformMessageBox, DismissedAnswer) {
    EXPECT_EQ(dismissedAnswer(request({Button::Ok})), Button::Ok);
    EXPECT_EQ(dismissedAnswer(request({Button::Ok, Button::Cancel})), Button::Cancel);
    EXPECT_EQ(dismissedAnswer(request({Button::Yes, Button::No, Button::Cancel})), Button::Cancel);
    // Neither Yes nor No may be taken as a refusal here, so closing such a box gives no answer.
    EXPECT_EQ(dismissedAnswer(request({Button::Yes, Button::No})), std::nullopt);
    EXPECT_EQ(dismissedAnswer(request({Button::Abort, Button::Retry, Button::Ignore})), std::nullopt);
}

TEST(PlatformMessageBox, StderrPrintsTheBoxAndAnswersAsScripted) {
    const struct {
        std::optional<std::string> scripted;
        std::vector<Button> buttons;
        size_t defaultButton;
        Button expected;
    } cases[] = {
        {std::nullopt, {Button::Ok}, 0, Button::Ok},
        {std::nullopt, {Button::Yes, Button::No, Button::Cancel}, 2, Button::Cancel},
        {"1", {Button::Ok, Button::Cancel}, 0, Button::Cancel},
        {"3", {Button::Yes, Button::No}, 0, Button::No},
        {"2", {Button::Ok}, 0, Button::Ok},                      // not offered: the default
        {"x1", {Button::Ok, Button::Cancel}, 1, Button::Cancel}, // not a code: the default
        {"", {Button::Retry, Button::Cancel}, 0, Button::Retry},
        {std::nullopt, {Button::Ok, Button::Cancel}, 9, Button::Ok}, // default out of range: the first
    };
    for (const auto& c : cases) {
        ScopedEnvironment environment;
        // Unset and empty are separate cases: an empty value is read and rejected as a number,
        // while an unset one is never parsed.
        if (c.scripted)
            environment.set("OV_MESSAGEBOX_ANSWER", *c.scripted);
        else
            environment.unset("OV_MESSAGEBOX_ANSWER");
        MessageBoxAnswer answer;
        captureStandardError([&] { answer = StderrMessageBox().show(request(c.buttons, c.defaultButton)); });
        EXPECT_EQ(answer, c.expected) << c.scripted.value_or("(unset)");
    }

    const std::string printed = captureStandardError([] {
        StderrMessageBox().show(request({Button::Yes, Button::No, Button::Cancel}, 1, MessageBoxIcon::Warning));
    });
    // The asterisk follows No because the default index is 1, and the same button is the answer.
    EXPECT_EQ(printed, "[Title]\nLine one\nLine two\n(buttons: Yes No* Cancel; icon: warning; answer: No)\n");
}

TEST(PlatformMessageBox, ZenityArguments) {
    using Args = std::vector<std::string>;
    // These three options end the list for each button layout, so the cases below spell out only
    // what comes before them.
    const Args tail = {"--no-markup", "--title=Title", "--text=Line one\nLine two"};
    const auto with = [&](Args head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const struct {
        MessageBoxRequest request;
        Args expected;
    } cases[] = {
        {request({Button::Ok}), with({"--info"})},
        {request({Button::Ok}, 0, MessageBoxIcon::Error), with({"--error"})},
        {request({Button::Ok}, 0, MessageBoxIcon::Warning), with({"--warning"})},
        {request({Button::Ok, Button::Cancel}), with({"--question", "--ok-label=OK", "--cancel-label=Cancel"})},
        {request({Button::Retry, Button::Cancel}, 1),
         with({"--question", "--ok-label=Retry", "--cancel-label=Cancel", "--default-cancel"})},
        {request({Button::Abort, Button::Retry, Button::Ignore}),
         with({"--question", "--switch", "--extra-button=Abort", "--extra-button=Retry", "--extra-button=Ignore"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZenityMessageBox::arguments(c.request), c.expected);

    // Texts that look like options or markup stay texts.
    MessageBoxRequest tricky = request({Button::Ok});
    tricky.title = "--help";
    tricky.text = "<b>&";
    const Args args = ZenityMessageBox::arguments(tricky);
    // The title is the last but one argument and the text the last, as arguments() appends them in
    // that order.
    EXPECT_EQ(args[args.size() - 2], "--title=--help");
    EXPECT_EQ(args.back(), "--text=<b>&");
}

TEST(PlatformMessageBox, ZenityAnswers) {
    const auto okOnly = request({Button::Ok});
    const auto yesNo = request({Button::Yes, Button::No});
    const auto three = request({Button::Yes, Button::No, Button::Cancel});
    const auto ari = request({Button::Abort, Button::Retry, Button::Ignore});
    const struct {
        // A reference, which is fine because the four requests above are locals that outlive the
        // table.
        const MessageBoxRequest& request;
        int status;
        std::string output;
        MessageBoxAnswer expected;
    } cases[] = {
        {okOnly, 0, "", Button::Ok},          {okOnly, 1, "", Button::Ok},    {okOnly, -1, "", std::nullopt},
        {yesNo, 0, "", Button::Yes},          {yesNo, 1, "", Button::No},     {yesNo, 5, "", std::nullopt},
        {three, 1, "No\n", Button::No},       {three, 1, "", Button::Cancel}, {three, 1, "Cancel\n", Button::Cancel},
        {ari, 1, "Ignore\n", Button::Ignore}, {ari, 1, "", std::nullopt},     {ari, 255, "", std::nullopt},
        {ari, 1, "Bogus\n", std::nullopt},
    };
    // The table separates the two sources of the answer: with three buttons, status 1 gives No
    // when the label says so and Cancel when there is no output, and an unknown label such as
    // "Bogus" falls back to the status.
    for (const auto& c : cases)
        EXPECT_EQ(ZenityMessageBox::interpret(c.request, c.status, c.output), c.expected)
            << c.status << " '" << c.output << "'";
}

TEST(PlatformMessageBox, ProviderChoice) {
    ScratchFolder scratch;
    writeFakeZenity(scratch.path(), "Ignore\\n", 1);
    const auto box = request({Button::Abort, Button::Retry, Button::Ignore});
    // The scratch folder comes first, so the script is found before a zenity installed on the
    // machine. The rest of PATH stays in place behind it.
    const std::string path = scratch.path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    const struct {
        std::optional<std::string> display;
        std::optional<std::string> mode;
        bool zenity;
    } cases[] = {
        {std::nullopt, std::nullopt, false}, {"", std::nullopt, false}, {":0", "stderr", false},
        {":0", std::nullopt, true},          {":0", "auto", true},
    };
    for (const auto& c : cases) {
        // Removes the record of the previous case; otherwise the check that zenity did not run
        // could find an old file.
        std::filesystem::remove(scratch.path() / "args");
        ScopedEnvironment environment;
        environment.set("PATH", path).unset("OV_MESSAGEBOX_ANSWER");
        c.display ? environment.set("DISPLAY", *c.display) : environment.unset("DISPLAY");
        c.mode ? environment.set("OV_MESSAGEBOX", *c.mode) : environment.unset("OV_MESSAGEBOX");
        MessageBoxAnswer answer;
        const std::string printed = captureStandardError([&] { answer = presentMessageBox(box); });
        if (c.zenity) {
            // The script prints Ignore and exits with 1, so this answer can come only from the
            // label.
            EXPECT_EQ(answer, Button::Ignore);
            EXPECT_EQ(printed, "");
            EXPECT_EQ(readTextFile(scratch.path() / "args"),
                      "--question\n--switch\n--extra-button=Abort\n--extra-button=Retry\n--extra-button=Ignore\n"
                      "--no-markup\n--title=Title\n--text=Line one\nLine two\n");
        } else {
            // With no scripted answer the stderr provider takes the default button, index 0, which
            // is Abort. It differs from the script's Ignore, so the answer alone shows which
            // provider ran.
            EXPECT_EQ(answer, Button::Abort);
            EXPECT_NE(printed.find("Line one"), std::string::npos);
            EXPECT_FALSE(std::filesystem::exists(scratch.path() / "args"));
        }
    }

    // A test override wins over both.
    FixedProvider fixed;
    {
        // The inner block ends the override's life before the count is checked.
        MessageBoxProviderOverride override(fixed);
        EXPECT_EQ(presentMessageBox(box), Button::Retry);
    }
    EXPECT_EQ(fixed.shown.size(), 1u);
}

TEST(PlatformMessageBox, ZenityThatCannotRunAnswersNothing) {
    ScratchFolder scratch;
    // The program is never created, so starting it fails and interpret() gets a status that stands
    // for no button, even though the box has only OK.
    EXPECT_EQ(ZenityMessageBox((scratch.path() / "missing").string()).show(request({Button::Ok})), std::nullopt);

    ScopedEnvironment environment;
    // The three entries are a relative folder, an empty entry and an absolute folder without a
    // zenity in it.
    environment.set("PATH", "relative/bin::" + scratch.path().string());
    EXPECT_EQ(findZenity(), ""); // nothing there, and relative folders are never searched
}

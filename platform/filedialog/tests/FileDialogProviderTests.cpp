#include "platform/filedialog/FileDialogProvider.h"

#include "OV/TestSupport/XvfbSession.h"
#include "platform/messagebox/ZenityMessageBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace OV::Platform {
namespace {

struct ArgumentsCase {
    const char* name;
    FileDialogRequest request;
    std::vector<std::string> expected;
};

class ZenityFileDialogArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ZenityFileDialogArgumentsTest, ListsModeTitleStartAndFilters) {
    EXPECT_EQ(zenityFileDialogArguments(GetParam().request), GetParam().expected);
}

const std::vector<FileDialogFilter> kFilters{
    {"Pictures (*.png;*.jpg)", {"*.png", "*.jpg"}}, {"Texts (*.txt)", {"*.txt"}}, {"All Files (*.*)", {"*.*"}}};

INSTANTIATE_TEST_SUITE_P(
    Requests, ZenityFileDialogArgumentsTest,
    testing::Values(
        ArgumentsCase{"OpenPlain", FileDialogRequest{}, {"--file-selection"}},
        ArgumentsCase{"OpenFiltersInOrder",
                      FileDialogRequest{FileDialogMode::Open, "Open a file; rm -rf ~", "/home/u/a b.txt", false,
                                        kFilters, std::nullopt, true},
                      {"--file-selection", "--title=Open a file; rm -rf ~", "--filename=/home/u/a b.txt",
                       "--file-filter=Pictures (*.png;*.jpg) | *.png *.jpg", "--file-filter=Texts (*.txt) | *.txt",
                       "--file-filter=All Files (*.*) | *.*"}},
        ArgumentsCase{"SavePreselectedFirst",
                      FileDialogRequest{FileDialogMode::Save, "", "/data", true, kFilters, 1, true},
                      {"--file-selection", "--save", "--confirm-overwrite", "--filename=/data/",
                       "--file-filter=Texts (*.txt) | *.txt", "--file-filter=Pictures (*.png;*.jpg) | *.png *.jpg",
                       "--file-filter=All Files (*.*) | *.*"}},
        ArgumentsCase{"PreselectionOutOfRange",
                      FileDialogRequest{FileDialogMode::Save, "", "", false, {kFilters[1]}, 5, true},
                      {"--file-selection", "--save", "--confirm-overwrite", "--file-filter=Texts (*.txt) | *.txt"}},
        ArgumentsCase{"FolderIgnoresFilters",
                      FileDialogRequest{FileDialogMode::Folder, "Pick", "/data/", true, kFilters, 0, false},
                      {"--file-selection", "--directory", "--title=Pick", "--filename=/data/"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZenityFileDialogTest, AnswersThePathOfASuccessfulRunOnly) {
    struct Case {
        int status;
        std::string output;
        FileDialogAnswer expected;
    };
    for (const Case& c : {Case{0, "/home/u/a b.txt\n", "/home/u/a b.txt"}, Case{0, "/x", "/x"},
                          Case{0, "\n", std::nullopt}, Case{0, "", std::nullopt}, Case{1, "", std::nullopt},
                          Case{-1, "/x\n", std::nullopt}, Case{5, "/x\n", std::nullopt}})
        EXPECT_EQ(ZenityFileDialog::interpret(c.status, c.output), c.expected) << c.status << " " << c.output;
}

// Saves and restores the variables that choose and answer the dialog; without DISPLAY no dialog program starts.
class FileDialogEnvironmentTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        ::unsetenv("DISPLAY");
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

private:
    static constexpr const char* kVariables[] = {"OV_FILEDIALOG_ANSWER", "DISPLAY"};
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST_F(FileDialogEnvironmentTest, AnswersTheVariableOrCancels) {
    EnvironmentFileDialog provider;
    ::unsetenv("OV_FILEDIALOG_ANSWER");
    EXPECT_EQ(provider.show({}), std::nullopt);
    ::setenv("OV_FILEDIALOG_ANSWER", "", 1);
    EXPECT_EQ(provider.show({}), std::nullopt);
    ::setenv("OV_FILEDIALOG_ANSWER", "/tmp/chosen file.txt", 1);
    EXPECT_EQ(provider.show({}), "/tmp/chosen file.txt");
}

class ScriptedFileDialog final : public FileDialogProvider {
public:
    explicit ScriptedFileDialog(FileDialogAnswer answer) : m_answer(std::move(answer)) {}
    FileDialogAnswer show(const FileDialogRequest& request) override {
        seen.push_back(request.title);
        return m_answer;
    }
    std::vector<std::string> seen;

private:
    FileDialogAnswer m_answer;
};

TEST_F(FileDialogEnvironmentTest, OverridesNestAndRestore) {
    ::unsetenv("OV_FILEDIALOG_ANSWER");
    ScriptedFileDialog outer("/outer");
    FileDialogRequest request;
    request.title = "t";
    {
        FileDialogProviderOverride first(outer);
        {
            ScriptedFileDialog inner(std::nullopt);
            FileDialogProviderOverride second(inner);
            EXPECT_EQ(presentFileDialog(request), std::nullopt);
            EXPECT_EQ(inner.seen.size(), 1u);
        }
        EXPECT_EQ(presentFileDialog(request), "/outer");
    }
    EXPECT_EQ(outer.seen.size(), 1u);
    EXPECT_EQ(presentFileDialog(request), std::nullopt);
}

// zenity on a private display, answered the way a user would: the path typed into the dialog, then Return.
TEST_F(FileDialogEnvironmentTest, ZenityOnADisplayAnswersTheTypedPath) {
    if (findZenity().empty())
        GTEST_SKIP() << "zenity is not installed";
    if (TestSupport::findProgram("xdotool").empty())
        GTEST_SKIP() << "xdotool is not installed";
    std::optional<TestSupport::XvfbSession> display;
    display.emplace();
    if (!display->ready())
        GTEST_SKIP() << display->why();
    const TestSupport::XvfbSession& session = *display;

    namespace fs = std::filesystem;
    std::string folderTemplate = (fs::temp_directory_path() / "ovfiledialog XXXXXX").string();
    ASSERT_NE(::mkdtemp(folderTemplate.data()), nullptr);
    const fs::path folder = folderTemplate;
    const fs::path chosen = folder / "pick me.txt";
    std::ofstream(chosen) << "x";

    ::setenv("DISPLAY", session.display().c_str(), 1);
    FileDialogRequest request;
    request.title = "Pick a file for the test";
    request.initialPath = folder.string();
    request.initialIsFolder = true;
    request.filters = {{"Texts (*.txt)", {"*.txt"}}};
    FileDialogAnswer answer;
    std::thread dialog([&] { answer = presentFileDialog(request); });

    std::string window;
    for (int i = 0; i < 200 && window.empty(); ++i) {
        window = session.run("xdotool search --name 'Pick a file for the test'").output;
        if (window.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    window = window.substr(0, window.find('\n'));
    if (!window.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        session.run("xdotool windowfocus --sync " + window);
        session.run("xdotool type --delay 20 '" + chosen.string() + "'");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        session.run("xdotool key Return");
    }
    if (window.empty())
        display.reset(); // zenity ends with its display
    dialog.join();
    fs::remove_all(folder);
    ASSERT_FALSE(window.empty()) << "the dialog never showed";
    EXPECT_EQ(answer, chosen.string());
}

} // namespace
} // namespace OV::Platform

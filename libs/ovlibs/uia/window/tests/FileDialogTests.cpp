/*
 * Checks how file dialog options turn into a filter list, a preselected index and a default
 * extension, and what showFileDialog writes back once a provider has answered. The fixture
 * registers a small set of file types, puts three groups into the options and rolls the
 * registration back afterwards. Tests of the list call the builder functions directly; tests of
 * the whole dialog install a provider through a scope object, then compare the recorded request
 * and the changed options. The last two tests run a registered application, because there the wait
 * for the dialog and the turning of the loop have to go on side by side.
 */
#include "OV/UIA/FileDialog.h"

#include "OV/TestSupport/FolderTestSupport.h"

#include "AppTestSupport.h"

#include "OV/GP/FileTypes.h"
#include "OV/GP/StringUtils.h"
#include "OV/UIA/WindowBase.h"
#include "OV/UIA/WindowEvents.h"

#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace OV::UIA {
namespace {

class ScriptedFileDialog final : public Platform::FileDialogProvider {
public:
    // Stores the request before answering, so a test can check afterwards what was asked and how
    // often. The same answer is given until the test assigns another.
    Platform::FileDialogAnswer show(const Platform::FileDialogRequest& request) override {
        requests.push_back(request);
        return answer;
    }
    // A string is the path the user picked; nullopt stands for a cancelled dialog.
    Platform::FileDialogAnswer answer;
    std::vector<Platform::FileDialogRequest> requests;
};

// A group of one type (alp), a group of two types (xa; yb and yc) and the All Files group.
class FileDialogTest : public testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs with null groups or
    // types.
    void SetUp() override {
        ASSERT_TRUE(GP::initFileTypes());
        // What is registered between this call and the commit belongs to the token, and TearDown
        // rolls back by the same token, so the next test can register alp, xa and yb again.
        m_token = GP::beginFileTypeRegistration();
        ASSERT_TRUE(m_token.isValid());
        single = GP::createFileTypeGroup("Single", "Singles");
        pictures = GP::createFileTypeGroup("Picture", "Pictures");
        alpha = GP::registerFileType("Alpha File", "Alpha Files", "alp", "ALPH", single);
        xa = GP::registerFileType("Xa File", "Xa Files", "xa", "XAXA", pictures);
        yb = GP::registerFileType("Yb File", "Yb Files", "yb", "YBYB", pictures);
        // The second extension makes yb the type that yields two patterns, *.yb and *.yc.
        GP::addFileTypeExtension(yb, "yc");
        GP::commitFileTypeRegistration(m_token);
        allFiles = GP::builtInFileTypeGroup(0);
        ASSERT_TRUE(single && pictures && alpha && xa && yb && allFiles);
        // The order of these calls is the order of the groups in the filter list, and the indexes
        // expected by the tests depend on it.
        options.addFilter(single);
        options.addFilter(pictures);
        options.addFilter(allFiles);
    }
    // gtest calls this even when SetUp stopped at a failed assertion.
    void TearDown() override { GP::rollbackFileTypeRegistration(m_token); }

    // Reads the entries as they are now, so buildFileDialogFilterEntries has to run first.
    std::vector<std::string> descriptions() const {
        std::vector<std::string> texts;
        for (const auto& filter : fileDialogFilters(options.filterEntries))
            texts.push_back(filter.description);
        return texts;
    }

    GP::FileTypeGroup* single = nullptr;
    GP::FileTypeGroup* pictures = nullptr;
    GP::FileTypeGroup* allFiles = nullptr;
    GP::FileType* alpha = nullptr;
    GP::FileType* xa = nullptr;
    GP::FileType* yb = nullptr;
    // Shared by all steps of a test: mode, preselection and path stay as the last step left them
    // unless they are set again.
    FileDialogOptions options;
    ScriptedFileDialog provider;

private:
    GP::FileTypeRegistrationToken m_token;
};

// Three groups give five entries: the group with one type takes one line, the group with two types
// takes a line for itself and one for each type, and All Files comes last.
TEST_F(FileDialogTest, OpenListsGroupsThenTypesOfLargerGroupsThenAllFiles) {
    options.mode = kFileDialogOpen;
    // The result is the index to preselect; it is -1 here because neither preferredGroup nor
    // chosenType is set.
    EXPECT_EQ(buildFileDialogFilterEntries(options), -1);
    ASSERT_EQ(options.filterEntries.size(), 5u);
    EXPECT_EQ(options.filterEntries[0].group, single);
    // The entry of a group with a single type carries that type as well, so alpha gets no line of
    // its own.
    EXPECT_EQ(options.filterEntries[0].type, alpha);
    EXPECT_EQ(options.filterEntries[1].group, pictures);
    EXPECT_EQ(options.filterEntries[2].type, xa);
    EXPECT_EQ(options.filterEntries[3].type, yb);
    EXPECT_EQ(options.filterEntries[4].group, allFiles);
    EXPECT_EQ(options.filterEntries[4].type, nullptr);
    const auto filters = fileDialogFilters(options.filterEntries);
    // The All Files text is put into the expected list from the result itself, so this fixes the
    // first four texts and the count; the fifth is checked by its beginning below.
    EXPECT_EQ(descriptions(),
              (std::vector<std::string>{"Singles (*.alp)", "Pictures (*.xa;*.yb;*.yc)", "Xa Files (*.xa)",
                                        "Yb Files (*.yb;*.yc)", filters[4].description}));
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.xa", "*.yb", "*.yc"}));
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(filters[4].description.rfind("All Files", 0), 0u) << filters[4].description;
    EXPECT_EQ(defaultFileDialogExtension(options.filterEntries), "alp");
}

// In save mode groups are broken up into their types, named in the singular, so the same options
// give four lines instead of five.
TEST_F(FileDialogTest, SaveListsEveryTypeSingularThenAllFiles) {
    options.mode = kFileDialogSave;
    buildFileDialogFilterEntries(options);
    const auto texts = descriptions();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
              (std::vector<std::string>{"Alpha File (*.alp)", "Xa File (*.xa)", "Yb File (*.yb;*.yc)"}));
    // The entries of the save list are still in the options, so folder mode has to remove them and
    // not merely add none.
    options.mode = kFileDialogFolder;
    EXPECT_EQ(buildFileDialogFilterEntries(options), -1);
    EXPECT_TRUE(options.filterEntries.empty());
}

// Entries are matched against both the preferred group and the chosen type, and a later match
// replaces an earlier one: single matches entry 0 and yb entry 3, so the result is 3.
TEST_F(FileDialogTest, PreselectionTakesTheLastMatch) {
    struct Case {
        const char* name;
        uint32_t mode;
        GP::FileTypeGroup* preferred;
        GP::FileType* chosen;
        // Index into the rebuilt entries, or -1 for no preselection.
        int expected;
    };
    // The open list is Singles 0, Pictures 1, Xa 2, Yb 3, All Files 4, while the save list begins
    // with Alpha 0, Xa 1, Yb 2. That is why xa gives 2 in one mode and 1 in the other, and why
    // alpha finds the group entry 0, which carries it.
    for (const Case& c :
         {Case{"preferred group", kFileDialogOpen, pictures, nullptr, 1},
          Case{"group by its first type", kFileDialogOpen, nullptr, alpha, 0},
          Case{"type after its group", kFileDialogOpen, nullptr, xa, 2},
          Case{"type wins over earlier group", kFileDialogOpen, single, yb, 3},
          Case{"all files", kFileDialogOpen, allFiles, nullptr, 4}, Case{"save type", kFileDialogSave, nullptr, xa, 1},
          Case{"save ignores groups", kFileDialogSave, pictures, nullptr, -1}}) {
        // All three inputs are assigned, nulls included, or a preselection from the previous case
        // would still count.
        options.mode = c.mode;
        options.preferredGroup = c.preferred;
        options.chosenType = c.chosen;
        EXPECT_EQ(buildFileDialogFilterEntries(options), c.expected) << c.name;
    }
}

TEST_F(FileDialogTest, WildcardExtensionsNeverBecomeTheDefault) {
    // This type comes first in the list below and must still be passed over.
    GP::FileType* unknown = GP::builtInFileType(0);
    ASSERT_NE(unknown, nullptr);
    // The search continues past the first two entries to yb and takes the first of its two
    // extensions.
    EXPECT_EQ(defaultFileDialogExtension({{nullptr, unknown, false}, {allFiles, nullptr, false}, {nullptr, yb, true}}),
              "yb");
    EXPECT_EQ(defaultFileDialogExtension({{allFiles, nullptr, false}}), "");
    EXPECT_EQ(defaultFileDialogExtension({}), "");
    // An entry without group and type still has to produce a filter, since front() needs at least
    // one element.
    EXPECT_EQ(fileDialogFilters({{nullptr, nullptr, false}}).front().description, "");
}

// Checks both results of a save: the path, which may gain an extension, and chosenType, which
// follows the typed extension or else the preselected filter.
TEST_F(FileDialogTest, SaveTypeComesFromTheNameElseThePreselectedFilter) {
    struct Case {
        const char* name;
        GP::FileType* preselect;
        GP::FileTypeGroup* preferred;
        std::string answer;
        std::string path;
        GP::FileType* chosen;
    };
    Platform::FileDialogProviderOverride scope(provider);
    // With yb preselected, /t/song becomes /t/song.yb, from the first extension of the type. Case
    // does not matter in the match, so song.XA names xa and keeps its spelling. Dots count in the
    // last path component alone: /t/a.alp/song has no extension and gets .xa. An unknown extension
    // such as zz is left as it is, and the preselected type stays.
    for (const Case& c :
         {Case{"bare name gets the preselected type's extension", yb, nullptr, "/t/song", "/t/song.yb", yb},
          Case{"bare name without preselection: first filter", nullptr, nullptr, "/t/song", "/t/song.alp", alpha},
          Case{"extension names the type", yb, nullptr, "/t/a.b/song.XA", "/t/a.b/song.XA", xa},
          Case{"second extension of a type", alpha, nullptr, "/t/song.yc", "/t/song.yc", yb},
          Case{"unknown extension keeps the preselection", xa, nullptr, "/t/song.zz", "/t/song.zz", xa},
          Case{"all files adds nothing", nullptr, allFiles, "/t/song", "/t/song", nullptr},
          Case{"dot in the folder only", xa, nullptr, "/t/a.alp/song", "/t/a.alp/song.xa", xa}}) {
        // showFileDialog overwrites chosenType, so the preselection is set anew before each call.
        options.chosenType = c.preselect;
        options.preferredGroup = c.preferred;
        provider.answer = c.answer;
        EXPECT_TRUE(showFileDialog(options, kFileDialogSave, nullptr)) << c.name;
        EXPECT_EQ(options.path, GP::toWide(c.path)) << c.name;
        EXPECT_EQ(options.chosenType, c.chosen) << c.name;
    }
}

TEST_F(FileDialogTest, RequestCarriesModeStartTitleAndFiltersAndCancelEmptiesThePath) {
    Platform::FileDialogProviderOverride scope(provider);
    options.setTitle("Open a template");
    options.setInitialPath("/data/a.alp");
    options.chosenType = xa;
    // Leftover values in path and chosenType show that cancelling clears both.
    options.path = u"/stale";
    provider.answer = std::nullopt;
    EXPECT_FALSE(showFileDialog(options, kFileDialogOpen, nullptr));
    EXPECT_TRUE(options.path.empty());
    EXPECT_EQ(options.chosenType, nullptr);
    ASSERT_EQ(provider.requests.size(), 1u);
    // The reference points into the provider's vector and may be used only until the next dialog,
    // whose push_back can move the elements.
    const auto& open = provider.requests.back();
    EXPECT_EQ(open.mode, Platform::FileDialogMode::Open);
    EXPECT_EQ(open.title, "Open a template");
    EXPECT_EQ(open.initialPath, "/data/a.alp");
    EXPECT_FALSE(open.initialIsFolder);
    EXPECT_EQ(open.filters.size(), 5u);
    // The request was made while chosenType was still xa, which is entry 2 of the open list.
    EXPECT_EQ(open.preselectedFilter, std::optional<size_t>(2));

    provider.answer = "/data/b.xa";
    EXPECT_TRUE(showFileDialog(options, kFileDialogOpen, nullptr));
    EXPECT_EQ(options.path, u"/data/b.xa");
    // Opening leaves the type null although the extension names xa, unlike saving, where the type
    // is derived from the name.
    EXPECT_EQ(options.chosenType, nullptr);

    options.setTitle(nullptr);
    EXPECT_FALSE(showFileDialog(options, 3, nullptr));
    // The mode is stored even though the call fails, and the provider is not asked.
    EXPECT_EQ(options.mode, 3u);
    EXPECT_EQ(provider.requests.size(), 2u) << "an unknown mode shows nothing";
}

// A trailing separator is cut from the start folder, so /data/ is shown as /data, but a lone /
// stays because it is the whole path.
TEST_F(FileDialogTest, FolderStartsWithoutTrailingSeparatorAndWithoutFilters) {
    Platform::FileDialogProviderOverride scope(provider);
    provider.answer = "/data";
    for (const auto& [start, shown] :
         std::vector<std::pair<std::string, std::string>>{{"/data/", "/data"}, {"/", "/"}, {"", ""}}) {
        options.setInitialFolder(start);
        options.allowNewFolder = 0;
        EXPECT_TRUE(showFileDialog(options, kFileDialogFolder, nullptr));
        EXPECT_EQ(options.path, u"/data");
        const auto& request = provider.requests.back();
        EXPECT_EQ(request.mode, Platform::FileDialogMode::Folder);
        EXPECT_EQ(request.initialPath, shown);
        // The three groups added in SetUp are still in the options, yet a folder request carries
        // none of them.
        EXPECT_TRUE(request.filters.empty());
        EXPECT_FALSE(request.allowNewFolder);
    }
}

// Answers after a while, as a person would; it runs off the UI thread.
class SlowFileDialog final : public Platform::FileDialogProvider {
public:
    // Blocks its thread for 150 ms, which leaves room for the 20 ms timer of the next test to fire
    // while the dialog is open.
    Platform::FileDialogAnswer show(const Platform::FileDialogRequest&) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return std::string("/data/slow.alp");
    }
};

TEST_F(FileDialogTest, TheUiLoopTurnsWhileTheDialogIsOpenAndOtherWindowsAreHeldOff) {
    Testing::TestModule module;
    auto owned = std::make_unique<Testing::RecordingApplication>();
    // Keeps a plain pointer for the timers, because ownership goes to the module.
    Testing::RecordingApplication* application = owned.get();
    std::unique_ptr<IApplication> registered = std::move(owned);
    ASSERT_TRUE(module.registerApplication(registered));
    Testing::guardLoop(*application);

    // Counts button events before passing them on, so the count does not depend on whether the
    // base class handles them.
    class Counting : public PopupWindow {
    public:
        int buttons = 0;
        bool onEvent(uint32_t code, void* data) override {
            buttons += code == kPointerButtonEventCode ? 1 : 0;
            return PopupWindow::onEvent(code, data);
        }
    } window;
    WindowDescription description;
    description.flags = kDescSizeGiven;
    description.right = 100;
    description.bottom = 100;
    createPopupWindowFromDescription(window, description);
    ASSERT_NE(window.nativeHandle(), 0u);

    bool timerRan = false;
    // The period is in microseconds. The callback runs on the loop that turns inside
    // showFileDialog and scripts a button press for the other window, so the press falls into the
    // time the dialog is open.
    const uint64_t timer = application->startTimer(20'000, [&] {
        timerRan = true;
        Platform::WindowInput press;
        press.kind = Platform::WindowInputKind::Button;
        press.window = window.nativeHandle();
        Platform::headlessWindowSystem().scriptInput(press);
    });
    SlowFileDialog slow;
    Platform::FileDialogProviderOverride scope(slow);
    EXPECT_TRUE(showFileDialog(options, kFileDialogOpen, nullptr));
    application->stopTimer(timer);
    EXPECT_EQ(options.path, u"/data/slow.alp");
    EXPECT_TRUE(timerRan) << "the loop waited for the dialog without turning";
    // The press was scripted for this window but must not reach it while the dialog holds the
    // other windows off.
    EXPECT_EQ(window.buttons, 0);
}

TEST_F(FileDialogTest, AQuitTakesAnOpenDialogAwayWithoutWaitingForItsAnswer) {
    Testing::TestModule module;
    auto owned = std::make_unique<Testing::RecordingApplication>();
    Testing::RecordingApplication* application = owned.get();
    std::unique_ptr<IApplication> registered = std::move(owned);
    ASSERT_TRUE(module.registerApplication(registered));
    Testing::guardLoop(*application);

    // A dialog program that nobody answers: it notes its process id and waits.
    TestSupport::ScratchFolder folder;
    const std::filesystem::path program = folder / "dialog";
    const std::filesystem::path pidFile = folder / "pid";
    {
        // The block closes the stream before the program is started: the text has to be written
        // out, and Linux refuses to execute a file that is open for writing.
        std::ofstream script(program);
        // exec replaces the shell with sleep under the same process id, so the id noted before is
        // that of the process to be ended; a plain sleep would be a child with its own id.
        script << "#!/bin/sh\necho $$ > '" << pidFile.string() << "'\nexec sleep 60\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    Platform::ZenityFileDialog unanswered(program.string());
    Platform::FileDialogProviderOverride scope(unanswered);

    // Once the program runs, the program quits.
    uint64_t timer = 0;
    // Looks for the pid file and, while it is missing, starts another timer. Both the timer id and
    // the function are captured by reference, so stopTimer gets the latest id and the function can
    // pass itself on.
    std::function<void()> quitOnceShown = [&] {
        if (std::filesystem::exists(pidFile)) {
            application->requestQuit();
        } else {
            timer = application->startTimer(50'000, quitOnceShown);
        }
    };
    timer = application->startTimer(50'000, quitOnceShown);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(showFileDialog(options, kFileDialogOpen, nullptr));
    application->stopTimer(timer);
    // The limit lies well below the 60 seconds of the sleep, so a call that waited for the program
    // to end by itself would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_TRUE(options.path.empty());
    // The program was ended and reaped.
    std::ifstream pidText(pidFile);
    pid_t pid = 0;
    ASSERT_TRUE(pidText >> pid);
    // Signal 0 sends nothing and only asks whether the process exists. An ended child that nobody
    // has waited for still counts as existing, so failure shows that it was reaped too.
    EXPECT_NE(::kill(pid, 0), 0);
}

} // namespace
} // namespace OV::UIA

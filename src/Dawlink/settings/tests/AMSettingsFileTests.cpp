// The A/M settings file in the test's own program-data folder.

#include "AMSettingsSamples.h"
#include "OV/Dawlink/Settings/AMSettingsFile.h"
#include "OV/Dawlink/Settings/SettingsFolder.h"
#include "OV/GP/KnownFolders.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "platform/debugout/DebugOutput.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using namespace OV::hw::plenara_dirix::mk1_am::cmm;
using namespace OV::dawcontrol;

// Saves and loads the A/M settings through the real file system and looks at the result from
// outside, by reading the bytes back here. The tests put something at the settings path (a text, a
// folder, a FIFO, a link, a file with two names) and check both what the loader answers and what
// is left on disk after a save. saveAMSettings is used where the log is of interest or success is
// expected, saveAMSettingsFile where the error code is checked.
std::string contentOf(const fs::path& file) {
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

// Asking for the path also makes the settings folder when nothing is there, so a test can put its
// own entry at the path straight away. The path is empty when the folder is refused.
fs::path amFile() {
    return settingsFilePath(kAMSettingsFileName);
}

TEST(AMSettingsFile, SavedSettingsLoadBackAndTheFileIsTheirText) {
    EXPECT_FALSE(loadAMSettings()) << "no file yet";
    const Settings settings = samples::richSettings();
    saveAMSettings(settings);
    ASSERT_FALSE(amFile().empty());
    EXPECT_EQ(contentOf(amFile()), settingsToJson(settings));
    const auto loaded = loadAMSettings();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, settings);

    // The second text is shorter than the first, so any rest of the old content would show here.
    saveAMSettings(Settings{});
    EXPECT_EQ(contentOf(amFile()), settingsToJson(Settings{}));
}

TEST(AMSettingsFile, UnreadableFileLoadsNothing) {
    // Well-formed JSON, but without the globals that a settings document must have.
    OV::TestSupport::writeTextFile(amFile(), "{\"templates\": \"\"}\n");
    EXPECT_FALSE(loadAMSettings());
    // The file has to go first: a folder cannot be made where a file stands.
    fs::remove(amFile());
    fs::create_directory(amFile());
    EXPECT_FALSE(loadAMSettings());
}

// Opening a FIFO for reading normally waits for a writer, and none comes here, so a loader that
// waited would hang the test instead of failing an expectation.
TEST(AMSettingsFile, FifoAtTheFileIsNotWaitedOn) {
    ASSERT_EQ(mkfifo(amFile().c_str(), 0600), 0);
    EXPECT_FALSE(loadAMSettings());
}

TEST(AMSettingsFile, LinkAtTheFileIsNeitherReadNorWrittenThrough) {
    const OV::TestSupport::ScratchFolder elsewhere;
    const fs::path target = elsewhere / "target.dat";
    // The target holds settings that would load, so an empty answer can only come from refusing
    // the link.
    OV::TestSupport::writeTextFile(target, settingsToJson(samples::richSettings()));
    fs::create_symlink(target, amFile());
    EXPECT_FALSE(loadAMSettings());
    const auto saved = saveAMSettingsFile(amFile(), Settings{});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code(), std::errc::too_many_symbolic_link_levels);
    EXPECT_EQ(contentOf(target), settingsToJson(samples::richSettings()));
    // A rename over the path would leave the target alone but replace the link, so the link itself
    // is checked as well.
    EXPECT_TRUE(fs::is_symlink(amFile()));
}

TEST(AMSettingsFile, FailedSaveKeepsTheOldFile) {
    saveAMSettings(samples::richSettings());
    const std::string old = contentOf(amFile());
    // A second name for the file: the saver refuses to replace a file with two names.
    const OV::TestSupport::ScratchFolder elsewhere;
    // A hard link cannot cross file systems, so the scratch folder must be on the same one as the
    // settings.
    fs::create_hard_link(amFile(), elsewhere / "second-name");
    {
        // The controller goes on with its settings in memory, so the failure is said in the log, once.
        const OV::Platform::DebugOutputCapture log;
        saveAMSettings(Settings{});
        const auto lines = log.lines();
        // Stops the test before lines[0] is used if nothing was logged.
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 answers 0 only when the line starts with this text. The reason
        // that follows is left unchecked.
        EXPECT_EQ(lines[0].rfind("Dawlink.Settings: the A/M keyboard settings could not be saved to " +
                                     amFile().string() + ": ",
                                 0),
                  0u)
            << lines[0];
        EXPECT_NE(lines[0].find("; the old file stays\n"), std::string::npos) << lines[0];
    }
    EXPECT_EQ(contentOf(amFile()), old);
    // With one name again, the file can be replaced, so the next refusal comes from the size
    // alone.
    fs::remove(elsewhere / "second-name");

    // Settings whose text the reader would refuse are not written.
    Settings huge;
    // The division rounds down and the one added takes the total past the limit: with a limit of
    // 100 and a text of 30, 100 / 30 + 1 = 4 templates make 120. Deeper nesting only adds
    // indentation.
    huge.templates.resize(kMaxSettingsDocumentSize / templateToJson(Template{}).size() +
                          1); // nested deeper in the document
    const auto saved = saveAMSettingsFile(amFile(), huge);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code(), std::errc::file_too_large);
    EXPECT_EQ(contentOf(amFile()), old);
    // No temporary file is left beside it.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(amFile().parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(AMSettingsFile, NoFolderNoSettingsAndNothingWritten) {
    fs::create_directories(OV::GP::knownFolderProgramData());
    // A plain file stands where the folder belongs. settingsFilePath sees that something is there,
    // makes nothing, and gives an empty path when the folder check fails.
    OV::TestSupport::writeTextFile(OV::GP::knownFolderProgramData() / kKeyboardSettingsFolderName, "x");
    EXPECT_FALSE(loadAMSettings());
    const OV::Platform::DebugOutputCapture log;
    saveAMSettings(samples::richSettings());
    EXPECT_EQ(contentOf(OV::GP::knownFolderProgramData() / kKeyboardSettingsFolderName), "x");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    // With no path to name, the message goes from "saved" straight to the reason, without "to" and
    // a file.
    EXPECT_NE(
        lines[0].find("the A/M keyboard settings could not be saved: the keyboard settings folder is not available"),
        std::string::npos)
        << lines[0];
}

} // namespace

/*
 * Checks how a plug-in manager keeps its folder paths and how it is written to and read from a
 * portable binary archive. The folder tests work on a path collection alone. The archive tests
 * write a manager into a string, compare or patch its leading bytes and read it back into a new
 * manager. Patching relies on the manager's preamble standing directly after the archive header.
 */
#include "ArchiveBytes.h"
#include "PluginFixtures.h"

#include "OV/BRKCOMMON/HOSTING/PluginArchive.h"
#include "OV/BRKCOMMON/HOSTING/PluginManager.h"

#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace OV::BRKCOMMON::HOSTING {
namespace {

using namespace test;

// Lists the paths as they are spelled, in the order of the set, so expectations depend on the
// set's ordering and not on the order of insertion.
std::vector<std::string> stored(const PluginPathCollection& collection) {
    std::vector<std::string> out;
    for (const auto& path : collection.paths)
        out.push_back(path.native());
    return out;
}

TEST(PluginManagerTests, AddRemovesOtherSpellingsAndTheTrailingSeparator) {
    PluginPathCollection folders;
    folders.add("C:\\Plugins\\", true);
    EXPECT_EQ(stored(folders), (std::vector<std::string>{"C:\\Plugins"}));
    // The new spelling replaces the old one instead of being dropped as a duplicate, so the
    // spelling added last wins.
    folders.add("c:\\plugins", true);
    EXPECT_EQ(stored(folders), (std::vector<std::string>{"c:\\plugins"}));
    folders.add("/opt/vst/", true);
    folders.add("/OPT/VST", true);
    // "/OPT/VST" stands first although it was added last, because '/' orders before 'c'.
    EXPECT_EQ(stored(folders), (std::vector<std::string>{"/OPT/VST", "c:\\plugins"}));
}

TEST(PluginManagerTests, OnlyExistingFoldersUnlessForced) {
    const OV::TestSupport::ScratchFolder scratch;
    PluginPathCollection folders;
    folders.add(scratch.path() / "missing", false);
    EXPECT_TRUE(folders.paths.empty());
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before add() looks at it. A path that exists but is no folder is refused like a missing one.
    std::ofstream(scratch.path() / "file.dll") << "not a folder";
    folders.add(scratch.path() / "file.dll", false);
    EXPECT_TRUE(folders.paths.empty());
    folders.add(scratch.path(), false);
    EXPECT_EQ(stored(folders), (std::vector<std::string>{scratch.path().native()}));
    folders.add(scratch.path() / "missing", true);
    EXPECT_EQ(folders.paths.size(), 2u);
}

TEST(PluginManagerTests, RemoveErasesOnlyTheFirstMatch) {
    PluginPathCollection folders;
    // Inserting into the set directly goes round add(), which would strip the trailing separator
    // and replace the other spelling. That way two spellings of one folder can stand side by side.
    folders.paths.insert("C:\\A");
    folders.paths.insert("C:\\A\\");
    folders.paths.insert("C:\\B");
    folders.remove("c:\\a");
    EXPECT_EQ(stored(folders), (std::vector<std::string>{"C:\\A\\", "C:\\B"}));
    // Removing a path that is not held leaves the set as it is.
    folders.remove("/nothing");
    EXPECT_EQ(folders.paths.size(), 2u);
}

std::string managerArchive(const PluginManager& manager) {
    std::stringbuf buffer(std::ios_base::out);
    portable_binary_oarchive archive(buffer, kArchiveNoCodecvt);
    writePluginManager(archive, manager);
    return std::move(buffer).str();
}

// Reads with the same header setting as managerArchive() writes; an exception from either the
// header or the manager record passes through to the caller.
PluginManager readManager(const std::string& data) {
    std::stringbuf source(data, std::ios_base::in);
    portable_binary_iarchive archive(source, kArchiveNoCodecvt);
    PluginManager manager;
    readPluginManager(archive, manager);
    return manager;
}

TEST(PluginManagerTests, ManagerRecordLayout) {
    PluginManager manager;
    manager.pathCollection.paths.insert("/p");
    manager.pluginCollection.insert(exampleA());
    manager.namedFolders[u"K"] = "/f";
    const std::string data = managerArchive(manager);
    // Manager (class 0, version 1), path collection (1), set (2), count 1, item version, a path (class 3); then
    // the collection (class 4, registering 5 and 6) ...
    const std::string start = header() + bytes("00 01 01 | 00 00 | 00 00 | 01 01 00 | 00 00 01 02 '/p' | 00 01 01");
    // The start and the end are compared separately, because the descriptor record between them is
    // not spelled out here.
    EXPECT_EQ(hex(data.substr(0, start.size())), hex(start));
    // ... and the map last: preamble, count 1, item version, the pair (preamble, key, path without preamble).
    const std::string end = bytes("FF 01 FF 01 | 00 00 01 01 00 | 00 00 01 01 'K' 01 02 '/f'");
    EXPECT_EQ(hex(data.substr(data.size() - end.size())), hex(end));

    const PluginManager back = readManager(data);
    EXPECT_EQ(stored(back.pathCollection), (std::vector<std::string>{"/p"}));
    ASSERT_EQ(back.pluginCollection.size(), 1u);
    EXPECT_EQ((*back.pluginCollection.begin())->name, "A");
    ASSERT_EQ(back.namedFolders.size(), 1u);
    EXPECT_EQ(back.namedFolders.begin()->first, u"K");
    EXPECT_EQ(back.namedFolders.begin()->second, "/f");
    // Writing the manager just read must give the same bytes, which also covers the descriptor
    // fields not compared one by one above.
    EXPECT_EQ(hex(managerArchive(back)), hex(data));
}

TEST(PluginManagerTests, VersionZeroManagerGetsTheDefaultVST3FolderOnce) {
    const OV::TestSupport::ScratchFolder scratch;
    OV::TestSupport::ScopedEnvironment environment;
    // The default folder is looked up below this variable, so it has to be set before a version 0
    // manager is read or addDefaultVST3Folder() is called.
    environment.set("OV_PROGRAMFILES_DIR", (scratch.path() / "Programs").native());
    const std::string defaultFolder = (scratch.path() / "Programs" / "vst3").native();

    PluginManager manager;
    std::string upper = defaultFolder;
    for (auto& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // An upper-case spelling with a trailing separator stands for a folder the user already had;
    // the default must replace it and not join it.
    manager.pathCollection.paths.insert(upper + "/");
    manager.pathCollection.paths.insert("/other");
    std::string data = managerArchive(manager);
    EXPECT_EQ(stored(readManager(data).pathCollection), stored(manager.pathCollection)) << "version 1 as it is";

    // The manager's preamble as version 0.
    data.replace(header().size(), 3, bytes("00 00"));
    const PluginManager back = readManager(data);
    EXPECT_EQ(stored(back.pathCollection), (std::vector<std::string>{"/other", defaultFolder}));

    PluginManager added;
    added.addDefaultVST3Folder();
    // The second call must leave a single entry.
    added.addDefaultVST3Folder();
    EXPECT_EQ(stored(added.pathCollection), (std::vector<std::string>{defaultFolder}));
}

TEST(PluginManagerTests, NewerManagerVersionFails) {
    std::string data = managerArchive(PluginManager());
    // Sets the version to 2, one above the newest the reader knows. The length stays the same, so
    // nothing but the version differs.
    data.replace(header().size(), 3, bytes("00 01 02"));
    try {
        readManager(data);
        // Reached only if the read returns, since without it a missing exception would let the
        // test pass.
        ADD_FAILURE() << "no exception";
    } catch (const boost::archive::archive_exception& error) {
        EXPECT_STREQ(error.what(), "File version (2) is newer than code version (1)");
    }
}

} // namespace
} // namespace OV::BRKCOMMON::HOSTING

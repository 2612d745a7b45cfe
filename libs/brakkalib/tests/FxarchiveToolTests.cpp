/*
 * Runs the fxarchive executable as a child process and compares its work with the in-process
 * archive functions. The test has the tool write its example into a scratch folder, checks those
 * bytes against archivePluginCollection, has the tool list the same file, then cuts the file short
 * and expects a failing status. The order matters, since each step uses the file that the step
 * before left behind.
 */
#include "ArchiveBytes.h"
#include "PluginFixtures.h"

#include "OV/BRKCOMMON/HOSTING/PluginArchive.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace OV::BRKCOMMON::HOSTING {
namespace {

using namespace test;

// Runs a command line and returns its standard output and exit status.
std::pair<std::string, int> run(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {"", -1};
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    // pclose returns a wait status, not an exit code. A child ended by a signal has no exit code
    // and gives -1, like a failed popen.
    const int status = ::pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(FxarchiveToolTests, WritesTheExampleAndListsIt) {
    const std::string tool = std::string(OV_TEST_BIN_DIR) + "/fxarchive";
    if (!std::filesystem::exists(tool))
        GTEST_SKIP() << "fxarchive is not built";
    const OV::TestSupport::ScratchFolder scratch;
    const auto file = scratch.path() / "example.bin";

    ASSERT_EQ(run("'" + tool + "' example --out '" + file.native() + "'").second, 0);
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PluginCollection expected;
    expected.insert(exampleA());
    expected.insert(exampleB());
    EXPECT_EQ(hex(written), hex(archivePluginCollection(expected)));

    const auto [listing, status] = run("'" + tool + "' dump '" + file.native() + "'");
    EXPECT_EQ(status, 0);
    EXPECT_NE(listing.find("collection of 2 descriptor(s)"), std::string::npos) << listing;
    // 1094861636 is 0x41424344 in decimal.
    EXPECT_NE(listing.find("id             1094861636"), std::string::npos) << listing;
    // The class id bytes 00 to 0F in GUID order: the first four reversed, the next two pairs
    // swapped, the last eight as stored.
    EXPECT_NE(listing.find("id             030201000504070608090A0B0C0D0E0F"), std::string::npos) << listing;

    // The temporary stream closes at the end of this statement, so the 40 bytes are in the file
    // before the tool opens it. The header takes 27 of them, so the cut falls 13 bytes into the
    // records.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << written.substr(0, 40);
    EXPECT_EQ(run("'" + tool + "' dump '" + file.native() + "' 2>/dev/null").second, 1);
}

} // namespace
} // namespace OV::BRKCOMMON::HOSTING

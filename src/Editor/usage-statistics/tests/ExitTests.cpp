#include "ChildProcess.h"
#include "OV/TestSupport/UretStandIn.h"
#include "UretTestSupport.h"

#include "OV/TestSupport/FolderTestSupport.h"

#include <cstdlib>
#include <string>

using namespace ov::uret;
using namespace ov::uret::testing;
using namespace std::chrono_literals;

namespace {

int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Child role: a program whose upload hangs and that ends without shutdown, in the settings folder of the test that
// started it. The stand-in is made before the tracker, so it outlives the tracker's exit-time destruction.
TEST(UretChild, DISABLED_EndsWithoutShutdown) {
    static StandIn standIn;
    ASSERT_TRUE(standIn.started());
    writeText(kSharedKeyName, "uret-configuration-location", standIn.url());
    standIn.serveConfiguration(1, standIn.url("/hang"));
    init(kProduct, OV::GP::VersionNumber{}, Productive, true);
    ASSERT_EQ(standIn.waitForUploads(1).size(), 1u);
    std::ofstream(std::getenv("OV_URET_CHILD_STAMP")) << steadyNowNs();
}

TEST_F(UretTest, AProgramEndingWithoutShutdownExitsWithinItsWindow) {
    OV::TestSupport::ScratchFolder scratch;
    OV::TestSupport::ScopedEnvironment environment;
    environment.set("OV_URET_CHILD_STAMP", (scratch / "stamp").string());
    // The child ends while its upload hangs: the exit window gives up the worker and its TLS connection by design,
    // so the leak checker of a sanitizer build would fail the child's exit for what the process abandons as it ends.
    const char* given = std::getenv("ASAN_OPTIONS");
    std::string options = given != nullptr ? given : "";
    options += options.empty() ? "detect_leaks=0" : ":detect_leaks=0";
    environment.set("ASAN_OPTIONS", options);

    const ChildOutcome child = runChildTest("UretChild.DISABLED_EndsWithoutShutdown");
    const int64_t ended = steadyNowNs();
    ASSERT_TRUE(child.exited);
    ASSERT_EQ(child.exitCode, 0);
    const std::string stamp = OV::TestSupport::readTextFile(scratch / "stamp");
    ASSERT_FALSE(stamp.empty());
    // The worker's 5 s exit window, the stand-in's own end and a loaded machine's slack.
    EXPECT_LT(std::chrono::nanoseconds(ended - std::stoll(stamp)), 9s);
    // Normal exit closed the run marker.
    EXPECT_EQ(readFlag(kProduct, "uret-init"), false);
}

// Family fonts against fc-match, the system's own answer for the same request.

#include "platform/fonts/FontFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace OV::Platform {
namespace {

// What "fc-match -f '%{file}' PATTERN" prints; empty when it cannot be run.
std::string fcMatchFile(const std::string& pattern) {
    // The single quotes keep a family with spaces in one shell argument, so pattern must not
    // contain a single quote itself.
    const std::string command = "fc-match -f '%{file}' '" + pattern + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::string output;
    std::array<char, 256> buffer{};
    // Each read takes at most 255 characters, so a path of 300 arrives as 255 and then 45.
    while (std::fgets(buffer.data(), int(buffer.size()), pipe.get()) != nullptr)
        output += buffer.data();
    return output;
}

TEST(FontFiles, FamilyFontsAreTheFilesFcMatchNames) {
    // The shell starts even where fc-match is missing, so the sign of that is empty output, not a
    // failed popen.
    if (fcMatchFile("sans").empty())
        GTEST_SKIP() << "fc-match is not installed";
    struct Case {
        const char* family;
        bool bold;
        bool italic;
        const char* pattern;
    };
    // The numbers are fontconfig's own values for the flags: weight 80 is regular and 200 bold,
    // slant 0 is roman and 100 italic. The unknown family must still yield a file, since
    // fontconfig falls back to the closest face.
    const Case cases[] = {
        {"DejaVu Sans", false, false, "DejaVu Sans:weight=80:slant=0"},
        {"DejaVu Sans", true, false, "DejaVu Sans:weight=200:slant=0"},
        {"DejaVu Sans Mono", false, true, "DejaVu Sans Mono:weight=80:slant=100"},
        {"No Such Family At All", false, false, "No Such Family At All:weight=80:slant=0"},
    };
    for (const Case& c : cases) {
        const std::optional<std::filesystem::path> file = findFontFile(c.family, c.bold, c.italic);
        ASSERT_TRUE(file.has_value()) << c.family;
        EXPECT_EQ(file->string(), fcMatchFile(c.pattern)) << c.pattern;
    }
}

} // namespace
} // namespace OV::Platform

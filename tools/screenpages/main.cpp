// ovscreenpages FOLDER: draws every page of the groove-box and DJ screens from the fixture states and writes one PNG
// file per case into FOLDER (created when missing); then the agent's V-OZ2 colour pages, two files per case
// ("agent-<case>-left.png" and "agent-<case>-right.png", 480 x 272 each), and the A and M keyboards' 128 x 32
// pages ("agent-<case>.png").
// ovscreenpages --tree CASE: prints the laid-out widget tree of the agent's case CASE.

#include "AgentPageCases.h"
#include "OV/GP/CommandLine.h"
#include "PngWriter.h"
#include "ScreenPageFixtures.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace {

// Drives everything from the case lists: main either hands one case name to printTree or walks the
// three lists in turn, drawing each case into a fresh Picture and passing it to writePNG. A case
// added to a list is therefore drawn without a change here. Paths of written files go to stdout
// and failures to stderr. A file that cannot be written is counted and the run goes on; the count
// decides the exit status at the end.
constexpr OV::GP::ProgramUsage kUsage{"ovscreenpages", "usage: ovscreenpages FOLDER | --tree CASE\n"
                                                       "  FOLDER: one PNG file per screen page case\n"
                                                       "  --tree CASE: the laid-out widget tree of an agent case\n"};

int printTree(const std::string& name) {
    const std::string tree = OV::ScreenPages::agentCaseTree(name);
    // An empty text is how agentCaseTree reports an unknown name, so the valid names of both
    // kinds, colour and mono, are listed on stderr and stdout stays empty.
    if (tree.empty()) {
        std::fprintf(stderr, "unknown case %s; the cases are:", name.c_str());
        for (const auto* names : {&OV::ScreenPages::agentCaseNames(), &OV::ScreenPages::monoCaseNames()})
            for (const std::string& known : *names)
                std::fprintf(stderr, " %s", known.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::fputs(tree.c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (OV::GP::asksForHelp(argc, argv))
        return kUsage.help();
    if (argc == 3 && std::string(argv[1]) == "--tree")
        return printTree(argv[2]);
    if (argc < 2)
        return kUsage.refuse("no FOLDER");
    // Only a lone --tree gets here, as the form with a name has returned above. It must precede
    // the isOption test, which would refuse --tree itself instead of reporting its missing value.
    if (argc == 2 && std::string(argv[1]) == "--tree")
        return kUsage.refuseMissingValue(argv[1]);
    if (OV::GP::isOption(argv[1]))
        return kUsage.refuseArgument(argv[1]);
    if (argc > 2)
        return kUsage.refuseArgument(argv[2]);
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // A folder that already exists leaves error clear but makes the call return false, so the test
    // is on error and not on the result.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    int failures = 0;
    for (const auto& pageCase : OV::ScreenPages::pageCases()) {
        OV::UIA::Picture picture;
        OV::ScreenPages::drawCase(pageCase, picture);
        const std::filesystem::path file = folder / (pageCase.name + ".png");
        if (OV::ScreenPages::writePNG(picture, file)) {
            std::printf("%s\n", file.c_str());
        } else {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            ++failures;
        }
    }
    for (const std::string& name : OV::ScreenPages::agentCaseNames()) {
        OV::UIA::Picture left;
        OV::UIA::Picture right;
        OV::ScreenPages::drawAgentCase(name, left, right);
        // The pairs hold addresses, so neither picture is copied. Case "server" gives
        // agent-server-left.png and agent-server-right.png.
        for (const auto& [picture, side] : {std::pair{&left, "left"}, std::pair{&right, "right"}}) {
            const std::filesystem::path file = folder / ("agent-" + name + "-" + side + ".png");
            if (OV::ScreenPages::writePNG(*picture, file)) {
                std::printf("%s\n", file.c_str());
            } else {
                std::fprintf(stderr, "cannot write %s\n", file.c_str());
                ++failures;
            }
        }
    }
    for (const std::string& name : OV::ScreenPages::monoCaseNames()) {
        OV::UIA::Picture picture;
        OV::ScreenPages::drawMonoCase(name, picture);
        // One picture, so no side suffix: "mono-mixer" gives agent-mono-mixer.png.
        const std::filesystem::path file = folder / ("agent-" + name + ".png");
        if (OV::ScreenPages::writePNG(picture, file)) {
            std::printf("%s\n", file.c_str());
        } else {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

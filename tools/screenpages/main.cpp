// ovscreenpages FOLDER: draws every page of the groove-box and DJ screens from the fixture states and writes one PNG
// file per case into FOLDER (created when missing).

#include "PngWriter.h"
#include "ScreenPageFixtures.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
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
    return failures == 0 ? 0 : 1;
}

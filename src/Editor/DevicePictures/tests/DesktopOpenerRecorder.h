#pragma once

// A recording desktop opener for the tests of what a picture opens: an "xdg-open" first on PATH for the life of the
// object, which appends each argument it is given as one line to a file of its folder.

#include "OV/TestSupport/FolderTestSupport.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace OV::PictureTesting {

class DesktopOpenerRecorder {
public:
    DesktopOpenerRecorder() {
        TestSupport::writeTextFile(m_folder / "bin" / "xdg-open",
                                   "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record().string() +
                                       "'; done\n");
        ::chmod((m_folder / "bin" / "xdg-open").c_str(), 0755);
        const char* path = std::getenv("PATH");
        m_environment.set("PATH", (m_folder / "bin").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    }

    // The lines opened so far.
    std::string opened() const { return TestSupport::readTextFile(record()); }

private:
    std::filesystem::path record() const { return m_folder / "opened.txt"; }

    TestSupport::ScratchFolder m_folder;
    TestSupport::ScopedEnvironment m_environment;
};

} // namespace OV::PictureTesting

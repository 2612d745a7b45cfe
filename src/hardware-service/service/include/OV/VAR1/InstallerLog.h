#pragma once

// The installer log of the install and remove runs: every failure of a step, as 8-bit text, appended to one file
// per program version. Each entry is opened, written and closed on its own; an entry whose file cannot be opened
// is dropped without any other report.

#include "OV/VAR1/ServiceStatus.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace OV::VAR1 {

class InstallerLog {
public:
    explicit InstallerLog(std::filesystem::path file) : m_file(std::move(file)) {}

    // "<log folder>/Installer Log/<program> <version> Setup PC Log.ini" in the running user's own log folder.
    static std::filesystem::path defaultPath(const std::string& programName, const std::string& version);

    const std::filesystem::path& file() const { return m_file; }

    // The time line (the C library's asctime form, with its own line feed), the text and a line feed.
    void writeInstallerLog(const std::string& text) const;
    // The time line and the step's heading with the name of the error code.
    void logServiceError(int step, uint32_t errorCode) const;
    // The step 8 entry and, for the errors 0, 1052, 1061 and 1062, the status dump (no time line).
    void logServiceStatus(uint32_t errorCode, const ServiceStatus& status) const;
    // "removeService Service not stopped after ControlService." and the state line (no time line).
    void logNotStopped(const ServiceStatus& status) const;

    // The heading and the code's name of a step, without time line or line feed; "Unknown Error Type." for a step
    // outside 1-13.
    static std::string stepText(int step, uint32_t errorCode);
    // "removeService ControlService ssStatus dwCurrentState: " and the state's name.
    static std::string serviceStateName(uint32_t state);
    // The seven lines of the status dump, each ending in a line feed.
    static std::string statusDump(const ServiceStatus& status);

private:
    // Appends the text as it is.
    void append(const std::string& text) const;

    std::filesystem::path m_file;
};

} // namespace OV::VAR1

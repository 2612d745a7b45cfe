#pragma once

// Captures the lines of the hardware library's log facility for one test: a temporary file as the log stream, at
// threshold 1; the facility is set back to no stream at threshold 2 afterwards.

#include "OV/QHL2/HWLog.h"

#include <cstdio>
#include <string>

namespace ov::pic::testing {

class LogCapture {
public:
    LogCapture() : m_file(std::tmpfile()) {
        OV::QHL2::setLogOutput(2, m_file);
        OV::QHL2::setLogLevel(1);
    }
    ~LogCapture() {
        OV::QHL2::setLogOutput(0);
        OV::QHL2::setLogLevel(2);
        std::fclose(m_file);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything logged so far.
    std::string text() {
        std::fflush(m_file);
        std::rewind(m_file);
        std::string text;
        char chunk[256];
        while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, m_file))
            text.append(chunk, got);
        return text;
    }

private:
    std::FILE* m_file;
};

} // namespace ov::pic::testing

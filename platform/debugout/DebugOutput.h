#pragma once

// The debugger output of this system: diagnostic lines go to standard error, each line in one write so that lines
// from different threads and processes never interleave within a line.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Platform {

// Writes text to standard error with as few writes as possible (one, unless the descriptor takes it in parts).
void writeToStandardError(std::string_view text);

// Emits one diagnostic line (the caller supplies its line feed) to the debugger output, or to the active capture.
void writeDebugOutput(std::string_view line);

// Test seam: while an instance lives, debugger output goes to it instead of standard error. Instances nest; the
// newest one receives the lines.
class DebugOutputCapture {
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    std::vector<std::string> lines() const;

private:
    friend void writeDebugOutput(std::string_view line);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    DebugOutputCapture* m_previous;
};

} // namespace OV::Platform

#pragma once

// The record of every call between the host and a plug-in, one line a call, in the order they happened. Texts are
// quoted, bytes outside printable ASCII written as \xNN.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OV::RemoteHost {

class Transcript {
public:
    void add(std::string line) { m_lines.push_back(std::move(line)); }
    const std::vector<std::string>& lines() const { return m_lines; }
    // The lines from the index on, and the index of the next line to come.
    std::vector<std::string> linesFrom(size_t first) const;
    size_t size() const { return m_lines.size(); }
    void clear() { m_lines.clear(); }
    std::string text() const; // every line followed by a line feed

private:
    std::vector<std::string> m_lines;
};

// "text" with '"', '\\' and bytes outside 0x20-0x7E escaped; a null text is written null.
std::string quotedText(const char* text);
std::string quotedText(std::string_view text);
// The bytes in upper-case hex, separated by spaces.
std::string hexBytes(const uint8_t* bytes, size_t count);

} // namespace OV::RemoteHost

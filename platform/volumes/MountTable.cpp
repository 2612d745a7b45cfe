/*
 * Reads the kernel's mount table as text and turns each usable line into a MountEntry.
 * readMountTable collects the whole file before parseMountInfo cuts it into lines and fields, so
 * parsing never sees a partly read table. Fields are split first and unescaped afterwards, because
 * a decoded blank would otherwise look like a separator.
 */
#include "platform/volumes/MountTable.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace OV::Platform {
namespace {

// Splits at blanks; mountinfo fields never contain a raw blank (the kernel escapes it).
std::vector<std::string_view> splitFields(std::string_view line) {
    // The views point into the caller's text and are valid only as long as it is. Runs of blanks
    // yield no empty fields.
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        if (pos >= line.size())
            break;
        std::size_t end = line.find(' ', pos);
        if (end == std::string_view::npos)
            end = line.size();
        fields.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// Turns a backslash and three octal digits into one byte: \040 gives 0 << 6 | 4 << 3 | 0 = 32, a
// blank. A shorter sequence is copied as it stands.
std::string unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) && isOctalDigit(field[i + 2]) &&
            isOctalDigit(field[i + 3])) {
            out.push_back(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

// Splits "8:17" into 8 and 17; both sides of the colon need at least one digit and nothing but
// digits.
bool parseDeviceNumber(std::string_view field, unsigned& major, unsigned& minor) {
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= field.size())
        return false;
    auto parse = [](std::string_view digits, unsigned& value) {
        value = 0;
        for (char c : digits) {
            // The bound is tested before multiplying: 0x0FFFFFFF * 10 + 9 still fits in 32 bits,
            // so the value cannot wrap.
            if (c < '0' || c > '9' || value > 0x0FFFFFFFu)
                return false;
            value = value * 10 + unsigned(c - '0');
        }
        return true;
    };
    return parse(field.substr(0, colon), major) && parse(field.substr(colon + 1), minor);
}

} // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const auto fields = splitFields(text.substr(pos, end - pos));
        // Advances before the checks below, so a skipped line cannot be parsed again forever.
        pos = end + 1;
        // id parent major:minor root mount-point options [optional fields...] - fs-type source super-options
        std::size_t separator = 6;
        // The number of optional fields varies, so the type and source are located from the "-".
        // With one optional field it is field 7, the type field 8 and the source field 9. Without
        // a "-" the search runs off the end and the next check drops the line.
        while (separator < fields.size() && fields[separator] != "-")
            ++separator;
        if (fields.size() < 6 || separator + 2 >= fields.size())
            continue;
        MountEntry entry;
        if (!parseDeviceNumber(fields[2], entry.major, entry.minor))
            continue;
        entry.root = unescape(fields[3]);
        entry.mountPoint = unescape(fields[4]);
        entry.fsType = unescape(fields[separator + 1]);
        entry.source = unescape(fields[separator + 2]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string mountInfoPath() {
    const char* injected = std::getenv("OV_MOUNTINFO");
    if (injected != nullptr && *injected != '\0')
        return injected;
    return "/proc/self/mountinfo";
}

std::optional<std::vector<MountEntry>> readMountTable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Files in /proc report no useful size, so the text grows until read returns 0.
    std::string text;
    char buffer[8192];
    bool failed = false;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, std::size_t(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            failed = true;
            break;
        }
    }
    ::close(fd);
    // A read error discards what was collected, so callers never take half a table for a whole
    // one.
    if (failed)
        return std::nullopt;
    return parseMountInfo(text);
}

} // namespace OV::Platform

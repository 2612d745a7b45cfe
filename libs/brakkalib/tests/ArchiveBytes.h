#pragma once

// Byte helpers of the archive tests: hexadecimal byte tables and archives in memory.

#include "OV/BRKCOMMON/HOSTING/PortableBinaryArchive.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <string_view>

namespace OV::BRKCOMMON::HOSTING::test {

// "01 16 'serialization::archive' 01 13" -> bytes; quoted parts are raw characters.
inline std::string bytes(std::string_view table) {
    std::string out;
    for (std::size_t i = 0; i < table.size();) {
        const char c = table[i];
        if (c == '\'') {
            const std::size_t end = table.find('\'', i + 1);
            out.append(table.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            out.push_back(char(std::stoi(std::string(table.substr(i, 2)), nullptr, 16)));
            i += 2;
        } else {
            ++i;
        }
    }
    return out;
}

inline std::string hex(std::string_view data) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : data) {
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[static_cast<unsigned char>(c) >> 4]);
        out.push_back(digits[static_cast<unsigned char>(c) & 15]);
    }
    return out;
}

// Expects body to throw an archive_exception (or a derived one) whose text is text.
template <class Body> void expectArchiveError(Body body, const std::string& text) {
    try {
        body();
        ADD_FAILURE() << "no exception, expected \"" << text << "\"";
    } catch (const boost::archive::archive_exception& error) {
        EXPECT_EQ(std::string(error.what()), text);
    }
}

inline const std::string& header() {
    static const std::string bytesOfHeader = bytes("01 16 'serialization::archive' 01 13 00");
    return bytesOfHeader;
}

// Writes with a headerless archive (flags byte only) and returns what follows the flags byte.
template <class Write> std::string written(Write write, unsigned flags = kArchiveNoHeader) {
    std::stringbuf buffer(std::ios_base::out);
    portable_binary_oarchive archive(buffer, flags);
    write(archive);
    return std::move(buffer).str().substr(1);
}

// A reader over the flags byte 00 (or the given one) and the bytes.
struct Reader {
    explicit Reader(const std::string& data, char flagsByte = 0)
        : buffer(std::string(1, flagsByte) + data, std::ios_base::in), archive(buffer, kArchiveNoHeader) {}
    std::stringbuf buffer;
    portable_binary_iarchive archive;
};

} // namespace OV::BRKCOMMON::HOSTING::test

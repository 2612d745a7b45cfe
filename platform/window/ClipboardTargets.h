#pragma once

// The clipboard blocks of the window layer and the forms other programs exchange on a desktop. The layer's blocks
// are little-endian UTF-16 text ended by a NUL unit, and file drop lists (a 20-byte header: first-name offset,
// drop point, non-client flag, wide flag; then NUL-terminated names and one more NUL). Other programs exchange
// UTF-8 text and lists of percent-encoded file URIs. Every block from outside is read within its bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OV::Platform {

// The names the layer offers its two standard blocks under.
inline constexpr const char* kClipboardTextName = "orvanta.unicodetext";
inline constexpr const char* kClipboardFileListName = "orvanta.filelist";

// UTF-16 block -> UTF-8: the units up to the first NUL unit (all of them without one); an odd last byte is
// ignored and unpaired surrogates become U+FFFD.
std::string utf8FromTextBlock(const std::vector<uint8_t>& block);
// UTF-8 -> UTF-16 block with its NUL unit; invalid sequences become U+FFFD.
std::vector<uint8_t> textBlockFromUtf8(const std::string& text);

// The paths of a file drop list, as UTF-8; nullopt when the header does not fit. A name offset or a name that runs
// past the block ends the list; 8-bit names are taken as UTF-8.
std::optional<std::vector<std::string>> pathsFromFileListBlock(const std::vector<uint8_t>& block);
// A file drop list of UTF-16 names.
std::vector<uint8_t> fileListBlockFromPaths(const std::vector<std::string>& paths);

// "file:///a%20b\r\n" lines for absolute paths; relative paths are left out.
std::string uriListFromPaths(const std::vector<std::string>& paths);
// The paths of the file URIs of a list (file:/p, file:///p, file://localhost/p); comments, other schemes, other
// hosts and URIs with bad escapes or an escaped NUL are skipped.
std::vector<std::string> pathsFromUriList(const std::string& list);

} // namespace OV::Platform

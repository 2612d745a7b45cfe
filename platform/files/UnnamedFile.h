#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace OV::Platform {

// A file made in a folder without a name, where the folder's file system allows it: a writer that ends before it
// names the file leaves nothing behind, however it ends. Answers the descriptor (open for writing, close-on-exec), or
// -1 with errno set; -1 with EOPNOTSUPP where the file system (or a missing /proc, which naming the file needs)
// cannot make one, so that the caller falls back to a named temporary file.
int openUnnamedFile(int folder, mode_t mode) noexcept;

// Gives an unnamed file its first name in the folder. Answers 0, or the errno (EEXIST when the name is taken).
// Both are async-signal-safe: the crash handler writes its dumps through them.
int nameUnnamedFile(int file, int folder, const char* name) noexcept;

// The names of a file's temporary files: `<prefix><12 letters or digits><suffix>`, a random part between a prefix and
// a suffix that name the file they replace. Leftovers are found by the same rule that made them.
class TemporaryNames {
public:
    TemporaryNames(std::string prefix, std::string suffix) : m_prefix(std::move(prefix)), m_suffix(std::move(suffix)) {}

    std::string next() const;
    bool matches(std::string_view name) const;

    static constexpr std::size_t kRandomLength = 12;

private:
    std::string m_prefix;
    std::string m_suffix;
};

} // namespace OV::Platform

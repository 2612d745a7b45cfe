#pragma once

// What a windowed program's command line asks for (register, unregister, a file to open, the "p" and "pt"
// switches), and handing files, programs and links to the desktop.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace OV::UIA::CLI {

class CommandLineInfo {
public:
    // Bits of `flags`, also the kinds of `currentKind`.
    static constexpr uint32_t kRegister = 1;
    static constexpr uint32_t kUnregister = 2;
    static constexpr uint32_t kNothingAsked = 4;
    static constexpr uint32_t kOpenFile = 8;
    static constexpr uint32_t kSwitchP = 16;
    static constexpr uint32_t kSwitchPT = 32;

    CommandLineInfo() = default;
    virtual ~CommandLineInfo() = default;

    // Reads the process's arguments as they were given (never re-split) and hands each after the program name to
    // parseParam. Only "-" starts a switch: "/" begins an absolute path, which is a file.
    void parse();

    // Takes one argument; a derived class may accept further switches. False when a plain argument is refused.
    virtual bool parseParam(const std::string& text, bool isSwitch, bool isLast);

    uint32_t flags = kNothingAsked;
    uint32_t currentKind = 0;
    std::string fileName;
    std::array<std::string, 3> extraArguments;
};

// Opens `path` with the desktop's handler; an executable file path runs directly with `parameters` split by
// double-quote rules. False for a null or empty path or when nothing could be started.
bool openInShell(const char* path, const char* parameters);

// Opens a file with the desktop's handler. False for an empty path or when the opener could not be started.
bool openFileInShell(std::u16string_view path);

// Opens a document path with the desktop's handler. False for a null path or when the opener could not be started.
bool openDocument(const char* path);

} // namespace OV::UIA::CLI

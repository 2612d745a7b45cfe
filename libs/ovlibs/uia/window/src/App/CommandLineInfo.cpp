#include "OV/UIA/CommandLineInfo.h"

#include "OV/GP/StringUtils.h"
#include "platform/process/CommandLine.h"
#include "platform/shellopen/ShellOpen.h"

#include <vector>

namespace OV::UIA::CLI {

void CommandLineInfo::parse() {
    const std::vector<std::string> arguments = Platform::processArguments();
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool isSwitch = !argument.empty() && argument.front() == '-';
        parseParam(isSwitch ? argument.substr(1) : argument, isSwitch, i + 1 == arguments.size());
    }
}

bool CommandLineInfo::parseParam(const std::string& text, bool isSwitch, bool isLast) {
    bool accepted = true;
    if (isSwitch) {
        currentKind = 0;
        if (text == "register" || text == "regserver") {
            currentKind = kRegister;
        } else if (text == "unregister" || text == "unregserver") {
            currentKind = kUnregister;
        } else if (text == "p") {
            currentKind = kSwitchP;
        } else if (text == "pt") {
            currentKind = kSwitchPT;
        }
        flags |= currentKind;
    } else if (currentKind == kRegister || currentKind == kUnregister) {
        accepted = false;
    } else if (currentKind == kSwitchPT) {
        accepted = false;
        for (std::string& extra : extraArguments) {
            if (extra.empty()) {
                extra = text; // kept as given: there are no short names to expand here
                accepted = true;
                break;
            }
        }
    } else {
        fileName = text;
    }
    if (isLast && flags == kNothingAsked) {
        flags = fileName.empty() ? 0 : kOpenFile;
    }
    return accepted;
}

bool openInShell(const char* path, const char* parameters) {
    if (path == nullptr || *path == '\0') {
        return false;
    }
    const std::string target = path;
    if (target.find('/') != std::string::npos && Platform::isExecutableFile(target)) {
        return Platform::startProgram(target,
                                      parameters ? Platform::splitParameters(parameters) : std::vector<std::string>{});
    }
    return Platform::openWithDesktop(target);
}

bool openFileInShell(std::u16string_view path) {
    if (path.empty()) {
        return false;
    }
    return Platform::openWithDesktop(GP::wideToUtf8(path));
}

bool openDocument(const char* path) {
    if (path == nullptr) {
        return false;
    }
    return Platform::openWithDesktop(path);
}

} // namespace OV::UIA::CLI

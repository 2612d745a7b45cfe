/*
 * Reads the whole command line at once, cuts it at its NUL bytes and drops the first piece.
 */
#include "platform/process/CommandLine.h"

#include <fstream>
#include <iterator>

namespace OV::Platform {

std::vector<std::string> processArguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    size_t begin = 0;
    while (begin < all.size()) {
        // Empty arguments are kept: the bytes a, NUL, NUL, b, NUL give "a", "" and "b".
        size_t end = all.find('\0', begin);
        if (end == std::string::npos) {
            end = all.size();
        }
        arguments.emplace_back(all, begin, end - begin);
        begin = end + 1;
    }
    if (!arguments.empty()) {
        arguments.erase(arguments.begin());
    }
    return arguments;
}

} // namespace OV::Platform

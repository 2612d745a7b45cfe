/*
 * Splits, joins and normalises style sheet paths as plain strings, and builds identity keys whose
 * "file:" and "resource:" prefixes keep a file and a resource of the same name apart.
 */
#include "StyleSheetPaths.h"

#include <algorithm>

namespace OV::QWL::StyleSheetPaths {

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

std::string withForwardSlashes(const std::string& path) {
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::filesystem::path toFileSystem(const std::string& path) {
    return std::filesystem::path(withForwardSlashes(path));
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && isSeparator(path.front());
}

std::string parentDirectory(const std::string& path) {
    const std::size_t last = path.find_last_of("/\\");
    if (last == std::string::npos)
        return {};
    std::size_t end = last;
    // Skips a run of separators: "a//b" gives "a", while "//b" runs down to 0 and gives "/".
    while (end > 0 && isSeparator(path[end - 1]))
        --end;
    return end == 0 ? path.substr(0, 1) : path.substr(0, end);
}

std::string join(const std::string& folder, const std::string& path) {
    if (folder.empty())
        return path;
    // Separators on both sides are both kept: "a/" and "/b" give "a//b".
    if (isSeparator(folder.back()) || (!path.empty() && isSeparator(path.front())))
        return folder + path;
    return folder + "/" + path;
}

std::string fileName(const std::string& path) {
    const std::size_t last = path.find_last_of("/\\");
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string fileIdentity(const std::string& path) {
    std::error_code error;
    // This overload reports a missing file through error instead of throwing, which leads to the
    // fallback below.
    const std::filesystem::path resolved = std::filesystem::canonical(toFileSystem(path), error);
    return error ? "file:" + withForwardSlashes(path) : "file:" + resolved.string();
}

std::string resourceIdentity(const std::string& name) {
    // Folded by text alone, without the disk: "a/./b/../c" gives "resource:a/c".
    return "resource:" + toFileSystem(name).lexically_normal().generic_string();
}

} // namespace OV::QWL::StyleSheetPaths

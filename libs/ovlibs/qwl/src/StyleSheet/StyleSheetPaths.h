#pragma once

// Paths of style sheets and their imports: UTF-8 bytes, shown as given. Both "\" and "/" separate elements (a "\"
// is read as "/" when the file is opened), a path is absolute when it starts with a separator, and the file name is
// the last element.

#include <filesystem>
#include <string>

namespace OV::QWL::StyleSheetPaths {

std::string withForwardSlashes(const std::string& path);
std::filesystem::path toFileSystem(const std::string& path);
bool isAbsolute(const std::string& path);
// Everything before the last element, without trailing separators ("/" stays for a file in the root); empty for a
// bare file name.
std::string parentDirectory(const std::string& path);
// The two parts with a "/" between them where neither supplies a separator; the path alone when the folder is
// empty.
std::string join(const std::string& folder, const std::string& path);
std::string fileName(const std::string& path);
// What a sheet is, whatever the spelling of the path that names it: the file's path with every link, "." and ".."
// resolved; the path as given when it names no file.
std::string fileIdentity(const std::string& path);
// The same for a resource name: "." and ".." elements and doubled separators folded away.
std::string resourceIdentity(const std::string& name);

} // namespace OV::QWL::StyleSheetPaths

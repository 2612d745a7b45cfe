#pragma once

#include <filesystem>

namespace OV::GP {

// The loaded module (executable or shared library) that holds the base library.
struct ModuleHandle {
    const void* base = nullptr;
    std::filesystem::path path;
};
const ModuleHandle& moduleHandle();

// The full path of the running executable (the base library is linked into it), or an empty path when the
// system cannot tell it.
std::filesystem::path moduleFilePathForward();

} // namespace OV::GP

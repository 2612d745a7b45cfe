#pragma once

#include <filesystem>

namespace OV::GP {

// The loaded module (executable or shared library) that holds the base library.
struct ModuleHandle {
    const void* base = nullptr;
    std::filesystem::path path;
};
const ModuleHandle& moduleHandle();

} // namespace OV::GP

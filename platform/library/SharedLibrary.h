#pragma once

// A shared library loaded into the process, owned by one object: the library stays loaded while the object lives
// and is unloaded with it. Symbols are looked up in this library only, never in the process's global scope, and
// every failure leaves a readable text in error().

#include "OV/GP/Expected.h"

#include <string>

namespace OV::Platform {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the library at path with every symbol bound at once and none of them made global; unloads one loaded
    // before. The error's text, also kept in error(), is the loader's; its code is the file's when the file cannot
    // be reached, else ENOEXEC (EINVAL for an empty path).
    GP::Status open(const std::string& path);
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    const std::string& path() const { return m_path; }
    // Why the last open or lookup failed; empty after one that worked.
    const std::string& error() const { return m_error; }

    // The address of the symbol that this library itself defines; null (and error() set) when it does not, also
    // when only a library it depends on defines that name.
    void* symbol(const char* name);
    template <class Function> Function function(const char* name) { return reinterpret_cast<Function>(symbol(name)); }

private:
    void* m_handle = nullptr;
    std::string m_path;
    std::string m_error;
};

// The file of the loaded object (the program or a shared library) that holds the address; empty when none does.
std::string loadedObjectPath(const void* address);
// The address the object holding the address was loaded at; null when no object holds it.
const void* loadedObjectBase(const void* address);

} // namespace OV::Platform

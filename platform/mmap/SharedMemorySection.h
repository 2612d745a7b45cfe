#pragma once

// A named POSIX shared-memory object mapped read-write and shared between processes. The side that owns the section
// creates it (private to its user) and removes its name; the other side opens the existing one and checks that it is
// a private section of its own user before it maps it.

#include "OV/GP/Expected.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace OV::Platform {

class SharedMemorySection {
public:
    SharedMemorySection() = default;
    // Unmaps the view, closes the descriptor and removes the name when this object created it.
    ~SharedMemorySection();
    SharedMemorySection(const SharedMemorySection&) = delete;
    SharedMemorySection& operator=(const SharedMemorySection&) = delete;

    // Names are "/" followed by 1 to 254 bytes other than "/".
    static bool isValidName(const std::string& name);

    // Creates the section (it must not exist) with mode 0600, sizes it to size bytes (zero-filled) and maps it.
    // An invalid name or size 0 fails with EINVAL; nothing is left behind on failure. Each error names the section.
    GP::Status create(const std::string& name, std::size_t size);
    // Opens an existing section without creating it and maps its first size bytes. Refused (EACCES) unless the
    // section belongs to the effective user and grants no access to group or others; refused (EINVAL) when it holds
    // fewer than size bytes or for an invalid name or size. Nothing is held on failure.
    GP::Status openPrivate(const std::string& name, std::size_t size);
    // Unmaps the view, closes the descriptor; removes the name when this object created it.
    void close();

    bool isOpen() const { return m_view != nullptr; }
    std::uint8_t* data() const { return static_cast<std::uint8_t*>(m_view); }
    std::size_t size() const { return m_size; }
    // Whether the section still holds the bytes of the view: the other side may shrink it, and touching a page of
    // the view past its new end ends the process with SIGBUS. Asks the system each time (fstat).
    bool holdsView() const;

private:
    // Maps the first size bytes of fd and takes it; false with errno set, fd still the caller's.
    bool map(int fd, std::size_t size);

    int m_fd = -1;
    void* m_view = nullptr;
    std::size_t m_size = 0;
    std::string m_createdName;
};

} // namespace OV::Platform

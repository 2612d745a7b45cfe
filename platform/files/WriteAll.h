#pragma once

#include <cstddef>
#include <string_view>

namespace OV::Platform {

// Writes all `size` bytes to the descriptor, going on after short writes and interrupted calls. Answers 0 when
// everything was written, else the errno of the failing call (EIO for a write that took nothing). Safe in a signal
// handler: no allocation, no locks.
int writeAll(int fd, const void* data, size_t size) noexcept;

inline int writeAll(int fd, std::string_view text) noexcept {
    return writeAll(fd, text.data(), text.size());
}

} // namespace OV::Platform

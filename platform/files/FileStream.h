#pragma once

#include <cstdio>
#include <memory>

namespace OV::Platform {

struct FileStreamCloser {
    void operator()(std::FILE* stream) const noexcept;
};

// A C stream that closes itself (and its descriptor) when it goes.
using FileStream = std::unique_ptr<std::FILE, FileStreamCloser>;

// Wraps an open descriptor in a stream that owns it. A negative descriptor gives an empty stream; when no stream
// can be made the descriptor is closed, so it never leaks.
FileStream adoptDescriptorAsStream(int fd, const char* mode);

} // namespace OV::Platform

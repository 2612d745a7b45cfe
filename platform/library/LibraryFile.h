#pragma once

// A check of a library file before the dynamic loader gets it.

#include "OV/GP/Expected.h"

#include <string>

namespace OV::Platform {

// Whether the file at path may be handed to the dynamic loader; the error's text says why not. It must be a regular
// file (the loader's read of a FIFO or a device never ends: EINVAL), and an ELF file must hold every byte its own
// headers name (ENOEXEC): the loader maps what they name, and a page past the end of a truncated file ends the
// process with SIGBUS when touched. The file is opened without waiting and without taking a terminal. Files that are
// no ELF file are left to the loader, which reads their start and refuses them.
GP::Status checkLibraryFile(const std::string& path);

} // namespace OV::Platform

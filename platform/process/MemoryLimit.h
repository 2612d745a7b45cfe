#pragma once

// A ceiling on the memory the process may take, for a program that runs code it does not trust (a plug-in) and must
// not let it fill the machine.

#include "OV/GP/Expected.h"

#include <cstdint>

namespace OV::Platform {

// Limits the data memory of this process (its heap and its private writable mappings, RLIMIT_DATA) to the bytes
// given, the soft and the hard limit alike, so that the code it runs cannot raise it again; a lower limit already
// set stays. An allocation past the limit then fails as on a machine without memory. Fails with
// operation_not_supported in a build with AddressSanitizer or ThreadSanitizer, whose reserved shadow mappings
// count against the limit; the process then runs without one.
GP::Status limitDataMemory(std::uint64_t bytes);

// The data memory limit of this process (its soft limit), or 0 when there is none.
std::uint64_t dataMemoryLimit();

} // namespace OV::Platform

#pragma once

// Failed internal checks.

namespace OV::GP {

// Reports a failed check in a message box titled with the vendor display name, "Error <file>:<line>" or
// "Error <file>:<line>\n\n<message>", then flushes the C streams and ends the process with exit code 1. Texts
// that are not ASCII or are 1024 characters or longer are left out. Only the first failure of a process is
// reported; a failure on another thread meanwhile blocks that thread for good.
[[noreturn]] void assertionFailed(const char* file, unsigned line, const char* message);

} // namespace OV::GP

#pragma once

// Diagnostic trace lines to the debugger output. A category is a dotted channel name ("AX.App") whose first
// character may be "+" (always on) or "-" (off). Only null, empty and "+" categories are written; callers test
// isTraceEnabled before building a message so that switched-off categories cost nothing.

#include <cstddef>

namespace OV::GP {

// True for a null or empty category and for one starting with "+". Reads at most the first character.
bool isTraceEnabled(const char* category);

// Writes "<category without +>: <message>\n", or "<message>\n" when the category name is empty, if the category
// is enabled. The message is UTF-8 of the given byte length (not necessarily terminated); invalid sequences are
// dropped.
void trace(const char* category, const char* message, size_t length);

} // namespace OV::GP

#pragma once

// Hands files, folders and links to the desktop's handlers (xdg-open), and starts programs directly. No shell ever
// reads the text: every argument reaches the child as one exact argument. Started children are reaped in the
// background, so a caller on the UI thread never waits for them; a child that ends with a failure is logged.

#include <string>
#include <string_view>
#include <vector>

namespace OV::Platform {

// Opens `target` (a path or a link such as "https://...") with the desktop's handler for it. A target beginning
// with '-' is passed as "./-..." so the opener never reads it as an option. True when the opener was started.
bool openWithDesktop(const std::string& target);

// Starts the executable at `program` (found on PATH when it has no '/') with `arguments`, without a shell. True when
// the program was started.
bool startProgram(const std::string& program, const std::vector<std::string>& arguments);

// Splits a parameter text into arguments by the double-quote rules of command lines: blanks separate arguments
// outside quotes; '"' opens and closes a quoted run; inside quotes "" gives one '"'; 2n backslashes before '"' give n
// backslashes and the quote keeps its meaning, 2n+1 give n backslashes and a literal '"'; other backslashes are kept.
std::vector<std::string> splitParameters(std::string_view text);

// True for a path that names a regular file this process may execute.
bool isExecutableFile(const std::string& path);

} // namespace OV::Platform

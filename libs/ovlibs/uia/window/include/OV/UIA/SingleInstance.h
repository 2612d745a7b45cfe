#pragma once

// One running instance per user and instance name: a second start hands its first argument (a file, as its
// absolute path, or a link text) to the first instance and brings that instance's main window to the front.

#include <cstddef>
#include <string>
#include <string_view>

namespace OV::UIA {

// True when another instance runs and this one should end. Without a module or registered application: false.
// The first call of the process decides; later calls reuse its result.
bool claimSingleInstance(const std::string& instanceName, bool runWhenNoArguments);

// Matches the whole text against the generic URI pattern, whose parts are all optional: every text is accepted.
bool isWellFormedUri(std::string_view text);

// The hand-over kinds.
inline constexpr unsigned kHandOverOpenFile = 10003; // UTF-16 path with its NUL
inline constexpr unsigned kHandOverOpenLink = 10006; // UTF-8 text with its NUL

// The first instance's side of a hand-over, on the UI thread: checks the payload and sends the application the
// event; answers 1 when it was handled, else 0.
unsigned handleHandOver(unsigned kind, const void* payload, size_t size);

} // namespace OV::UIA

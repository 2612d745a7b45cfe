#pragma once

// Where message pipes live: a pipe named N is the local stream socket <pipe folder>/N.
//
// The pipe folder is $OV_PIPE_DIR when set; otherwise system services keep their pipes in /run/orvanta (owned by
// the service user and the group "orvanta", mode 3770: members of the group add their own sockets, which get the
// group, and may remove or rename only their own) and per-user servers in $XDG_RUNTIME_DIR/orvanta (0700).
// A pipe name is a name, never a path: no "/", no control characters, not "." or "..", at most 255 bytes.

#include "OV/GP/Expected.h"

#include <optional>
#include <string>
#include <string_view>

namespace OV::Platform {

inline constexpr size_t kMaxPipeNameLength = 255;
inline constexpr const char* kPipeGroupName = "orvanta";
// The user the suite's system services run as.
inline constexpr const char* kServiceAccountName = "orvanta";
// The mode of the system pipe folder: set-group-id and sticky, rwx for its owner and group.
inline constexpr unsigned kSystemPipeFolderMode = 03770;

bool isValidPipeName(std::string_view name);

// $OV_PIPE_DIR when set and not empty, else "".
std::string pipeFolderOverride();
// "/run/orvanta".
std::string systemPipeFolder();
// "$XDG_RUNTIME_DIR/orvanta", or "" when XDG_RUNTIME_DIR is not set.
std::string userPipeFolder();

// The folder for pipes this process creates when its caller names none: $OV_PIPE_DIR, else the system folder when
// it exists and this process may write into it, else the user folder (the system folder when there is none).
std::string defaultPipeFolder();

// The folder that holds a live-looking socket of that name: $OV_PIPE_DIR alone when set, else the system folder,
// then the user folder. Answers the default folder when none holds it (opening then fails there).
std::string findPipeFolder(std::string_view name);

// The socket path of the pipe in the folder, or nothing when the name is not a valid pipe name. A name too long for
// a socket address in that folder is shortened to a prefix, "~" and a 16-digit hash of the whole name, the same in
// every process.
std::optional<std::string> pipeSocketPath(const std::string& folder, std::string_view name);

// The folder a service serves its pipes from is safe to serve from: missing (it is created when the first pipe is),
// or a real folder (not a link) owned by this user or the super-user that other users may not write into and in
// which nobody but an entry's owner may remove or rename it (group-writable only with the sticky bit). Fails with
// ENOTDIR or EPERM.
GP::Status checkServingPipeFolder(const std::string& folder);

// Makes sure the folder exists as a real folder (not a link) owned by this user or the super-user: creates it when
// missing (the system folder kSystemPipeFolderMode with the group "orvanta"; others 0700).
GP::Status preparePipeFolder(const std::string& folder);

} // namespace OV::Platform

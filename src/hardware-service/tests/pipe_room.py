"""Where the programs put their pipe sockets, for the end-to-end scripts (standard library only).

A Unix socket address holds at most 107 bytes of path. The pipe layer keeps a name that fits, shortens one that does
not to a prefix, "~" and the name's 64-bit FNV-1a hash in hex, and makes no socket at all in a folder that leaves no
room for such a shortened name. socket_path() follows the same rule, so a script finds each socket where the programs
put it; skip_unless_sockets_fit() ends a script with the skip status where a folder cannot hold them.
"""

import sys

SOCKET_PATH_CAPACITY = 108  # sizeof(sockaddr_un.sun_path), with the terminating NUL
SKIP_STATUS = 77


def name_hash(name):
    value = 0xcbf29ce484222325
    for byte in name:
        value = ((value ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return value


def socket_path(folder, name):
    """The socket path of pipe name in folder, or None where the folder leaves no room for it."""
    base = folder if folder.endswith("/") else folder + "/"
    path, encoded = base.encode(), name.encode()
    if len(path) + len(encoded) < SOCKET_PATH_CAPACITY:
        return base + name
    suffix = b"~%016x" % name_hash(encoded)
    if len(path) + len(suffix) + 1 > SOCKET_PATH_CAPACITY - 1:
        return None
    prefix = min(len(encoded), SOCKET_PATH_CAPACITY - 1 - len(path) - len(suffix))
    return (path + encoded[:prefix] + suffix).decode("utf-8", "surrogateescape")


def skip_unless_sockets_fit(folder, names, whole_names=()):
    """Ends the script with the skip status and the reason where folder cannot hold a socket for each of names, or
    for each of whole_names without shortening it (names that their readers look for as they stand)."""
    for name in list(names) + list(whole_names):
        path = socket_path(folder, name)
        if path is None:
            reason = "no room for a socket of any name"
        elif name in whole_names and path != folder.rstrip("/") + "/" + name:
            reason = "no room for the whole name %r" % name
        else:
            continue
        print("skipped: the pipe folder %s (%d bytes) leaves %s in a socket path of at most %d bytes"
              % (folder, len(folder.encode()), reason, SOCKET_PATH_CAPACITY - 1))
        sys.exit(SKIP_STATUS)

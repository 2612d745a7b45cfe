#pragma once

// A local stream socket that listens at a path, for the pipes and the loopback MIDI ports.
//
// The socket takes its path only once it listens: it is bound and listening under a name of its own in the path's
// folder, then hard-linked to the path, which fails when the path is taken. A peer that finds the path connects at
// once, and a listener starting in another process never takes a socket that does not listen yet for a stale one.
// Where no such link can be made (a short name in a folder too deep for the name of its own, a file system without
// links), the socket is bound at the path itself.

#include "OV/GP/Expected.h"

#include <cstdint>
#include <string>

struct sockaddr_un;

namespace OV::Platform {

// The socket address of path; ENAMETOOLONG when path does not fit in one (it is never cut short).
GP::Expected<sockaddr_un> socketAddress(const std::string& path);

// A socket at path accepts connections, or its queue is full (a live socket). Never waits.
bool isSocketListening(const std::string& path);

class ListeningSocket {
public:
    ListeningSocket() = default;
    ~ListeningSocket();
    ListeningSocket(ListeningSocket&& other) noexcept;
    ListeningSocket& operator=(ListeningSocket&& other) noexcept;
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    // Makes a non-blocking socket listening at path with the mode, in place of the one it held. Fails with
    // ENAMETOOLONG for a path that does not fit in a socket address, EADDRINUSE when path is taken.
    GP::Status listen(const std::string& path, unsigned mode, int backlog);
    // listen, first removing a socket of this user that nobody listens on any more (its process died). Anything
    // else at path stays: EEXIST for a file that is no socket, EADDRINUSE for a live socket and for another user's
    // socket, live or not (not even the super-user replaces it). Listeners that find the same stale socket take
    // turns under a lock on the path's folder, so that one never removes the fresh socket of another.
    GP::Status listenReplacingStale(const std::string& path, unsigned mode, int backlog);

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }

    // Closes the socket and removes its path when the path still names it, not a socket that took the name since.
    void close();

private:
    int m_fd = -1;
    std::string m_path;
    uint64_t m_device = 0;
    uint64_t m_inode = 0;
};

} // namespace OV::Platform

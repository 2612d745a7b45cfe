"""Runs a command under umockdev-run where its temporary folder can hold the mocked ioctl socket, and otherwise ends
with the skip status and the reason (standard library only).

umockdev-run makes its testbed in TMPDIR/umockdev.XXXXXX and listens on ioctl/_default there; in a deeper TMPDIR the
socket's path is cut short, and the programs under test cannot reach it.
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pipe_room  # noqa: E402

SOCKET_IN_TESTBED = "umockdev.XXXXXX/ioctl/_default"


def main():
    if len(sys.argv) < 2:
        print("usage: umockdev_room.py <umockdev-run> [arguments...]", file=sys.stderr)
        return 2
    socket = os.path.join(tempfile.gettempdir(), SOCKET_IN_TESTBED)
    if len(socket.encode()) > pipe_room.SOCKET_PATH_CAPACITY - 1:
        print("skipped: umockdev's socket %s (%d bytes) does not fit a socket path of at most %d bytes"
              % (socket, len(socket.encode()), pipe_room.SOCKET_PATH_CAPACITY - 1))
        return pipe_room.SKIP_STATUS
    sys.stdout.flush()
    os.execv(sys.argv[1], sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())

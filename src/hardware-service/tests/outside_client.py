#!/usr/bin/env python3
"""An outside client of the hardware service, written with nothing but the standard library: it speaks the pipe
protocol's frames (a 32-bit little-endian byte count, then the bytes) and message layouts to the running program,
for the version query and a subscription, as another vendor's program would."""

import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pipe_room  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "support", "python"))
from end_to_end import check  # noqa: E402
from pipe_client import (counted_text, fourcc, message_id, one_shot, read_frame, send_frame,  # noqa: E402
                         string_message)


def run(program, root):
    pipes = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(pipes, ["OVHWMainHandler"])
    os.mkdir(pipes, 0o700)
    environment = dict(os.environ, OV_PIPE_DIR=pipes, XDG_STATE_HOME=os.path.join(root, "state"),
                       XDG_CONFIG_HOME=os.path.join(root, "config"), OV_SETTINGS_DIR=os.path.join(root, "settings"))
    main_port = pipe_room.socket_path(pipes, "OVHWMainHandler")
    service = subprocess.Popen([program], env=environment)
    try:
        deadline = time.monotonic() + 10
        while not os.path.exists(main_port):
            check(time.monotonic() < deadline, "the main port did not appear")
            check(service.poll() is None, "the service ended early")
            time.sleep(0.02)

        # The version query: protocol 3 answers the version and the protocol, protocol 2 the version alone.
        reply = one_shot(main_port, struct.pack("<I", message_id("SgV")))
        check(struct.unpack("<II", reply) == (0x20802, 3), "version reply %r" % reply)
        reply = one_shot(main_port, struct.pack("<I", message_id("SgV", 2)))
        check(struct.unpack("<I", reply) == (0x20802,), "protocol-2 version reply %r" % reply)

        # A subscription to all families: the reply names the request pipe and the notification pipe.
        request = struct.pack("<IIIII", message_id("Du"), 0xFFFF, fourcc("Pyth"), fourcc("prmy"), 0)
        reply = one_shot(main_port, request)
        (status,) = struct.unpack_from("<I", reply, 0)
        check(status == fourcc("true"), "subscription status %08x" % status)
        request_name, offset = counted_text(reply, 4)
        notification_name, _ = counted_text(reply, offset)
        check(request_name.startswith("OVHWSFFFF") and request_name.endswith("Request"), request_name)
        check(notification_name == request_name[:-len("Request")] + "Notification", notification_name)

        # The client creates its notification pipe, opens the request pipe and confirms.
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as listener, \
                socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as requests:
            listener.bind(pipe_room.socket_path(pipes, notification_name))
            listener.listen(1)
            listener.settimeout(5)
            requests.settimeout(5)
            requests.connect(pipe_room.socket_path(pipes, request_name))
            send_frame(requests, string_message(notification_name, "@C"))
            check(read_frame(requests) == struct.pack("<I", fourcc("true")), "the confirmation was refused")
            notifications, _ = listener.accept()
            with notifications:
                notifications.settimeout(5)
                # No device is present: asking for the devices brings no notification, so the first one to arrive
                # is the answer to the keep-alive that follows.
                send_frame(requests, struct.pack("<I", message_id("DqC")))
                send_frame(requests, struct.pack("<III", message_id("@@"), 0x01020304, 0x05060708))
                answer = read_frame(notifications)
                check(struct.unpack("<III", answer) == (message_id("@#"), 0x01020304, 0x05060708),
                      "keep-alive answer %r" % answer)
                send_frame(requests, struct.pack("<I", message_id("D-")))
    finally:
        service.send_signal(signal.SIGTERM)
        status = service.wait(timeout=5)
    check(status == 0, "the service ended with %d" % status)


def main():
    if len(sys.argv) != 2:
        print("usage: outside_client.py <devicehost program>", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="ovoutside-") as root:
        run(sys.argv[1], root)
    print("outside client: version query and subscription answered")
    return 0


if __name__ == "__main__":
    sys.exit(main())

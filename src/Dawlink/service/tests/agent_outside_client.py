#!/usr/bin/env python3
"""The agent program as an outside client meets it, with nothing but the standard library: its main port answers the
version and name queries with the agent's own values, refuses every device type it does not own at once and hands
nothing on to the hardware service's port beside it, attaches accessibility clients, survives malformed frames, keeps
a second agent from starting, and ends on SIGTERM telling the service manager.

Argument: the dawlink program."""

import os
import socket
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agent_room  # noqa: E402
from agent_room import NO_PORT_TEXT, Notices, check, run_in_room, stop, wait_for  # noqa: E402
from pipe_client import (counted_text, fourcc, message_id, one_shot, read_frame, send_frame,  # noqa: E402
                         string_message)

# A groove box and a DJ controller that Devicehost serves and the agent does not.
FOREIGN_TYPES = (0x111F, 0x113C)


class PortProbe:
    """A listener on the hardware service's main port that counts every connection made to it."""

    def __init__(self, path):
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(8)
        self.listener.settimeout(0.1)
        self.connections = 0
        self.open = True
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while self.open:
            try:
                peer, _ = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            self.connections += 1
            peer.close()

    def close(self):
        self.open = False
        self.thread.join(timeout=5)
        self.listener.close()


def attach_request(code, device_type, version=3, name=b""):
    """An attach or subscribe request from its id on: type, owner, client type, the name's count and the name."""
    return struct.pack("<IIIII", message_id(code, version), device_type, fourcc("Pyth"), fourcc("prmy"),
                       len(name)) + name


def timed(body):
    started = time.monotonic()
    reply = body()
    return reply, time.monotonic() - started


def attach_and_confirm(room, request):
    """Attaches with the request, creates the notification pipe, confirms with '@C', asks for the devices (none
    come) and has a keep-alive answered on the notification pipe; answers the request pipe's name."""
    reply = one_shot(room.main_port(), request)
    (status,) = struct.unpack_from("<I", reply, 0)
    check(status == fourcc("true"), "the attach answered %08x" % status)
    request_name, offset = counted_text(reply, 4)
    notification_name, _ = counted_text(reply, offset)
    check(request_name.endswith("Request") and notification_name == request_name[:-len("Request")] + "Notification",
          "pipes %r and %r" % (request_name, notification_name))
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as listener, \
            socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as requests:
        listener.bind(room.socket(notification_name))
        listener.listen(1)
        listener.settimeout(5)
        requests.settimeout(5)
        requests.connect(room.socket(request_name))
        send_frame(requests, string_message(notification_name, "@C"))
        check(read_frame(requests) == struct.pack("<I", fourcc("true")), "the confirmation was refused")
        notifications, _ = listener.accept()
        with notifications:
            notifications.settimeout(5)
            send_frame(requests, struct.pack("<I", message_id("DqC")))
            send_frame(requests, struct.pack("<III", message_id("@@"), 0x01020304, 0x05060708))
            answer = read_frame(notifications)
            check(struct.unpack("<III", answer) == (message_id("@#"), 0x01020304, 0x05060708),
                  "keep-alive answer %r" % answer)
            send_frame(requests, struct.pack("<I", message_id("D-")))
    return request_name


def check_answers(room):
    main_port = room.main_port()
    reply = room.version()
    check(reply == bytes.fromhex("2C0C010003000000"), "'SgV' answered %s" % reply.hex())
    reply = one_shot(main_port, struct.pack("<I", message_id("SgV", 2)))
    check(reply == struct.pack("<I", 0x10C2C), "protocol-2 'SgV' answered %s" % reply.hex())
    reply = one_shot(main_port, struct.pack("<I", message_id("SgN")))
    name, _ = counted_text(reply, 0)
    check(name == "dawlink", "'SgN' answered %r" % name)

    for device_type in FOREIGN_TYPES:
        requests = {
            "'DC'": attach_request("DC", device_type, 2, "Don't care".encode("utf-16-le") + b"\0\0"),
            "'DI'": attach_request("DI", device_type, 3, b"Don't care\0"),
            "one-type 'Du'": attach_request("Du", device_type),
        }
        for what, request in requests.items():
            reply, took = timed(lambda: one_shot(main_port, request))
            (status,) = struct.unpack_from("<I", reply, 0)
            check(status == fourcc("ectl"), "%s for 0x%04X answered %08x" % (what, device_type, status))
            check(took < 1.5, "%s for 0x%04X took %.2f s" % (what, device_type, took))
        reply = one_shot(main_port, struct.pack("<II", message_id("Dg$"), device_type))
        check(reply == struct.pack("<I", 0), "'Dg$' for 0x%04X answered %s" % (device_type, reply.hex()))

    # A subscription to all families is taken, as the editor's agent subscription asks for it, and so is an
    # accessibility client; both confirm their pipes and are kept alive.
    request_name = attach_and_confirm(room, attach_request("Du", 0xFFFF))
    check(request_name.startswith("OVHWSFFFF"), request_name)
    request_name = attach_and_confirm(room, attach_request("Au", 0))
    check(request_name.startswith("OVHWS") and request_name.endswith("AccessibilityRequest")
          and len(request_name) == len("OVHWS0000AccessibilityRequest"), request_name)
    reply = one_shot(main_port, attach_request("Au", 0, 4))
    check(struct.unpack_from("<I", reply, 0)[0] == fourcc("uapi"), "'Au' of protocol 4 answered %s" % reply.hex())


def check_malformed_frames(room):
    main_port = room.main_port()
    hostile = {
        "a request of 2 bytes": struct.pack("<I", 2) + b"Sg",
        "an empty request": struct.pack("<I", 0),
        "a frame announcing 4 GB": struct.pack("<I", 0xFFFFFFFF) + b"\0" * 64,
    }
    for what, frame in hostile.items():
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as sock:
            sock.settimeout(5)
            sock.connect(main_port)
            sock.sendall(frame)
            try:
                answer = sock.recv(64)
            except (ConnectionResetError, socket.timeout):
                answer = b""
            # Refused: no answer, or at most an empty one; the connection ends.
            check(len(answer) <= 4, "%s was answered %r" % (what, answer))
        check(room.version() == bytes.fromhex("2C0C010003000000"), "'SgV' after %s" % what)


def check_state_notices(notices):
    """The service's states as systemd hears them: each pending report with the next check point and its wait hint
    as a time-out extension, RUNNING and STOPPED without a check point."""
    wait_for(lambda: notices.has("STATUS=Stopped"), "the agent sent no STATUS=Stopped")
    with notices.lock:
        received = list(notices.received)
    expected = ["EXTEND_TIMEOUT_USEC=3000000\nSTATUS=Starting (check point 1)",
                "EXTEND_TIMEOUT_USEC=3000000\nSTATUS=Starting (check point 2)",
                "READY=1\nSTATUS=Running",
                "STOPPING=1\nSTATUS=Stopping (check point 3)",
                "STATUS=Stopped"]
    check(received == expected, "the agent's notices were %r" % received)


def run(program, room):
    probe = PortProbe(room.socket("OVHWMainHandler"))
    notices = Notices()
    agent = room.start(program, notices)
    try:
        room.wait_for_main_port(agent)
        wait_for(lambda: notices.has("READY=1"), "the agent sent no READY=1")
        check_answers(room)
        check_malformed_frames(room)
        check(probe.connections == 0, "the hardware service's port was called %d times" % probe.connections)

        # A second agent in the same folder: it says why and ends with a failure; the first still answers.
        second = room.start(program, stderr=agent_room.subprocess.PIPE, text=True)
        try:
            _, errors = second.communicate(timeout=20)
        finally:
            if second.poll() is None:
                second.kill()
        check(second.returncode != 0, "the second agent ended with %d" % second.returncode)
        check(NO_PORT_TEXT in errors, "the second agent said %r" % errors)
        check(room.version() == bytes.fromhex("2C0C010003000000"), "the first agent stopped answering")

        status = stop(agent)
        check(status == 0, "the agent ended with %d after SIGTERM" % status)
        wait_for(lambda: notices.has("STOPPING=1"), "the agent sent no STOPPING=1")
        check_state_notices(notices)
        check(not os.path.exists(room.main_port()), "the main port's socket is left behind")
    finally:
        if agent.poll() is None:
            agent.kill()
            agent.wait()
        notices.close()
        probe.close()


def main():
    if len(sys.argv) != 2:
        print("usage: agent_outside_client.py <dawlink program>", file=sys.stderr)
        return 2
    run_in_room("ovagent-", lambda room: run(sys.argv[1], room))
    print("agent: answers, refusals, accessibility attach, malformed frames, second instance and SIGTERM checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())

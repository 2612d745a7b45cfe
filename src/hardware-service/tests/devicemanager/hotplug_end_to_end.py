#!/usr/bin/env python3
"""Hot-plug end to end: the service runs on the simulated device bus, a subscriber speaks the pipe protocol with
nothing but the standard library, and ovsim plugs and unplugs simulated units. The subscriber sees 'DN+' with each
unit's type id and serial text and 'DN-' when a unit leaves, and an attach request 'DI' finds a unit by its serial."""

import os
import socket
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pipe_room  # noqa: E402
import simulated_service  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "tests", "support", "python"))
from end_to_end import check, wait_for  # noqa: E402
from pipe_client import code, counted_text, fourcc, message_id, one_shot, read_frame, send_frame  # noqa: E402

ROVE = 0x1121          # Brakka Rove: several units at once
KEYBOARD = 0x110F      # the first keyboard generation's class, which reads its description file
S2_ALIAS = 0x1140      # the first Spindra Dirix S2 is announced under its alias id
FAMILY_ALL = 0xFFFF


class Subscriber:
    """A subscription to a family (all of them unless told), with its notification pipe."""

    def __init__(self, pipes, main_port, family=FAMILY_ALL):
        request = struct.pack("<IIIII", message_id("Du"), family, fourcc("Pyth"), fourcc("prmy"), 0)
        reply = one_shot(main_port, request)
        check(struct.unpack_from("<I", reply, 0)[0] == fourcc("true"), "the subscription was refused")
        request_name, offset = counted_text(reply, 4)
        notification_name, _ = counted_text(reply, offset)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(pipe_room.socket_path(pipes, notification_name))
        self.listener.listen(1)
        self.listener.settimeout(5)
        self.requests = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.requests.settimeout(5)
        self.requests.connect(pipe_room.socket_path(pipes, request_name))
        data = notification_name.encode("utf-8") + b"\0"
        send_frame(self.requests, struct.pack("<IIII", message_id("@C"), 0, 0, len(data)) + data)
        check(read_frame(self.requests) == struct.pack("<I", fourcc("true")), "the confirmation was refused")
        self.notifications, _ = self.listener.accept()
        self.notifications.settimeout(10)

    def next_device_note(self):
        """The next 'DN+' or 'DN-' as (code text, type id, serial text)."""
        while True:
            body = read_frame(self.notifications)
            (ident,) = struct.unpack_from("<I", body, 0)
            if ident & 0xFFFFFF not in (code("DN+"), code("DN-")):
                continue
            _, device_type, count = struct.unpack_from("<III", body, 4)
            serial = body[16:16 + count].split(b"\0")[0].decode("utf-8")
            return ("DN+" if ident & 0xFFFFFF == code("DN+") else "DN-"), device_type, serial

    def request_devices(self):
        """'DqC': the units present are listed to this subscriber."""
        send_frame(self.requests, struct.pack("<I", message_id("DqC")))

    def close(self):
        send_frame(self.requests, struct.pack("<I", message_id("D-")))
        for sock in (self.notifications, self.requests, self.listener):
            sock.close()


class OvsimOutput:
    """Reads an ovsim's output to its end on a thread of its own. ovsim prints each write of the service to the unit
    before it answers it, so an output that nobody reads any more would stop the unit once the pipe is full; and the
    service may write to the unit before ovsim says that it plugged it, so the "plugged" line need not come first."""

    def __init__(self, process):
        self.plugged = False
        self.ended = False
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, args=(process.stdout,), daemon=True)
        self.reader.start()

    def _read(self, stream):
        for line in stream:
            if line.startswith("plugged "):
                with self.changed:
                    self.plugged = True
                    self.changed.notify_all()
        with self.changed:
            self.ended = True
            self.changed.notify_all()

    def wait_until_plugged(self, what, seconds=10):
        deadline = time.monotonic() + seconds
        with self.changed:
            while not self.plugged:
                check(not self.ended, "ovsim ended before it plugged " + what)
                left = deadline - time.monotonic()
                check(left > 0, "ovsim did not plug " + what)
                self.changed.wait(left)

    def join(self):
        """After the process ended: the reader has seen the end of its output."""
        self.reader.join(timeout=10)
        check(not self.reader.is_alive(), "ovsim's output did not end with it")


def wait_until_plugged(process, what):
    """Waits for ovsim's "plugged" line; its output is read on to the end. Answers the reader."""
    output = OvsimOutput(process)
    output.wait_until_plugged(what)
    return output


class SimulatedUnit:
    """One ovsim process: the unit stays plugged until unplug()."""

    def __init__(self, ovsim, environment, model, serial):
        self.process = subprocess.Popen([ovsim, "--hex", "--model", model, "--serial", serial], env=environment,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            self.output = wait_until_plugged(self.process, serial)
        except BaseException:
            self.kill()
            raise

    def unplug(self):
        self.process.stdin.write("unplug\n")
        self.process.stdin.flush()
        check(self.process.wait(timeout=10) == 0, "ovsim failed")
        self.output.join()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def attach_status(main_port, device_type, serial):
    name = serial.encode("utf-8") + b"\0"
    request = struct.pack("<IIIII", message_id("DI"), device_type, fourcc("Pyth"), fourcc("prmy"), len(name)) + name
    reply = one_shot(main_port, request)
    return struct.unpack_from("<I", reply, 0)[0]


def run(devicehost, ovsim, root):
    pipes = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(pipes, ["OVHWMainHandler", "OVDeviceBus"])
    os.mkdir(pipes, 0o700)
    environment = simulated_service.service_environment(root, pipes)
    main_port = pipe_room.socket_path(pipes, "OVHWMainHandler")
    # A description file of ten megabytes that is not even XML: the keyboard class stays served.
    descriptions = os.path.join(root, "common", "Orvanta", "Hardware", "Devices")
    os.makedirs(descriptions)
    with open(os.path.join(descriptions, "Plenara Dirix.ndd"), "w") as hostile:
        hostile.write("<ov-hardware-controller version='2'><forward-port-name>x" + "<" * (10 * 1024 * 1024))
    service = subprocess.Popen([devicehost], env=environment)
    units = []
    try:
        wait_for(lambda: os.path.exists(main_port) and os.path.exists(pipe_room.socket_path(pipes, "OVDeviceBus")),
                 "the main port and the device bus did not appear")
        subscriber = Subscriber(pipes, main_port)
        present = one_shot(main_port, struct.pack("<II", message_id("Dg$"), KEYBOARD))
        check(present == struct.pack("<I", fourcc("true")), "the keyboard class is not served: %r" % present)

        units.append(SimulatedUnit(ovsim, environment, "Brakka Rove", "RVPY1"))
        check(subscriber.next_device_note() == ("DN+", ROVE, "RVPY1"), "no arrival of RVPY1")
        units.append(SimulatedUnit(ovsim, environment, "Brakka Rove", "RVPY2"))
        check(subscriber.next_device_note() == ("DN+", ROVE, "RVPY2"), "no arrival of RVPY2")

        check(attach_status(main_port, ROVE, "RVPY2") == fourcc("true"), "'DI' did not find RVPY2")
        check(attach_status(main_port, ROVE, "NOSUCH") == fourcc("ecid"), "'DI' found a unit that is not there")

        units[0].unplug()
        check(subscriber.next_device_note() == ("DN-", ROVE, "RVPY1"), "no removal of RVPY1")

        units.append(SimulatedUnit(ovsim, environment, "Spindra Dirix S2 MK1", "S2PY"))
        check(subscriber.next_device_note() == ("DN+", S2_ALIAS, "S2PY"), "the S2 was not announced by its alias")
        check(attach_status(main_port, S2_ALIAS, "S2PY") == fourcc("true"), "'DI' by the alias id failed")

        # A unit whose creator goes away without unplugging leaves too.
        units[1].kill()
        check(subscriber.next_device_note() == ("DN-", ROVE, "RVPY2"), "no removal of RVPY2")
        subscriber.close()
    finally:
        for unit in units:
            unit.kill()
        status = simulated_service.stop_service(service)
    check(status == 0, "the service ended with %d" % status)


def main():
    return simulated_service.main_with_scratch_root("hotplug_end_to_end.py", "ovhotplug-", run,
                                                  "hot-plug end to end: arrivals, removals and attach by serial seen")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Device reports to a client, end to end: the service runs on the simulated device bus with a simulated Brakka
Studio; an application attaches to it over the pipes (standard library only). ovsim sends the unit's control report
with footswitch 1 plugged, then unplugged: the service's input thread decodes it and the attached client receives
'VNf' with the key 'FS01' and the values 1 and 0 (a detector goes to every client of the device, whoever holds the
focus)."""

import os
import socket
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "devicemanager"))
import hotplug_end_to_end as pipes  # noqa: E402  (the pipe protocol helpers)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pipe_room  # noqa: E402
import simulated_service  # noqa: E402

STUDIO = 0x1127
SERIAL = "STPY1"


class Application:
    """An application attached to one unit, with its request and notification pipes."""

    def __init__(self, folder, main_port, device_type, serial, app_id="Pyth"):
        name = serial.encode("utf-8") + b"\0"
        request = struct.pack("<IIIII", pipes.message_id("DI"), device_type, pipes.fourcc(app_id),
                              pipes.fourcc("prmy"), len(name)) + name
        reply = pipes.one_shot(main_port, request)
        pipes.check(struct.unpack_from("<I", reply, 0)[0] == pipes.fourcc("true"), "the attach was refused")
        request_name, offset = pipes.counted_text(reply, 4)
        notification_name, _ = pipes.counted_text(reply, offset)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(pipe_room.socket_path(folder, notification_name))
        self.listener.listen(1)
        self.listener.settimeout(5)
        self.requests = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.requests.settimeout(5)
        self.requests.connect(pipe_room.socket_path(folder, request_name))
        data = notification_name.encode("utf-8") + b"\0"
        pipes.send_frame(self.requests, struct.pack("<IIII", pipes.message_id("@C"), 0, 0, len(data)) + data)
        pipes.check(pipes.read_frame(self.requests) == struct.pack("<I", pipes.fourcc("true")),
                    "the confirmation was refused")
        self.notifications, _ = self.listener.accept()
        self.notifications.settimeout(10)

    def next_value(self):
        """The next 'VNf' as (key text, value)."""
        while True:
            body = pipes.read_frame(self.notifications)
            (ident,) = struct.unpack_from("<I", body, 0)
            if ident & 0xFFFFFF == pipes.code("VNf") and len(body) >= 12:
                key, value = struct.unpack_from("<II", body, 4)
                return struct.pack(">I", key).decode("ascii"), value

    def close(self):
        pipes.send_frame(self.requests, struct.pack("<I", pipes.message_id("D-")))
        for sock in (self.notifications, self.requests, self.listener):
            sock.close()


def control_report(footswitch1):
    report = bytearray(33)
    report[0] = 0x01
    if footswitch1:
        report[8] |= 1 << 2
    return "report " + " ".join("%02x" % b for b in report)


def run_with_unit(devicehost, ovsim, root, model, device_type, serial, scenario):
    """Starts the service on the simulated device bus, plugs one simulated unit, attaches an application to it and
    runs scenario(unit, application); then detaches, unplugs and checks that the service ends cleanly."""
    folder = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(folder, ["OVHWMainHandler", "OVDeviceBus"])
    os.mkdir(folder, 0o700)
    environment = simulated_service.service_environment(root, folder)
    main_port = pipe_room.socket_path(folder, "OVHWMainHandler")
    service = subprocess.Popen([devicehost], env=environment)
    unit = None
    try:
        pipes.wait_for(lambda: os.path.exists(main_port) and os.path.exists(pipe_room.socket_path(folder, "OVDeviceBus")),
                       "the main port and the device bus did not appear")
        unit = pipes.SimulatedUnit(ovsim, environment, model, serial)
        pipes.wait_for(lambda: pipes.attach_status(main_port, device_type, serial) == pipes.fourcc("true"),
                       "the %s was not found by its serial" % model)
        application = Application(folder, main_port, device_type, serial)
        scenario(unit, application)
        application.close()
        unit.unplug()
    finally:
        if unit:
            unit.kill()
        status = simulated_service.stop_service(service)
    pipes.check(status == 0, "the service ended with %d" % status)


def send(unit, line):
    unit.process.stdin.write(line + "\n")
    unit.process.stdin.flush()


def footswitch_scenario(unit, application):
    send(unit, control_report(True))
    pipes.check(application.next_value() == ("FS01", 1), "no 'FS01' = 1 for the plugged footswitch")
    send(unit, control_report(False))
    pipes.check(application.next_value() == ("FS01", 0), "no 'FS01' = 0 for the unplugged footswitch")


def main():
    if len(sys.argv) != 3:
        print("usage: detector_end_to_end.py <devicehost> <ovsim>", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="ovdetector-") as root:
        run_with_unit(sys.argv[1], sys.argv[2], root, "Brakka Studio", STUDIO, SERIAL, footswitch_scenario)
    print("detector end to end: the footswitch detector's 'VNf' reached the attached application")
    return 0


if __name__ == "__main__":
    sys.exit(main())

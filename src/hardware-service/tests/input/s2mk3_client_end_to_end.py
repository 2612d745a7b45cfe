#!/usr/bin/env python3
"""A newer controller's events to a client, end to end: the service runs on the simulated device bus with a
simulated Spindra Dirix S2 MK3 (a controller device wrapped by its server model); a Python application attaches to
it over the pipes (standard library only) and asks for the focus ('CC' with 'user', a command without a reply). ovsim
sends a button report and a fader report; the application, now the device's focus client, receives them as 'sN'
(button 10 pressed) and 'eN' (fader 18 near its top)."""

import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "devicemanager"))
import hotplug_end_to_end as pipes  # noqa: E402  (the pipe protocol helpers)
from detector_end_to_end import run_with_unit, send  # noqa: E402

S2MK3 = 0x1133
SERIAL = "S2PY1"

# Offsets in a notification as the pipe carries it (the message without its first 12 bytes).
COUNT_OFFSET = 12
ENTRIES_OFFSET = 16


def next_event(application, code):
    """The entries of the next event list with the code, as (index, raw 4-byte value) pairs."""
    while True:
        body = pipes.read_frame(application.notifications)
        (ident,) = struct.unpack_from("<I", body, 0)
        if ident & 0xFFFFFF != pipes.code(code) or len(body) < ENTRIES_OFFSET:
            continue
        (count,) = struct.unpack_from("<I", body, COUNT_OFFSET)
        entries = []
        for i in range(count):
            offset = ENTRIES_OFFSET + 8 * i
            if offset + 8 > len(body):
                break
            entries.append((struct.unpack_from("<I", body, offset)[0], body[offset + 4:offset + 8]))
        return entries


def wait_for_focus(application):
    """Reads notifications until a 'CN' tells the application it holds the focus."""
    while True:
        body = pipes.read_frame(application.notifications)
        (ident,) = struct.unpack_from("<I", body, 0)
        if ident & 0xFFFFFF == pipes.code("CN") and len(body) >= 8:
            (subject,) = struct.unpack_from("<I", body, 4)
            if subject == pipes.fourcc("true"):
                return


def report(data):
    return "report " + " ".join("%02x" % b for b in data)


def scenario(unit, application):
    # The user picks the application: it takes the focus ('CC' with 'user').
    pipes.send_frame(application.requests, struct.pack("<II", pipes.message_id("CC"), pipes.fourcc("user")))
    # A report read before the service handled the request would go to no application.
    wait_for_focus(application)
    # Button 10 pressed: report 1, button byte 1 bit 2.
    button = bytearray(20)
    button[0] = 0x01
    button[2] = 0x04
    send(unit, report(button))
    buttons = next_event(application, "sN")
    pipes.check((10, 1) in [(index, raw[0]) for index, raw in buttons], "no 'sN' for button 10: %r" % buttons)
    # Fader 18: a first report sets its place silently, the second moves it to 0x0ffe.
    faders = bytearray(39)
    faders[0] = 0x02
    send(unit, report(faders))
    faders[1 + 2 * 18] = 0xFE
    faders[2 + 2 * 18] = 0x0F
    send(unit, report(faders))
    values = dict((index, struct.unpack("<f", raw)[0]) for index, raw in next_event(application, "eN"))
    pipes.check(18 in values and values[18] > 0.9, "no 'eN' for fader 18 near its top: %r" % values)


def main():
    if len(sys.argv) != 3:
        print("usage: s2mk3_client_end_to_end.py <devicehost> <ovsim>", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="ovs2mk3-") as root:
        run_with_unit(sys.argv[1], sys.argv[2], root, "Spindra Dirix S2 MK3", S2MK3, SERIAL, scenario)
    print("S2 MK3 end to end: the button and the fader reached the attached application")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The agent's S-MK1 keyboard end to end: dawlink runs on the simulated device bus and ovsim plugs an S-MK1 into
it. The unit gets the agent's controller with its layered LEDs: in MIDI mode its LED report (0x80) shows the DAW
layer's start values, the row of LEDs 3-8 dim and LEDs 12 and 14 lit; once an application takes the focus (its
request answered with 'VNf' 'MCUe' 1) the application layer covers them (but LED 7, which it passes through), and the
application's 'lU' for LED 5 (any value but 0) lights it, for LED 6 (0) shows it dim, and for LED 10 shows the value
as sent. Before that, in MIDI mode, a DAW's transport-note feedback played by ovsim from the unit's MIDI function (its
class interface) on the second port lights and dims the LEDs of the notes; notes on the first port leave them."""

import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER_TESTS = os.path.join(HERE, "..", "..", "..", "hardware-service", "tests")
sys.path.insert(0, SERVER_TESTS)
sys.path.insert(0, os.path.join(SERVER_TESTS, "devicemanager"))
sys.path.insert(0, os.path.join(SERVER_TESTS, "input"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support", "python"))
import pipe_room  # noqa: E402
import simulated_service  # noqa: E402
from agent_unit import SimulatedUnit  # noqa: E402
from detector_end_to_end import Application  # noqa: E402
from end_to_end import check, wait_for  # noqa: E402
from pipe_client import fourcc, message_id, send_frame  # noqa: E402
from s2mk3_client_end_to_end import wait_for_focus  # noqa: E402

AGENT_PORT = "com.orvanta.Dawlink"
AGENT_BUS = "OVDeviceBus.Dawlink"
MK1 = 0x110F
SERIAL = "SMK1-E2E"
ROW = range(3, 9)


def led_list(entries):
    """'lU' with (LED, value) entries: the count, then per entry the LED in two bytes, one unused byte, the value."""
    body = struct.pack("<II", message_id("lU"), len(entries))
    for led, value in entries:
        body += struct.pack("<HBB", led, 0, value)
    return body


def run(dawlink, ovsim, root):
    folder = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(folder, [AGENT_PORT, AGENT_BUS])
    os.mkdir(folder, 0o700)
    environment = simulated_service.service_environment(root, folder)
    main_port = pipe_room.socket_path(folder, AGENT_PORT)
    agent = subprocess.Popen([dawlink], env=environment)
    unit = None
    midi_unit = None
    try:
        wait_for(lambda: os.path.exists(main_port) and os.path.exists(pipe_room.socket_path(folder, AGENT_BUS)),
                 "the agent's main port and device bus did not appear")
        # The keyboard's MIDI function (its class interface) first, so that the controller finds it when it opens.
        midi_unit = SimulatedUnit(ovsim, environment, "Plenara Dirix S49 MK1", SERIAL, "--interface", "class")
        wait_for(lambda: any(line.startswith("plugged ") for line in midi_unit.lines),
                 "the MIDI function was not plugged")
        unit = SimulatedUnit(ovsim, environment, "Plenara Dirix S49 MK1", SERIAL)

        def start_values_shown():
            leds = unit.last(0x80)
            return (len(leds) > 14 and leds[3] != 0 and all(leds[i] == leds[3] for i in ROW) and leds[12] == leds[14]
                    and leds[12] > leds[3] and leds[0] == 0 and leds[10] == 0)

        wait_for(start_values_shown, "the DAW layer's start values are not shown: %s" % unit.last(0x80).hex())
        dim, lit = unit.last(0x80)[3], unit.last(0x80)[12]
        print("MIDI mode: row 3-8 at %02x, LEDs 12 and 14 at %02x" % (dim, lit))

        # A DAW's feedback on the keyboard's second MIDI port: a transport note at velocity 64 or more lights its LED,
        # a lower one shows it dim (notes 91 and 92: LEDs 4 and 5); a note on the first port is the keyboard's own.
        midi_unit.send("midi 1 90 5b 7f", "midi 2 90 5c 7f")
        wait_for(lambda: unit.last(0x80)[5] == lit, lambda: "note 92 did not light LED 5: %s" % unit.last(0x80).hex())
        check(unit.last(0x80)[4] == dim, "a note on the first port lit LED 4: %s" % unit.last(0x80).hex())
        midi_unit.send("midi 2 90 5b 7f")
        wait_for(lambda: unit.last(0x80)[4] == lit, lambda: "note 91 did not light LED 4: %s" % unit.last(0x80).hex())
        midi_unit.send("midi 2 80 5b 00 5c 10")  # running status: both notes off
        wait_for(lambda: unit.last(0x80)[4] == dim and unit.last(0x80)[5] == dim,
                 lambda: "the note-offs did not dim LEDs 4 and 5: %s" % unit.last(0x80).hex())
        midi_unit.send("midi 3 90 5b 7f", "midi 2 zz")
        wait_for(lambda: sum(line.startswith("bad midi command") for line in midi_unit.lines) == 2,
                 lambda: "a bad midi command was not refused: %r" % midi_unit.lines[-3:])
        print("MIDI feedback: LEDs 4 and 5 lit and dimmed by notes on port 2, port 1 left alone")

        application = Application(folder, main_port, MK1, SERIAL)
        send_frame(application.requests, struct.pack("<II", message_id("CC"), fourcc("user")))
        wait_for_focus(application)
        # The focus request is answered with the Mackie Control flag: the keyboard's transport sends Mackie's notes.
        values = []
        while ("MCUe", 1) not in values and len(values) < 20:
            values.append(application.next_value())
        check(("MCUe", 1) in values, "no 'VNf' 'MCUe' 1: %r" % values)
        # LED 7 passes through to the DAW layer for every application but the groove-box software.
        covered = [3, 4, 5, 6, 8, 12, 14]
        wait_for(lambda: not any(unit.last(0x80)[i] for i in covered) and unit.last(0x80)[7] == dim,
                 "the application layer does not cover the DAW layer: %s" % unit.last(0x80)[:25].hex())
        send_frame(application.requests, led_list([(5, 9), (6, 0), (10, 100)]))
        wait_for(lambda: unit.last(0x80)[5] == lit and unit.last(0x80)[6] == dim and unit.last(0x80)[10] != 0,
                 "the application's LEDs: %s" % unit.last(0x80)[:25].hex())
        print("application mode: LED 5 lit, 6 dim, 10 at %02x" % unit.last(0x80)[10])
        application.close()
        unit.unplug()
        midi_unit.unplug()
        check(agent.poll() is None, "the agent ended")
    finally:
        if unit is not None:
            unit.kill()
        if midi_unit is not None:
            midi_unit.kill()
        status = simulated_service.stop_service(agent)
    check(status == 0, "the agent ended with %d" % status)


def main():
    return simulated_service.main_with_scratch_root("agent_smk1_end_to_end.py", "ovagentsmk1-", run,
                                                    "agent S-MK1 end to end: the DAW layer's start values, the "
                                                    "application layer over it, its 'lU' values")


if __name__ == "__main__":
    sys.exit(main())

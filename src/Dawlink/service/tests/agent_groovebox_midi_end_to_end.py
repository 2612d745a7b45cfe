#!/usr/bin/env python3
"""The agent's MK3 in mapping mode, end to end: dawlink runs on the simulated device bus with a simulated Brakka MK3
(its HID interface and its class-driver interface of the same serial with a MIDI port, both plugged by ovsim). With
no application the sleep client holds the unit; the modifier with button 56 switches to the mapping client, and a
struck pad's note reaches the unit's own MIDI port, read from it and parsed with mido."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER_TESTS = os.path.join(HERE, "..", "..", "..", "hardware-service", "tests")
sys.path.insert(0, SERVER_TESTS)
sys.path.insert(0, os.path.join(SERVER_TESTS, "input"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support", "python"))
import pipe_room  # noqa: E402
import simulated_service  # noqa: E402
from detector_end_to_end import send  # noqa: E402
from end_to_end import check, wait_for  # noqa: E402
# The port's messages parsed by mido (the import ends the script as skipped without python3-mido).
from groovebox_midi_end_to_end import BusReader  # noqa: E402
from hotplug_end_to_end import SimulatedUnit, attach_status  # noqa: E402
from pipe_client import fourcc  # noqa: E402

AGENT_PORT = "com.orvanta.Dawlink"
AGENT_BUS = "OVDeviceBus.Dawlink"
MK3 = 0x1120
SERIAL = "MK3-MIDI"
PORT = "AgentMK3"


def run(dawlink, ovsim, root):
    folder = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(folder, [AGENT_PORT, AGENT_BUS], ["ovsim.%s.midiport" % PORT])
    os.mkdir(folder, 0o700)
    environment = simulated_service.service_environment(root, folder)
    main_port = pipe_room.socket_path(folder, AGENT_PORT)
    agent = subprocess.Popen([dawlink], env=environment)
    midi_unit = None
    controls = None
    reader = None
    try:
        wait_for(lambda: os.path.exists(main_port) and os.path.exists(pipe_room.socket_path(folder, AGENT_BUS)),
                 "the agent's main port and device bus did not appear")
        midi_unit = subprocess.Popen([ovsim, "--hex", "--model", "Brakka MK3", "--serial", SERIAL, "--interface", "class",
                                      "--midi-port", PORT], env=environment, stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, text=True)
        port_path = pipe_room.socket_path(folder, "ovsim.%s.midiport" % PORT)
        wait_for(lambda: os.path.exists(port_path), "the simulated MIDI port did not appear")
        reader = BusReader(port_path)
        controls = SimulatedUnit(ovsim, environment, "Brakka MK3", SERIAL)
        wait_for(lambda: attach_status(main_port, MK3, SERIAL) == fourcc("true"), "the MK3 was not opened")
        for line in ("button 6 1", "sleep 50", "button 56 1", "sleep 50", "button 56 0", "button 6 0", "sleep 300"):
            send(controls, line)
        for pad in range(16):
            send(controls, "pad %d 3500 60" % pad)
        wait_for(lambda: any(m.type == "note_on" and m.velocity > 0 for m in reader.poll()),
                 "no note-on from the pads: %r" % reader.poll())
        print("pads: %s" % " ".join(m.hex() for m in reader.poll() if m.type in ("note_on", "note_off")))
    finally:
        if reader:
            reader.close()
        if controls:
            controls.kill()
        if midi_unit:
            midi_unit.kill()
            midi_unit.wait()
        status = simulated_service.stop_service(agent)
    check(status == 0, "the agent ended with %d" % status)


def main():
    return simulated_service.main_with_scratch_root("agent_groovebox_midi_end_to_end.py", "ovagentmk3-", run,
                                                    "agent MK3 end to end: modifier+56 to mapping, pad notes seen")


if __name__ == "__main__":
    sys.exit(main())

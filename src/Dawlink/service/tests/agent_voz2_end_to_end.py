#!/usr/bin/env python3
"""The agent's V-OZ2 keyboards end to end: dawlink runs on the simulated device bus and ovsim plugs V-OZ2 units into
it. Each unit gets the agent's controller: its DAW port "Plenara Dirix DAW - " and its device id + 1 appears on the
MIDI bus (read with ovmidimon --list), the key-zone report (0xA4, 128 bytes after the id) reaches the unit with the
default zone, the page LEDs 36 and 40 are lit in the LED report, and the MIDI-mapping client shows its page (LEDs
38 and 39 of the clients' pages lit). A unit whose device id is already taken runs
without a DAW port; unplugging every unit takes the ports away, and the agent ends cleanly."""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER_TESTS = os.path.join(HERE, "..", "..", "..", "hardware-service", "tests")
sys.path.insert(0, SERVER_TESTS)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support", "python"))
import pipe_room  # noqa: E402
import simulated_service  # noqa: E402
from agent_unit import SimulatedUnit  # noqa: E402
from end_to_end import check, wait_for  # noqa: E402

AGENT_PORT = "com.orvanta.Dawlink"
AGENT_BUS = "OVDeviceBus.Dawlink"
FAMILY = 0x1112  # the V-OZ2 class: the user data's family half
PORT_PREFIX = "Plenara Dirix DAW - "


def user_data(device_id):
    """The user-data feature report of a unit with the device id (report 0xD0, the family word first)."""
    data = bytearray(33)
    data[0] = 0xD0
    data[1:5] = ((FAMILY << 16) | 2).to_bytes(4, "little")
    data[5] = device_id
    data[6] = 80
    data[7] = 100
    return data.hex()


def dawlink_ports(ovmidimon, environment):
    listed = subprocess.run([ovmidimon, "--list"], env=environment, capture_output=True, text=True, timeout=10)
    check(listed.returncode == 0, "ovmidimon --list failed: %s" % listed.stderr)
    ports = []
    for line in listed.stdout.splitlines():
        fields = line.split("\t")
        if len(fields) >= 2 and fields[1].startswith(PORT_PREFIX):
            ports.append(fields[1])
    return sorted(ports)


def run(dawlink, ovsim, ovmidimon, root):
    folder = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(folder, [AGENT_PORT, AGENT_BUS],
                                      ["Devicehost.%s2.midiport" % PORT_PREFIX])
    os.mkdir(folder, 0o700)
    environment = simulated_service.service_environment(root, folder)
    agent = subprocess.Popen([dawlink], env=environment)
    units = []
    try:
        wait_for(lambda: os.path.exists(pipe_room.socket_path(folder, AGENT_BUS)), "the agent's device bus did not "
                 "appear")
        units.append(SimulatedUnit(ovsim, environment, "Plenara Dirix S61 MK2", "VOZ2-A", "--feature", user_data(0)))
        wait_for(lambda: dawlink_ports(ovmidimon, environment) == [PORT_PREFIX + "1"],
                 "no DAW port for the first unit: %r" % dawlink_ports(ovmidimon, environment))
        units.append(SimulatedUnit(ovsim, environment, "Plenara Dirix S49 MK2", "VOZ2-B", "--feature", user_data(1)))
        wait_for(lambda: dawlink_ports(ovmidimon, environment) == [PORT_PREFIX + "1", PORT_PREFIX + "2"],
                 "no DAW port for device id 1: %r" % dawlink_ports(ovmidimon, environment))

        first = units[0]
        wait_for(lambda: first.writes(0xA4), "no key-zone report")
        zones = first.writes(0xA4)[0][:128]
        check(zones[:8] == bytes([0x7F, 0, 0, 0x33, 0x2C, 0x2E, 0, 0]) and not any(zones[8:]),
              "the key zones: %s" % zones.hex())
        wait_for(lambda: any(len(r) > 40 and r[36] == 124 and r[40] == 124 for r in first.writes(0x80)),
                 "the page LEDs 36 and 40 are not lit")
        print("key zones %s, page LEDs lit" % zones[:8].hex())
        # The MIDI-mapping client holds the unit in MIDI mode: its MIDI-control page (mode code 147) is on the
        # screens, and LEDs 39 and 38 of its page and the instance-selection page are lit.
        wait_for(lambda: bytes([0x93, 0]) in [r[:2] for r in first.writes(0xA0)], "the MIDI-control page was not "
                 "shown: %r" % [r[:2].hex() for r in first.writes(0xA0)])
        wait_for(lambda: any(len(r) > 40 and r[38] in (124, 126) and r[39] in (124, 126) for r in first.writes(0x80)),
                 "the LEDs 38 and 39 of the clients' pages are not lit")
        print("MIDI-control page shown, the clients' page LEDs lit")

        # A third unit with the device id 0: the name is taken, the unit runs without a DAW port.
        units.append(SimulatedUnit(ovsim, environment, "Plenara Dirix S61 MK2", "VOZ2-C", "--feature", user_data(0)))
        wait_for(lambda: units[2].writes(0xA4), "the third unit was not started")
        check(dawlink_ports(ovmidimon, environment) == [PORT_PREFIX + "1", PORT_PREFIX + "2"],
              "the ports after a taken device id: %r" % dawlink_ports(ovmidimon, environment))
        units[2].unplug()
        time.sleep(0.2)
        check(dawlink_ports(ovmidimon, environment) == [PORT_PREFIX + "1", PORT_PREFIX + "2"],
              "the third unit's removal took a port: %r" % dawlink_ports(ovmidimon, environment))

        units[0].unplug()
        units[1].unplug()
        wait_for(lambda: dawlink_ports(ovmidimon, environment) == [], "the DAW ports stayed after the unplug")
        check(agent.poll() is None, "the agent ended")
    finally:
        for unit in units:
            unit.kill()
        status = simulated_service.stop_service(agent)
    check(status == 0, "the agent ended with %d" % status)


def main():
    if len(sys.argv) != 4:
        print("usage: agent_voz2_end_to_end.py <dawlink> <ovsim> <ovmidimon>", file=sys.stderr)
        return 2
    import tempfile
    with tempfile.TemporaryDirectory(prefix="ovagentvoz2-") as root:
        run(sys.argv[1], sys.argv[2], sys.argv[3], root)
    print("agent V-OZ2 end to end: DAW ports by device id, key zones, page LEDs, a taken id, unplug")
    return 0


if __name__ == "__main__":
    sys.exit(main())

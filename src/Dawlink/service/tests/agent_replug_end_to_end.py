#!/usr/bin/env python3
"""Every keyboard and groove box the agent serves, plugged three times with the same serial while dawlink runs on the
simulated device bus: the agent keeps the unit's controller between the plugs, and at every plug the unit that
arrives is brought to the state that controller holds: its LED reports go out again (a unit shows its power-on LEDs
until then), and the V-OZ2, whose screens find no class interface here, gets its pages as HID output reports 0xE0
and 0xE1 again."""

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
from agent_unit import SimulatedUnit  # noqa: E402
from end_to_end import check, wait_for  # noqa: E402

AGENT_PORT = "com.orvanta.Dawlink"
AGENT_BUS = "OVDeviceBus.Dawlink"
PLUGS = 3

# (model, the output reports that must go out at every plug)
UNITS = [
    ("Plenara Dirix S49 MK1", [0x80, 0x82]),
    ("Plenara Dirix S49 MK2", [0x80, 0x81, 0xE0, 0xE1]),
    ("Plenara Dirix A25", [0x80]),
    ("Plenara Dirix M", [0x80]),
    ("Brakka MK3", [0x80, 0x81]),
    ("Brakka Quill MK3", [0x80]),
    ("Brakka Plus", [0x80, 0x81]),
]


def run(dawlink, ovsim, root):
    folder = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(folder, [AGENT_PORT, AGENT_BUS])
    os.mkdir(folder, 0o700)
    environment = simulated_service.service_environment(root, folder)
    main_port = pipe_room.socket_path(folder, AGENT_PORT)
    agent = subprocess.Popen([dawlink], env=environment)
    unit = None
    try:
        wait_for(lambda: os.path.exists(main_port) and os.path.exists(pipe_room.socket_path(folder, AGENT_BUS)),
                 "the agent's main port and device bus did not appear")
        for index, (model, reports) in enumerate(UNITS):
            serial = "REPLUG-%d" % index
            for plug in range(1, PLUGS + 1):
                unit = SimulatedUnit(ovsim, environment, model, serial)

                def missing():
                    return [report for report in reports if not unit.writes(report)]

                wait_for(lambda: not missing(), lambda: "%s, plug %d: no output report %s" % (
                    model, plug, " ".join("%02x" % report for report in missing())), seconds=30)
                unit.unplug()
                unit = None
            print("%s: %s at each of %d plugs" % (model, " ".join("%02x" % report for report in reports), PLUGS))
    finally:
        if unit is not None:
            unit.kill()
        status = simulated_service.stop_service(agent)
    check(status == 0, "the agent ended with %d" % status)


def main():
    return simulated_service.main_with_scratch_root("agent_replug_end_to_end.py", "ovagentreplug-", run,
                                                    "agent re-plugs end to end: every unit's LEDs (and the V-OZ2's "
                                                    "screens) at every plug")


if __name__ == "__main__":
    sys.exit(main())

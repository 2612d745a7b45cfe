#!/usr/bin/env python3
"""The DJ deck and section families in the running editor, as a test robot sees them through the automation server.

devicehost runs on the simulated device bus in a private pipe folder with a simulated Spindra Dirix S8 plugged by
ovsim; a copy of assignery with the automation marker beside it serves its keywords on a free port. For each of the
six families the robot selects the device and reads the selected control of section 0 (the family's default
control) and whether page set 0 is enabled there (never on the S2). The S8 shows connected. Every wait has a
deadline.
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "support", "python"))
sys.path.insert(0, os.path.join(ROOT, "src", "hardware-service", "tests"))
sys.path.insert(0, os.path.join(ROOT, "src", "hardware-service", "tests", "devicemanager"))
from end_to_end import check, wait_for  # noqa: E402
import pipe_room  # noqa: E402
from hotplug_end_to_end import wait_until_plugged  # noqa: E402
import editor_room  # noqa: E402
from editor_room import Robot, end_processes, free_port, start_serving_editor, start_service  # noqa: E402

BIN = sys.argv[1]
DEADLINE = 60
SERIAL = "OVDJ0001"
PLUGGED = "Spindra Dirix S8"

# family, the default control of section 0, whether page set 0 is enabled there
FAMILIES = [
    ("Spindra Dirix S2", "FX1D/W", "0"),
    ("Spindra Dirix S4", "FX1D/W", "1"),
    ("Spindra Dirix S2 MK2", "PotiFx1Dw", "1"),
    ("Spindra Dirix S4 MK2", "PotiFx1dw", "1"),
    ("Spindra Dirix S5", "KnbFX1Left", "1"),
    ("Spindra Dirix S8", "BtnSelectButtonLeft", "1"),
]


def check_families(robot):
    wait_for(lambda: robot.passed("ui.query.window.visible") == "1", "the window is shown", DEADLINE)
    supported = robot.passed("device.query.supported")
    for family, default, enabled in FAMILIES:
        check(family in supported, "%s is not supported: %r" % (family, supported))
        robot.passed("device.select", family)
        check(robot.passed("device.query.selected.name") == family, "%s is selected" % family)
        check(robot.passed("assignment.query.selected.count") == "1", "%s: one control selected" % family)
        selected = robot.passed("assignment.query.selected.id", "0")
        check(selected == default, "%s: %r selected in section 0, not %r" % (family, selected, default))
        check(robot.passed("pageset.query.enabled", "0") == enabled, "%s: page set 0 enabled %s" % (family, enabled))
    robot.passed("device.select", PLUGGED)
    wait_for(lambda: robot.passed("device.query.selected.connected") == "1", "the S8 connects", DEADLINE)
    check(robot.passed("assignment.query.selected.id", "0") == "BtnSelectButtonLeft", "the S8's default once connected")


def main():
    for name in ("devicehost", "ovsim", "assignery"):
        if not os.path.exists(os.path.join(BIN, name)):
            print("DJ families end to end: skipped, %s was not built" % name)
            sys.exit(77)
    root = tempfile.mkdtemp(prefix="ovdjfamilies-")
    processes = []
    try:
        pipe_room.skip_unless_sockets_fit(os.path.join(root, "pipes"), ["OVHWMainHandler", "OVDeviceBus"])
        port = free_port()
        editor_room.make_folders(root)
        environment = editor_room.editor_environment(root, port, OV_WINDOW_SYSTEM="headless", DISPLAY="")
        start_service(BIN, environment, processes, DEADLINE)
        unit = subprocess.Popen([os.path.join(BIN, "ovsim"), "--hex", "--model", PLUGGED, "--serial", SERIAL],
                                env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        processes.append(unit)
        output = wait_until_plugged(unit, "the S8")
        robot = Robot(port)
        editor = start_serving_editor(BIN, root, environment, robot, processes, DEADLINE)

        check_families(robot)

        check(robot.passed("app.quit") == "1", "app.quit")
        check(editor.wait(timeout=DEADLINE) == 0, "the editor ends with status 0")
        unit.stdin.write("unplug\n")
        unit.stdin.flush()
        check(unit.wait(timeout=DEADLINE) == 0, "ovsim failed")
        output.join()
        print("DJ families end to end: %d families checked" % len(FAMILIES))
    finally:
        end_processes(processes)
        shutil.rmtree(root, ignore_errors=True)

if __name__ == "__main__":
    main()

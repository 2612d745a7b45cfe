#!/usr/bin/env python3
"""A first-generation S keyboard in the running editor, served by the agent: devicehost and dawlink run on the
simulated device bus in a private pipe folder, ovsim plugs a Plenara Dirix S49 MK1 (unasked, into the agent's bus),
and a copy of assignery with the automation marker serves its keywords on a free port. The robot selects the
keyboard, which shows connected through the agent. Every wait has a deadline.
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
from editor_room import Robot, end_processes, free_port, start_agent, start_serving_editor, start_service  # noqa: E402

BIN = sys.argv[1]
DEADLINE = 60
SERIAL = "OVKB0001"
MODEL = "Plenara Dirix S49 MK1"
KEYBOARD = "Plenara Dirix S - 1"  # the editor's first device of the family


def main():
    for name in ("devicehost", "dawlink", "ovsim", "assignery"):
        if not os.path.exists(os.path.join(BIN, name)):
            print("agent keyboard end to end: skipped, %s was not built" % name)
            sys.exit(77)
    root = tempfile.mkdtemp(prefix="ovagentkb-")
    processes = []
    try:
        pipe_room.skip_unless_sockets_fit(os.path.join(root, "pipes"),
                                          list(editor_room.SERVICE_PORTS + editor_room.AGENT_PORTS))
        port = free_port()
        editor_room.make_folders(root)
        environment = editor_room.editor_environment(root, port, OV_WINDOW_SYSTEM="headless", DISPLAY="")
        start_service(BIN, environment, processes, DEADLINE)
        start_agent(BIN, environment, processes, DEADLINE)
        unit = subprocess.Popen([os.path.join(BIN, "ovsim"), "--hex", "--model", MODEL, "--serial", SERIAL],
                                env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        processes.append(unit)
        output = wait_until_plugged(unit, "the keyboard")
        robot = Robot(port)
        editor = start_serving_editor(BIN, root, environment, robot, processes, DEADLINE)

        wait_for(lambda: robot.passed("ui.query.window.visible") == "1", "the window is shown", DEADLINE)
        supported = robot.passed("device.query.supported")
        check(KEYBOARD in supported, "%s is not supported: %r" % (KEYBOARD, supported))
        robot.passed("device.select", KEYBOARD)
        check(robot.passed("device.query.selected.name") == KEYBOARD, "the keyboard is selected")
        wait_for(lambda: robot.passed("device.query.selected.connected") == "1", "the keyboard connects", DEADLINE)

        check(robot.passed("app.quit") == "1", "app.quit")
        check(editor.wait(timeout=DEADLINE) == 0, "the editor ends with status 0")
        unit.stdin.write("unplug\n")
        unit.stdin.flush()
        check(unit.wait(timeout=DEADLINE) == 0, "ovsim failed")
        output.join()
        print("agent keyboard end to end: the %s connects through the agent" % MODEL)
    finally:
        end_processes(processes)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

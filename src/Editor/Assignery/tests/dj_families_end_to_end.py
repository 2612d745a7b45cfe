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
import socket
import subprocess
import sys
import tempfile
import xmlrpc.client

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "support", "python"))
sys.path.insert(0, os.path.join(ROOT, "src", "hardware-service", "tests"))
sys.path.insert(0, os.path.join(ROOT, "src", "hardware-service", "tests", "devicemanager"))
from end_to_end import check, wait_for  # noqa: E402
import pipe_room  # noqa: E402
from hotplug_end_to_end import wait_until_plugged  # noqa: E402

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


class Robot:
    """The remote library's calls: one connection per call."""

    def __init__(self, port):
        self.url = "http://127.0.0.1:%d/RPC2" % port

    def run(self, name, *arguments):
        return xmlrpc.client.ServerProxy(self.url).run_keyword(name, list(arguments))

    def passed(self, name, *arguments):
        result = self.run(name, *arguments)
        check(result["status"] == "PASS", "%s %r: %r" % (name, arguments, result))
        return result["return"]

    def answers(self):
        try:
            xmlrpc.client.ServerProxy(self.url).get_keyword_names()
            return True
        except (OSError, xmlrpc.client.Error):
            return False


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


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
        pipes = os.path.join(root, "pipes")
        pipe_room.skip_unless_sockets_fit(pipes, ["OVHWMainHandler", "OVDeviceBus"])
        for sub in ("pipes", "run", "state", "config", "home", "common", "programdata", "settings", "program"):
            os.mkdir(os.path.join(root, sub), 0o700)
        port = free_port()
        environment = dict(os.environ, OV_PIPE_DIR=pipes, OV_DEVICE_BUS="simulated",
                           OV_SETTINGS_DIR=os.path.join(root, "settings"), XDG_RUNTIME_DIR=os.path.join(root, "run"),
                           XDG_STATE_HOME=os.path.join(root, "state"), XDG_DATA_HOME=os.path.join(root, "state"),
                           XDG_CONFIG_HOME=os.path.join(root, "config"), HOME=os.path.join(root, "home"),
                           OV_COMMONFILES_DIR=os.path.join(root, "common"),
                           OV_PROGRAMDATA_DIR=os.path.join(root, "programdata"), OV_WINDOW_SYSTEM="headless",
                           OV_MESSAGEBOX="stderr", DISPLAY="", OV_AUTOMATION_PORT=str(port))
        service = subprocess.Popen([os.path.join(BIN, "devicehost")], env=environment)
        processes.append(service)
        wait_for(lambda: os.path.exists(pipe_room.socket_path(pipes, "OVHWMainHandler")) and
                 os.path.exists(pipe_room.socket_path(pipes, "OVDeviceBus")), "the service's ports", DEADLINE)
        unit = subprocess.Popen([os.path.join(BIN, "ovsim"), "--model", PLUGGED, "--serial", SERIAL],
                                env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        processes.append(unit)
        output = wait_until_plugged(unit, "the S8")

        # The program with the marker beside it, alone in its folder.
        editor_path = os.path.join(root, "program", "assignery")
        shutil.copy2(os.path.join(BIN, "assignery"), editor_path)
        os.mkdir(os.path.join(root, "program", "Assignery.robot_enable"))
        editor = subprocess.Popen([editor_path], env=environment)
        processes.append(editor)
        robot = Robot(port)
        wait_for(lambda: robot.answers() or editor.poll() is not None, "the editor serves its keywords", DEADLINE)
        check(editor.poll() is None, "the editor ended")

        check_families(robot)

        check(robot.passed("app.quit") == "1", "app.quit")
        check(editor.wait(timeout=DEADLINE) == 0, "the editor ends with status 0")
        unit.stdin.write("unplug\n")
        unit.stdin.flush()
        check(unit.wait(timeout=DEADLINE) == 0, "ovsim failed")
        output.join()
        print("DJ families end to end: %d families checked" % len(FAMILIES))
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.kill()
            process.wait()
            for stream in (process.stdin, process.stdout):
                if stream:
                    stream.close()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

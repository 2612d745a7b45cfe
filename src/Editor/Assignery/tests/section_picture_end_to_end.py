#!/usr/bin/env python3
"""A DJ picture shown in sections, in the editor as a user works it: under Xvfb with openbox, devicehost on the
simulated device bus with the simulated unit and the editor with its automation keywords (the marker beside a copy of
the program); a test robot picks the device over XML-RPC, xdotool clicks a third of the picture's navigation strip and
then a control only that section has, and the robot's assignment.query.selected.id 0 must answer that control. A
failed run keeps its screenshots in the temporary folder.

The cases: "S2", the Spindra Dirix S2's right deck and its first cue button ("Cue1_B"); "S5", the Spindra Dirix S5's
mixer and channel A's gain knob ("KnbGainA").

Arguments: the build's bin folder, the case (S2 when left out)."""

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
import editor_room  # noqa: E402
import pipe_room  # noqa: E402
from hotplug_end_to_end import wait_until_plugged  # noqa: E402
from xvfb_display import start_display  # noqa: E402

BIN = sys.argv[1]
DEADLINE = 60
ACCENT = (0xF5, 0xA0, 0x3C)


class Case:
    """A device, its simulated unit, how its picture is found and where the clicks go.

    The lit left third of the picture's navigation strip is a block of the accent colour at least lit_width by
    lit_height, its top left corner at lit_at in the picture. The clicks are places in the picture, from its top left
    corner (its sheet fixes them): a third of the strip, then a control's face or label."""

    def __init__(self, device, unit, serial, lit_width, lit_height, lit_at, clicks, expected):
        self.device, self.unit, self.serial = device, unit, serial
        self.lit_width, self.lit_height, self.lit_at = lit_width, lit_height, lit_at
        self.clicks, self.expected = clicks, expected


CASES = {
    # s2_navi.png at the picture's corner; its right third, then the right deck's first cue button.
    "S2": Case("Spindra Dirix S2", "Spindra Dirix S2 MK1", "OVS20001", 110, 30, (2, 2), [(300, 20), (47, 505)],
               "Cue1_B"),
    # s5_navi.png (150 by 40) at (202, 21), its lit third 46 by 36 with round corners; its middle third, then
    # channel A's gain knob at (103, 58) in the main panel at (367, 10).
    "S5": Case("Spindra Dirix S5", "Spindra Dirix S5", "OVS50001", 40, 28, (204, 25),
               [(202 + 75, 21 + 20), (367 + 103 + 29, 10 + 58 + 10)], "KnbGainA"),
}
CASE = CASES[sys.argv[2] if len(sys.argv) > 2 else "S2"]


def skip(why):
    print("%s picture end to end: skipped, %s" % (CASE.device, why))
    sys.exit(77)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Robot:
    """The remote library's calls, one connection per call."""

    def __init__(self, port):
        self.url = "http://127.0.0.1:%d/RPC2" % port

    def passed(self, name, *arguments):
        result = xmlrpc.client.ServerProxy(self.url).run_keyword(name, list(arguments))
        check(result["status"] == "PASS", "%s %r: %r" % (name, arguments, result))
        return result["return"]

    def answers(self):
        try:
            return len(xmlrpc.client.ServerProxy(self.url).get_keyword_names()) > 0
        except (OSError, xmlrpc.client.Error):
            return False


def screenshot(environment, window, path):
    """The window's client area as a PNG file; False when it could not be taken."""
    return subprocess.run(["import", "-window", window, path], env=environment, capture_output=True).returncode == 0


def picture_origin(path):
    """The top left corner of the picture in the screenshot, found by the lit third of its strip; None when the
    screenshot shows no such block."""
    done = subprocess.run(["convert", path, "ppm:-"], capture_output=True)
    if done.returncode != 0:
        return None
    data = done.stdout
    # P6 header: magic, width, height, maximum, each followed by white space.
    fields = data.split(maxsplit=4)
    width, height, pixels = int(fields[1]), int(fields[2]), fields[4]
    runs = {}
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        x = 0
        while x < width:
            if tuple(row[x * 3:x * 3 + 3]) != ACCENT:
                x += 1
                continue
            start = x
            while x < width and tuple(row[x * 3:x * 3 + 3]) == ACCENT:
                x += 1
            if x - start >= CASE.lit_width:
                runs.setdefault(start, []).append(y)
    for start, rows in sorted(runs.items()):
        if len(rows) >= CASE.lit_height:
            return start - CASE.lit_at[0], rows[0] - CASE.lit_at[1]
    return None


def click(environment, window, x, y):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], env=environment,
                   check=True, capture_output=True)


def main():
    for tool in ("Xvfb", "openbox", "xdotool", "import", "convert"):
        if shutil.which(tool) is None:
            skip("%s is not installed (scripts/packages.txt)" % tool)
    for name in ("devicehost", "ovsim", "assignery"):
        if not os.path.exists(os.path.join(BIN, name)):
            skip("%s was not built" % name)
    root = tempfile.mkdtemp(prefix="ov-section-picture-")
    keep = True
    processes = []
    try:
        pipes = os.path.join(root, "pipes")
        pipe_room.skip_unless_sockets_fit(pipes, ["OVHWMainHandler", "OVDeviceBus"], [])
        editor_room.make_folders(root)
        display, x_server = start_display(os.path.join(root, "home"))
        processes.extend(reversed(x_server))
        environment = editor_room.editor_environment(root, free_port(), DISPLAY=display, LANG="C.UTF-8")
        environment.pop("OV_WINDOW_SYSTEM", None)
        service = subprocess.Popen([os.path.join(BIN, "devicehost")], env=environment)
        processes.append(service)
        wait_for(lambda: os.path.exists(pipe_room.socket_path(pipes, "OVHWMainHandler")) and
                 os.path.exists(pipe_room.socket_path(pipes, "OVDeviceBus")), "the service's ports", DEADLINE)
        unit = subprocess.Popen([os.path.join(BIN, "ovsim"), "--model", CASE.unit, "--serial", CASE.serial],
                                env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        processes.append(unit)
        wait_until_plugged(unit, CASE.device)

        editor = editor_room.start_automated_editor(BIN, root, environment)
        processes.append(editor)
        robot = Robot(int(environment["OV_AUTOMATION_PORT"]))
        wait_for(lambda: robot.answers() or editor.poll() is not None, "the editor serves its keywords", DEADLINE)
        check(editor.poll() is None, "the editor ended")
        wait_for(lambda: robot.passed("ui.query.window.visible") == "1", "the window is shown", DEADLINE)
        robot.passed("device.select", CASE.device)
        check(robot.passed("device.query.selected.name") == CASE.device, "%s is selected" % CASE.device)

        found = []

        def window_found():
            done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orvanta Assignery$"],
                                  env=environment, capture_output=True, text=True)
            found[:] = done.stdout.split()
            return bool(found)
        wait_for(window_found, "the editor's window", DEADLINE)
        window = found[0]
        shot = os.path.join(root, "before.png")
        origin = []

        def picture_shown():
            origin[:] = [picture_origin(shot)] if screenshot(environment, window, shot) else [None]
            return origin[0] is not None
        wait_for(picture_shown, "the %s picture with its strip in the window (%s)" % (CASE.device, shot), DEADLINE)
        left, top = origin[0]

        for x, y in CASE.clicks:
            click(environment, window, left + x, top + y)
        selected = []

        def control_selected():
            selected[:] = [robot.passed("assignment.query.selected.id", "0")
                           if robot.passed("assignment.query.selected.count") != "0" else ""]
            return selected[0] == CASE.expected
        try:
            wait_for(control_selected, lambda: "%s is selected, not %r" % (CASE.expected, selected), DEADLINE)
        finally:
            screenshot(environment, window, os.path.join(root, "after.png"))
        check(robot.passed("app.quit") == "1", "app.quit")
        check(editor.wait(timeout=DEADLINE) == 0, "the editor ends with status 0")
        keep = False
        print("%s picture end to end: the strip showed the section and a click selected %s" %
              (CASE.device, CASE.expected))
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            for stream in (process.stdin, process.stdout):
                if stream:
                    stream.close()
        if keep:
            print("%s picture end to end: the screenshots are kept in %s" % (CASE.device, root))
        else:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The Spindra Dirix S2's picture in the editor as a user works it: under Xvfb with openbox, devicehost on the
simulated device bus with a simulated S2 and the editor with its automation keywords (the marker beside a copy of the
program); a test robot picks the S2 over XML-RPC, xdotool clicks the right third of the picture's navigation strip
and then the right deck's first cue button, and the robot's assignment.query.selected.id 0 must answer "Cue1_B", a
control only the right deck has. A failed run keeps its screenshots in the temporary folder.

Arguments: the build's bin folder."""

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
DEVICE = "Spindra Dirix S2"
# The lit left third of the picture's navigation strip (s2_navi.png): the accent colour, 2 pixels in from the strip's
# top left corner, at least this wide and high.
ACCENT = (0xF5, 0xA0, 0x3C)
LIT_WIDTH = 110
LIT_HEIGHT = 30
# Places in the picture, from its top left corner (its sheet fixes them): the strip's right third, and the face of the
# right deck's first cue button.
RIGHT_THIRD = (300, 20)
CUE1_ON_THE_RIGHT_DECK = (47, 505)


def skip(why):
    print("S2 picture end to end: skipped, %s" % why)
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
    """The top left corner of the S2 picture in the screenshot, found by the lit third of its strip; None when the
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
            if x - start >= LIT_WIDTH:
                runs.setdefault(start, []).append(y)
    for start, rows in sorted(runs.items()):
        if len(rows) >= LIT_HEIGHT:
            return start - 2, rows[0] - 2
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
    root = tempfile.mkdtemp(prefix="ov-s2-picture-")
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
        unit = subprocess.Popen([os.path.join(BIN, "ovsim"), "--model", "Spindra Dirix S2 MK1", "--serial", "OVS20001"],
                                env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        processes.append(unit)
        wait_until_plugged(unit, "the S2")

        editor = editor_room.start_automated_editor(BIN, root, environment)
        processes.append(editor)
        robot = Robot(int(environment["OV_AUTOMATION_PORT"]))
        wait_for(lambda: robot.answers() or editor.poll() is not None, "the editor serves its keywords", DEADLINE)
        check(editor.poll() is None, "the editor ended")
        wait_for(lambda: robot.passed("ui.query.window.visible") == "1", "the window is shown", DEADLINE)
        robot.passed("device.select", DEVICE)
        check(robot.passed("device.query.selected.name") == DEVICE, "the S2 is selected")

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
        wait_for(picture_shown, "the S2 picture with its strip in the window (%s)" % shot, DEADLINE)
        left, top = origin[0]

        click(environment, window, left + RIGHT_THIRD[0], top + RIGHT_THIRD[1])
        click(environment, window, left + CUE1_ON_THE_RIGHT_DECK[0], top + CUE1_ON_THE_RIGHT_DECK[1])
        selected = []

        def cue_selected():
            selected[:] = [robot.passed("assignment.query.selected.id", "0")
                           if robot.passed("assignment.query.selected.count") != "0" else ""]
            return selected[0] == "Cue1_B"
        try:
            wait_for(cue_selected, lambda: "the right deck's first cue button is selected, not %r" % selected, DEADLINE)
        finally:
            screenshot(environment, window, os.path.join(root, "after.png"))
        check(robot.passed("app.quit") == "1", "app.quit")
        check(editor.wait(timeout=DEADLINE) == 0, "the editor ends with status 0")
        keep = False
        print("S2 picture end to end: the strip showed the right deck and a click selected Cue1_B")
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
            print("S2 picture end to end: the screenshots are kept in %s" % root)
        else:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

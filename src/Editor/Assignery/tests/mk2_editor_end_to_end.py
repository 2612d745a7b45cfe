#!/usr/bin/env python3
"""The Brakka Controller MK2's picture in the editor with `make run`'s unit: under Xvfb with openbox, devicehost on
the simulated device bus with a simulated Brakka MK2 (serial OVSIM0001, as scripts/run-main plugs it) and the editor
with its automation keywords (the marker beside a copy of the program). The robot picks the MK2, which must answer
connected; the window must show the MK2's own picture (its pad frame, lit in the accent while the pad pages are on);
with Connect on (clicked when the service has not given the editor the unit already), a pad struck on the unit
('pad 12 3000', as `make run` documents it; struck again every two seconds, as the unit's clients may still be
starting) must be what assignment.query.selected.id 0 answers. A failed run keeps its screenshot in the temporary folder.

Arguments: the build's bin folder."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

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
DEVICE = "Brakka Controller MK2"
ACCENT = (0xF5, 0xA0, 0x3C)
# The pad frame's sides: one accent line down the picture, taller than anything else of that colour.
FRAME_HEIGHT = 300
# ovsim counts the pads as the unit reports them, from 0 at the top left: pad 12 is the bottom left one, the map's
# "Pad1".
STRUCK_PAD = 12
STRUCK_CONTROL = "Pad1"
# The header's Connect switch in the window (below the menu bar).
CONNECT = (355, 57)
STRIKE_AGAIN_AFTER = 2.0


def skip(why):
    print("MK2 editor end to end: skipped, %s" % why)
    sys.exit(77)


def screenshot(environment, window, path):
    """The window's client area as a PNG file; False when it could not be taken."""
    return subprocess.run(["import", "-window", window, path], env=environment, capture_output=True).returncode == 0


def near_accent(pixel):
    return all(abs(value - wanted) <= 24 for value, wanted in zip(pixel, ACCENT))


def shows_pad_frame(path):
    """Whether the screenshot holds a vertical line in (about) the accent at least FRAME_HEIGHT pixels long: the
    frame's picture is stretched, and its rows blend a little where the stretched parts meet."""
    done = subprocess.run(["convert", path, "ppm:-"], capture_output=True)
    if done.returncode != 0:
        return False
    fields = done.stdout.split(maxsplit=4)
    width, height, pixels = int(fields[1]), int(fields[2]), fields[4]
    runs = [0] * width
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        for x in range(width):
            if near_accent(row[x * 3:x * 3 + 3]):
                runs[x] += 1
                if runs[x] >= FRAME_HEIGHT:
                    return True
            else:
                runs[x] = 0
    return False


def main():
    for tool in ("Xvfb", "openbox", "xdotool", "import", "convert"):
        if shutil.which(tool) is None:
            skip("%s is not installed (scripts/packages.txt)" % tool)
    for name in ("devicehost", "ovsim", "assignery"):
        if not os.path.exists(os.path.join(BIN, name)):
            skip("%s was not built" % name)
    root = tempfile.mkdtemp(prefix="ov-mk2-editor-")
    keep = True
    processes = []
    try:
        pipes = os.path.join(root, "pipes")
        pipe_room.skip_unless_sockets_fit(pipes, list(editor_room.SERVICE_PORTS), [])
        editor_room.make_folders(root)
        display, x_server = start_display(os.path.join(root, "home"))
        processes.extend(reversed(x_server))
        environment = editor_room.editor_environment(root, editor_room.free_port(), DISPLAY=display, LANG="C.UTF-8")
        environment.pop("OV_WINDOW_SYSTEM", None)
        editor_room.start_service(BIN, environment, processes, DEADLINE)
        unit = subprocess.Popen([os.path.join(BIN, "ovsim"), "--hex", "--model", "Brakka MK2", "--serial", "OVSIM0001"],
                                env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        processes.append(unit)
        wait_until_plugged(unit, "the Brakka MK2")

        robot = editor_room.Robot(int(environment["OV_AUTOMATION_PORT"]))
        editor_room.start_serving_editor(BIN, root, environment, robot, processes, DEADLINE)
        wait_for(lambda: robot.passed("ui.query.window.visible") == "1", "the window is shown", DEADLINE)
        robot.passed("device.select", DEVICE)
        check(robot.passed("device.query.selected.name") == DEVICE, "the MK2 is selected")
        wait_for(lambda: robot.passed("device.query.selected.connected") == "1", "the MK2 is connected", DEADLINE)

        found = []

        def window_found():
            done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orvanta Assignery$"],
                                  env=environment, capture_output=True, text=True)
            found[:] = done.stdout.split()
            return bool(found)
        wait_for(window_found, "the editor's window", DEADLINE)
        shot = os.path.join(root, "window.png")
        wait_for(lambda: screenshot(environment, found[0], shot) and shows_pad_frame(shot),
                 "the MK2's picture with its lit pad frame in the window (%s)" % shot, DEADLINE)

        if robot.passed("device.query.selected.focussed") != "1":
            subprocess.run(["xdotool", "mousemove", "--window", found[0], str(CONNECT[0]), str(CONNECT[1]), "click", "1"],
                           env=environment, check=True, capture_output=True)
        wait_for(lambda: robot.passed("device.query.selected.focussed") == "1", "Connect is on", DEADLINE)

        # A control away from the pads first, so that only the strike selects a pad.
        robot.passed("assignment.select", "Knob1")
        check(robot.passed("assignment.query.selected.id", "0") == "Knob1", "Knob1 is selected before the strike")
        selected = []
        last_strike = [0.0]

        def pad_selected():
            if time.monotonic() - last_strike[0] >= STRIKE_AGAIN_AFTER:
                unit.stdin.write("pad %d 3000\n" % STRUCK_PAD)
                unit.stdin.flush()
                last_strike[0] = time.monotonic()
            selected[:] = [robot.passed("assignment.query.selected.id", "0")
                           if robot.passed("assignment.query.selected.count") != "0" else ""]
            return selected[0] == STRUCK_CONTROL
        wait_for(pad_selected, lambda: "the struck pad is selected, not %r" % selected, DEADLINE)
        check(robot.passed("app.quit") == "1", "app.quit")
        keep = False
        print("MK2 editor end to end: the connected MK2's picture showed and the struck pad was selected")
    finally:
        editor_room.end_processes(processes)
        if keep:
            print("MK2 editor end to end: the screenshot is kept in %s" % root)
        else:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

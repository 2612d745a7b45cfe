#!/usr/bin/env python3
"""The Brakka Quill MK2's picture in the editor as `make run` shows it beside a simulated unit: under Xvfb with
openbox, devicehost on the simulated device bus with a simulated Brakka Quill MK2 and the editor with its automation
keywords; a test robot picks "Brakka Quill MK2" over XML-RPC, which must read connected, and a screenshot of the
editor's window must show the unit's picture, found by a patch of its plate as ovpicture's golden picture has it.
Then xdotool clicks the pad "Pad6", which must then be the one control the selection holds, a pad (the inspector
names the selection after it).
A failed run keeps its screenshots in the temporary folder.

Arguments: the build's bin folder."""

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
import editor_room  # noqa: E402
from editor_room import Robot, end_processes, free_port, start_serving_editor, start_service  # noqa: E402
import pipe_room  # noqa: E402
from hotplug_end_to_end import wait_until_plugged  # noqa: E402
from xvfb_display import start_display  # noqa: E402

BIN = sys.argv[1]
DEADLINE = 60
DEVICE = "Brakka Quill MK2"
# ovpicture's golden picture of the unit: the same sheet and pictures draw it in the editor. A patch of its plate
# round the top left screw (x, y, width, height in the picture) must show in the window, wherever the window puts
# the picture.
GOLDEN = os.path.join(ROOT, "src", "Editor", "DevicePictures", "tests", "data", "golden",
                      "ovpicture-brakka-quill-mk2.png")
PATCH = (3, 3, 13, 13)
# The middle of the face of the pad "Pad6" (the second pad of the third row) in the picture.
PAD = (420, 230)
PAD_CONTROL = "Pad6"


def skip(why):
    print("Quill picture end to end: skipped, %s" % why)
    sys.exit(77)


def screenshot(environment, window, path):
    """The window's client area as a PNG file; False when it could not be taken."""
    return subprocess.run(["import", "-window", window, path], env=environment, capture_output=True).returncode == 0


def pixels_of(path):
    """(width, height, RGB bytes) of a picture; None when it cannot be read."""
    done = subprocess.run(["convert", path, "ppm:-"], capture_output=True)
    if done.returncode != 0:
        return None
    # P6 header: magic, width, height, maximum, each followed by white space.
    fields = done.stdout.split(maxsplit=4)
    return int(fields[1]), int(fields[2]), fields[4]


def patch_place(path, patch_rows):
    """The (x, y) in the picture where the patch's rows stand one under another; None when they do not."""
    read = pixels_of(path)
    if read is None:
        return None
    width, height, pixels = read
    stride = width * 3
    first = patch_rows[0]
    at = pixels.find(first)
    while at >= 0:
        y, x3 = divmod(at, stride)
        if x3 % 3 == 0 and x3 + len(first) <= stride and y + len(patch_rows) <= height and all(
                pixels[(y + i) * stride + x3:(y + i) * stride + x3 + len(row)] == row
                for i, row in enumerate(patch_rows)):
            return x3 // 3, y
        at = pixels.find(first, at + 1)
    return None


def main():
    for tool in ("Xvfb", "openbox", "xdotool", "import", "convert"):
        if shutil.which(tool) is None:
            skip("%s is not installed (scripts/packages.txt)" % tool)
    for name in ("devicehost", "ovsim", "assignery"):
        if not os.path.exists(os.path.join(BIN, name)):
            skip("%s was not built" % name)
    golden = pixels_of(GOLDEN)
    if golden is None:
        skip("the golden picture cannot be read")
    golden_width, _, golden_pixels = golden
    left, top, patch_width, patch_height = PATCH
    patch_rows = []
    for row in range(top, top + patch_height):
        start = (row * golden_width + left) * 3
        patch_rows.append(golden_pixels[start:start + patch_width * 3])
    root = tempfile.mkdtemp(prefix="ov-quill-picture-")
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
        start_service(BIN, environment, processes, DEADLINE)
        unit = subprocess.Popen([os.path.join(BIN, "ovsim"), "--model", DEVICE, "--serial", "OVQL0001"],
                                env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        processes.append(unit)
        wait_until_plugged(unit, "the Quill MK2")

        robot = Robot(int(environment["OV_AUTOMATION_PORT"]))
        editor = start_serving_editor(BIN, root, environment, robot, processes, DEADLINE)
        wait_for(lambda: robot.passed("ui.query.window.visible") == "1", "the window is shown", DEADLINE)
        robot.passed("device.select", DEVICE)
        check(robot.passed("device.query.selected.name") == DEVICE, "the Quill MK2 is selected")
        wait_for(lambda: robot.passed("device.query.selected.connected") == "1", "the Quill MK2 connects", DEADLINE)

        found = []

        def window_found():
            done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orvanta Assignery$"],
                                  env=environment, capture_output=True, text=True)
            found[:] = done.stdout.split()
            return bool(found)
        wait_for(window_found, "the editor's window", DEADLINE)
        shot = os.path.join(root, "window.png")
        place = []

        def picture_shown():
            place[:] = [patch_place(shot, patch_rows) if screenshot(environment, found[0], shot) else None]
            return place[0] is not None
        wait_for(picture_shown, "the Quill MK2's picture in the window (%s)" % shot, DEADLINE)

        # A control away from the pads first, so that only the click selects the pad.
        robot.passed("assignment.select", "F1")
        check(robot.passed("assignment.query.selected.id", "0") == "F1", "F1 is selected before the click")
        x = place[0][0] - PATCH[0] + PAD[0]
        y = place[0][1] - PATCH[1] + PAD[1]
        subprocess.run(["xdotool", "mousemove", "--window", found[0], str(x), str(y), "click", "1"],
                       env=environment, check=True, capture_output=True)
        chosen = []

        def the_pad_selected():
            chosen[:] = [robot.passed("assignment.query.selected.count"), robot.passed("assignment.query.selected.id", "0"),
                         robot.passed("assignment.query.selected.type", "0")]
            return chosen == ["1", PAD_CONTROL, "pad-trigger"]
        wait_for(the_pad_selected, lambda: "the pad alone is selected, not %r" % chosen, DEADLINE)
        screenshot(environment, found[0], os.path.join(root, "pad.png"))
        check(robot.passed("app.quit") == "1", "app.quit")
        check(editor.wait(timeout=DEADLINE) == 0, "the editor ends with status 0")
        keep = False
        print("Quill picture end to end: %s connected, its picture shown, a clicked pad alone selected" % DEVICE)
    finally:
        end_processes(processes)
        if keep:
            print("Quill picture end to end: the screenshots are kept in %s" % root)
        else:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The editor's windows as a user sees them beside simulated units: under Xvfb with openbox, devicehost on the
simulated device bus with one simulated unit of each family that ovsim simulates, and the editor with its automation
keywords. The menu bar is drawn in the look, as its golden picture (docs/screenshots/menu-bar-1x.png) shows its
titles; for each family the robot selects the unit's controller, and the foot of its picture (the last rows of
ovpicture's golden picture of it) must be in view, the window fitted to the picture (the headless tests scroll the
pictures a smaller screen cuts); Help, About shows the about panel with its head picture (the artwork's
midimapping/about_big.png). A failed run keeps its screenshots in the temporary folder.

Arguments: the build folder."""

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
from golden_patch import patch_place, patch_rows, pixels_of, screenshot  # noqa: E402
from hotplug_end_to_end import wait_until_plugged  # noqa: E402
from xvfb_display import start_display  # noqa: E402

BUILD = sys.argv[1]
BIN = os.path.join(BUILD, "bin")
DEADLINE = 60
SCREEN = "1920x1080x24"
PICTURES = os.path.join(ROOT, "src", "Editor", "DevicePictures", "tests", "data", "golden")
MENU_BAR = os.path.join(ROOT, "docs", "screenshots", "menu-bar-1x.png")
ABOUT_HEAD = os.path.join(BUILD, "tools", "resgen", "artwork", "midimapping", "about_big.png")
# The menu bar's titles ("File View Help") in its golden picture; the bar of the window is wider.
TITLES_WIDTH = 160
# Inside the about head: its name and what it does, clear of its rounded corners.
ABOUT_PATCH = (100, 24, 240, 48)
# The place of the "Help" title on the bar, from the window's top left corner.
HELP_TITLE = (110, 12)
# The rows of a picture's foot that must be seen: the last ones with more than the surround in them, and as many
# of the surround's below them as the picture has.
FOOT_ROWS = 4
SURROUND_ROWS = 2

# ovsim's model and interface (None: the model's own), the editor's controller of the unit, ovpicture's golden
# picture of the family (of the section the editor shows first).
UNITS = [
    ("Brakka MK2", None, "Brakka Controller MK2", "ovpicture-brakka-mk2.png"),
    ("Brakka Quill MK2", None, "Brakka Quill MK2", "ovpicture-brakka-quill-mk2.png"),
    ("Spindra Dirix S2 MK1", None, "Spindra Dirix S2", "ovpicture-spindra-s2-left.png"),
    ("Spindra Dirix S4 MK1", "fx2", "Spindra Dirix S4", "ovpicture-spindra-s4-left.png"),
    ("Spindra Dirix S4 MK2", None, "Spindra Dirix S4 MK2", "ovpicture-spindra-s4-mk2-left.png"),
    ("Spindra Dirix S5", None, "Spindra Dirix S5", "ovpicture-spindra-s5-left.png"),
    ("Spindra Dirix S8", None, "Spindra Dirix S8", "ovpicture-spindra-s8-left.png"),
    ("Spindra Dirix D2", None, "Spindra Dirix D2 - 1", "ovpicture-spindra-d2.png"),
    ("Spindra Dirix F1", None, "Spindra Dirix F1 - 1", "ovpicture-spindra-f1.png"),
    ("Spindra Dirix X1 MK2", None, "Spindra Dirix X1 MK2 - 1", "ovpicture-spindra-x1-mk2.png"),
    ("Spindra Dirix Z1", None, "Spindra Dirix Z1", "ovpicture-spindra-z1.png"),
    ("Spindra Dirix Z2", None, "Spindra Dirix Z2", "ovpicture-spindra-z2.png"),
    ("Plenara Dirix S61 MK1", None, "Plenara Dirix S - 1", "ovpicture-plenara-dirix-s.png"),
]


def skip(why):
    print("Editor windows end to end: skipped, %s" % why)
    sys.exit(77)


def foot_of(golden):
    """The middle half of the golden picture's foot: its last rows that show more than the surround (the plate's lower
    edge), with the surround's rows below them, which no control's state changes."""
    size = pixels_of(golden)
    if size is None:
        return None
    width, height, pixels = size
    surround = pixels[((height - 1) * width) * 3:((height - 1) * width) * 3 + 3]
    rows = patch_rows(golden, (width // 4, 0, width // 2, height))
    last = max((y for y, row in enumerate(rows) if row != surround * (len(row) // 3)), default=None)
    if last is None or last + 1 < FOOT_ROWS:
        return None
    return rows[last + 1 - FOOT_ROWS:min(height, last + 1 + SURROUND_ROWS)]


def main():
    for tool in ("Xvfb", "openbox", "xdotool", "import", "convert"):
        if shutil.which(tool) is None:
            skip("%s is not installed (scripts/packages.txt)" % tool)
    for name in ("devicehost", "ovsim", "assignery"):
        if not os.path.exists(os.path.join(BIN, name)):
            skip("%s was not built" % name)
    titles = patch_rows(MENU_BAR, (0, 0, TITLES_WIDTH, pixels_of(MENU_BAR)[1]))
    head = patch_rows(ABOUT_HEAD, ABOUT_PATCH) if os.path.exists(ABOUT_HEAD) else None
    if titles is None or head is None:
        skip("the golden menu bar or the about head cannot be read")
    feet = {golden: foot_of(os.path.join(PICTURES, golden)) for _, _, _, golden in UNITS}
    if any(foot is None for foot in feet.values()):
        skip("a golden picture of a family cannot be read")
    root = tempfile.mkdtemp(prefix="ov-editor-windows-")
    keep = True
    processes = []
    try:
        pipe_room.skip_unless_sockets_fit(os.path.join(root, "pipes"), ["OVHWMainHandler", "OVDeviceBus"], [])
        editor_room.make_folders(root)
        display, x_server = start_display(os.path.join(root, "home"), SCREEN)
        processes.extend(reversed(x_server))
        environment = editor_room.editor_environment(root, free_port(), DISPLAY=display, LANG="C.UTF-8")
        environment.pop("OV_WINDOW_SYSTEM", None)
        start_service(BIN, environment, processes, DEADLINE)
        for number, (model, interface, _, _) in enumerate(UNITS):
            simulated = [os.path.join(BIN, "ovsim"), "--model", model, "--serial", "OVWN%04d" % number]
            if interface is not None:
                simulated += ["--interface", interface]
            unit = subprocess.Popen(simulated, env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    text=True)
            processes.append(unit)
            wait_until_plugged(unit, model)

        robot = Robot(int(environment["OV_AUTOMATION_PORT"]))
        editor = start_serving_editor(BIN, root, environment, robot, processes, DEADLINE)
        wait_for(lambda: robot.passed("ui.query.window.visible") == "1", "the window is shown", DEADLINE)
        found = []

        def window_found():
            done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orvanta Assignery$"],
                                  env=environment, capture_output=True, text=True)
            found[:] = done.stdout.split()
            return bool(found)
        wait_for(window_found, "the editor's window", DEADLINE)
        window = found[0]

        def shot(name, rows, what):
            path = os.path.join(root, name)
            place = []

            def shown():
                place[:] = [patch_place(path, rows) if screenshot(environment, window, path) else None]
                return place[0] is not None
            wait_for(shown, "%s (%s)" % (what, path), DEADLINE)
            return place[0]

        bar = shot("menu-bar.png", titles, "the menu bar's titles in the look")
        check(bar == (0, 0), "the menu bar at the window's top, not at %r" % (bar,))

        for _, _, device, golden in UNITS:
            robot.passed("device.select", device)
            check(robot.passed("device.query.selected.name") == device, "%s is selected" % device)
            foot = shot(device.replace(" ", "-") + ".png", feet[golden], "the foot of %s's picture in view" % device)
            print("%s: the picture's foot in view at %r" % (device, foot))

        subprocess.run(["xdotool", "mousemove", "--window", window, str(HELP_TITLE[0]), str(HELP_TITLE[1]),
                        "click", "1"], env=environment, check=True, capture_output=True)
        # Up from the open drop-down's top reaches its last item, "About...".
        subprocess.run(["xdotool", "key", "Up", "Return"], env=environment, check=True, capture_output=True)
        shot("about.png", head, "the about panel with its head picture")
        check(robot.passed("app.quit") == "1", "app.quit")
        check(editor.wait(timeout=DEADLINE) == 0, "the editor ends with status 0")
        keep = False
        print("Editor windows end to end: the menu bar in the look, every unit's picture seen to its foot, the about "
              "panel with its head")
    finally:
        end_processes(processes)
        if keep:
            print("Editor windows end to end: the screenshots are kept in %s" % root)
        else:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

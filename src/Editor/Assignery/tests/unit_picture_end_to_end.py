#!/usr/bin/env python3
"""A unit's picture in the editor as `make run` shows it beside a simulated unit: under Xvfb with openbox, devicehost
on the simulated device bus with one simulated unit and the editor with its automation keywords; a test robot picks
the unit's first controller over XML-RPC, which must read connected, and a screenshot of the editor's window must
show the unit's picture, found by a patch of its plate as ovpicture's golden picture has it. Then, with another
control selected, xdotool clicks a place of the picture, which must select what it shows: a control, which is then
the one control the selection holds, or the keyboard's key zone, which leaves no control selected while the
inspector's "Assign" tab names "Key Zone" in the window, found by the patch the editor's tests paint headless of
that line (tests/data/golden/inspector-key-zone.png). Where the case names the control's kind, the selected
control must be of that kind. A failed run keeps its screenshots in the temporary folder.

Arguments: the build's bin folder and the case, "keyboard", "d2", "f1", "z1", "z2", "quill-mk2", "x1" or "x1-mk2"."""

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
from golden_patch import patch_place, patch_rows, screenshot, whole_rows  # noqa: E402
from hotplug_end_to_end import wait_until_plugged  # noqa: E402
from xvfb_display import start_display  # noqa: E402

BIN = sys.argv[1]
DEADLINE = 60
GOLDEN_FOLDER = os.path.join(ROOT, "src", "Editor", "DevicePictures", "tests", "data", "golden")
# The inspector's name line reading "Key Zone", as the editor's tests paint it headless with the same sheet and fonts.
KEY_ZONE_NAME = os.path.join(ROOT, "src", "Editor", "Assignery", "tests", "data", "golden", "inspector-key-zone.png")


class Case:
    """A unit: ovsim's model and serial, the controller's name, ovpicture's golden picture and a patch of its plate
    (x, y, width, height), the control selected before the click, the place clicked (x, y in the picture) and the
    control the click selects, None for the keyboard's key zone, the kind of that control the robot reports, None
    where the case does not check it, and the interface ovsim shows the unit by, None for the model's own."""

    def __init__(self, title, model, serial, device, golden, patch, before, click, selected, kind=None,
                 interface=None):
        self.title = title
        self.model = model
        self.serial = serial
        self.device = device
        self.golden = os.path.join(GOLDEN_FOLDER, golden)
        self.patch = patch
        self.before = before
        self.click = click
        self.selected = selected
        self.kind = kind
        self.interface = interface


CASES = {
    # The keyboard: the plate round the printed "PLENARA DIRIX"; a white key in the middle of the key bed, inside the
    # template's zone and away from its first and last keys, where a press would start dragging the zone's boundary.
    "keyboard": Case("Keyboard picture end to end", "Plenara Dirix S61 MK1", "OVKB0001", "Plenara Dirix S - 1",
                     "ovpicture-plenara-dirix-s.png", (20, 456, 120, 24), "EndlessKnob2", (522, 630), None),
    # The D2: the plate round the printed "DIRIX D2"; the middle of the first fader's area (the main panel at
    # (367, 10), the area at (57, 391), 58 by 21).
    "d2": Case("D2 picture end to end", "Spindra Dirix D2", "OVD20001", "Spindra Dirix D2 - 1",
               "ovpicture-spindra-d2.png", (380, 680, 110, 44), "Fader2", (367 + 57 + 29, 10 + 391 + 10), "Fader1"),
    # The F1: the plate round the printed "DIRIX F1"; the first knob's label.
    "f1": Case("F1 picture end to end", "Spindra Dirix F1", "OVF10001", "Spindra Dirix F1 - 1",
               "ovpicture-spindra-f1.png", (18, 532, 110, 30), "Filter2", (71, 69), "Filter1"),
    # The Quill MK2: the plate round its top left screw; the middle of the face of "Pad6" (the second pad of the
    # third row), a pad trigger.
    # The Z1: the plate round the printed "DIRIX Z1" (the main panel at (390, 12)); the crossfader's label at (104,
    # 518), 58 by 20, shown while the editor shows all labels.
    "z1": Case("Z1 picture end to end", "Spindra Dirix Z1", "OVZ10001", "Spindra Dirix Z1",
               "ovpicture-spindra-z1.png", (400, 700, 110, 30), "PotiGain2", (390 + 104 + 29, 12 + 518 + 10),
               "PotiXfader"),
    # The Z2: the plate round the printed "DIRIX Z2"; the label of the middle section's browse encoder (the middle
    # panel 146 in, its dial 88 down, the label 3 pixels inside the dial's bar, 56 by 21).
    "z2": Case("Z2 picture end to end", "Spindra Dirix Z2", "OVZ20001", "Spindra Dirix Z2",
               "ovpicture-spindra-z2.png", (18, 614, 100, 30), "FaderAC", (146 + 3 + 28, 88 + 3 + 10), "Browse"),
    "quill-mk2": Case("Quill picture end to end", "Brakka Quill MK2", "OVQL0001", "Brakka Quill MK2",
                      "ovpicture-brakka-quill-mk2.png", (3, 3, 13, 13), "F1", (420, 230), "Pad6", "pad-trigger"),
    # The X1 MK2: the plate round the printed "DIRIX X1 MK2"; the middle of the first hot cue's label (the main panel
    # at (169, 0), the label at (240, 466), 58 by 20).
    "x1-mk2": Case("X1 MK2 picture end to end", "Spindra Dirix X1 MK2", "OVX20001", "Spindra Dirix X1 MK2 - 1",
                   "ovpicture-spindra-x1-mk2.png", (390, 598, 110, 24), "ButtonPlayLeft",
                   (169 + 240 + 29, 0 + 466 + 10), "ButtonHotcue1Left"),
    # The X1 on its FX2 interface: the plate round the printed "DIRIX X1"; the middle of the label of side A's play
    # button, the last of its deck's first column.
    "x1": Case("X1 picture end to end", "Spindra Dirix X1 MK1", "OVX10001", "Spindra Dirix X1 - 1",
               "ovpicture-spindra-x1.png", (20, 768, 90, 24), "Left Cue", (51, 747), "Left Play",
               interface="fx2"),
}
CASE = CASES[sys.argv[2]]


def skip(why):
    print("%s: skipped, %s" % (CASE.title, why))
    sys.exit(77)


def main():
    for tool in ("Xvfb", "openbox", "xdotool", "import", "convert"):
        if shutil.which(tool) is None:
            skip("%s is not installed (scripts/packages.txt)" % tool)
    for name in ("devicehost", "ovsim", "assignery"):
        if not os.path.exists(os.path.join(BIN, name)):
            skip("%s was not built" % name)
    rows = patch_rows(CASE.golden, CASE.patch)
    if rows is None:
        skip("the golden picture cannot be read")
    key_zone_rows = whole_rows(KEY_ZONE_NAME)
    if key_zone_rows is None:
        skip("the inspector's golden patch cannot be read")
    root = tempfile.mkdtemp(prefix="ov-unit-picture-")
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
        simulated = [os.path.join(BIN, "ovsim"), "--hex", "--model", CASE.model, "--serial", CASE.serial]
        if CASE.interface is not None:
            simulated += ["--interface", CASE.interface]
        unit = subprocess.Popen(simulated,
                                env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        processes.append(unit)
        wait_until_plugged(unit, CASE.model)

        robot = Robot(int(environment["OV_AUTOMATION_PORT"]))
        editor = start_serving_editor(BIN, root, environment, robot, processes, DEADLINE)
        wait_for(lambda: robot.passed("ui.query.window.visible") == "1", "the window is shown", DEADLINE)
        robot.passed("device.select", CASE.device)
        check(robot.passed("device.query.selected.name") == CASE.device, "the unit's first controller is selected")
        wait_for(lambda: robot.passed("device.query.selected.connected") == "1", "the unit connects", DEADLINE)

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
            place[:] = [patch_place(shot, rows) if screenshot(environment, found[0], shot) else None]
            return place[0] is not None
        wait_for(picture_shown, "the unit's picture in the window (%s)" % shot, DEADLINE)

        # Another control first, so that only the click selects what it shows.
        robot.passed("ui.select.midi.tab", "2")
        robot.passed("assignment.select", CASE.before)
        check(robot.passed("assignment.query.selected.count") == "1" and
              robot.passed("assignment.query.selected.id", "0") == CASE.before, "%s selected first" % CASE.before)
        x = place[0][0] - CASE.patch[0] + CASE.click[0]
        y = place[0][1] - CASE.patch[1] + CASE.click[1]
        subprocess.run(["xdotool", "mousemove", "--window", found[0], str(x), str(y), "click", "1"],
                       env=environment, check=True, capture_output=True)
        chosen = []
        if CASE.selected is not None:
            wanted = ["1", CASE.selected] + ([CASE.kind] if CASE.kind is not None else [])

            def the_control_selected():
                chosen[:] = [robot.passed("assignment.query.selected.count"),
                             robot.passed("assignment.query.selected.id", "0")]
                if CASE.kind is not None:
                    chosen.append(robot.passed("assignment.query.selected.type", "0"))
                return chosen == wanted
            wait_for(the_control_selected, lambda: "%r selected, not %r" % (wanted, chosen), DEADLINE)
        else:
            zone_shot = os.path.join(root, "key-zone.png")

            def the_key_zone_named():
                chosen[:] = [robot.passed("assignment.query.selected.count")]
                return chosen[0] == "0" and screenshot(environment, found[0], zone_shot) and patch_place(
                    zone_shot, key_zone_rows) is not None
            wait_for(the_key_zone_named, lambda: "no control selected and \"Key Zone\" in the inspector (%s), "
                     "%r controls selected" % (zone_shot, chosen), DEADLINE)
        screenshot(environment, found[0], os.path.join(root, "clicked.png"))
        check(robot.passed("app.quit") == "1", "app.quit")
        check(editor.wait(timeout=DEADLINE) == 0, "the editor ends with status 0")
        keep = False
        print("%s: %s connected, its picture shown, the click selected %s" %
              (CASE.title, CASE.device, CASE.selected or "the key zone"))
    finally:
        end_processes(processes)
        if keep:
            print("%s: the screenshots are kept in %s" % (CASE.title, root))
        else:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

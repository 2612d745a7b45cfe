"""A device picture in the editor as a user works it, for the pictures' end-to-end scripts: Xvfb with openbox,
devicehost on the simulated device bus with one simulated unit (ovsim) and the editor with its automation keywords; a
test robot picks the device over XML-RPC, the editor's window is found with xdotool and the picture by the lit third
of its navigation strip in a screenshot (ImageMagick's import). The script's steps then click at places of the
picture and ask the robot. A failed run keeps its screenshots in the temporary folder.

Standard library only; the tools are the Debian packages of scripts/packages.txt."""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "src", "hardware-service", "tests"))
sys.path.insert(0, os.path.join(ROOT, "src", "hardware-service", "tests", "devicemanager"))
from end_to_end import check, wait_for  # noqa: E402
import editor_room  # noqa: E402
import pipe_room  # noqa: E402
from hotplug_end_to_end import wait_until_plugged  # noqa: E402
from xvfb_display import start_display  # noqa: E402

DEADLINE = 60
# The lit third of a deck picture's navigation strip: the accent colour, 2 pixels in from the strip's top left
# corner, at least this wide in at least this many rows (the rows of the third's name in its middle aside).
ACCENT = (0xF5, 0xA0, 0x3C)
LIT_WIDTH = 110
LIT_HEIGHT = 20


def screenshot(environment, window, path):
    """The window's client area as a PNG file; False when it could not be taken."""
    return subprocess.run(["import", "-window", window, path], env=environment, capture_output=True).returncode == 0


def strip_origin(path, lit_width=LIT_WIDTH, lit_height=LIT_HEIGHT):
    """The top left corner of the navigation strip's lit third in the screenshot, a block at least lit_width by
    lit_height; None when it shows no such block."""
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
            if x - start >= lit_width:
                runs.setdefault(start, []).append(y)
    for start, rows in sorted(runs.items()):
        if len(rows) >= lit_height:
            return start - 2, rows[0] - 2
    return None


def wait_selected(robot, expected, what):
    """Waits until the robot answers the control as the first one selected; what names it in the failure."""
    selected = []

    def control_selected():
        selected[:] = [robot.passed("assignment.query.selected.id", "0")
                       if robot.passed("assignment.query.selected.count") != "0" else ""]
        return selected[0] == expected
    wait_for(control_selected, lambda: "%s is selected, not %r" % (what, selected), DEADLINE)


class Session:
    """What the steps work with: the robot, the window, and clicks and screenshots at places of the picture."""

    def __init__(self, robot, environment, window, origin, root):
        self.robot = robot
        self.environment = environment
        self.window = window
        self.origin = origin
        self.root = root

    def click(self, place):
        """A click at the place, from the picture's top left corner."""
        x, y = self.origin[0] + place[0], self.origin[1] + place[1]
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1"],
                       env=self.environment, check=True, capture_output=True)

    def screenshot(self, name):
        return screenshot(self.environment, self.window, os.path.join(self.root, name))


def run(title, bin_folder, device, unit_arguments, strip_left, steps, strip_top=0, lit=(LIT_WIDTH, LIT_HEIGHT)):
    """Runs the steps (a function of the session) against the device's picture, whose strip stands strip_left pixels
    from the picture's left edge and strip_top from its top, its lit third at least lit (width, height); exits 77
    (skipped) when a tool or program is missing."""

    def skip(why):
        print("%s: skipped, %s" % (title, why))
        sys.exit(77)

    for tool in ("Xvfb", "openbox", "xdotool", "import", "convert"):
        if shutil.which(tool) is None:
            skip("%s is not installed (scripts/packages.txt)" % tool)
    for name in ("devicehost", "ovsim", "assignery"):
        if not os.path.exists(os.path.join(bin_folder, name)):
            skip("%s was not built" % name)
    root = tempfile.mkdtemp(prefix="ov-picture-")
    keep = True
    processes = []
    try:
        pipes = os.path.join(root, "pipes")
        pipe_room.skip_unless_sockets_fit(pipes, ["OVHWMainHandler", "OVDeviceBus"], [])
        editor_room.make_folders(root)
        display, x_server = start_display(os.path.join(root, "home"))
        processes.extend(reversed(x_server))
        environment = editor_room.editor_environment(root, editor_room.free_port(), DISPLAY=display,
                                                     LANG="C.UTF-8")
        environment.pop("OV_WINDOW_SYSTEM", None)
        editor_room.start_service(bin_folder, environment, processes, DEADLINE)
        unit = subprocess.Popen([os.path.join(bin_folder, "ovsim"), "--hex"] + unit_arguments, env=environment,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        processes.append(unit)
        wait_until_plugged(unit, device)

        robot = editor_room.Robot(int(environment["OV_AUTOMATION_PORT"]))
        editor = editor_room.start_serving_editor(bin_folder, root, environment, robot, processes, DEADLINE)
        wait_for(lambda: robot.passed("ui.query.window.visible") == "1", "the window is shown", DEADLINE)
        robot.passed("device.select", device)
        check(robot.passed("device.query.selected.name") == device, "the %s is selected" % device)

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
            origin[:] = [strip_origin(shot, *lit)] if screenshot(environment, window, shot) else [None]
            return origin[0] is not None
        wait_for(picture_shown, "the %s picture with its strip in the window (%s)" % (device, shot), DEADLINE)
        session = Session(robot, environment, window, (origin[0][0] - strip_left, origin[0][1] - strip_top), root)
        try:
            steps(session)
        finally:
            session.screenshot("after.png")
        check(robot.passed("app.quit") == "1", "app.quit")
        check(editor.wait(timeout=DEADLINE) == 0, "the editor ends with status 0")
        keep = False
    finally:
        editor_room.end_processes(processes)
        if keep:
            print("%s: the screenshots are kept in %s" % (title, root))
        else:
            shutil.rmtree(root, ignore_errors=True)

#!/usr/bin/env python3
"""The Spindra Dirix S4's picture in the editor as a user works it (picture_session: Xvfb with openbox, devicehost
with a simulated S4 on its FX2 interface, the editor with its automation keywords): xdotool opens the left deck's
page menu and picks its second item, and the robot's pageset.query.selected.page.index 0 must answer "1".

Arguments: the build's bin folder."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support", "python"))
import picture_session  # noqa: E402
from end_to_end import check, wait_for  # noqa: E402

TITLE = "S4 picture end to end"
# The strip stands this far from the picture's left edge (the S4's sheet centres it over the decks).
STRIP_LEFT = 47
# Places in the picture, from its top left corner (its sheet fixes them): the left deck's page menu, and in the menu
# it opens over it (22 pixels a row from its top) the second row, and a place of that row right of its text.
PAGE_MENU = (226, 219)
SECOND_ROW = (180, 242)
SECOND_ROW_END = (236, 242)
# The popup menu's rows: at rest and under the pointer.
ROW_COLOURS = ((0x33, 0x37, 0x3E), (0x28, 0x44, 0x68))


def pixel(path, place):
    done = subprocess.run(["convert", path, "-crop", "1x1+%d+%d" % place, "-depth", "8", "rgb:-"],
                          capture_output=True)
    return tuple(done.stdout[:3]) if done.returncode == 0 else None


def steps(session):
    robot = session.robot
    check(robot.passed("pageset.query.selected.page.index", "0") == "0", "the first page is current at the start")
    session.click(PAGE_MENU)
    shot = os.path.join(session.root, "menu.png")
    row = (session.origin[0] + SECOND_ROW_END[0], session.origin[1] + SECOND_ROW_END[1])

    def menu_open():
        return session.screenshot("menu.png") and pixel(shot, row) in ROW_COLOURS
    wait_for(menu_open, "the page menu opens over the left deck's menu button (%s)" % shot, picture_session.DEADLINE)
    session.click(SECOND_ROW)
    current = []

    def second_page():
        current[:] = [robot.passed("pageset.query.selected.page.index", "0")]
        return current[0] == "1"
    wait_for(second_page, lambda: "the second page is current, not %r" % current, picture_session.DEADLINE)


if __name__ == "__main__":
    unit = ["--model", "Spindra Dirix S4 MK1", "--interface", "fx2", "--serial", "OVS40001"]
    picture_session.run(TITLE, sys.argv[1], "Spindra Dirix S4", unit, STRIP_LEFT, steps)
    print("%s: the left deck's menu made its second page current" % TITLE)

#!/usr/bin/env python3
"""The Spindra Dirix S5's picture in the editor as a user works it (picture_session: Xvfb with openbox, devicehost
with a simulated S5, the editor with its automation keywords): xdotool clicks the middle third of the picture's
navigation strip of the connected unit and then channel A's gain knob, and the robot's assignment.query.selected.id 0 must answer
"KnbGainA", a control only the mixer has.

Arguments: the build's bin folder."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support", "python"))
import picture_session  # noqa: E402
from end_to_end import wait_for  # noqa: E402

TITLE = "S5 picture end to end"
# The strip (s5_navi.png, 150 by 40) stands at (202, 21) in the picture; its lit third is 46 by 36 with round corners and
# its name in the middle rows, its first full row 2 pixels lower than its top.
STRIP_AT = (202, 21 + 2)
LIT = (40, 20)
# Places in the picture, from its top left corner (its sheet fixes them): the strip's middle third, and the label of
# channel A's gain knob at (103, 58) in the main panel at (367, 10).
MIDDLE_THIRD = (202 + 75, 21 + 20)
GAIN_A = (367 + 103 + 29, 10 + 58 + 10)


def steps(session):
    robot = session.robot
    wait_for(lambda: robot.passed("device.query.selected.connected") == "1", "the simulated S5 connects",
             picture_session.DEADLINE)
    session.click(MIDDLE_THIRD)
    session.click(GAIN_A)
    picture_session.wait_selected(robot, "KnbGainA", "channel A's gain knob")

if __name__ == "__main__":
    unit = ["--model", "Spindra Dirix S5", "--serial", "OVS50001"]
    picture_session.run(TITLE, sys.argv[1], "Spindra Dirix S5", unit, STRIP_AT[0], steps, strip_top=STRIP_AT[1],
                        lit=LIT)
    print("%s: the strip showed the mixer and a click selected KnbGainA" % TITLE)

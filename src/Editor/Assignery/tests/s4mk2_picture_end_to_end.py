#!/usr/bin/env python3
"""The Spindra Dirix S4 MK2's picture in the editor as a user works it (picture_session: Xvfb with openbox,
devicehost with a simulated S4 MK2, the editor with its automation keywords): xdotool clicks the middle third of the
picture's navigation strip, where the mixer has no page set (pageset.query.enabled 0 answers "0"), then the right
third, where the deck's pages are on ("1"), and then the label of the right deck's effect dry/wet knob, which the
robot's assignment.query.selected.id 0 must answer: "PotiFx2dw".

Arguments: the build's bin folder."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support", "python"))
import picture_session  # noqa: E402
from end_to_end import wait_for  # noqa: E402

TITLE = "S4 MK2 picture end to end"
# The strip (s4_navi.png, 150 by 40) stands at (2, 4) in the picture; its lit third is 46 by 36 with round corners and
# its name in the middle rows, its first full row 2 pixels lower than its top.
STRIP_AT = (2, 4 + 2)
LIT = (40, 20)
# Places in the picture, from its top left corner (its sheet fixes them): the strip's middle and right thirds, and the
# middle of the 58 by 20 label of the right deck's dry/wet knob at (238, 70).
MIDDLE_THIRD = (2 + 75, 4 + 20)
RIGHT_THIRD = (2 + 125, 4 + 20)
DRY_WET_ON_THE_RIGHT_DECK = (238 + 29, 70 + 10)


def steps(session):
    robot = session.robot

    def page_set_enabled(expected):
        answer = []

        def answered():
            answer[:] = [robot.passed("pageset.query.enabled", "0")]
            return answer[0] == expected
        wait_for(answered, lambda: "pageset.query.enabled 0 answers %r, not %r" % (expected, answer),
                 picture_session.DEADLINE)

    session.click(MIDDLE_THIRD)
    page_set_enabled("0")
    session.click(RIGHT_THIRD)
    page_set_enabled("1")
    session.click(DRY_WET_ON_THE_RIGHT_DECK)
    picture_session.wait_selected(robot, "PotiFx2dw", "the right deck's dry/wet knob")


if __name__ == "__main__":
    unit = ["--model", "Spindra Dirix S4 MK2", "--serial", "OVS4M0001"]
    picture_session.run(TITLE, sys.argv[1], "Spindra Dirix S4 MK2", unit, STRIP_AT[0], steps, strip_top=STRIP_AT[1],
                        lit=LIT)
    print("%s: the mixer has no page set, the right deck has, and a click selected PotiFx2dw" % TITLE)

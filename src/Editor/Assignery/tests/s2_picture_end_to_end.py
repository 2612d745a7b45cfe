#!/usr/bin/env python3
"""The Spindra Dirix S2's picture in the editor as a user works it (picture_session: Xvfb with openbox, devicehost
with a simulated S2, the editor with its automation keywords): xdotool clicks the right third of the picture's
navigation strip and then the right deck's first cue button, and the robot's assignment.query.selected.id 0 must
answer "Cue1_B", a control only the right deck has.

Arguments: the build's bin folder."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support", "python"))
import picture_session  # noqa: E402

TITLE = "S2 picture end to end"
# Places in the picture, from its top left corner (its sheet fixes them): the strip's right third, and the face of the
# right deck's first cue button.
RIGHT_THIRD = (300, 20)
CUE1_ON_THE_RIGHT_DECK = (47, 505)


def steps(session):
    session.click(RIGHT_THIRD)
    session.click(CUE1_ON_THE_RIGHT_DECK)
    picture_session.wait_selected(session.robot, "Cue1_B", "the right deck's first cue button")


if __name__ == "__main__":
    unit = ["--model", "Spindra Dirix S2 MK1", "--serial", "OVS20001"]
    picture_session.run(TITLE, sys.argv[1], "Spindra Dirix S2", unit, 0, steps)
    print("%s: the strip showed the right deck and a click selected Cue1_B" % TITLE)

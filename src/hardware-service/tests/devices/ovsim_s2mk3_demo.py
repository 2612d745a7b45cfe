#!/usr/bin/env python3
"""A simulated S2 MK3 from ovsim: a button and a fader report reach the host's controller device as control events,
and ovsim prints the LED reports (0x80) the host writes back.

Usage: ovsim_s2mk3_demo.py <ovsim> <ovsim_testhost>
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ovsim_end_to_end import Program, start_test_host  # noqa: E402

LIT = "7e"   # white at brightness step 2
DARK = "7c"  # white at brightness step 0


def led_bytes(line):
    """The LED values of a 'write report 80 ...' line: byte i is LED i."""
    words = line.split()
    assert words[:3] == ["write", "report", "80"], line
    return words[3:]


def expect_leds(ovsim, predicate, what):
    while True:
        leds = led_bytes(ovsim.expect("write report 80 "))
        if predicate(leds):
            return leds
        print(f"  (an LED report before {what})")


def main():
    ovsim, testhost = sys.argv[1], sys.argv[2]
    root = tempfile.mkdtemp(prefix="ovsim-s2mk3-")
    programs = []
    try:
        env, host = start_test_host(testhost, root, programs)
        s2 = Program("ovsim", [ovsim, "--hex", "--model", "Spindra Dirix S2 MK3", "--interface", "hid", "--serial", "DEMO"],
                     env)
        programs.append(s2)
        s2.expect("plugged ")
        host.expect("opened model ")
        leds = expect_leds(s2, lambda leds: leds[10] == DARK, "the start state")
        print("LEDs at open:", " ".join(leds[:61]))

        # Button 10 pressed: report 1, button byte 1 bit 2.
        button = ["01"] + ["00"] * 19
        button[2] = "04"
        s2.send("report " + " ".join(button))
        assert host.expect("button ") == "button 10 1"
        leds = expect_leds(s2, lambda leds: leds[10] == LIT, "button 10's LED")
        print("LEDs after button 10:", " ".join(leds[:61]))

        # Fader 18: the first report of the analog controls initialises them, the second moves control 18 to the top.
        faders = ["02"] + ["00"] * 38
        s2.send("report " + " ".join(faders))
        faders[1 + 2 * 18] = "fe"
        faders[2 + 2 * 18] = "0f"
        s2.send("report " + " ".join(faders))
        assert host.expect("poti ") == "poti 18 1.000"
        leds = expect_leds(s2, lambda leds: leds[27:32] == [LIT] * 5, "meter 0")
        assert leds[32] != LIT, leds  # a level of 1.0 lights five of six meter LEDs (the sixth is cleared)
        print("LEDs after fader 18:", " ".join(leds[:61]))

        s2.send("unplug")
        s2.expect("unplugged")
        host.expect("removal ")
        print("ovsim S2 MK3 demo: ok")
        return 0
    finally:
        for program in reversed(programs):
            program.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

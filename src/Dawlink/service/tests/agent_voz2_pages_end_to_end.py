#!/usr/bin/env python3
"""The V-OZ2's pages under the agent, end to end: dawlink runs on the simulated device bus and ovsim plugs a V-OZ2
into it. In MIDI mode the MIDI-control page is shown (page mode 0x93 in report 0xA0, its LED 39 bright). The unit's
page buttons switch pages as the user presses them: 35 the set-up page (mode 0x90, LED 40 bright, 39 dim), 37 back
to the MIDI-control page, 36 the instance mode with its instance-selection page (LED 38 bright)."""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import agent_voz2_end_to_end as voz2  # noqa: E402
from agent_voz2_end_to_end import pipe_room, simulated_service  # noqa: E402
from agent_unit import SimulatedUnit  # noqa: E402
from end_to_end import check, wait_for  # noqa: E402

MIDI_CONTROL = bytes([0x93, 0])
ORDINARY_PAGE = bytes([0x90, 0])
DIM, BRIGHT = 124, 126
# A page switch may wait for the picture the unit is being sent (the set-up page reads the unit's user data, which
# waits for the display in use): on the simulated bus both displays whole are 544 reports, each a round trip, and a
# machine loaded at three times its cores took over 10 s for them. The next switch waits for that one.
SWITCH_SECONDS = 60


def last_mode(unit):
    modes = unit.writes(0xA0)
    return modes[-1][:2] if modes else None


def started(unit):
    """The agent's start of the unit has ended: it sends the template (ending with the page setting, 0xAF) and then
    shows the MIDI-control page."""
    with unit.lock:
        lines = list(unit.lines)
    last_setting = max((i for i, line in enumerate(lines) if line.startswith("write report af ")), default=None)
    return last_setting is not None and any(line.startswith("write report a0 93 00")
                                            for line in lines[last_setting + 1:])


def settled(unit, quiet=1.0, deadline=90.0):
    """Waits until the agent has written nothing but LED reports for `quiet` seconds: what follows the unit's start
    (the shown page's reports among it, and the pictures of both displays, SWITCH_SECONDS each at most) has ended."""
    def others():
        with unit.lock:
            return sum(1 for line in unit.lines if not line.startswith(("write report 80 ", "write report 81 ")))
    end = time.monotonic() + deadline
    seen, since = others(), time.monotonic()
    while time.monotonic() - since < quiet:
        check(time.monotonic() < end, "the agent kept writing to the unit")
        time.sleep(0.05)
        now = others()
        if now != seen:
            seen, since = now, time.monotonic()


def leds(unit):
    """The LED bytes 0-68 as the last LED report set them."""
    reports = [r for r in unit.writes(0x80) if len(r) > 41]
    return reports[-1] if reports else None


def led_is(unit, index, value):
    shown = leds(unit)
    return shown is not None and shown[index] == value


def press(unit, button):
    unit.process.stdin.write("button %d 1\nsleep 20\nbutton %d 0\n" % (button, button))
    unit.process.stdin.flush()


def run(dawlink, ovsim, root):
    folder = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(folder, [voz2.AGENT_PORT, voz2.AGENT_BUS],
                                      ["Devicehost.%s2.midiport" % voz2.PORT_PREFIX])
    os.mkdir(folder, 0o700)
    environment = simulated_service.service_environment(root, folder)
    agent = subprocess.Popen([dawlink], env=environment)
    unit = None
    try:
        wait_for(lambda: os.path.exists(pipe_room.socket_path(folder, voz2.AGENT_BUS)),
                 "the agent's device bus did not appear")
        unit = SimulatedUnit(ovsim, environment, "Plenara Dirix S49 MK2", "VOZ2-P", "--feature", voz2.user_data(0))
        wait_for(lambda: started(unit), lambda: "the MIDI-control page was not shown: %r" % last_mode(unit))
        wait_for(lambda: led_is(unit, 39, BRIGHT) and led_is(unit, 40, DIM), "LED 39 bright, 40 dim: %r" % leds(unit))
        print("MIDI mode: MIDI-control page, LED 39 bright")

        settled(unit)
        press(unit, 35)
        wait_for(lambda: last_mode(unit) == ORDINARY_PAGE, lambda: "button 35 did not show the set-up page: %r"
                 % last_mode(unit), SWITCH_SECONDS)
        wait_for(lambda: led_is(unit, 40, BRIGHT) and led_is(unit, 39, DIM), lambda: "LED 40 bright, 39 dim: %r"
                 % leds(unit), SWITCH_SECONDS)
        print("button 35: set-up page, LED 40 bright")

        press(unit, 37)
        wait_for(lambda: last_mode(unit) == MIDI_CONTROL, "button 37 did not show the MIDI-control page",
                 SWITCH_SECONDS)
        wait_for(lambda: led_is(unit, 39, BRIGHT) and led_is(unit, 40, DIM), lambda: "LED 39 bright again: %r"
                 % leds(unit), SWITCH_SECONDS)
        print("button 37: MIDI-control page again")

        press(unit, 36)
        wait_for(lambda: last_mode(unit) == ORDINARY_PAGE and led_is(unit, 38, BRIGHT),
                 lambda: "button 36 did not show the instance-selection page: %r %r" % (last_mode(unit), leds(unit)),
                 SWITCH_SECONDS)
        check(led_is(unit, 39, DIM), "LED 39 dims with the instance page: %r" % leds(unit))
        print("button 36: instance mode, instance-selection page, LED 38 bright")

        unit.unplug()
        unit = None
        check(agent.poll() is None, "the agent ended")
    finally:
        if unit is not None:
            unit.kill()
        status = simulated_service.stop_service(agent)
    check(status == 0, "the agent ended with %d" % status)


def main():
    return simulated_service.main_with_scratch_root("agent_voz2_pages_end_to_end.py", "ovagentpages-", run,
                                                    "agent V-OZ2 pages end to end: MIDI control, set-up, MIDI "
                                                    "control, instance selection by page buttons")


if __name__ == "__main__":
    sys.exit(main())

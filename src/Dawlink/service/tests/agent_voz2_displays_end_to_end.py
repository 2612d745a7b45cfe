#!/usr/bin/env python3
"""The V-OZ2's two colour displays under the agent, end to end: dawlink runs on the simulated device bus, one ovsim
plugs the unit's bulk display interface and a second its controls. ovsim decodes each frame the agent sends and
tells its display and rectangle ("display <n> <left> <top> <right> <bottom> at <ms>").

- The display output's start sends both displays whole: (0, 0, 480, 272) to display 0 and to display 1.
- On the set-up page a brightness step (encoder 4, the first of the right display) changes the right half of the
  page only: it reaches display 1 alone, in the display's own pixels (the page's x less 480).
- A change right after a render is held back to the render period: a burst of steps within it gives one more
  render, about 40 ms after the one before, and nothing after it.
- A second unit whose bulk interface is plugged after its controls have started: the unit starts once, and both
  displays get a whole frame through the bulk interface when it arrives.
The last frame of each display is saved as PNG beside the test's other files."""

import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import agent_voz2_end_to_end as voz2  # noqa: E402
import agent_voz2_pages_end_to_end as pages  # noqa: E402
from agent_voz2_end_to_end import pipe_room, simulated_service  # noqa: E402
from agent_unit import SimulatedUnit  # noqa: E402
from end_to_end import check, wait_for  # noqa: E402

WIDTH, HEIGHT = 480, 272
SERIAL = "VOZ2-D"
LATER_SERIAL = "VOZ2-E"
BRIGHTNESS_ENCODER = 4
PERIOD_MS = 40.0


def display_writes(screens, since=0):
    """(display, (left, top, right, bottom), ms) of every decoded frame from line since on."""
    with screens.lock:
        lines = screens.lines[since:]
    found = []
    for line in lines:
        words = line.split()
        if len(words) == 8 and words[0] == "display" and words[6] == "at":
            found.append((int(words[1]), tuple(int(w) for w in words[2:6]), float(words[7])))
    return found


def broken_frames(screens):
    with screens.lock:
        return sum(1 for line in screens.lines if line == "display frame broken")


def whole_on_both(writes):
    return {d for d, rectangle, _ in writes if rectangle == (0, 0, WIDTH, HEIGHT)} == {0, 1}


def quiet(screens, seconds=0.5, deadline=30.0):
    """Waits until no frame came for `seconds`; the line count then."""
    end = time.monotonic() + deadline
    seen, since = screens.mark(), time.monotonic()
    while time.monotonic() - since < seconds:
        check(time.monotonic() < end, "the displays never went quiet")
        time.sleep(0.02)
        now = screens.mark()
        if now != seen:
            seen, since = now, time.monotonic()
    return seen


def save(screens, display, path):
    screens.send("save-display %d %s" % (display, path))
    wait_for(lambda: any(line == "saved display %d %s" % (display, path) for line in screens.lines),
             "display %d was not saved to %s: %r" % (display, path, screens.lines[-3:]))
    with open(path, "rb") as picture:
        check(picture.read(8) == b"\x89PNG\r\n\x1a\n", "%s is no PNG" % path)


def run(dawlink, ovsim, root):
    folder = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(folder, [voz2.AGENT_PORT, voz2.AGENT_BUS],
                                      ["Devicehost.%s2.midiport" % voz2.PORT_PREFIX])
    os.mkdir(folder, 0o700)
    environment = simulated_service.service_environment(root, folder)
    agent = subprocess.Popen([dawlink], env=environment)
    units = []
    try:
        wait_for(lambda: os.path.exists(pipe_room.socket_path(folder, voz2.AGENT_BUS)),
                 "the agent's device bus did not appear")
        screens = SimulatedUnit(ovsim, environment, "Plenara Dirix S49 MK2", SERIAL, "--interface", "class")
        units.append(screens)
        wait_for(lambda: screens.mark() > 0, "the bulk display interface was not plugged")
        unit = SimulatedUnit(ovsim, environment, "Plenara Dirix S49 MK2", SERIAL, "--feature", voz2.user_data(0))
        units.append(unit)

        wait_for(lambda: pages.started(unit), "the MIDI-control page was not shown")
        wait_for(lambda: whole_on_both(display_writes(screens)),
                 lambda: "the start did not send both displays whole: %r" % display_writes(screens)[:6], seconds=20)
        print("start: (0, 0, 480, 272) to both displays")

        # The set-up page: shown whole on both displays again.
        pages.settled(unit)
        mark = quiet(screens)
        pages.press(unit, 35)
        wait_for(lambda: pages.last_mode(unit) == pages.ORDINARY_PAGE, "button 35 did not show the set-up page")
        wait_for(lambda: whole_on_both(display_writes(screens, mark)),
                 lambda: "the set-up page did not reach both displays whole: %r" % display_writes(screens, mark))
        pages.settled(unit)
        mark = quiet(screens)

        # One brightness step, then a burst of three within the render period that follows it. When the agent is
        # slow to render the first step (a loaded machine), the burst has come by then and the one render takes all.
        unit.send("knob %d 5" % BRIGHTNESS_ENCODER, "knob %d 15" % BRIGHTNESS_ENCODER)
        wait_for(lambda: len(display_writes(screens, mark)) >= 1,
                 lambda: "the brightness steps did not reach the displays: %r" % display_writes(screens, mark))
        quiet(screens)
        writes = display_writes(screens, mark)
        check(all(display == 1 for display, _, _ in writes),
              "a change of the right half reached display 0: %r" % writes)
        for _, (left, top, right, bottom), _ in writes:
            # The brightness value sits under the first encoder of the right display: its 120 pixels of display 1
            # with the encoder's edge, widened to whole pixel pairs.
            check(0 <= left < right <= 124 and 0 <= top < bottom <= HEIGHT,
                  "the change is not in the right display's own pixels: %r" % writes)
        check(len(writes) <= 2, "the burst within the render period gave more than one render: %r" % writes)
        if len(writes) == 2:
            gap = writes[1][2] - writes[0][2]
            # The second render's expiry is the first one's plus the period; the renders themselves may take a
            # moment on a loaded machine.
            check(PERIOD_MS * 0.5 <= gap <= PERIOD_MS + 460, "the second render came %.1f ms after the first" % gap)
            print("set-up page: brightness on display 1 only at %r; the burst rendered once, %.1f ms later"
                  % (writes[0][1], gap))
        else:
            print("set-up page: brightness on display 1 only at %r; the step and the burst in one render"
                  % (writes[0][1],))

        for display in (0, 1):
            save(screens, display, os.path.join(root, "display-%d.png" % display))
        check(broken_frames(screens) == 0, "%d frames did not decode" % broken_frames(screens))
        print("last frames saved as PNG")

        # A second unit whose controls come before its bulk interface: it starts once, and the bulk interface,
        # when it comes, takes both displays whole.
        later = SimulatedUnit(ovsim, environment, "Plenara Dirix S49 MK2", LATER_SERIAL, "--feature",
                              voz2.user_data(1))
        units.append(later)
        wait_for(lambda: pages.started(later), "the second unit did not start")
        pages.settled(later)
        later_screens = SimulatedUnit(ovsim, environment, "Plenara Dirix S49 MK2", LATER_SERIAL, "--interface",
                                      "class")
        units.append(later_screens)
        wait_for(lambda: whole_on_both(display_writes(later_screens)),
                 lambda: "the bulk interface plugged after the start got no whole frames: %r"
                 % display_writes(later_screens)[:6], seconds=20)
        pages.settled(later)
        with later.lock:
            templates = [line for line in later.lines if line.startswith("write report af ")]
        check(len(templates) == 1, "the second unit was started %d times" % len(templates))
        print("bulk interface after the start: both displays whole, the unit started once")

        for simulated in (later, later_screens, unit, screens):
            simulated.unplug()
        units = []
        check(agent.poll() is None, "the agent ended")
    finally:
        for simulated in units:
            simulated.kill()
        status = simulated_service.stop_service(agent)
    check(status == 0, "the agent ended with %d" % status)


def main():
    if len(sys.argv) != 3:
        print("usage: agent_voz2_displays_end_to_end.py <dawlink> <ovsim>", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="ovagentdisplays-") as root:
        run(sys.argv[1], sys.argv[2], root)
    print("agent V-OZ2 displays end to end: whole on start, the right half on display 1, one render per period, "
          "a late bulk interface whole")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The keyboards as Live controllers, end to end: dawlink runs on the simulated device bus with a V-OZ2 and a groove
box MK3 plugged by ovsim, and a python3-liblo peer plays Live's control script on each device's port pair: it
answers the pings, and on "/script/init" reports a scripted set (17 tracks, 2 returns and the master, so 20 joined
tracks and three banks of eight; 8 scenes; meters at 0.5) with the track information the agent asks for. The keys
are pressed through ovsim; what the agent sends is read from the peer, the LEDs from the unit's LED report (colour
times 4 plus brightness: 126 bright white, 124 dim white, 46/44 colour 11, 18 colour 4 bright).

V-OZ2 (with its display interface plugged by a second ovsim): button 32 shows the Live mixer page (page mode
A0 90 00) on both displays, whose frames are not blank; button 21 goes to bank 1 and 2 and stays at 2, 23
goes back; in bank 1 knob 3 turned by 0.02 sends "/live/volume" for joined track 11 adding 0.1 in all (0.02 with
SHIFT), limited to 0..1; SHIFT + 45 switches the knobs to pan (LED 12 bright, LED 11 dim while SHIFT is held), which
then add 0.16 (0.06 with SHIFT), SHIFT + 46 back; mute (24) or solo (25) held with a display button toggles that
column's track, a display button alone selects it ("/live/track/view", "/live/midi_arm_exclusive"); a selection
Live reports in another bank moves the bank; 47 and 44 select the next and the previous track; wheel 0 nudges the
focused track on the mixer page and scrubs (4.0 or -4.0) on the MIDI-control page, but not with SHIFT held or while
Live records; the mixer's column LEDs go off on the MIDI-control page; LOOP (13) toggles on its release;
"/live/play" lights LED 29 and dims LED 31; the master selected turns LEDs 0 and 1 off, another track soloed shows
the selected one on LED 0 bright white (colour 4 when it is muted); "/script/shutdown" shows the MIDI-control page
(A0 93 00), turns the fifteen Live LEDs off (the MIDI-control page's own LEDs show as before the link) and takes
the mixer page away (button 32 shows nothing).

Groove box MK3, whose focus the Live client takes on its link (its name is "Ableton Live"): the mixer page is shown
(column LEDs 12-19, bank LED 7); button 70 selects joined track 8 x bank + 6 and button 7 track 8 x bank + 7; mute
(37) or solo (36) held lights LED 57 or 56 and the muted or soloed track's column, the master's column off; SHIFT + 2
switches the knobs to pan; button 41 toggles the loop only with SHIFT (6); pad 12 sends "/live/undo" only with
SHIFT.

The callbacks read SHIFT and the modifiers when they get an event, on the agent's delivery thread: a modifier stays
held until what it changes has arrived, and an event without one is followed by a message that tells it went by
before the modifier is pressed.

Runs in a network namespace of its own where one can be made (see agent_live_peer); skipped without python3-liblo."""

import os
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER_TESTS = os.path.join(HERE, "..", "..", "..", "hardware-service", "tests")
sys.path.insert(0, HERE)
sys.path.insert(0, SERVER_TESTS)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support", "python"))
import agent_live_peer as live_peer  # noqa: E402
import pipe_room  # noqa: E402
import simulated_service  # noqa: E402
from agent_live_peer import GROOVE_BOX, KEYBOARD, Script  # noqa: E402
from agent_unit import SimulatedUnit  # noqa: E402
from agent_voz2_displays_end_to_end import broken_frames, display_writes, quiet, save  # noqa: E402
from agent_voz2_pages_end_to_end import last_mode, leds, settled, started  # noqa: E402
from end_to_end import check, wait_for  # noqa: E402

AGENT_PORT = "com.orvanta.Dawlink"
AGENT_BUS = "OVDeviceBus.Dawlink"
MIDI_CONTROL, ORDINARY_PAGE = bytes([0x93, 0]), bytes([0x90, 0])
BRIGHT, DIM = 126, 124                       # white
ARROW_BRIGHT, ARROW_DIM = 46, 44             # colour 11
MUTE_BRIGHT = 18                             # colour 4
LIVE_LEDS = (12, 11, 10, 13, 29, 31, 30, 24, 25, 26, 18, 0, 1, 20, 19)
MIDI_TRACK, RETURN, MASTER = 1, 3, 4         # Live's track types on the wire
TOLERANCE = 1e-4
# The V-OZ2's controls.
SHIFT, PAGE_LIVE_MIXER, PAGE_MIDI_CONTROL, BANK_LEFT, BANK_RIGHT = 15, 32, 37, 23, 21
MUTE, SOLO, LOOP, UNDO, TAP, PAN_FOCUS, VOLUME_FOCUS = 24, 25, 13, 14, 18, 45, 46
# The groove box's.
MK3_SHIFT, MK3_MUTE, MK3_SOLO, MK3_BANK_RIGHT, MK3_BANK_LEFT, MK3_PAN_FOCUS, MK3_LOOP, MK3_TAP = \
    6, 37, 36, 50, 59, 2, 41, 43


class LiveSet:
    """The scripted set the peer reports: 17 MIDI tracks (volume 0.5, track 11 at 0.4, 12 at 0.99, 13 at 0.01),
    returns "A-Reverb" and "B-Delay", the master; 8 scenes; nothing soloed or muted; track 0 selected. The report
    ends with the metronome on, so that LED showing it tells the whole set has arrived."""

    TRACKS, SCENES, RETURNS = 17, 8, ("A-Reverb", "B-Delay")
    VOLUMES = {11: 0.4, 12: 0.99, 13: 0.01}
    MASTER_VOLUME = 0.85

    def __init__(self, script):
        self.script = script
        self.answering_pings = threading.Event()  # set by the script when the link may come
        self.reported = threading.Event()
        script.answer("/script/ping", self._ping)
        script.answer("/script/init", lambda s, args: s.send("/live/size", self.TRACKS, self.SCENES,
                                                            len(self.RETURNS)))
        script.answer("/live/track/info", self._track_info)

    def volume(self, track):
        return self.VOLUMES.get(track, 0.5)

    def _ping(self, script, args):
        if self.answering_pings.is_set():
            script.send("/script/pong")

    def _track_info(self, script, args):
        if len(args) != 2:
            return
        kind, index = args
        if kind == RETURN and 0 <= index < len(self.RETURNS):
            script.send("/live/track/info", RETURN, index, self.RETURNS[index], 20 + index, 0, 0, 0, 0.5, 0.0)
        elif 0 <= index < self.TRACKS:
            script.send("/live/track/info", MIDI_TRACK, index, "Track %d" % (index + 1), index, 0, 0, 0,
                        self.volume(index), 0.0)
        if kind == RETURN and index == len(self.RETURNS) - 1:
            self._report_rest(script)

    def _report_rest(self, script):
        script.send("/live/track/info", MASTER, 0, "Master", 0, 0, 0, 0, self.MASTER_VOLUME, 0.0)
        script.send("/live/track", MIDI_TRACK, 0, "")
        script.send("/live/scene", 0)
        for track in range(self.TRACKS):
            for channel in (0, 1):
                script.send("/live/meter", MIDI_TRACK, track, channel, 0.5)
        script.send("/live/metronome", 2)
        self.reported.set()


def led(unit, index):
    shown = leds(unit)
    return shown[index] if shown is not None else None


def wait_leds(unit, wanted, what):
    """Waits until the unit's last LED report shows every LED of wanted (index: byte)."""
    def differing():
        return {i: (v, led(unit, i)) for i, v in wanted.items() if led(unit, i) != v}
    wait_for(lambda: not differing(), lambda: "%s: LED: (wanted, shown) %r" % (what, differing()), seconds=20)


def press(unit, *buttons):
    """Presses and releases the buttons one after another."""
    unit.send(*["button %d 1\nsleep 20\nbutton %d 0" % (b, b) for b in buttons])


def hold(unit, button, pressed=True):
    unit.send("button %d %d" % (button, 1 if pressed else 0))


def sent(script, path, since, condition=lambda args: True, seconds=20):
    """Waits for a message of the address (from mark since on) whose arguments meet the condition: its arguments."""
    found = []

    def arrived():
        found[:] = [args for args in script.arguments(path, since) if condition(args)]
        return bool(found)
    wait_for(arrived, lambda: "no %s since mark %d; the peer got %r" % (
        path, since, [(m[1], m[3]) for m in script.received(since=since) if m[1] != "/script/ping"][-12:]),
        seconds=seconds)
    return found[0]


def check_selects(unit, script, button, track):
    """A press of the button makes the agent select the normal track of that joined index."""
    since = script.mark()
    press(unit, button)
    check(sent(script, "/live/track/view", since) == (track,), "button %d: %r, not track %d"
          % (button, script.arguments("/live/track/view", since), track))


def levels_sent(script, path, wire, since):
    """The values of every level message of the address for that (type, index) from mark since on."""
    return [args[2] for args in script.arguments(path, since) if tuple(args[:2]) == wire]


def wait_total(script, path, wire, base, total, since, what):
    """Waits until the level messages for that track add up to total above base: the page adds its step x delta to
    the level Live last reported, and the peer reports none back, so each message carries one turn's share."""
    def added():
        return sum(value - base for value in levels_sent(script, path, wire, since))
    wait_for(lambda: abs(added() - total) < TOLERANCE, lambda: "%s: %s %r added %.4f in all, not %.4f: %r" % (
        what, path, wire, added(), total, levels_sent(script, path, wire, since)), seconds=20)


def nothing_between(script, path, since, until_path):
    """No message of path arrived from mark since up to the first until_path after it (which has arrived)."""
    messages = script.received(since=since)
    end = next(i for i, m in enumerate(messages) if m[1] == until_path)
    return not any(m[1] == path for m in messages[:end])


def save_screens(screens, folder, name):
    """Both displays as PNG files in the folder: their paths."""
    paths = [os.path.join(folder, "%s-%d.png" % (name, display)) for display in (0, 1)]
    for display, path in enumerate(paths):
        save(screens, display, path)
    return paths


def check_keyboard(kb, screens, peer, live_set, unlinked, root):
    wait_leds(kb, {25: BRIGHT}, "the set's metronome on LED 25")
    print("V-OZ2: linked, the set reported (metronome LED 25 bright)")

    # The mixer page and its banks: LED 32 available from bank 1 on, LED 33 while a bank follows. The page is
    # shown whole on both displays, its strips drawn once its first update has handed it the set.
    mark, shown = kb.mark(), quiet(screens)
    press(kb, PAGE_LIVE_MIXER)
    wait_for(lambda: any(r[:2] == ORDINARY_PAGE for r in kb.writes(0xA0, mark)),
             lambda: "button 32 showed no page: %r" % last_mode(kb))
    wait_leds(kb, {37: BRIGHT, 32: 0, 33: DIM, 2: BRIGHT, 3: DIM, 9: DIM}, "the mixer page in bank 0")
    wait_for(lambda: {d for d, _, _ in display_writes(screens, shown)} == {0, 1},
             lambda: "the mixer page did not reach both displays: %r" % display_writes(screens, shown), seconds=20)
    quiet(screens)
    for path in save_screens(screens, root, "live-mixer-bank0"):
        # A blank screen packs into about a kilobyte; eight strips with names, faders and meters do not.
        check(os.path.getsize(path) > 4000, "%s looks blank (%d bytes)" % (path, os.path.getsize(path)))
    check(broken_frames(screens) == 0, "%d display frames did not decode" % broken_frames(screens))
    print("button 32: page mode A0 90 00, the Live mixer page in bank 0 (LED 37 bright) on both displays")
    press(kb, BANK_RIGHT)
    wait_leds(kb, {32: DIM, 33: DIM, 2: DIM}, "bank 1")
    press(kb, BANK_RIGHT)
    wait_leds(kb, {32: DIM, 33: 0, 5: DIM, 6: 0, 9: 0}, "bank 2 (joined tracks 16-19: columns 0-3)")
    press(kb, BANK_RIGHT)
    since = peer.mark()
    kb.send("knob 3 5")
    wait_total(peer, "/live/volume", (MASTER, 0), LiveSet.MASTER_VOLUME, 0.025, since, "knob 3 in bank 2")
    check(not levels_sent(peer, "/live/volume", (MIDI_TRACK, 11), since), "knob 3 reached track 11 in bank 2")
    print("button 21: banks 1 and 2, a third press stays in bank 2 (knob 3 there is the master)")
    press(kb, BANK_LEFT)
    wait_leds(kb, {32: DIM, 33: DIM, 9: DIM}, "bank 1 again")
    print("button 23: bank 1 again")

    # Knob 3 of bank 1 is joined track 11: 0.02 of a turn adds 5 x 0.02, with SHIFT 1 x 0.02, within 0..1.
    since = peer.mark()
    kb.send("knob 3 20")
    wait_total(peer, "/live/volume", (MIDI_TRACK, 11), live_set.volume(11), 0.1, since, "knob 3 +0.02")
    since = peer.mark()
    hold(kb, SHIFT)
    kb.send("knob 3 20")
    wait_total(peer, "/live/volume", (MIDI_TRACK, 11), live_set.volume(11), 0.02, since, "SHIFT + knob 3 +0.02")
    hold(kb, SHIFT, False)
    since = peer.mark()
    kb.send("knob 4 20", "knob 5 -20", "knob 6 5")
    sent(peer, "/live/volume", since, lambda args: tuple(args[:2]) == (MIDI_TRACK, 14))
    highest = levels_sent(peer, "/live/volume", (MIDI_TRACK, 12), since)
    lowest = levels_sent(peer, "/live/volume", (MIDI_TRACK, 13), since)
    check(highest and all(value == 1.0 for value in highest), "track 12 at 0.99 + 0.1: %r" % highest)
    check(lowest and all(value == 0.0 for value in lowest), "track 13 at 0.01 - 0.1: %r" % lowest)
    print("bank 1, knob 3 +0.02: \"/live/volume\" %d %d adds 0.1 (0.02 with SHIFT); 0.99 + 0.1 sends 1.0, 0.01 - 0.1 "
          "sends 0.0" % (MIDI_TRACK, 11))

    # SHIFT + 45: the knobs change the pan (8 a turn, 3 with SHIFT); the focus LEDs show while SHIFT is held.
    since = peer.mark()
    hold(kb, SHIFT)
    press(kb, PAN_FOCUS)
    wait_leds(kb, {12: ARROW_BRIGHT, 11: ARROW_DIM}, "SHIFT held after SHIFT + 45")
    kb.send("knob 3 20")
    wait_total(peer, "/live/pan", (MIDI_TRACK, 11), 0.0, 0.06, since, "pan, SHIFT + knob 3 +0.02")
    hold(kb, SHIFT, False)
    check(not peer.arguments("/live/scene/view", since), "SHIFT + 45 moved the scene too")
    since = peer.mark()
    kb.send("knob 3 20")
    wait_total(peer, "/live/pan", (MIDI_TRACK, 11), 0.0, 0.16, since, "pan, knob 3 +0.02")
    hold(kb, SHIFT)
    press(kb, VOLUME_FOCUS)
    wait_leds(kb, {11: ARROW_BRIGHT, 12: ARROW_DIM}, "SHIFT held after SHIFT + 46")
    hold(kb, SHIFT, False)
    since = peer.mark()
    kb.send("knob 3 5")
    wait_total(peer, "/live/volume", (MIDI_TRACK, 11), live_set.volume(11), 0.025, since, "volume again")
    check(not peer.arguments("/live/pan", since), "the knob still changed the pan")
    print("SHIFT + 45: pan (LED 12 bright, 11 dim while SHIFT is held), knob 3 +0.02 adds 0.16 (0.06 with SHIFT); "
          "SHIFT + 46: volume again")

    # Mute or solo held with a display button; a display button alone selects. Display button 5 is column 1.
    since = peer.mark()
    hold(kb, MUTE)
    press(kb, 5)
    check(sent(peer, "/live/mute", since) == (MIDI_TRACK, 9, 1), "mute + 5: %r" % peer.arguments("/live/mute", since))
    hold(kb, MUTE, False)
    hold(kb, SOLO)
    press(kb, 0)
    check(sent(peer, "/live/solo", since) == (MIDI_TRACK, 12, 1), "solo + 0: %r" % peer.arguments("/live/solo", since))
    hold(kb, SOLO, False)
    press(kb, 5)
    check(sent(peer, "/live/track/view", since) == (9,), "5: %r" % peer.arguments("/live/track/view", since))
    sent(peer, "/live/midi_arm_exclusive", since)
    check(len(peer.arguments("/live/mute", since)) == 1 and len(peer.arguments("/live/solo", since)) == 1,
          "mute or solo themselves acted on the page: %r %r" % (peer.arguments("/live/mute", since),
                                                                 peer.arguments("/live/solo", since)))
    print("bank 1: mute + display button 5 toggles the mute of track 9, solo + display button 0 the solo of 12; "
          "display button 5 alone: \"/live/track/view\" 9 and \"/live/midi_arm_exclusive\"")

    # Live selects track 3: the page goes to its bank on the next update and follows it.
    peer.send("/live/track", MIDI_TRACK, 3, "")
    wait_leds(kb, {32: 0, 33: DIM, 5: BRIGHT, 2: DIM}, "track 3 selected by Live")
    print("Live selected track 3: bank 0, its column (LED 5) bright")
    check_selects(kb, peer, 47, 4)
    check_selects(kb, peer, 44, 2)
    print("buttons 47 and 44 on the mixer page: \"/live/track/view\" 4 and 2 (Live still has 3 selected)")

    # Wheel 0 on the mixer page nudges the focused track; on the MIDI-control page it scrubs.
    since = peer.mark()
    kb.send("encoder 1")
    wait_total(peer, "/live/volume", (MIDI_TRACK, 3), live_set.volume(3), 0.05, since, "wheel on the mixer page")
    check(not peer.arguments("/live/scrub", since), "the wheel scrubbed on the mixer page")
    mark = kb.mark()
    press(kb, PAGE_MIDI_CONTROL)
    wait_for(lambda: any(r[:2] == MIDI_CONTROL for r in kb.writes(0xA0, mark)), "button 37: no MIDI-control page")
    wait_leds(kb, {led: 0 for led in range(2, 10)}, "the mixer's column LEDs on the MIDI-control page")
    since = peer.mark()
    kb.send("encoder 1")
    check(sent(peer, "/live/scrub", since) == (4.0,), "wheel +1: %r" % peer.arguments("/live/scrub", since))
    since = peer.mark()
    kb.send("encoder -1")
    check(sent(peer, "/live/scrub", since) == (-4.0,), "wheel -1: %r" % peer.arguments("/live/scrub", since))
    since = peer.mark()
    # The callbacks read SHIFT when they get the event: it stays held until SHIFT + 14 (redo), after the wheel, came.
    hold(kb, SHIFT)
    kb.send("encoder 1")
    press(kb, UNDO)
    sent(peer, "/live/redo", since)
    hold(kb, SHIFT, False)
    # LED 30 shows the session recording without SHIFT: the metronome's LED tells that the recording state came.
    peer.send("/live/record", 2)
    peer.send("/live/metronome", 0)
    wait_leds(kb, {25: DIM}, "recording (and the metronome off after it)")
    kb.send("encoder 1")
    peer.send("/live/record", 0)
    peer.send("/live/metronome", 2)
    wait_leds(kb, {25: BRIGHT}, "no longer recording (and the metronome on after it)")
    kb.send("encoder -1")
    check(sent(peer, "/live/scrub", since) == (-4.0,) and len(peer.arguments("/live/scrub", since)) == 1,
          "wheel with SHIFT or while recording: %r" % peer.arguments("/live/scrub", since))
    print("wheel 0: the focused track's volume + 0.05 on the mixer page; \"/live/scrub\" 4.0 / -4.0 on the "
          "MIDI-control page, nothing with SHIFT or while recording")

    # LOOP acts on its release: tap tempo pressed while LOOP is held comes first.
    since = peer.mark()
    hold(kb, LOOP)
    press(kb, TAP)
    sent(peer, "/live/tap_tempo", since)
    hold(kb, LOOP, False)
    check(sent(peer, "/live/loop", since) == (1,), "LOOP: %r" % peer.arguments("/live/loop", since))
    check(nothing_between(peer, "/live/loop", since, "/live/tap_tempo"), "LOOP toggled on its press")
    print("LOOP (13): \"/live/loop\" 1 on its release, not on its press")

    # Transport and the selected track's LEDs.
    peer.send("/live/play", 2)
    wait_leds(kb, {29: BRIGHT, 31: DIM}, "playing")
    peer.send("/live/play", 1)
    wait_leds(kb, {29: DIM, 31: BRIGHT}, "stopped")
    peer.send("/live/track", MASTER, 0, "")
    wait_leds(kb, {0: 0, 1: 0}, "the master selected")
    peer.send("/live/solo", MIDI_TRACK, 5, 1)
    peer.send("/live/track", MIDI_TRACK, 2, "")
    wait_leds(kb, {0: BRIGHT, 1: ARROW_DIM}, "track 2 selected, track 5 soloed")
    peer.send("/live/mute", MIDI_TRACK, 2, 1)
    wait_leds(kb, {0: MUTE_BRIGHT, 1: ARROW_DIM}, "track 2 selected and muted, track 5 soloed")
    print("\"/live/play\" 2: LED 29 %d, LED 31 %d; the master selected: LEDs 0 and 1 off; another track soloed: "
          "LED 0 %d, %d when the selected track is muted" % (BRIGHT, DIM, BRIGHT, MUTE_BRIGHT))

    # Live goes: the MIDI-control page, the Live LEDs off, and button 32 shows no page any more.
    live_set.answering_pings.clear()
    press(kb, PAGE_LIVE_MIXER)
    wait_leds(kb, {37: BRIGHT}, "the mixer page before the shutdown")
    mark = kb.mark()
    peer.send("/script/shutdown")
    wait_for(lambda: any(r[:2] == MIDI_CONTROL for r in kb.writes(0xA0, mark)), "the shutdown showed no "
             "MIDI-control page: %r" % last_mode(kb))
    # The MIDI-control page's own LEDs show again where the Live layer was: the LEDs as before the link.
    wait_leds(kb, dict(enumerate(unlinked)), "the LEDs after the shutdown, as before the link")
    check(all(unlinked[i] == 0 for i in (0, 1, 18, 19, 20, 25, 26)), "the Live LEDs that the MIDI-control page "
          "leaves dark: %r" % {i: unlinked[i] for i in LIVE_LEDS})
    settled(kb)
    mark = kb.mark()
    press(kb, PAGE_LIVE_MIXER)
    settled(kb)
    check(not kb.writes(0xA0, mark), "button 32 still showed a page: %r" % kb.writes(0xA0, mark))
    check(last_mode(kb) == MIDI_CONTROL, "not on the MIDI-control page: %r" % last_mode(kb))
    print("\"/script/shutdown\": A0 93 00, the fifteen Live LEDs off (the MIDI-control page's LEDs as before the "
          "link), button 32 shows nothing")


def check_groove_box(mk3, peer, live_set):
    wait_leds(mk3, {39: BRIGHT}, "the set's metronome on LED 39")
    wait_leds(mk3, {12: BRIGHT, 13: DIM, 19: DIM, 6: 0, 7: DIM}, "the MK3's mixer page in bank 0")
    print("MK3: the Live client took the focus; the mixer page's column LEDs 12-19 (12 bright) and bank LED 7")

    check_selects(mk3, peer, 70, 6)
    check_selects(mk3, peer, 7, 7)
    press(mk3, MK3_BANK_RIGHT)
    wait_leds(mk3, {6: DIM, 7: DIM}, "the MK3 in bank 1")
    since = peer.mark()
    press(mk3, 70, 7)
    wait_for(lambda: len(peer.arguments("/live/track/view", since)) >= 2, "70 and 7 in bank 1")
    check(peer.arguments("/live/track/view", since) == [(14,), (15,)], "70 and 7 in bank 1: %r"
          % peer.arguments("/live/track/view", since))
    print("MK3: button 70 selects track 8 x bank + 6, button 7 track 8 x bank + 7 (banks 0 and 1)")

    peer.send("/live/mute", MIDI_TRACK, 10, 1)
    hold(mk3, MK3_MUTE)
    wait_leds(mk3, {57: BRIGHT, 14: BRIGHT, 13: DIM}, "mute held, track 10 muted")
    hold(mk3, MK3_MUTE, False)
    wait_leds(mk3, {57: DIM, 14: DIM}, "mute released")
    peer.send("/live/solo", MIDI_TRACK, 9, 1)
    hold(mk3, MK3_SOLO)
    wait_leds(mk3, {56: BRIGHT, 13: BRIGHT, 14: DIM}, "solo held, track 9 soloed, track 10 muted")
    hold(mk3, MK3_SOLO, False)
    press(mk3, MK3_BANK_RIGHT)
    wait_leds(mk3, {6: DIM, 7: 0, 15: DIM, 16: 0}, "the MK3 in bank 2 (the master in column 3)")
    hold(mk3, MK3_MUTE)
    wait_leds(mk3, {57: BRIGHT, 15: 0, 14: DIM}, "mute held in bank 2: the master's column off")
    hold(mk3, MK3_MUTE, False)
    print("MK3: mute (37) held: LED 57 bright, muted track 10's column LED 14 bright; solo (36) held: LED 56 "
          "and soloed track 9's column bright; the master's column off while a modifier is held")

    # SHIFT + 2: the knobs change the pan; knob 0 of bank 2 is joined track 16.
    since = peer.mark()
    hold(mk3, MK3_SHIFT)
    press(mk3, MK3_PAN_FOCUS)
    wait_leds(mk3, {61: ARROW_DIM, 58: 0}, "SHIFT held after SHIFT + 2: the pan focus")
    hold(mk3, MK3_SHIFT, False)
    mk3.send("knob 0 5")
    wait_total(peer, "/live/pan", (MIDI_TRACK, 16), 0.0, 0.04, since, "MK3 pan, knob 0 +0.005")
    check(not peer.arguments("/live/scene/view", since), "SHIFT + 2 moved the scene too")
    press(mk3, MK3_BANK_LEFT, MK3_BANK_LEFT)
    wait_leds(mk3, {6: 0, 7: DIM}, "the MK3 in bank 0 again")
    print("MK3: SHIFT + 2 switches the knobs to pan (\"/live/pan\" for track 16 in bank 2); 59 back to bank 0")

    since = peer.mark()
    press(mk3, MK3_LOOP, MK3_TAP)
    sent(peer, "/live/tap_tempo", since)
    check(not peer.arguments("/live/loop", since), "41 without SHIFT toggled the loop")
    hold(mk3, MK3_SHIFT)
    press(mk3, MK3_LOOP)
    check(sent(peer, "/live/loop", since) == (1,), "SHIFT + 41: %r" % peer.arguments("/live/loop", since))
    hold(mk3, MK3_SHIFT, False)
    # The callbacks read SHIFT when they get the event: tap tempo after pad 12 tells it went by without SHIFT.
    since = peer.mark()
    mk3.send("pad 12 2000")
    press(mk3, MK3_TAP)
    sent(peer, "/live/tap_tempo", since)
    check(not peer.arguments("/live/undo", since), "pad 12 without SHIFT sent \"/live/undo\"")
    hold(mk3, MK3_SHIFT)
    mk3.send("pad 13 2000")
    sent(peer, "/live/redo", since)
    mk3.send("pad 12 2000")
    sent(peer, "/live/undo", since)
    hold(mk3, MK3_SHIFT, False)
    print("MK3: 41 toggles the loop only with SHIFT; pad 12 sends \"/live/undo\" only with SHIFT")


def run(dawlink, ovsim, liblo, root):
    folder = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(folder, [AGENT_PORT, AGENT_BUS])
    os.mkdir(folder, 0o700)
    environment = simulated_service.service_environment(root, folder)
    keyboard_peer = Script(liblo, KEYBOARD)
    groove_peer = Script(liblo, GROOVE_BOX)
    keyboard_set, groove_set = LiveSet(keyboard_peer), LiveSet(groove_peer)
    agent = subprocess.Popen([dawlink], env=environment)
    units = []
    try:
        wait_for(lambda: os.path.exists(pipe_room.socket_path(folder, AGENT_BUS)),
                 "the agent's device bus did not appear")
        screens = SimulatedUnit(ovsim, environment, "Plenara Dirix S61 MK2", "LIVE-KEYS", "--interface", "class")
        units.append(screens)
        wait_for(lambda: screens.mark() > 0, "the bulk display interface was not plugged")
        kb = SimulatedUnit(ovsim, environment, "Plenara Dirix S61 MK2", "LIVE-KEYS")
        units.append(kb)
        mk3 = SimulatedUnit(ovsim, environment, "Brakka MK3", "LIVE-PADS")
        units.append(mk3)
        wait_for(lambda: started(kb), lambda: "the V-OZ2 did not start: %r" % last_mode(kb), seconds=30)
        settled(kb)
        unlinked = leds(kb)[:69]
        keyboard_set.answering_pings.set()
        groove_set.answering_pings.set()
        wait_for(keyboard_set.reported.is_set, "the V-OZ2's link asked for no set", seconds=30)
        wait_for(groove_set.reported.is_set, "the MK3's link asked for no set", seconds=30)
        try:
            check_keyboard(kb, screens, keyboard_peer, keyboard_set, unlinked, root)
        except AssertionError:
            kept = tempfile.mkdtemp(prefix="ovagentlivekeys-screens-")
            for path in save_screens(screens, kept, "failed"):
                print("the V-OZ2's display kept in %s" % path)
            raise
        check_groove_box(mk3, groove_peer, groove_set)
        for unit in units:
            unit.unplug()
        units = []
        check(agent.poll() is None, "the agent ended")
    finally:
        keyboard_peer.close()
        groove_peer.close()
        for unit in units:
            unit.kill()
        status = simulated_service.stop_service(agent)
    check(status == 0, "the agent ended with %d" % status)


def main():
    return live_peer.main(__file__, "ovagentlivekeys-", run, "agent Live keyboards end to end: the V-OZ2's mixer "
                          "page, banks, knobs, focus, modifiers, wheel, LOOP, LEDs and shutdown; the MK3's track "
                          "buttons, mute LEDs, loop and pads")


if __name__ == "__main__":
    sys.exit(main())

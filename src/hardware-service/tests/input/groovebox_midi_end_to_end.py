#!/usr/bin/env python3
"""A groove box in MIDI mode, end to end: the service runs on the simulated device bus with a simulated Brakka MK2
(its HID interface and its MIDI function, both plugged by ovsim; the MIDI function's output offered on the loopback
MIDI bus). The script presses shift+8 (MIDI mode), turns knob 1 and strikes the template's Pad1; the MIDI the service sends to
the device is read from the bus and parsed with mido: control changes on controller 14 for the knob (the first
sound page of the default template) and a note-on/note-off pair of the pad's note for the strike."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pipe_room  # noqa: E402
import simulated_service  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "tests", "support", "python"))
from end_to_end import check, wait_for  # noqa: E402
from loopback_midi import LoopbackMidiReader  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from groovebox_unit import Simulator, asleep, shift_and  # noqa: E402

try:
    import mido
except ImportError:
    print("groove box end to end: skipped, python3 with mido is not installed (Debian package python3-mido)")
    sys.exit(77)

SERIAL = "GBPY1"
PORT = "GBPY1"
KNOB1_CONTROLLER = 14
# The unit numbers its pads from the bottom row up: pad 12 is the template's Pad1, whose note in "Pad Page A" (the
# pad group the default template starts with) is 12.
PAD1_INDEX = 12
PAD1_NOTE = 12


class BusReader(LoopbackMidiReader):
    """The messages the port passed on, parsed by mido."""

    def __init__(self, path):
        super().__init__(path)
        self.messages = []
        self.parser = mido.Parser()

    def poll(self):
        for frame in self.read():
            self.parser.feed(frame)
        for message in self.parser:
            self.messages.append(message)
        return self.messages


def run(devicehost, ovsim, root):
    pipes = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(pipes, ["OVHWMainHandler", "OVDeviceBus"], ["ovsim.%s.midiport" % PORT])
    os.mkdir(pipes, 0o700)
    environment = simulated_service.service_environment(root, pipes)
    main_port = pipe_room.socket_path(pipes, "OVHWMainHandler")
    service = subprocess.Popen([devicehost], env=environment)
    units = []
    reader = None
    try:
        wait_for(lambda: os.path.exists(main_port) and os.path.exists(pipe_room.socket_path(pipes, "OVDeviceBus")),
                 "the main port and the device bus did not appear")
        units.append(Simulator(ovsim, environment, SERIAL, "--interface", "class", "--midi-port", PORT))
        port_path = pipe_room.socket_path(pipes, "ovsim.%s.midiport" % PORT)
        wait_for(lambda: os.path.exists(port_path), "the simulated MIDI port did not appear")
        reader = BusReader(port_path)
        controls = Simulator(ovsim, environment, SERIAL)
        units.append(controls)
        # The unit is open and the service's own clients run once it shows their sleep state.
        wait_for(lambda: asleep(controls.writes()), "the sleep screen did not reach the unit: %r" % controls.snapshot()[:8])

        # shift+8: MIDI mode.
        controls.say(*shift_and(8), "sleep 500")
        controls.say("knob 0 200", "sleep 300")
        wait_for(lambda: any(m.type == "control_change" and m.control == KNOB1_CONTROLLER for m in reader.poll()),
                 "no control change on controller %d for knob 1: %r" % (KNOB1_CONTROLLER, reader.poll()))
        controls.say("pad %d 3500 60" % PAD1_INDEX, "sleep 300")
        wait_for(lambda: any(m.type == "note_off" or (m.type == "note_on" and m.velocity == 0) for m in reader.poll()),
                 "no note-off for the pad: %r" % reader.poll())
        messages = reader.poll()
        changes = [m for m in messages if m.type == "control_change" and m.control == KNOB1_CONTROLLER]
        notes = [m for m in messages if m.type in ("note_on", "note_off")]
        check(notes, "no notes")
        check(notes[0].type == "note_on" and notes[0].velocity > 0, "the strike did not begin with a note-on: %r" % notes)
        check(notes[0].note == PAD1_NOTE, "pad 1 played note %d, not %d" % (notes[0].note, PAD1_NOTE))
        ends = [m for m in notes[1:] if m.note == notes[0].note]
        check(ends and (ends[0].type == "note_off" or ends[0].velocity == 0), "no note-off after the note-on: %r" % notes)
        print("knob 1: %s" % " ".join(m.hex() for m in changes))
        print("pad 1: %s" % " ".join(m.hex() for m in notes))
        for unit in units:
            unit.say("unplug")
    finally:
        if reader:
            reader.close()
        for unit in units:
            try:
                unit.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
            unit.kill()
        status = simulated_service.stop_service(service)
    check(status == 0, "the service ended with %d" % status)


def main():
    return simulated_service.main_with_scratch_root("groovebox_midi_end_to_end.py", "ovgroovebox-", run,
                                                  "groove box end to end: shift+8 to MIDI mode, knob and pad MIDI seen")


if __name__ == "__main__":
    sys.exit(main())

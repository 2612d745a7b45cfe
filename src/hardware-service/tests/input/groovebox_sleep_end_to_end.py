#!/usr/bin/env python3
"""A groove box's own clients, end to end: the service runs on the simulated device bus with a simulated Brakka MK2
(its HID interface and its MIDI function, both plugged by ovsim) and no application. The unit first sleeps: its
LEDs dark, both screens showing the sleep pictures, the backlight at 5. Shift+9 wakes it into the instance page:
the backlight back at its level and both screens drawn anew. Shift+8 then hands it to the service's MIDI mapping:
knob 1 sends control changes on controller 14, read from the loopback MIDI bus (standard library only), and the
mapping draws its own screens and lights its template's LEDs."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pipe_room  # noqa: E402
import simulated_service  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "tests", "support", "python"))
from end_to_end import check, wait_for  # noqa: E402
from loopback_midi import LoopbackMidiReader  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from groovebox_unit import (ASLEEP_BACKLIGHT, LED_REPORTS, Simulator, asleep, backlights,  # noqa: E402
                            both_screens_drawn, last_led_reports, screen_reports, shift_and)

SERIAL = "GBSLP1"
PORT = "GBSLP1"
KNOB1_CONTROLLER = 14


class BusReader(LoopbackMidiReader):
    """Keeps the controllers of the control changes the port passes on."""

    def __init__(self, path):
        super().__init__(path)
        self.controllers = []

    def poll(self):
        for message in self.read():
            if len(message) >= 3 and message[0] & 0xF0 == 0xB0:
                self.controllers.append(message[1])
        return self.controllers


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

        # Asleep: every LED dark, the sleep pictures on both screens, the backlight at 5.
        wait_for(lambda: asleep(controls.writes()),
                 "the sleep screen did not reach the unit: %r" % controls.snapshot()[:8])
        leds = last_led_reports(controls.writes())
        check(sorted(leds) == list(LED_REPORTS), "not every LED report was written: %r" % sorted(leds))
        check(all(not any(data[1:]) for data in leds.values()), "an LED is lit while asleep")
        check(backlights(controls.writes())[-1] == ASLEEP_BACKLIGHT, "the backlight is not dimmed")
        controls.say("knob 0 200", "sleep 300")
        time.sleep(0.6)
        check(not reader.poll(), "a knob sent MIDI while the unit slept: %r" % reader.poll())
        sleep_pictures = set(screen_reports(controls.writes()))

        # Shift+9: the instance page, the backlight back at its level.
        mark = len(controls.snapshot())
        controls.say(*shift_and(9))
        wait_for(lambda: both_screens_drawn(controls.writes(mark)) and backlights(controls.writes(mark)),
                 "shift+9 drew no instance page: %r" % controls.snapshot()[mark:mark + 8])
        woken = backlights(controls.writes(mark))[-1]
        check(woken > ASLEEP_BACKLIGHT, "the backlight stayed at %d after the wake" % woken)
        page = set(screen_reports(controls.writes(mark)))
        check(page != sleep_pictures and not page <= sleep_pictures, "the instance page shows the sleep pictures")

        # Shift+8: the service's MIDI mapping takes the unit; knob 1 sends its control changes.
        mark = len(controls.snapshot())
        controls.say(*shift_and(8), "sleep 500", "knob 0 200")
        wait_for(lambda: KNOB1_CONTROLLER in reader.poll(),
                 "no control change on controller %d for knob 1 after shift+8: %r" % (KNOB1_CONTROLLER, reader.poll()))
        check(ASLEEP_BACKLIGHT not in backlights(controls.writes(mark)), "the unit went back to sleep")
        # The mapping's own screens and the LEDs of its template reach the unit.
        wait_for(lambda: both_screens_drawn(controls.writes(mark)), "the MIDI mapping drew nothing on the screens")
        wait_for(lambda: any(any(data[1:]) for data in last_led_reports(controls.writes(mark)).values()),
                 "no LED of the MIDI mapping's template is lit")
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
    return simulated_service.main_with_scratch_root(
        "groovebox_sleep_end_to_end.py", "ovgbsleep-", run,
        "groove box sleep end to end: asleep with dark LEDs, the instance page on shift+9, the MIDI mapping on shift+8")


if __name__ == "__main__":
    sys.exit(main())

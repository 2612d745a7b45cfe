#!/usr/bin/env python3
"""The agent's V-OZ2 keyboard under a focus application, end to end: dawlink runs on the simulated device bus, ovsim
plugs a V-OZ2 into it, a Python pipe client attaches as the keyboard software ('OvPD') and takes the focus, and an
accessibility client ('Au') listens. What the unit shows is read from the reports ovsim prints:

- the focus request ('CC') is answered with 'VNf' 'MCUe' 0;
- LEDs (report 0x80): the application's 'lU' values show; with the kind word 1 ('IsT' 1) LEDs 24-26 and 29-31 show
  the DAW layer, after 'DA' 1 the application's values, after 'DR' 1 the DAW layer's again (LED 27, in no claimed
  group, keeps the application's value throughout);
- shift + 32 switches spoken feedback on: the accessibility client hears "Accessibility On", the application gets
  'VNf' 'ACCe' 1 and not the press of 32; 32 alone reaches the application;
- button 58 turns fixed velocity on and off: LED 41 at 126 then 124, curve 7 then 3 in all sixteen key-zone words
  (report 0xA4), and 'Esk' while it is on puts 7 in all sixteen;
- the settings messages: 'Esp' with page 7 sends page 0 (report 0xA1, byte 202), 'EsP' (0, 4) the page setting
  (0xAF) and 'Erv' then four pages with every current value 0 and the page marker 0xFFFF; 'Esq' sets pedal A's
  mode (the pedal command 0xF4 0x22) to 1, 3 and 2;
- hostile messages ('lU' claiming 1000 entries in 8 bytes, 'lu' claiming 2^31 bytes, a 100-byte 'Esp', an 'Esn'
  without its zero) change nothing and the agent answers on.
"""

import os
import struct
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER_TESTS = os.path.join(HERE, "..", "..", "..", "hardware-service", "tests")
sys.path.insert(0, SERVER_TESTS)
sys.path.insert(0, os.path.join(SERVER_TESTS, "input"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support", "python"))
import pipe_room  # noqa: E402
import simulated_service  # noqa: E402
from agent_unit import SimulatedUnit  # noqa: E402
from detector_end_to_end import Application  # noqa: E402
from end_to_end import check, wait_for  # noqa: E402
from pipe_client import code, fourcc, message_id, one_shot, read_frame, send_frame  # noqa: E402
from s2mk3_client_end_to_end import wait_for_focus  # noqa: E402

AGENT_PORT = "com.orvanta.Dawlink"
AGENT_BUS = "OVDeviceBus.Dawlink"
VOZ2 = 0x1112
SERIAL = "VOZ2-LEDS"
KEYBOARD_SOFTWARE = "OvPD"
SECONDS = 30
FOCUS_SECONDS = 60

CLAIMED = [24, 25, 26, 29, 30, 31]  # the LEDs of control group 1
UNCLAIMED = 27                      # an LED of no group: the application's layer whatever is claimed
APPLICATION_VALUES = {24: 0x15, 25: 0x16, 26: 0x17, 27: 0x18, 29: 0x19, 30: 0x1A, 31: 0x1B}

# Offsets in a notification as the pipe carries it (the message without its first 12 bytes).
COUNT_OFFSET = 12
ENTRIES_OFFSET = 16


class Notices:
    """Every notification the application receives, read on a thread: ('sN', [(button, pressed)]) for button
    events, ('VNf', (value id, value)) for value notices, (code, None) for anything else."""

    def __init__(self, application):
        self.application = application
        self.lock = threading.Lock()
        self.received = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        sock = self.application.notifications
        sock.settimeout(None)
        while True:
            try:
                body = read_frame(sock)
            except (ConnectionError, OSError):
                return
            (ident,) = struct.unpack_from("<I", body, 0)
            if ident & 0xFFFFFF == code("sN") and len(body) >= ENTRIES_OFFSET:
                (count,) = struct.unpack_from("<I", body, COUNT_OFFSET)
                entries = []
                for i in range(count):
                    at = ENTRIES_OFFSET + 8 * i
                    if at + 8 > len(body):
                        break
                    entries.append((struct.unpack_from("<I", body, at)[0], body[at + 4]))
                notice = ("sN", entries)
            elif ident & 0xFFFFFF == code("VNf") and len(body) >= 12:
                key, value = struct.unpack_from("<II", body, 4)
                notice = ("VNf", (struct.pack(">I", key).decode("ascii", "replace"), value))
            else:
                notice = (ident & 0xFFFFFF, None)
            with self.lock:
                self.received.append(notice)

    def mark(self):
        with self.lock:
            return len(self.received)

    def buttons(self, since=0):
        with self.lock:
            return [entry for kind, body in self.received[since:] if kind == "sN" for entry in body]

    def values(self, since=0):
        with self.lock:
            return [body for kind, body in self.received[since:] if kind == "VNf"]


def led_list(entries, count=None):
    """'lU': the count, then per entry the LED in two bytes, one unused byte, the value."""
    body = struct.pack("<II", message_id("lU"), len(entries) if count is None else count)
    for led, value in entries:
        body += struct.pack("<HBB", led, 0, value)
    return body


def word_message(text, word):
    return struct.pack("<II", message_id(text), word)


def settings_message(text, record):
    """A settings message: twelve payload bytes that are not read, then the record."""
    return struct.pack("<I", message_id(text)) + bytes(12) + bytes(record)


def curves(zones):
    """The velocity curve of each of the sixteen key-zone words of a key-zone report."""
    return [zones[8 * zone + 3] & 0x0F for zone in range(16)]


def run(dawlink, ovsim, root):
    folder = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(folder, [AGENT_PORT, AGENT_BUS, "OVHWS0001AccessibilityRequest"])
    os.mkdir(folder, 0o700)
    environment = simulated_service.service_environment(root, folder)
    main_port = pipe_room.socket_path(folder, AGENT_PORT)
    agent = subprocess.Popen([dawlink], env=environment)
    unit = None
    listener = None
    application = None
    try:
        wait_for(lambda: os.path.exists(main_port) and os.path.exists(pipe_room.socket_path(folder, AGENT_BUS)),
                 "the agent's main port and device bus did not appear")
        listener = subprocess.Popen([sys.executable, os.path.join(HERE, "data", "speech_listener.py"), main_port,
                                     folder, "1"], stdout=subprocess.PIPE, text=True)
        check(listener.stdout.readline().strip() == "ready", "the accessibility client did not attach")

        unit = SimulatedUnit(ovsim, environment, "Plenara Dirix S61 MK2", SERIAL)
        wait_for(lambda: unit.writes(0xA4), "the unit got no key zones", SECONDS)
        check(curves(unit.writes(0xA4)[-1])[0] == 3, "the start curve: %r" % curves(unit.writes(0xA4)[-1]))

        application = Application(folder, main_port, VOZ2, SERIAL, app_id=KEYBOARD_SOFTWARE)
        send_frame(application.requests, struct.pack("<II", message_id("CC"), fourcc("user")))
        # The focus note follows the stop of the display output, which ends the picture the unit is being sent: on
        # the simulated bus both displays whole are 544 reports, each a round trip, and a machine loaded at three
        # times its cores took up to 17 s for them.
        application.notifications.settimeout(FOCUS_SECONDS)
        wait_for_focus(application)
        notices = Notices(application)
        # The mode request is answered with the Mackie Control flag: 0 on this keyboard.
        wait_for(lambda: ("MCUe", 0) in notices.values(), lambda: "no 'VNf' 'MCUe' 0: %r" % notices.values(), SECONDS)

        def shows(values):
            leds = unit.last(0x80)
            return len(leds) > 41 and all(leds[led] == value for led, value in values.items())

        # The keyboard software's values show on every LED it wrote while its kind word is 0.
        send_frame(application.requests, led_list(sorted(APPLICATION_VALUES.items())))
        wait_for(lambda: shows(APPLICATION_VALUES), lambda: "the application's LEDs: %s" % unit.last(0x80)[:42].hex(),
                 SECONDS)
        # Kind word 1: the LEDs of group 1 show the DAW layer unless the application claimed the group.
        send_frame(application.requests, word_message("IsT", 1))
        wait_for(lambda: all(unit.last(0x80)[led] != APPLICATION_VALUES[led] for led in CLAIMED) and
                 unit.last(0x80)[UNCLAIMED] == APPLICATION_VALUES[UNCLAIMED],
                 lambda: "with the kind word 1 group 1 does not show the DAW layer: %s" % unit.last(0x80)[:42].hex(),
                 SECONDS)
        daw_values = {led: unit.last(0x80)[led] for led in CLAIMED}
        send_frame(application.requests, word_message("DA", 1))
        wait_for(lambda: shows(APPLICATION_VALUES), lambda: "after 'DA' 1: %s" % unit.last(0x80)[:42].hex(), SECONDS)
        send_frame(application.requests, word_message("DR", 1))
        wait_for(lambda: shows(daw_values) and unit.last(0x80)[UNCLAIMED] == APPLICATION_VALUES[UNCLAIMED],
                 lambda: "after 'DR' 1: %s" % unit.last(0x80)[:42].hex(), SECONDS)
        print("LEDs 24-26, 29-31: application %s, DAW layer %s" % (
            bytes(APPLICATION_VALUES[led] for led in CLAIMED).hex(), bytes(daw_values.values()).hex()))

        # Group 0 claimed (button 32 stays with the application) and the kind word 0 again (32 alone switches
        # no mode); the LEDs of group 1 show the application's values again once both were taken.
        send_frame(application.requests, word_message("DA", 0))
        send_frame(application.requests, word_message("IsT", 0))
        wait_for(lambda: shows(APPLICATION_VALUES), lambda: "after 'IsT' 0: %s" % unit.last(0x80)[:42].hex(), SECONDS)

        # Shift + 32: spoken feedback on, heard and told; the press of 32 is taken, its release passes.
        since = notices.mark()
        unit.send("button 15 1", "button 32 1", "button 32 0", "button 15 0")
        wait_for(lambda: (15, 0) in notices.buttons(since), "the release of shift did not reach the application",
                 SECONDS)
        check(("ACCe", 1) in notices.values(since), "no 'VNf' 'ACCe' 1: %r" % notices.values(since))
        check((32, 1) not in notices.buttons(since) and (32, 0) in notices.buttons(since),
              "shift + 32 reached the application as %r" % notices.buttons(since))
        spoken = listener.stdout.readline().split()
        check(len(spoken) == 3 and bytes.fromhex(spoken[2]).decode() == "Accessibility On", "heard %r" % spoken)
        since = notices.mark()
        unit.send("button 32 1", "button 32 0")
        wait_for(lambda: (32, 0) in notices.buttons(since), "32 alone did not reach the application", SECONDS)
        check((32, 1) in notices.buttons(since), "the press of 32 alone: %r" % notices.buttons(since))
        print("shift + 32: heard \"Accessibility On\", 'ACCe' 1 told, the press taken; 32 alone passed")

        # Button 58: fixed velocity on (LED 41 at brightness 2, curve 7), 'Esk' keeps 7, 58 again restores 3.
        def fixed_velocity_button(led41, curve):
            mark = unit.mark()
            unit.send("button 58 1", "button 58 0")
            wait_for(lambda: unit.last(0x80)[41] == led41, lambda: "LED 41 after 58: %d" % unit.last(0x80)[41],
                     SECONDS)
            wait_for(lambda: any(curves(z) == [curve] * 16 for z in unit.writes(0xA4, mark)),
                     "after 58 no key zones with the curve %d in all sixteen" % curve, SECONDS)

        fixed_velocity_button(126, 7)
        mark = unit.mark()
        zones = bytearray(16 * 5)
        for zone in range(16):
            zones[5 * zone] = 40 + zone
        send_frame(application.requests, settings_message("Esk", zones))
        wait_for(lambda: unit.writes(0xA4, mark), "'Esk' sent no key zones", SECONDS)
        check(curves(unit.writes(0xA4, mark)[-1]) == [7] * 16, "'Esk' with fixed velocity: %r" % curves(
            unit.writes(0xA4, mark)[-1]))
        fixed_velocity_button(124, 3)
        print("button 58: LED 41 126 then 124, curves 7 then 3 in all sixteen zones; 'Esk' kept 7")

        # 'Esp' with page 7: stored and sent as page 0.
        page = bytearray(699)
        page[0], page[1], page[202] = 3, 77, 7
        mark = unit.mark()
        send_frame(application.requests, settings_message("Esp", page))
        wait_for(lambda: unit.writes(0xA1, mark), "'Esp' sent no knob page", SECONDS)
        sent = unit.writes(0xA1, mark)[-1]
        check(sent[202] == 0 and sent[1] == 77, "'Esp' page 7 sent page %d with number %d" % (sent[202], sent[1]))
        # 'EsP' (0, 4), then 'Erv': four pages, every current value 0, the page marker 0xFFFF.
        mark = unit.mark()
        send_frame(application.requests, settings_message("EsP", [0, 4]))
        wait_for(lambda: unit.writes(0xAF, mark), "'EsP' sent no page setting", SECONDS)
        check(unit.writes(0xAF, mark)[-1][:2] == bytes([0, 4]), "the page setting %s" % unit.writes(0xAF, mark)[-1])
        mark = unit.mark()
        send_frame(application.requests, settings_message("Erv", []))
        wait_for(lambda: len(unit.writes(0xA1, mark)) >= 4, "'Erv' sent %d pages" % len(unit.writes(0xA1, mark)),
                 SECONDS)
        pages = unit.writes(0xA1, mark)
        check(sorted(p[202] for p in pages[:4]) == [0, 1, 2, 3], "the pages sent: %r" % [p[202] for p in pages])
        for p in pages[:4]:
            values = [struct.unpack_from("<H", p, 12 * control + 8)[0] for control in range(16)]
            check(values == [0] * 16 and struct.unpack_from("<H", p, 200)[0] == 0xFFFF,
                  "page %d after 'Erv': values %r, marker %04x" % (p[202], values, struct.unpack_from("<H", p, 200)[0]))
        # 'Esq': pedal A's mode from the switch and swap bytes.
        for record, mode in (([1, 0, 1], 1), ([0, 0, 1], 3), ([1, 0, 0], 2)):
            mark = unit.mark()
            send_frame(application.requests, settings_message("Esq", record))
            wait_for(lambda: any(r[0] == 0x22 and r[3] & 3 == mode for r in unit.writes(0xF4, mark)),
                     "'Esq' %r did not set pedal mode %d" % (record, mode), SECONDS)
        print("settings: 'Esp' page 7 as page 0, 'EsP' (0, 4) and 'Erv' four cleared pages, pedal modes 1, 3, 2")

        # Hostile messages: refused, nothing changes, the agent answers on.
        leds_before = unit.last(0x80)
        mark = unit.mark()
        send_frame(application.requests, led_list([(24, 0x55), (25, 0x55)], count=1000))
        send_frame(application.requests, struct.pack("<II", message_id("lu"), 1 << 31) + bytes([0x55] * 16))
        send_frame(application.requests, settings_message("Esp", [9] * 100))
        send_frame(application.requests, settings_message("Esn", b"A" * 300))
        # A valid message after them, on the same pipe, shows they were all handled.
        send_frame(application.requests, led_list([(UNCLAIMED, 0x1C)]))
        wait_for(lambda: unit.last(0x80)[UNCLAIMED] == 0x1C, "the LED list after the hostile messages was not shown",
                 SECONDS)
        after = bytearray(unit.last(0x80))
        after[UNCLAIMED] = leds_before[UNCLAIMED]
        check(bytes(after) == leds_before, "the hostile LED lists changed LEDs: %s" % unit.last(0x80)[:42].hex())
        check(not unit.writes(0xA1, mark), "a hostile settings message sent a knob page")
        reply = one_shot(main_port, struct.pack("<I", message_id("SgV")))
        check(len(reply) == 8, "the agent did not answer after the hostile messages: %r" % reply)
        print("hostile 'lU', 'lu', 'Esp' and 'Esn' refused; the agent answers")

        application.close()
        application = None
        unit.unplug()
        check(agent.poll() is None, "the agent ended")
    finally:
        if application is not None:
            application.close()
        if unit is not None:
            unit.kill()
        if listener is not None and listener.poll() is None:
            listener.kill()
            listener.wait()
        status = simulated_service.stop_service(agent)
    check(status == 0, "the agent ended with %d" % status)


def main():
    return simulated_service.main_with_scratch_root("agent_voz2_leds_end_to_end.py", "ovagentvoz2leds-", run,
                                                    "agent V-OZ2 under the keyboard software: LED layers by claim, "
                                                    "spoken feedback, fixed velocity, settings reports, hostile "
                                                    "messages refused")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The agent's groove boxes at their outputs, end to end (standard library only): dawlink runs on the simulated device
bus and ovsim plugs its units.

- A Brakka MK3 (its HID interface and its class-driver interface of the same serial) with no application sleeps: its
  LED reports 0x80 and 0x81 all dark, the screens at brightness 20 (byte 8 of the first screen's settings, feature
  0xF8, which sets both) and a whole colour frame on each of its two screens; an application's 'CC' "user" wakes it
  to the screen brightness of the unit's user data. The application's 'MS' naming the unit's port index 0 reaches
  the class interface as I/O control 0x80892040 with port index 1.
- A Brakka Quill MK3 and a Brakka Plus offer their virtual ports ("Brakka Quill MK3", "Brakka Plus Virtual") on the
  bus "Devicehost" while they are open: an 'MS' of port type 1 comes out on the port, one of port type 2 does not,
  and the port goes with the unit. The Plus's two screens (its class interface) show their sleep pictures, and it
  takes "DsM" "STA " as its standalone command."""

import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER_TESTS = os.path.join(HERE, "..", "..", "..", "hardware-service", "tests")
sys.path.insert(0, SERVER_TESTS)
sys.path.insert(0, os.path.join(SERVER_TESTS, "devicemanager"))
sys.path.insert(0, os.path.join(SERVER_TESTS, "input"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support", "python"))
import pipe_room  # noqa: E402
import simulated_service  # noqa: E402
from detector_end_to_end import Application  # noqa: E402
from end_to_end import check, wait_for  # noqa: E402
from groovebox_unit import BACKLIGHT_BYTE, Simulator, last_led_reports  # noqa: E402
from hotplug_end_to_end import attach_status  # noqa: E402
from loopback_midi import LoopbackMidiReader  # noqa: E402
from pipe_client import fourcc, message_id, send_frame  # noqa: E402
from s2mk3_client_end_to_end import wait_for_focus  # noqa: E402

AGENT_PORT = "com.orvanta.Dawlink"
AGENT_BUS = "OVDeviceBus.Dawlink"
MIDI_BUS = "Devicehost"
MK3, QUILL_MK3, PLUS = 0x1120, 0x1125, 0x1126

MIDI_OUT = 0x80892040
BULK_DISPLAY_DATA = 0x80892880
SCREEN_SETTINGS = 0xF8  # the first screen's settings; byte 8 is the brightness of both screens
AWAKE_BRIGHTNESS = 60
ASLEEP_BRIGHTNESS = 20
WIDTH, HEIGHT = 480, 272
RUN_FORMAT = 0x60
NOTE_ON = (0x90, 0x3C, 0x7F)


def user_data(product, screen_brightness):
    """The unit's user data (feature 0xD0) of layout version 2 as ovsim's --feature takes it: the family word
    (product, version), the screens' brightness, LED brightness 100, pad sensitivity 75, pedal mode 0, "HPM " 1."""
    family = struct.pack("<I", product << 16 | 2)
    return (bytes([0xD0]) + family + bytes([screen_brightness, 100, 75, 0, 1]) + bytes(23)).hex().upper()


def brightnesses(unit, report_id, since=0):
    return [data[BACKLIGHT_BYTE] for kind, data in unit.writes(since)
            if kind == "feature" and len(data) > BACKLIGHT_BYTE and data[0] == report_id]


def whole_screen_frames(frames):
    """The screens that one frame drew whole: marker 0x84, the run format, the full screen, the closing word."""
    drawn = set()
    for frame in frames:
        if len(frame) < 20 or frame[0] != 0x84 or frame[3] != RUN_FORMAT:
            continue
        x, y, width, height = struct.unpack_from(">HHHH", frame, 8)
        if (x, y, width, height) == (0, 0, WIDTH, HEIGHT) and frame[-4:] == bytes([0x40, 0, frame[2], 0]):
            drawn.add(frame[2])
    return drawn


def midi_request(port_type, port_index, *midi):
    """'MS' from its id on: the port type at 12, the unit's port index at 16, the word count at 20, the words (the
    status byte lowest) from 24."""
    word = midi[0] | (midi[1] << 8) | (midi[2] << 16)
    return struct.pack("<IIIIIII", message_id("MS"), 0, 0, port_type, port_index, 1, word)


def mode_request(mode):
    """'DsM' from its id on: the subject 0 at 4, the mode word at 8."""
    return struct.pack("<III", message_id("DsM"), 0, fourcc(mode))


def attach(folder, main_port, device_type, serial):
    application = Application(folder, main_port, device_type, serial)
    send_frame(application.requests, struct.pack("<II", message_id("CC"), fourcc("user")))
    wait_for_focus(application)
    return application


def sleeping_mk3(folder, main_port, environment, ovsim, units):
    """The MK3's two interfaces join units (the caller ends them)."""
    serial = "MK3-PORTS"
    units.append(Simulator(ovsim, environment, serial, "--interface", "class", model="Brakka MK3"))
    controls = Simulator(ovsim, environment, serial, "--feature", user_data(MK3, AWAKE_BRIGHTNESS), model="Brakka MK3")
    units.append(controls)
    screens = units[0]
    wait_for(lambda: attach_status(main_port, MK3, serial) == fourcc("true"), "the MK3 was not opened")

    # No application: the sleep client holds the unit.
    wait_for(lambda: whole_screen_frames(screens.ioctls(BULK_DISPLAY_DATA)) == {0, 1},
             lambda: "the sleep pictures did not reach both screens: %r" % [line[:80] for line in screens.snapshot()],
             seconds=20)
    wait_for(lambda: ASLEEP_BRIGHTNESS in brightnesses(controls, SCREEN_SETTINGS),
             lambda: "the screens are not at brightness 20: %r" % brightnesses(controls, SCREEN_SETTINGS))
    leds = last_led_reports(controls.writes())
    check(0x80 in leds and 0x81 in leds, "not both LED reports were written: %r" % sorted(leds))
    check(not any(leds[0x80][1:]) and not any(leds[0x81][1:]),
          "an LED is lit while asleep: %r" % [data.hex() for kind, data in controls.writes() if kind == "report"])
    print("asleep: %d screen frames, brightness %d" % (len(screens.ioctls(BULK_DISPLAY_DATA)), ASLEEP_BRIGHTNESS))

    # An application takes the unit: the screens go back to the brightness of the unit's user data.
    mark = len(controls.snapshot())
    application = attach(folder, main_port, MK3, serial)
    wait_for(lambda: AWAKE_BRIGHTNESS in brightnesses(controls, SCREEN_SETTINGS, mark),
             lambda: "the screens are not back at %d: %r" % (AWAKE_BRIGHTNESS,
                                                             brightnesses(controls, SCREEN_SETTINGS, mark)))

    # Its MIDI names the unit's port index 0 and leaves on port index 1 of the unit's own MIDI interface.
    send_frame(application.requests, midi_request(1, 0, *NOTE_ON))
    expected = bytes([1, 3, *NOTE_ON])
    wait_for(lambda: expected in screens.ioctls(MIDI_OUT),
             lambda: "no I/O control 0x%08x with %s: %r" % (MIDI_OUT, expected.hex(), screens.ioctls(MIDI_OUT)))
    check(screens.ioctls(MIDI_OUT) == [expected], "other MIDI reached the unit: %r" % screens.ioctls(MIDI_OUT))
    print("MK3 MIDI: %s" % expected.hex(" "))
    application.close()


def virtual_port(folder, main_port, environment, ovsim, model, device_type, port_name):
    serial = model.split()[-1] + "-VPORT"
    port_path = pipe_room.socket_path(folder, "%s.%s.midiport" % (MIDI_BUS, port_name))
    check(not os.path.exists(port_path), "the port %r is there before its unit" % port_name)
    # The Plus's screens are its class interface, as the MK3's.
    screens = None
    if device_type == PLUS:
        screens = Simulator(ovsim, environment, serial, "--interface", "class", model=model)
    unit = Simulator(ovsim, environment, serial, model=model)
    reader = None
    try:
        wait_for(lambda: attach_status(main_port, device_type, serial) == fourcc("true"), model + " was not opened")
        if screens:
            wait_for(lambda: whole_screen_frames(screens.ioctls(BULK_DISPLAY_DATA)) == {0, 1},
                     lambda: "the Plus's sleep pictures did not reach both screens: %r"
                     % [line[:90] for line in screens.snapshot()], seconds=20)
        wait_for(lambda: os.path.exists(port_path), "the port %r did not appear with its unit" % port_name)
        reader = LoopbackMidiReader(port_path)
        application = attach(folder, main_port, device_type, serial)
        send_frame(application.requests, midi_request(2, 0, 0x90, 0x40, 0x10))
        send_frame(application.requests, midi_request(1, 0, *NOTE_ON))
        # The requests are handled in order: whatever the port type 2 request sent comes before the note.
        received = []
        wait_for(lambda: received.extend(reader.read()) or bytes(NOTE_ON) in received,
                 lambda: "the note did not come out of the port %r: %r" % (port_name, received))
        check(received == [bytes(NOTE_ON)], "the port %r carried %r" % (port_name, received))
        print("%s: %s" % (port_name, received[0].hex(" ")))
        if device_type == PLUS:
            send_frame(application.requests, mode_request("STA "))
            # The 33-byte command, padded with zeros to the unit's longest output report as HID writes go.
            standalone = bytes([0xF4, 0x01, 0x40, 0x02]) + bytes(29)
            wait_for(lambda: any(data[0] == 0xF4 for kind, data in unit.writes() if kind == "report"),
                     "the Plus did not send its standalone command")
            commands = [data for kind, data in unit.writes() if kind == "report" and data[0] == 0xF4]
            check(len(commands) == 1 and commands[0][:33] == standalone and not any(commands[0][33:]),
                  "the Plus sent %r" % [data.hex() for data in commands])
        application.close()
        unit.say("unplug")
        unit.process.wait(timeout=10)
        wait_for(lambda: not os.path.exists(port_path), "the port %r stayed after its unit left" % port_name)
    finally:
        if reader:
            reader.close()
        unit.kill()
        if screens:
            screens.kill()


def run(dawlink, ovsim, root):
    folder = os.path.join(root, "pipes")
    ports = ["%s.%s.midiport" % (MIDI_BUS, port) for port in ("Brakka Quill MK3", "Brakka Plus Virtual")]
    pipe_room.skip_unless_sockets_fit(folder, [AGENT_PORT, AGENT_BUS], ports)
    os.mkdir(folder, 0o700)
    environment = simulated_service.service_environment(root, folder)
    main_port = pipe_room.socket_path(folder, AGENT_PORT)
    agent = subprocess.Popen([dawlink], env=environment)
    units = []
    try:
        wait_for(lambda: os.path.exists(main_port) and os.path.exists(pipe_room.socket_path(folder, AGENT_BUS)),
                 "the agent's main port and device bus did not appear")
        sleeping_mk3(folder, main_port, environment, ovsim, units)
        virtual_port(folder, main_port, environment, ovsim, "Brakka Quill MK3", QUILL_MK3, "Brakka Quill MK3")
        virtual_port(folder, main_port, environment, ovsim, "Brakka Plus", PLUS, "Brakka Plus Virtual")
    finally:
        for unit in units:
            unit.kill()
        status = simulated_service.stop_service(agent)
    check(status == 0, "the agent ended with %d" % status)


def main():
    return simulated_service.main_with_scratch_root(
        "agent_groovebox_ports_end_to_end.py", "ovagentports-", run,
        "agent groove boxes end to end: the MK3 asleep and woken, its MIDI on port index 1, the virtual ports")


if __name__ == "__main__":
    sys.exit(main())

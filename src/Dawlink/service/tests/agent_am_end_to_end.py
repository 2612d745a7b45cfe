#!/usr/bin/env python3
"""An A49 end to end under the agent: dawlink runs on the simulated device bus with a settings file of two
templates, ovsim plugs an A49 that offers its own MIDI port "Plenara Dirix A49 MIDI 1", and Python clients speak
the pipe protocol. The active template arrives on the unit's port as two SysEx messages (536 and 38 bytes); button
13 steps to the next template, which is sent and written to the settings file; a client reads the template count;
an application takes the keyboard,
shift + 5 switches spoken feedback on, shift + 18 enters instance selection: the 128 x 32 display gets the
instance page and an accessibility client hears the announcement."""

import json
import os
import shutil
import struct
import subprocess
import sys
import threading
import time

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
from s2mk3_client_end_to_end import wait_for_focus  # noqa: E402
from pipe_client import fourcc, message_id, read_frame, send_frame  # noqa: E402

AGENT_PORT = "com.orvanta.Dawlink"
AGENT_BUS = "OVDeviceBus.Dawlink"
A = 0x1118
PORT_NAME = "Plenara Dirix A49 MIDI 1"
SETTINGS = os.path.join(HERE, "..", "..", "settings", "fuzz", "corpus", "sample-settings.json")
SCREEN_REPORT = "e0"  # the 128 x 32 display's picture report


class Unit:
    """One ovsim process with every line of its output kept."""

    def __init__(self, ovsim, environment):
        self.process = subprocess.Popen([ovsim, "--hex", "--model", "Plenara Dirix A49", "--serial", "AM-1", "--midi-port",
                                         PORT_NAME], env=environment, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.lines = []
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            with self.changed:
                self.lines.append(line.rstrip("\n"))
                self.changed.notify_all()

    def wait_for(self, test, what, start=0, seconds=20):
        """The index of the first line from start on that passes the test."""
        deadline = time.monotonic() + seconds
        with self.changed:
            while True:
                for index in range(start, len(self.lines)):
                    if test(self.lines[index]):
                        return index
                left = deadline - time.monotonic()
                check(left > 0 and self.process.poll() is None, what)
                self.changed.wait(left)

    def count(self):
        with self.changed:
            return len(self.lines)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def sysex_lines(unit, start):
    """The next two SysEx messages the unit's port received: their byte counts and the first one's bytes."""
    first = unit.wait_for(lambda line: line.startswith("midi in f0"), "no template SysEx arrived", start)
    second = unit.wait_for(lambda line: line.startswith("midi in f0"), "no second template SysEx", first + 1)
    block = bytes.fromhex(unit.lines[first][len("midi in "):].replace(" ", ""))
    tail = bytes.fromhex(unit.lines[second][len("midi in "):].replace(" ", ""))
    return block, tail, second + 1


def run(dawlink, ovsim, root):
    folder = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(folder, [AGENT_PORT, AGENT_BUS])
    os.mkdir(folder, 0o700)
    environment = simulated_service.service_environment(root, folder)
    settings_folder = os.path.join(root, "programdata", "Orvanta", "Plenara Dirix")
    os.makedirs(settings_folder)
    settings_file = os.path.join(settings_folder, "Plenara Dirix AM Settings.dat")
    shutil.copyfile(SETTINGS, settings_file)
    with open(settings_file, encoding="utf-8") as stored:
        names = [template["name"] for template in json.load(stored)["templates"]]
    main_port = pipe_room.socket_path(folder, AGENT_PORT)
    agent = subprocess.Popen([dawlink], env=environment)
    unit = None
    listener = None
    try:
        wait_for(lambda: os.path.exists(main_port) and os.path.exists(pipe_room.socket_path(folder, AGENT_BUS)),
                 "the agent's main port and device bus did not appear")
        listener = subprocess.Popen([sys.executable, os.path.join(HERE, "data", "speech_listener.py"), main_port,
                                     folder, "2"], stdout=subprocess.PIPE, text=True)
        check(listener.stdout.readline().strip() == "ready", "the accessibility client did not attach")

        unit = Unit(ovsim, environment)
        # The active template (the second) on the keyboard's own port: 531 block bytes and 33 more, each with F0,
        # the maker's id and F7.
        block, tail, after = sysex_lines(unit, 0)
        check(len(block) == 536 and len(tail) == 38, "the SysEx were %d and %d bytes" % (len(block), len(tail)))
        check(block[:4] == bytes([0xF0, 0x00, 0x4F, 0x56]) and block[-1] == 0xF7, "not the maker's SysEx")
        field = block[4 + 9:4 + 19].decode("ascii")
        check(field.startswith(names[1][:4]), "the active template's name field is %r" % field)

        # 13 steps to the next template (the first again): it is sent and the file says so.
        unit.send("button 13 1")
        unit.send("button 13 0")
        block, tail, after = sysex_lines(unit, after)
        field = block[4 + 9:4 + 19].decode("ascii")
        check(field.startswith(names[0][:4]), "13 sent %r" % field)

        def active_index():
            with open(settings_file, encoding="utf-8") as stored:
                return json.load(stored).get("activeTemplateIndex")
        wait_for(lambda: str(active_index()).strip() == "0", lambda: "the settings file was not rewritten: %r %r" % (
            active_index(), os.listdir(settings_folder)))

        # A client reads the template count over its request pipe.
        application = Application(folder, main_port, A, "AM-1")
        send_frame(application.requests, struct.pack("<I", message_id("Egc")))
        reply = read_frame(application.requests)
        check(reply == struct.pack("<I", len(names)), "'Egc' answered %s" % reply.hex())

        # The application takes the keyboard; shift + 5 switches spoken feedback on.
        send_frame(application.requests, struct.pack("<II", message_id("CC"), fourcc("user")))
        wait_for_focus(application)
        unit.send("button 0 1")
        unit.send("button 5 1")
        unit.send("button 5 0")
        spoken = listener.stdout.readline().split()
        check(len(spoken) == 3 and bytes.fromhex(spoken[2]).decode() == "Accessibility On", "heard %r" % spoken)

        # Shift + 18: instance selection, its page on the display and its announcement.
        before = unit.count()
        unit.send("button 18 1")
        unit.send("button 18 0")
        unit.send("button 0 0")
        spoken = listener.stdout.readline().split()
        check(len(spoken) == 3, "no announcement: %r" % spoken)
        text = bytes.fromhex(spoken[2]).decode()
        check(text.startswith("Instance Selection. "), "heard %r" % text)
        unit.wait_for(lambda line: line.startswith("write report " + SCREEN_REPORT),
                      "the display got no picture in instance mode", before)
        application.close()
    finally:
        if unit is not None:
            unit.kill()
        if listener is not None and listener.poll() is None:
            listener.kill()
            listener.wait()
        status = simulated_service.stop_service(agent)
    check(status == 0, "the agent ended with %d" % status)


def main():
    return simulated_service.main_with_scratch_root("agent_am_end_to_end.py", "ovagentam-", run,
                                                    "agent A49 end to end: template SysEx, stepping, spoken feedback "
                                                    "and instance selection seen")


if __name__ == "__main__":
    sys.exit(main())

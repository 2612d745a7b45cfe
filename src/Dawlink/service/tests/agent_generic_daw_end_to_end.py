#!/usr/bin/env python3
"""A generic DAW on the keyboards' DAW ports, end to end: dawlink runs on the simulated device bus, ovsim plugs a
V-OZ2 and an A49, and a Python peer plays the DAW on each keyboard's DAW port (the loopback MIDI bus: frames on the
port's socket). Before the greeting each keyboard's play button reaches the port as Mackie Control's note 94. The peer builds the control changes on channel 16 and the "DC" frames with mido and parses the
agent's bytes with mido.Parser. The V-OZ2 answers the greeting BF 01 00 with version 2, shows the DAW's play state on
its play LED, sends its play button as command 16 and carries the generic mixer page (page LED 37) until the
farewell removes its client; the A49
answers with version 1, lights its play LED, sends its play button as command 16 and after the farewell gives its DAW side back to Mackie Control."""

import os
import socket
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER_TESTS = os.path.join(HERE, "..", "..", "..", "hardware-service", "tests")
sys.path.insert(0, SERVER_TESTS)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support", "python"))
import pipe_room  # noqa: E402
import simulated_service  # noqa: E402
from end_to_end import check, wait_for  # noqa: E402

try:
    import mido  # noqa: E402
except ImportError:
    print("agent generic DAW end to end: skipped, python3 with mido is not installed (Debian package python3-mido)")
    sys.exit(77)

AGENT_PORT = "com.orvanta.Dawlink"
AGENT_BUS = "OVDeviceBus.Dawlink"
VOZ2_PORT = "Devicehost.Plenara Dirix DAW - 1.midiport"
A_PORT = "Devicehost.Plenara Dirix A DAW.midiport"
VOZ2_FAMILY = 0x1112
MAKER = [0x00, 0x4F, 0x56]
LED_REPORT = 0x80
PLAY_LED_VOZ2 = 29
MIXER_PAGE_LED = 37
PLAY_LED_A = 9


class Unit:
    """One ovsim process; its output lines are kept."""

    def __init__(self, ovsim, environment, arguments):
        self.lines = []
        self.lock = threading.Lock()
        self.process = subprocess.Popen([ovsim, "--hex"] + arguments, env=environment, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def last_report(self, report_id):
        """The bytes (after the id) of the last output report of that id, or None."""
        prefix = "write report %02x " % report_id
        with self.lock:
            for line in reversed(self.lines):
                if line.startswith(prefix):
                    return bytes.fromhex(line[len(prefix):])
        return None

    def led(self, index):
        report = self.last_report(LED_REPORT)
        return None if report is None or len(report) <= index else report[index]

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class DawPeer:
    """The DAW on a loopback port: mido messages out as frames, the agent's frames parsed by mido.Parser."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.sock.setblocking(False)
        self.buffer = b""
        self.parser = mido.Parser()
        self.received = []

    def send(self, message):
        data = bytes(message.bytes())
        self.sock.setblocking(True)
        self.sock.sendall(struct.pack("<I", len(data)) + data)
        self.sock.setblocking(False)

    def control_change(self, number, value):
        self.send(mido.Message("control_change", channel=15, control=number, value=value))

    def dc_frame(self, command, value, rest=()):
        self.send(mido.Message("sysex", data=MAKER + [0x12, 0x34, 0x44, 0x43, 0x01, 0x00, command, value] + list(rest)))

    def poll(self):
        try:
            while True:
                chunk = self.sock.recv(4096)
                if not chunk:
                    break
                self.buffer += chunk
        except BlockingIOError:
            pass
        while len(self.buffer) >= 4:
            (length,) = struct.unpack_from("<I", self.buffer, 0)
            if len(self.buffer) < 4 + length:
                break
            self.parser.feed(self.buffer[4:4 + length])
            self.buffer = self.buffer[4 + length:]
        self.received.extend(self.parser)
        return self.received

    def answered(self, version):
        return any(m.type == "control_change" and m.channel == 15 and m.control == 1 and m.value == version
                   for m in self.poll())

    def close(self):
        self.sock.close()


def press_until(unit, button, test, what, seconds=10):
    """Presses and releases the button every 100 ms until the test holds."""
    deadline = time.monotonic() + seconds
    while True:
        unit.send("button %d 1" % button)
        unit.send("button %d 0" % button)
        end = time.monotonic() + 0.1
        while time.monotonic() < end:
            if test():
                return
            time.sleep(0.02)
        check(time.monotonic() < deadline, what() if callable(what) else what)


def pressed_and_released(peer, note):
    """The peer received the Mackie Control note-on of the note pressed (127) and then released (0), on channel 1."""
    notes = [m.hex() for m in peer.poll() if m.type == "note_on" and m.note == note and m.channel == 0]
    pressed = "90 %02X 7F" % note
    return pressed in notes and "90 %02X 00" % note in notes[notes.index(pressed):]


def voz2_user_data(device_id):
    data = bytearray(33)
    data[0] = 0xD0
    data[1:5] = ((VOZ2_FAMILY << 16) | 2).to_bytes(4, "little")
    data[5] = device_id
    data[6] = 80
    data[7] = 100
    return data.hex()


def run_voz2(ovsim, environment, folder):
    unit = Unit(ovsim, environment, ["--model", "Plenara Dirix S61 MK2", "--serial", "VOZ2-G", "--feature",
                                     voz2_user_data(0)])
    peer = None
    try:
        path = pipe_room.socket_path(folder, VOZ2_PORT)
        wait_for(lambda: os.path.exists(path), "the V-OZ2's DAW port did not appear", seconds=20)
        peer = DawPeer(path)
        # Before any greeting the Mackie Control fallback serves the port: play is note 94 on channel 1.
        wait_for(lambda: unit.led(PLAY_LED_VOZ2) == 124, lambda: "the fallback's play LED: %r" %
                 unit.led(PLAY_LED_VOZ2), seconds=20)
        press_until(unit, 12, lambda: pressed_and_released(peer, 94), lambda: "the fallback sent %r" % peer.poll())
        print("V-OZ2 before a greeting: %s" % " ".join(m.hex() for m in peer.poll()[:2]))
        peer.received.clear()
        peer.control_change(1, 0)
        wait_for(lambda: peer.answered(2), lambda: "no greeting answer 2: %r" % peer.poll(), seconds=20)
        wait_for(lambda: unit.led(MIXER_PAGE_LED) == 124, lambda: "the mixer page LED: %r" % unit.led(MIXER_PAGE_LED))
        peer.control_change(16, 1)
        wait_for(lambda: unit.led(PLAY_LED_VOZ2) == 126, lambda: "the play LED: %r" % unit.led(PLAY_LED_VOZ2))
        peer.dc_frame(72, 0, [0] + list(b"Drums"))
        # The play button reaches the DAW as command 16.
        unit.send("button 12 1")
        unit.send("button 12 0")
        wait_for(lambda: any(m.type == "control_change" and m.channel == 15 and m.control == 16 for m in peer.poll()),
                 lambda: "the play button sent %r" % peer.poll())
        print("V-OZ2: answered %s, play LED %d, mixer page LED %d" % (
            " ".join(m.hex() for m in peer.poll()), unit.led(PLAY_LED_VOZ2), unit.led(MIXER_PAGE_LED)))
        peer.control_change(2, 0)
        wait_for(lambda: not unit.led(MIXER_PAGE_LED), lambda: "the farewell left the mixer page: %r" %
                 unit.led(MIXER_PAGE_LED))
        # The Mackie Control fallback serves the keyboard again: its play LED is available, not lit.
        wait_for(lambda: unit.led(PLAY_LED_VOZ2) == 124, lambda: "the farewell left the play LED: %r" %
                 unit.led(PLAY_LED_VOZ2))
        # A new greeting after the farewell builds a fresh client with empty state.
        peer.received.clear()
        peer.control_change(1, 3)
        wait_for(lambda: peer.answered(3), lambda: "no second greeting answer: %r" % peer.poll())
        wait_for(lambda: unit.led(MIXER_PAGE_LED) == 124, lambda: "the new client's mixer page: %r" %
                 unit.led(MIXER_PAGE_LED))
        print("V-OZ2: farewell removed the client, a new greeting answered %s" % peer.poll()[-1].hex())
    finally:
        if peer:
            peer.close()
        unit.kill()


def run_a49(ovsim, environment, folder):
    unit = Unit(ovsim, environment, ["--model", "Plenara Dirix A49", "--serial", "AM-G"])
    peer = None
    try:
        path = pipe_room.socket_path(folder, A_PORT)
        wait_for(lambda: os.path.exists(path), "the A49's DAW port did not appear", seconds=20)
        peer = DawPeer(path)
        # Before any greeting the Mackie Control client serves the keyboard's DAW side.
        press_until(unit, 9, lambda: pressed_and_released(peer, 94),
                    lambda: "the A49's Mackie Control client sent %r" % peer.poll(), seconds=20)
        print("A49 before a greeting: %s" % " ".join(m.hex() for m in peer.poll()[:2]))
        peer.received.clear()
        peer.control_change(1, 0)
        wait_for(lambda: peer.answered(1), lambda: "no greeting answer 1: %r" % peer.poll(), seconds=20)
        peer.control_change(16, 1)
        wait_for(lambda: unit.led(PLAY_LED_A) is not None and unit.led(PLAY_LED_A) & 3 == 2,
                 lambda: "the A49's play LED: %r" % unit.led(PLAY_LED_A))
        unit.send("button 9 1")
        unit.send("button 9 0")
        wait_for(lambda: any(m.type == "control_change" and m.channel == 15 and m.control == 16 for m in peer.poll()),
                 lambda: "the A49's play button sent %r" % peer.poll())
        print("A49: answered %s, play LED %d" % (" ".join(m.hex() for m in peer.poll()), unit.led(PLAY_LED_A)))
        peer.control_change(2, 0)
        # After the farewell the DAW side is the Mackie Control client's again.
        peer.received.clear()
        # The farewell reaches the keyboard on the agent's service thread: the button is pressed until it shows.
        press_until(unit, 9, lambda: any(m.type == "note_on" and m.note == 94 for m in peer.poll()),
                    lambda: "no Mackie Control after the farewell: %r" % peer.poll())
        print("A49 after the farewell: %s" % " ".join(m.hex() for m in peer.poll()[:2]))
        peer.received.clear()
        peer.control_change(1, 2)
        wait_for(lambda: peer.answered(2), lambda: "no answer to the greeting after the farewell: %r" % peer.poll())
        print("A49: a new greeting after the farewell answered %s" % " ".join(
            m.hex() for m in peer.poll() if m.type == "control_change"))
    finally:
        if peer:
            peer.close()
        unit.kill()


def run(dawlink, ovsim, root):
    folder = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(folder, [AGENT_PORT, AGENT_BUS], [VOZ2_PORT, A_PORT])
    os.mkdir(folder, 0o700)
    environment = simulated_service.service_environment(root, folder)
    agent = subprocess.Popen([dawlink], env=environment)
    try:
        wait_for(lambda: os.path.exists(pipe_room.socket_path(folder, AGENT_BUS)), "the agent's device bus did not "
                 "appear")
        run_voz2(ovsim, environment, folder)
        run_a49(ovsim, environment, folder)
        check(agent.poll() is None, "the agent ended")
    finally:
        status = simulated_service.stop_service(agent)
    check(status == 0, "the agent ended with %d" % status)


def main():
    return simulated_service.main_with_scratch_root("agent_generic_daw_end_to_end.py", "ovagentgdaw-", run,
                                                    "agent generic DAW end to end: greetings answered, states on "
                                                    "the LEDs, farewells")


if __name__ == "__main__":
    sys.exit(main())

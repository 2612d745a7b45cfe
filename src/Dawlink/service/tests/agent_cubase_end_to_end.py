#!/usr/bin/env python3
"""The agent linked with Cubase end to end, process by process: dawlink runs on the simulated device bus with a V-OZ2
unit plugged by ovsim, remotehost runs the S-series remote plug-in with a script, and a relay carries what the
plug-in writes on its port "Plenara Dirix DAW - 1" of the bus "remotehost" into the unit's DAW port "Plenara Dirix
DAW - 1" of the bus "Devicehost" (the loopback bus). The plug-in's activation creates the Cubase client (its mixer
page lights the page LED 37), its "Play LED" 1 lights LED 29, the keyboard's buttons 12, 16, 17 and 19 answer with
the control changes that remotehost's transcript records for the plug-in's elements, button 32 shows the mixer page,
and deactivation removes the client and shows the MIDI-control page again."""

import os
import re
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "hardware-service", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support", "python"))
import pipe_room  # noqa: E402
import simulated_service  # noqa: E402
from end_to_end import check, wait_for  # noqa: E402
from loopback_midi import LoopbackMidiReader  # noqa: E402
from agent_voz2_end_to_end import user_data  # noqa: E402

AGENT_PORT = "com.orvanta.Dawlink"
AGENT_BUS = "OVDeviceBus.Dawlink"
DAW_PORT = "Plenara Dirix DAW - 1"
AGENT_DAW_SOCKET = "Devicehost.%s.midiport" % DAW_PORT
PLUGIN_SOCKET = "remotehost.%s.midiport" % DAW_PORT
MIDI_CONTROL_MODE = bytes([0x93, 0])
MIXER_MODE = bytes([0x90, 0])

SCRIPT = """port "Plenara Dirix DAW - 1" in
port "Plenara Dirix DAW - 1" out
detector
detect
surface
pause "relay"
activate
idle
pause "activated"
value "Play LED" 1
pause "play"
value "Play LED" 0
pause "buttons"
display "Select LED 0" "Kick"
value "Select LED 0" 1
text mixer 896 "Kick"
display "Track Volume 0" "-6.00"
value "Track Volume 0" 100
pause "mixer"
deactivate
pause "deactivated"
release
"""


class Lines:
    """A process's output lines, kept as they come."""

    def __init__(self, stream):
        self.lines = []
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.reader.start()

    def _read(self, stream):
        for line in stream:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def matching(self, prefix):
        with self.lock:
            return [line[len(prefix):] for line in self.lines if line.startswith(prefix)]


class Relay:
    """Carries every message of the plug-in's port into the agent's DAW port, one frame each."""

    def __init__(self, source, target):
        self.source = LoopbackMidiReader(source)
        self.target = LoopbackMidiReader(target)
        self.carried = 0
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        while self.running:
            for message in self.source.read():
                frame = len(message).to_bytes(4, "little") + message
                self.target.sock.setblocking(True)
                self.target.sock.sendall(frame)
                self.target.sock.setblocking(False)
                self.carried += 1
            time.sleep(0.002)

    def stop(self):
        self.running = False
        self.thread.join(timeout=5)
        self.source.close()
        self.target.close()


def led_reports(unit):
    return [bytes.fromhex(hex_text) for hex_text in unit.matching("write report 80 ")]


def latest_led(unit, led):
    reports = [r for r in led_reports(unit) if len(r) > led]
    return reports[-1][led] if reports else None


def page_modes(unit):
    return [bytes.fromhex(hex_text)[:2] for hex_text in unit.matching("write report a0 ")]


def run(dawlink, ovsim, remotehost, module, root):
    folder = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(folder, [AGENT_PORT, AGENT_BUS], [AGENT_DAW_SOCKET, PLUGIN_SOCKET])
    os.mkdir(folder, 0o700)
    environment = simulated_service.service_environment(root, folder)
    script_path = os.path.join(root, "cubase.script")
    transcript_path = os.path.join(root, "transcript.txt")
    with open(script_path, "w") as script:
        script.write(SCRIPT)
    agent = subprocess.Popen([dawlink], env=environment)
    unit = host = relay = heard = None
    unit_process = host_process = None
    try:
        wait_for(lambda: os.path.exists(pipe_room.socket_path(folder, AGENT_BUS)), "the agent's bus did not appear")
        unit_process = subprocess.Popen([ovsim, "--hex", "--model", "Plenara Dirix S61 MK2", "--serial", "VOZ2-CUBASE",
                                         "--feature", user_data(0)], env=environment, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        unit = Lines(unit_process.stdout)
        agent_socket = pipe_room.socket_path(folder, AGENT_DAW_SOCKET)
        wait_for(lambda: os.path.exists(agent_socket), "the unit's DAW port did not appear", seconds=20)
        wait_for(lambda: MIDI_CONTROL_MODE in page_modes(unit), "the MIDI-control page was not shown")
        heard = LoopbackMidiReader(agent_socket)

        host_process = subprocess.Popen([remotehost, "--transcript", transcript_path, module, script_path],
                                        env=environment, stdin=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        host = Lines(host_process.stderr)

        def go_on(step):
            wait_for(lambda: any(step in line for line in host.lines), "remotehost did not reach %s: %r" %
                     (step, host.lines), seconds=20)
            host_process.stdin.write("\n")
            host_process.stdin.flush()

        plugin_socket = pipe_room.socket_path(folder, PLUGIN_SOCKET)
        wait_for(lambda: os.path.exists(plugin_socket), "the plug-in's port did not appear", seconds=20)
        relay = Relay(plugin_socket, agent_socket)
        go_on("relay")

        wait_for(lambda: any(step_line.find("activated") >= 0 for step_line in host.lines), "no activation")
        wait_for(lambda: latest_led(unit, 37) == 124, "the Cubase mixer page's LED 37 is not lit: %r" %
                 latest_led(unit, 37))
        print("activation: the Cubase client and its mixer page (LED 37 dim)")
        go_on("activated")

        wait_for(lambda: any("play" in line for line in host.lines), "no play step")
        wait_for(lambda: latest_led(unit, 29) == 126, "LED 29 is not lit: %r" % latest_led(unit, 29))
        print("\"Play LED\" 1: LED 29 lit")

        # The buttons' control changes, held against the bindings of remotehost's transcript once it is written:
        # while Cubase plays, button 12 restarts.
        heard.read()
        answered = {}

        def press(step, button, count):
            unit_process.stdin.write("button %d 1\nbutton %d 0\n" % (button, button))
            unit_process.stdin.flush()
            answers = []
            wait_for(lambda: answers.extend(heard.read()) or len(answers) >= count, "no answer to button %d" % button)
            time.sleep(0.1)
            answers.extend(heard.read())
            answered[(step, button)] = answers

        expected = {("play", 12): ["Restart"], ("stopped", 12): ["Play"], ("stopped", 16): ["Stop"],
                    ("stopped", 17): ["Record"], ("stopped", 19): ["Shift", "Stop", "Shift"]}
        press("play", 12, 1)
        go_on("play")
        wait_for(lambda: any("buttons" in line for line in host.lines), "no buttons step")
        wait_for(lambda: latest_led(unit, 29) == 124, "LED 29 is still bright: %r" % latest_led(unit, 29))
        for (step, button), elements in expected.items():
            if step == "stopped":
                press(step, button, len(elements))
        go_on("buttons")

        wait_for(lambda: any("mixer" in line for line in host.lines), "no mixer step")
        unit_process.stdin.write("button 32 1\nbutton 32 0\n")
        unit_process.stdin.flush()
        wait_for(lambda: page_modes(unit)[-1:] == [MIXER_MODE], "button 32 did not show the mixer page: %r" %
                 page_modes(unit)[-3:])
        wait_for(lambda: latest_led(unit, 37) == 126, "the mixer page's LED 37 is not bright")
        print("button 32: the Cubase mixer page")
        go_on("mixer")

        wait_for(lambda: any("deactivated" in line for line in host.lines), "no deactivation")
        wait_for(lambda: page_modes(unit)[-1:] == [MIDI_CONTROL_MODE], "the MIDI-control page did not come back: %r"
                 % page_modes(unit)[-3:])
        wait_for(lambda: latest_led(unit, 37) == 0, "the mixer page's LED 37 stayed")
        print("deactivation: the client and its page went, the MIDI-control page is back")
        go_on("deactivated")
        check(host_process.wait(timeout=20) == 0, "remotehost failed: %r" % host.lines)
        with open(transcript_path) as transcript_file:
            transcript = transcript_file.read()
        bindings = {name: int(number) for name, number in
                    re.findall(r'declareElement "([^"]+)" B0 15 (\d+) ', transcript)}
        for (step, button), elements in expected.items():
            wanted = [bytes([0xBF, bindings[name], 0x7F]) for name in elements]
            got = answered[(step, button)]
            check(got == wanted, "button %d (%s) sent %r, the bindings of %r are %r" %
                  (button, step, [a.hex() for a in got], elements, [w.hex() for w in wanted]))
        print("buttons 12, 16, 17, 19: the control changes of \"Play\" (\"Restart\" while playing), \"Stop\", "
              "\"Record\", \"Shift\" + \"Stop\"")
        check(relay.carried > 0, "nothing was relayed")

        unit_process.stdin.write("unplug\n")
        unit_process.stdin.flush()
        check(unit_process.wait(timeout=10) == 0, "ovsim failed")
        check(agent.poll() is None, "the agent ended")
    finally:
        if relay is not None:
            relay.stop()
        if heard is not None:
            heard.close()
        for process in (host_process, unit_process):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
        status = simulated_service.stop_service(agent)
    check(status == 0, "the agent ended with %d" % status)


def main():
    if len(sys.argv) != 5:
        print("usage: agent_cubase_end_to_end.py <dawlink> <ovsim> <remotehost> <S-series module>", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="ovagentcubase-") as root:
        run(*sys.argv[1:5], root)
    print("agent Cubase end to end: activation, play LED, button bindings, mixer page, deactivation")
    return 0


if __name__ == "__main__":
    sys.exit(main())

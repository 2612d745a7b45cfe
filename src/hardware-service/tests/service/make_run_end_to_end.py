#!/usr/bin/env python3
"""`make run`'s main job as a user sees it: scripts/run-main starts the service with a simulated Brakka MK2, and the
agent beside it (each service on its own main port and device bus), and shows, in its own output, what the service
writes to the unit (each line after "unit:") and the MIDI it sends (after "midi:"). The sleeping unit's screens and
settings appear at once; the V-OZ2 keyboard's shift+32 makes an accessibility client of the agent hear "Accessibility
On"; shift+9 draws the instance page; shift+8 and a knob send MIDI. Ctrl-C (SIGINT to the script) ends the services
and their helpers.

Arguments: the run-main script and the build folder that holds bin/devicehost, bin/dawlink, bin/ovsim and
bin/ovmidimon."""

import os
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pipe_room  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "tests", "support", "python"))
from end_to_end import check, wait_for  # noqa: E402
from pipe_client import message_id, one_shot  # noqa: E402
from png_pixels import colours_of  # noqa: E402

SPEECH_LISTENER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Dawlink", "service", "tests",
                               "data", "speech_listener.py")


class Output:
    """Every line the script prints, read on a thread."""

    def __init__(self, stream):
        self.lines = []
        self.times = []
        self.began = time.monotonic()
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.reader.start()

    def _read(self, stream):
        for line in stream:
            with self.lock:
                self.lines.append(line.rstrip("\n"))
                self.times.append(time.monotonic() - self.began)

    def within(self, seconds):
        with self.lock:
            return [line for line, at in zip(self.lines, self.times) if at < seconds]

    def tagged(self, tag, since=0):
        with self.lock:
            return [line[len(tag) + 2:] for line in self.lines[since:] if line.startswith(tag + ": ")]

    def count(self):
        with self.lock:
            return len(self.lines)

    def head(self, n=12):
        with self.lock:
            return self.lines[:n]


def brief(lines, start):
    """ovsim's brief lines of one kind of write ("screen 0: rows", "settings f8:")."""
    return [line for line in lines if line.startswith(start)]


# What a terminal shows of `make run` in its first 30 s: fewer lines than this, none longer than LONGEST.
FIRST_LINES = 80
FIRST_SECONDS = 30
LONGEST = 160


def run(script, build, root):
    pipes = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(pipes, [], ["OVHWMainHandler", "OVDeviceBus", "ovsim.BrakkaMK2.midiport",
                                                  "com.orvanta.Dawlink", "OVDeviceBus.Dawlink"])
    environment = dict(os.environ, OV_PIPE_DIR=pipes, OV_COMMONFILES_DIR=os.path.join(root, "common"),
                       XDG_STATE_HOME=os.path.join(root, "state"), XDG_CONFIG_HOME=os.path.join(root, "config"),
                       OV_SETTINGS_DIR=os.path.join(root, "settings"),
                       OV_PROGRAMDATA_DIR=os.path.join(root, "programdata"))
    run_main = subprocess.Popen(["bash", script, build], env=environment, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, start_new_session=True)
    output = Output(run_main.stdout)
    commands = os.path.join(pipes, "ovsim.in")
    try:
        # The sleeping unit: the sleep pictures on both screens and the dimmed backlight.
        wait_for(lambda: any(line.startswith("plugged ") for line in output.tagged("unit")),
                 lambda: "no 'unit: plugged' line: %r" % output.head(), seconds=30)
        for start in ("screen 0: rows 0-63 updated", "screen 1: rows 0-63 updated", "settings f8: 256x64"):
            wait_for(lambda: brief(output.tagged("unit"), start),
                     lambda: "no 'unit: %s' line: %r" % (start, output.head(60)), seconds=30)
        # Each screen's picture is a PNG file that a person can open, its path told once: the unit's grey screens,
        # and the keyboard's colour screens, which the agent draws with HID reports (ovsim plugs no class interface).
        for tag, screen in (("unit", 0), ("unit", 1), ("keyboard", 0), ("keyboard", 1)):
            told = "screen %d: its picture is " % screen
            wait_for(lambda: brief(output.tagged(tag), told) or brief(output.tagged(tag), "screen %d: cannot" % screen),
                     lambda: "no picture of the %s's screen %d: %r" % (tag, screen, output.tagged(tag)), seconds=30)
            check(brief(output.tagged(tag), told), "the %s's screen %d: %r" % (tag, screen, output.tagged(tag)))
            check(len(brief(output.tagged(tag), "screen %d: " % screen + "its picture")) == 1,
                  "the %s's screen %d's picture told more than once" % (tag, screen))
            picture = brief(output.tagged(tag), told)[0].split()[5]
            check(len(colours_of(picture)) > 1, "the %s's screen %d shows one colour: %s" % (tag, screen, picture))

        def say(*lines):
            with open(commands, "w") as pipe:
                pipe.write("".join(line + "\n" for line in lines))

        # The agent beside the service, on its own main port and its own device bus, says where; each service
        # answers as itself.
        for port, service in (("OVHWMainHandler", "Devicehost"), ("com.orvanta.Dawlink", "Dawlink")):
            line = "%s listens on %s" % (service, os.path.join(pipes, port))
            check(any(printed.startswith(line) for printed in output.head(20)), "no line %r: %r" % (line, output.head()))
        for name in ("OVDeviceBus", "OVDeviceBus.Dawlink", "com.orvanta.Dawlink"):
            wait_for(lambda: os.path.exists(os.path.join(pipes, name)), "no pipe %s" % name)
        # The V-OZ2 keyboard plugs into the agent's bus, and run-main says how to play it and link a DAW peer.
        wait_for(lambda: any(line.startswith("plugged ") for line in output.tagged("keyboard")),
                 lambda: "no 'keyboard: plugged' line: %r" % output.head(60), seconds=30)
        for told in ("Plenara Dirix DAW - 1", "oscdump -L 7576", "oscsend 127.0.0.1 7575 /script/pong"):
            check(any(told in printed for printed in output.head(80)), "run-main did not tell %r" % told)
        for port, version in (("OVHWMainHandler", 0x20802), ("com.orvanta.Dawlink", 0x10C2C)):
            reply = one_shot(os.path.join(pipes, port), struct.pack("<I", message_id("SgV")))
            check(struct.unpack("<II", reply) == (version, 3), "%s answered 'SgV' with %r" % (port, reply))

        # The V-OZ2 keyboard's shift+32 switches the agent's spoken feedback on: an accessibility client ('Au') of
        # the agent hears "Accessibility On".
        # Its buttons count once the agent has opened it and sent its key zones (report 0xA4).
        wait_for(lambda: brief(output.tagged("keyboard"), "report a4: "),
                 lambda: "the agent did not start the keyboard: %r" % output.tagged("keyboard")[:5], seconds=30)
        listener = subprocess.Popen([sys.executable, SPEECH_LISTENER, os.path.join(pipes, "com.orvanta.Dawlink"),
                                     pipes, "1"], stdout=subprocess.PIPE, text=True)
        try:
            check(listener.stdout.readline().strip() == "ready", "the accessibility client did not attach")
            with open(os.path.join(pipes, "ovsim.keyboard.in"), "w") as keyboard:
                keyboard.write("button 15 1\nbutton 32 1\nbutton 32 0\nbutton 15 0\n")
            spoken = listener.stdout.readline().split()
            check(len(spoken) == 3 and bytes.fromhex(spoken[2]).decode() == "Accessibility On",
                  "after shift+32 the accessibility client heard %r" % spoken)
            check(listener.wait(timeout=20) == 0, "the accessibility client failed")
        finally:
            if listener.poll() is None:
                listener.kill()
                listener.wait()

        # Shift+9: the instance page is drawn anew.
        mark = output.count()
        say("button 39 1", "button 9 1", "button 9 0", "button 39 0")
        wait_for(lambda: brief(output.tagged("unit", mark), "screen 0: rows"), lambda: "shift+9 showed no screen report",
                 seconds=30)
        # Shift+8 and knob 1: the MIDI mapping's control changes reach the monitor.
        say("button 39 1", "button 8 1", "button 8 0", "button 39 0", "sleep 500", "knob 0 200")
        wait_for(lambda: output.tagged("midi"), lambda: "no 'midi:' line after shift+8 and a knob: %r" % output.head(40),
                 seconds=30)
        # The terminal is read over the whole first span, as a user sees it: what the played changes and the
        # services' later reports add comes in too. The output's end (run-main gone) ends the wait early.
        output.reader.join(timeout=max(0.0, FIRST_SECONDS - (time.monotonic() - output.began)))
    finally:
        if run_main.poll() is None:
            run_main.send_signal(signal.SIGINT)
            try:
                run_main.wait(timeout=30)
            except subprocess.TimeoutExpired:
                os.killpg(run_main.pid, signal.SIGKILL)
                run_main.wait()
    # Ctrl-C ended the service, and its helpers went with it.
    output.reader.join(timeout=30)
    check(not output.reader.is_alive(), "a helper outlived run-main and holds its output open")
    # The terminal stays readable: the header, the units' brief lines and the MIDI, the played changes included.
    first = output.within(FIRST_SECONDS)
    check(len(first) < FIRST_LINES, "%d lines in the first %d s: %r" % (len(first), FIRST_SECONDS, first))
    # A line's length as a user sees it: the scratch folder where a user's runtime folder stands, the build where
    # `make run` names it, so that the figure does not depend on where the checkout and the test's folder are.
    long_lines = [line for line in output.within(1e9)
                  if len(line.replace(root, "/run/user/1000").replace(build, "build")) > LONGEST]
    check(not long_lines, "lines longer than %d characters: %r" % (LONGEST, long_lines))
    return len(first)


def main():
    script, build = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="ov-make-run-") as root:
        lines = run(script, os.path.abspath(build), root)
    print("ok: %d lines in the first %d s" % (lines, FIRST_SECONDS))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""End to end on the simulated device bus: a small host discovers and opens what ovsim plugs in.

A HID model and a class-driver device: input reports and driver events reach the host, ovsim prints the host's
writes, and ovsim killed while a write waits ends in a reported removal on the host.

Usage: ovsim_end_to_end.py <ovsim> <ovsim_testhost>
"""

import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pipe_room  # noqa: E402


class Program:
    """A child process whose output lines are collected on a thread."""

    def __init__(self, name, args, env):
        self.name = name
        self.lines = queue.Queue()
        self.seen = []
        self.process = subprocess.Popen(args, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True, bufsize=1)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def expect(self, prefix, timeout=10.0):
        """The first line (not yet taken) that starts with prefix; fails after the time-out."""
        for line in self.seen:
            if line.startswith(prefix):
                self.seen.remove(line)
                return line
        deadline = time.monotonic() + timeout
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise AssertionError(f"{self.name}: no line starting with {prefix!r}; saw {self.seen!r}")
            try:
                line = self.lines.get(timeout=remaining)
            except queue.Empty:
                continue
            if line.startswith(prefix):
                return line
            self.seen.append(line)

    def stop(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.close()
            except OSError:
                pass
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def start_test_host(testhost, root, programs, model="Brakka MK3"):
    """The simulated bus's environment (a pipe folder under root) and the test host listening on it, added to
    programs so that the caller stops it; skips where the folder cannot hold the bus socket."""
    pipes = os.path.join(root, "pipes")
    pipe_room.skip_unless_sockets_fit(pipes, ["OVDeviceBus"])
    os.mkdir(pipes, 0o700)
    env = dict(os.environ, OV_PIPE_DIR=pipes)
    host = Program("host", [testhost, model], env)
    programs.append(host)
    host.expect("listening ")
    return env, host


def main():
    ovsim, testhost = sys.argv[1], sys.argv[2]
    root = tempfile.mkdtemp(prefix="ovsim-e2e-")
    programs = []
    try:
        env, host = start_test_host(testhost, root, programs)

        # A HID model: the host opens it, its input reports reach the host, and ovsim prints the host's writes.
        hid = Program("ovsim hid", [ovsim, "--hex", "--model", "Brakka MK3", "--interface", "hid", "--serial", "E2EHID"], env)
        programs.append(hid)
        path = hid.expect("plugged ").split(" ", 1)[1]
        assert host.expect("arrival ") == "arrival " + path
        assert host.expect("opened ") == "opened Brakka MK3 E2EHID"
        written = hid.expect("write report 80 01 02 03")
        assert len(written.split()) == 2 + 63, written  # padded to the longest output report (0x80 of 62 bytes)
        hid.send("report 01 0a 0b 0c")
        host.expect("report 01 0a 0b 0c")
        # Its controls in report 1 of 42 bytes, its pads as report-2 entries: a hit on at the level, then a hit off.
        hid.send("button 1 1")
        report = host.expect("report 01 ").split()[1:]
        assert len(report) == 42 and report[1] == "02", report
        hid.send("knob 7 5")
        report = host.expect("report 01 ").split()[1:]
        assert report[26:28] == ["05", "00"], report
        hid.send("pad 5 4095 0")
        report = host.expect("report 02 ").split()[1:]
        assert len(report) == 64 and report[1:5] == ["05", "1f", "ff", "00"], report
        report = host.expect("report 02 ").split()[1:]
        assert report[1:4] == ["05", "30", "00"], report
        hid.expect("struck pad 5")

        # The small groove box: 41 buttons and the encoder in report 1 of 14 bytes, no knobs.
        quill = Program("ovsim quill", [ovsim, "--hex", "--model", "Brakka Quill MK3", "--serial", "E2EQ3"], env)
        programs.append(quill)
        quill.expect("plugged ")
        assert host.expect("opened ") == "opened Brakka Quill MK3 E2EQ3"
        quill.send("button 40 1")
        report = host.expect("report 01 ").split()[1:]
        assert len(report) == 14 and report[6] == "01", report
        quill.send("encoder 2")
        host.expect("report 01 ")
        report = host.expect("report 01 ").split()[1:]
        assert report[7] == "02", report
        quill.send("knob 0 5")
        quill.expect("bad knob command")
        quill.send("unplug")
        quill.expect("unplugged")

        # The keyboards: report 1 in each model's layout (the A's pedal button, the second generation's encoder, both
        # with the root key 48), and a feature report preset before the plug, read by the host at open. Unasked,
        # ovsim plugs these keyboards into the agent's bus: the test host listens on the common one.
        bus = pipe_room.socket_path(env["OV_PIPE_DIR"], "OVDeviceBus")
        user = "d0" + "01001811" + "03" + "ff" * 27
        keyboard = Program("ovsim keyboard", [ovsim, "--hex", "--model", "Plenara Dirix A49", "--serial", "E2EKBD",
                                              "--socket", bus, "--feature", user], env)
        programs.append(keyboard)
        keyboard.expect("plugged ")
        assert host.expect("opened Plenara Dirix A49") == "opened Plenara Dirix A49 E2EKBD"
        feature = host.expect("feature d0 ")
        assert feature == "feature " + " ".join(user[i:i + 2] for i in range(0, len(user), 2)), feature
        keyboard.send("button 34 1")
        report = host.expect("report 01 ").split()[1:]
        assert len(report) == 30 and report[5] == "04" and report[29] == "30", report
        keyboard.send("unplug")
        keyboard.expect("unplugged")
        second = Program("ovsim keyboard 2", [ovsim, "--hex", "--model", "Plenara Dirix S61 MK2", "--serial", "E2EMK2",
                                               "--socket", bus], env)
        programs.append(second)
        second.expect("plugged ")
        host.expect("opened Plenara Dirix S61 MK2 E2EMK2")
        second.send("encoder 1")
        report = host.expect("report 01 ").split()[1:]
        assert len(report) == 32 and report[30] == "01" and report[31] == "30", report
        second.send("unplug")
        second.expect("unplugged")

        # A class-driver device: a bulk write reaches ovsim, driver events reach the host.
        drv = Program("ovsim class", [ovsim, "--hex", "--model", "bc3", "--interface", "class", "--serial", "E2EDRV"], env)
        programs.append(drv)
        drv_path = drv.expect("plugged ").split(" ", 1)[1]
        assert host.expect("arrival " + drv_path)
        drv.expect("write ioctl 80892880 de ad be ef")
        host.expect("bulk ok")
        drv.send("event bd 11 22")
        drv.send("event 06 00 01 f8")
        host.expect("display 11 22")
        host.expect("event 06 00 01 f8")

        # ovsim killed while the host's write waits: the write fails and the host reports the removal.
        hid.send("hold-writes")
        hid.expect("held report")
        hid.process.kill()
        hid.process.wait()
        host.expect("removal " + path)
        host.expect("wrote failed")

        # Unplugged on request: reported as a removal too.
        drv.send("unplug")
        drv.expect("unplugged")
        host.expect("removal " + drv_path)
        print("ovsim end to end: ok")
        return 0
    finally:
        for program in reversed(programs):
            program.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

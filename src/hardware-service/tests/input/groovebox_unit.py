"""A simulated groove box (a Brakka MK2 unless another model is named) for the end-to-end scripts: one ovsim process
per interface of the unit, every line it prints kept, and what the host's writes to the unit show (LED and screen
reports, the backlight)."""

import os
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "tests", "support", "python"))
from end_to_end import wait_for  # noqa: E402

LED_REPORTS = (0x80, 0x81, 0x82)
SCREEN_REPORTS = (0xE0, 0xE1)  # the left and right screen's pixel reports, one per band of 8 rows
SETTINGS_REPORT = 0xF8  # the first screen's settings; byte 8 is the backlight of both
BACKLIGHT_BYTE = 8
ASLEEP_BACKLIGHT = 5


class Simulator:
    """One ovsim process plugging one interface of the unit; every line it prints is kept, from the first (the
    service may write to the unit before ovsim says that it plugged it)."""

    def __init__(self, ovsim, environment, serial, *arguments, model="Brakka MK2"):
        self.process = subprocess.Popen([ovsim, "--hex", "--model", model, "--serial", serial, *arguments],
                                        env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.lines = []
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        wait_for(lambda: any(line.startswith("plugged ") for line in self.snapshot()), "ovsim did not plug %r" % (arguments,))

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def snapshot(self):
        with self.lock:
            return list(self.lines)

    def writes(self, since=0):
        """The host's writes after the first `since` lines: (kind, bytes)."""
        found = []
        for line in self.snapshot()[since:]:
            parts = line.split()
            if len(parts) >= 3 and parts[0] == "write" and parts[1] in ("report", "feature"):
                found.append((parts[1], bytes(int(b, 16) for b in parts[2:])))
        return found

    def ioctls(self, request_code, since=0):
        """The input bytes of the host's I/O controls with the code after the first `since` lines."""
        found = []
        for line in self.snapshot()[since:]:
            parts = line.split()
            if len(parts) >= 3 and parts[:2] == ["write", "ioctl"] and int(parts[2], 16) == request_code:
                found.append(bytes(int(b, 16) for b in parts[3:]))
        return found

    def say(self, *lines):
        for line in lines:
            self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def screen_reports(writes):
    return [data for kind, data in writes if kind == "report" and data and data[0] in SCREEN_REPORTS]


def backlights(writes):
    return [data[BACKLIGHT_BYTE] for kind, data in writes
            if kind == "feature" and len(data) > BACKLIGHT_BYTE and data[0] == SETTINGS_REPORT]


def last_led_reports(writes):
    last = {}
    for kind, data in writes:
        if kind == "report" and data and data[0] in LED_REPORTS:
            last[data[0]] = data
    return last


def both_screens_drawn(writes):
    reports = screen_reports(writes)
    return all(sum(1 for data in reports if data[0] == screen) >= 8 for screen in SCREEN_REPORTS)


def asleep(writes):
    """The unit shows the service's sleep state: both screens drawn and the backlight dimmed."""
    return both_screens_drawn(writes) and ASLEEP_BACKLIGHT in backlights(writes)


def shift_and(button):
    return ("button 39 1", "sleep 50", "button %d 1" % button, "sleep 50", "button %d 0" % button, "button 39 0")

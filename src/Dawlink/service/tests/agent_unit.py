"""One simulated unit of the agent's end-to-end scripts (standard library only): an ovsim process plugged into the
agent's device bus, fed commands on its standard input, with every line it prints kept ("write report <id> <hex>"
for each output report the agent writes)."""

import os
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "tests", "support",
                                "python"))
from end_to_end import check  # noqa: E402


class SimulatedUnit:
    """ovsim with the model and serial (and any further ovsim arguments)."""

    def __init__(self, ovsim, environment, model, serial, *arguments):
        self.lines = []
        self.lock = threading.Lock()
        self.process = subprocess.Popen([ovsim, "--hex", "--model", model, "--serial", serial, *arguments], env=environment,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def mark(self):
        """The number of lines printed so far, for writes(since=...)."""
        with self.lock:
            return len(self.lines)

    def writes(self, report_id, since=0):
        """The bytes (after the id) of every output report of that id the agent wrote, from line since on."""
        prefix = "write report %02x " % report_id
        with self.lock:
            return [bytes.fromhex(line[len(prefix):]) for line in self.lines[since:] if line.startswith(prefix)]

    def last(self, report_id):
        """The last output report of that id (after the id); empty before any."""
        reports = self.writes(report_id)
        return reports[-1] if reports else b""

    def send(self, *lines):
        self.process.stdin.write("".join(line + "\n" for line in lines))
        self.process.stdin.flush()

    def unplug(self):
        self.send("unplug")
        check(self.process.wait(timeout=10) == 0, "ovsim failed")
        self.reader.join(timeout=10)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

"""A room for the agent program in its end-to-end scripts (standard library only): private pipe, settings and state
folders, a service manager's notification socket that collects the program's notices, and the program started and
stopped in it."""

import os
import socket
import struct
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "hardware-service", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support", "python"))
import pipe_room  # noqa: E402
from end_to_end import check, wait_for  # noqa: E402
from pipe_client import message_id, one_shot  # noqa: E402

AGENT_PORT = "com.orvanta.Dawlink"
NO_PORT_TEXT = "Couldn't create connection port. Is the service already running?"


class Notices:
    """The service manager's end of systemd's notify protocol: an abstract datagram socket whose name goes to the
    program in NOTIFY_SOCKET; every notice received is kept."""

    def __init__(self):
        self.address = "@ovagent-%d-%s" % (os.getpid(), os.urandom(4).hex())
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.socket.bind("\0" + self.address[1:])
        self.socket.settimeout(0.1)
        self.lock = threading.Lock()
        self.received = []
        self.open = True
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while self.open:
            try:
                data = self.socket.recv(4096)
            except socket.timeout:
                continue
            except OSError:
                return
            with self.lock:
                self.received.append(data.decode("utf-8", "replace"))

    def has(self, assignment):
        with self.lock:
            return any(assignment in notice.split("\n") for notice in self.received)

    def close(self):
        self.open = False
        self.reader.join(timeout=5)
        self.socket.close()


class Room:
    """Private folders for one agent (and whatever runs beside it)."""

    def __init__(self, root):
        self.root = root
        self.pipes = os.path.join(root, "pipes")
        os.mkdir(self.pipes, 0o700)
        # The program data too: the agent keeps its keyboards' settings folder there ("Plenara Dirix"), which it
        # would otherwise make in the machine's folder.
        self.environment = dict(os.environ, OV_PIPE_DIR=self.pipes, OV_SETTINGS_DIR=os.path.join(root, "settings"),
                                OV_PROGRAMDATA_DIR=os.path.join(root, "programdata"),
                                XDG_STATE_HOME=os.path.join(root, "state"),
                                XDG_CONFIG_HOME=os.path.join(root, "config"))
        self.environment.pop("NOTIFY_SOCKET", None)

    def socket(self, name):
        return pipe_room.socket_path(self.pipes, name)

    def main_port(self):
        return self.socket(AGENT_PORT)

    def start(self, program, notices=None, **popen):
        environment = dict(self.environment)
        if notices is not None:
            environment["NOTIFY_SOCKET"] = notices.address
        return subprocess.Popen([program], env=environment, stdin=subprocess.DEVNULL, **popen)

    def wait_for_main_port(self, agent):
        wait_for(lambda: os.path.exists(self.main_port()) or agent.poll() is not None, "the main port did not appear")
        check(agent.poll() is None, "the agent ended early with %s" % agent.poll())

    def version(self):
        """The agent's answer to 'SgV' (id only, protocol 3), as raw bytes."""
        return one_shot(self.main_port(), struct.pack("<I", message_id("SgV")))


def run_in_room(prefix, body):
    """Runs body(room) in a fresh room; the folders go afterwards."""
    with tempfile.TemporaryDirectory(prefix=prefix) as root:
        room = Room(root)
        pipe_room.skip_unless_sockets_fit(room.pipes, [AGENT_PORT, "OVHWMainHandler", "OVHWS0001AccessibilityRequest"])
        body(room)


def stop(process, seconds=10):
    """SIGTERM, then the exit status (killed after the deadline)."""
    if process.poll() is None:
        process.terminate()
    try:
        return process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise AssertionError("the program did not end within %d s of SIGTERM" % seconds)


"""Live's side of the agent's Live link in the end-to-end scripts: the port pairs on 127.0.0.1, a liblo peer that
keeps what the agent sends and may answer it, the network namespace the scripts run in, and their common main.

Every agent with a groove-box controller binds 7579, so other runs of the agent on this machine (other tests, `make
run`) would take the ports or ping a script's peer: where unshare(1) can make a network namespace, a script runs
itself again in a fresh one with its own loopback. Without one it runs beside the rest and is skipped when one of
the ports 7575-7580 is taken by another program. Skipped too when liblo's Python module or tools are missing."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "tests", "support",
                                "python"))
from end_to_end import wait_for  # noqa: E402

SKIP = 77
LOOPBACK = "127.0.0.1"
KEYBOARD = (7575, 7576)    # the agent receives on the first and sends to the second
GROOVE_BOX = (7579, 7580)
NAMESPACE_MARK = "OV_LIVE_TEST_NAMESPACE"


def skip(reason):
    print("skipped: " + reason)
    sys.exit(SKIP)


def run_in_own_network(script):
    """Runs the script again in a new network namespace with its loopback up: its exit status, or None when no
    namespace can be made (or this already is the run inside one)."""
    if os.environ.get(NAMESPACE_MARK) or shutil.which("unshare") is None or shutil.which("ip") is None:
        return None
    for options in (["-n"], ["-r", "-n"]) if os.geteuid() != 0 else (["-n"],):
        probe = subprocess.run(["unshare"] + options + ["ip", "link", "set", "lo", "up"], capture_output=True)
        if probe.returncode == 0:
            environment = dict(os.environ, **{NAMESPACE_MARK: "1"})
            command = ["unshare"] + options + ["sh", "-c", 'ip link set lo up && exec "$0" "$@"', sys.executable,
                                                os.path.abspath(script)] + sys.argv[1:]
            return subprocess.run(command, env=environment).returncode
    return None


def taken_ports():
    taken = []
    for port in range(7575, 7581):
        probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            probe.bind((LOOPBACK, port))
        except OSError:
            taken.append(port)
        finally:
            probe.close()
    return taken


class Script:
    """Live's side of one port pair: a liblo server on the agent's send port that keeps every message with its
    arrival time, and sends to the agent's receive port. answer(path, reply) makes it answer a message of that
    address itself: reply(script, args) runs on the peer's receive thread."""

    def __init__(self, liblo, ports):
        self.liblo = liblo
        self.receive_port, self.send_port = ports
        self.server = liblo.Server(self.send_port)
        self.server.add_method(None, None, self._keep)
        self.lock = threading.Lock()
        self.messages = []
        self.answers = {}
        self.running = True
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def answer(self, path, reply):
        with self.lock:
            self.answers[path] = reply

    def _keep(self, path, args, types, source):
        with self.lock:
            self.messages.append((time.monotonic(), path, types, tuple(args)))
            reply = self.answers.get(path)
        if reply is not None:
            reply(self, tuple(args))

    def _serve(self):
        while self.running:
            self.server.recv(20)

    def send(self, path, *args):
        self.liblo.send((LOOPBACK, self.receive_port), path, *args)

    def received(self, path=None, since=0):
        """(arrival, path, types, args) of every message kept, from number `since` on (see mark)."""
        with self.lock:
            return [m for m in self.messages[since:] if path is None or m[1] == path]

    def arguments(self, path, since=0):
        return [args for _, _, _, args in self.received(path, since)]

    def mark(self):
        with self.lock:
            return len(self.messages)

    def count(self, path):
        return len(self.received(path))

    def close(self):
        self.running = False
        self.thread.join(timeout=5)
        self.server.free()


def send_raw(port, data):
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        sender.sendto(data, (LOOPBACK, port))
    finally:
        sender.close()


def osc_string(text):
    data = text.encode("ascii") + b"\0"
    return data + b"\0" * (-len(data) % 4)


def link(script, name):
    """A pong links: the client's "/script/init" and the open device's."""
    before = script.count("/script/init")
    script.send("/script/pong")
    wait_for(lambda: script.count("/script/init") >= before + 2, "%s: no second \"/script/init\" after the pong: %r"
             % (name, script.received("/script/init")))


def main(script, prefix, run, done, tools=False):
    """<script> <dawlink> <ovsim>: run(dawlink, ovsim, liblo, root) in a scratch folder, in a network namespace of
    its own where one can be made; prints done. tools: liblo's oscsend and oscdump are needed too."""
    name = os.path.basename(script)
    if len(sys.argv) != 3:
        print("usage: %s <dawlink> <ovsim>" % name, file=sys.stderr)
        return 2
    try:
        import liblo
    except ImportError:
        skip("Python's liblo module (python3-liblo) is not installed")
    if tools and (shutil.which("oscsend") is None or shutil.which("oscdump") is None):
        skip("liblo's oscsend and oscdump (liblo-tools) are not installed")
    status = run_in_own_network(script)
    if status is not None:
        return status
    taken = taken_ports()
    if taken:
        skip("port(s) %s of 127.0.0.1 are taken by another program" % ", ".join(map(str, taken)))
    if os.environ.get(NAMESPACE_MARK):
        print("in a network namespace of its own")
    with tempfile.TemporaryDirectory(prefix=prefix) as root:
        run(sys.argv[1], sys.argv[2], liblo, root)
    print(done)
    return 0

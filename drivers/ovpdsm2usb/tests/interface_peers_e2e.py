#!/usr/bin/env python3
"""End to end: a peer that opens hundreds of connections to the driver's interface socket, and sends the largest
frames a request may have, costs the driver a bounded amount of memory, and the memory goes back when they close.

  interface_peers_e2e.py DRIVER

Starts DRIVER --simulate in a private pipe folder. Four processes of this user open 100 connections each (400 in
all): the driver takes 16 of each process and 32 of the user, answers every other open with
STATUS_INSUFFICIENT_RESOURCES, and the connections it took keep working. Prints the driver's resident memory before,
with the connections open, after large frames and after all closed.
"""

import os
import socket
import struct
import subprocess
import sys
import tempfile
import time

PER_PROCESS = 16
PER_USER = 32
PROCESSES = 4
CONNECTIONS_PER_PROCESS = 100
STATUS_SUCCESS = 0
STATUS_INSUFFICIENT_RESOURCES = 0xC000009A
GET_INFO = 0x80892804  # answers 12 bytes of device information
MAX_REQUEST_FRAME = 8 * 1024 * 1024
# Above the driver's own size with the connections it may hold (a thread, a 64 KiB staging buffer and a small frame
# buffer each): what 400 connections cost before the caps was over 3 GB.
OPEN_GROWTH_LIMIT_KB = 16 * 1024
# Once every connection closed, the driver returns to its starting size give or take this.
CLOSED_GROWTH_LIMIT_KB = 8 * 1024
DEADLINE = 30.0

failures = []


def check(what, condition, detail=""):
    if not condition:
        failures.append("%s %s" % (what, detail))
        print("FAIL: %s %s" % (what, detail))


def status_value(pid, name):
    """A number of /proc/<pid>/status ("VmRSS" in kB, "Threads"); -1 when missing."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return -1


def resident_kb(pid):
    return status_value(pid, "VmRSS")


def thread_count(pid):
    return status_value(pid, "Threads")


def is_sanitized(pid):
    """An instrumented build keeps freed memory in quarantine: its figures are printed, not bounded."""
    with open("/proc/%d/maps" % pid) as maps:
        return any("libasan" in line or "libtsan" in line for line in maps)


def read_exactly(connection, count):
    data = b""
    while len(data) < count:
        chunk = connection.recv(count - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def send_frame(connection, payload):
    connection.sendall(struct.pack("<I", len(payload)) + payload)


def read_frame(connection):
    header = read_exactly(connection, 4)
    if header is None:
        return None
    return read_exactly(connection, struct.unpack("<I", header)[0])


def open_connection(path):
    """A connection that sent its open frame, and the status its answer carries (None: no answer)."""
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.settimeout(DEADLINE)
    connection.connect(path)
    try:
        # A refused open is answered at once: the driver may have closed before the open frame is sent.
        send_frame(connection, bytes([1, 8, 0, 0]))  # open, 64-bit caller, no file name
    except OSError:
        pass
    try:
        answer = read_frame(connection)
    except OSError:
        answer = None
    if answer is None or len(answer) != 5 or answer[0] != 2:
        return connection, None
    return connection, struct.unpack_from("<I", answer, 1)[0]


def request(connection, ident, code, output_capacity, data=b""):
    send_frame(connection, struct.pack("<BIIIB", 3, ident, code, output_capacity, 0) + data)
    answer = read_frame(connection)
    if answer is None or answer[0] != 4:
        return None
    return struct.unpack_from("<I", answer, 5)[0]


def open_many(path, count):
    """Opens count connections; answers the taken ones and the statuses of all."""
    taken, statuses = [], []
    for _ in range(count):
        connection, status = open_connection(path)
        statuses.append(status)
        if status == STATUS_SUCCESS:
            taken.append(connection)
        else:
            connection.close()
    return taken, statuses


def peer_process(path, report, release):
    """A forked peer: opens its connections, reports their statuses, holds them until released."""
    taken, statuses = open_many(path, CONNECTIONS_PER_PROCESS)
    working = all(request(c, 1, GET_INFO, 12) == STATUS_SUCCESS for c in taken)
    os.write(report, ("%d %d %d\n" % (len(taken), statuses.count(STATUS_INSUFFICIENT_RESOURCES),
                                      int(working))).encode())
    os.read(release, 1)
    for connection in taken:
        connection.close()
    os._exit(0)


def wait_until(condition, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def socket_in(folder):
    for name in os.listdir(folder):
        if name.startswith("{"):
            return os.path.join(folder, name)
    return None


def main():
    driver = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="ovdrv-") as folder:
        environment = dict(os.environ, OV_PIPE_DIR=folder)
        process = subprocess.Popen([driver, "--simulate"], stdout=subprocess.PIPE, env=environment, text=True)
        try:
            published = process.stdout.readline().strip()
            interfaces = os.path.dirname(published)
            check("the driver publishes its interface", bool(published) and os.path.isdir(interfaces), published)
            if failures:
                return 1
            path = socket_in(interfaces)
            if path is None or len(path.encode()) >= 108:
                print("SKIPPED: the socket path does not fit a socket address")
                return 77
            first, _ = open_connection(path)
            check("a first connection works", request(first, 1, GET_INFO, 12) == STATUS_SUCCESS)
            first.close()
            start = resident_kb(process.pid)

            # Four peer processes of this user, 100 connections each.
            release_read, release_write = os.pipe()
            report_read, report_write = os.pipe()
            children = []
            for _ in range(PROCESSES):
                child = os.fork()
                if child == 0:
                    os.close(report_read)
                    peer_process(path, report_write, release_read)
                children.append(child)
            os.close(report_write)
            reports = b""
            with os.fdopen(report_read, "rb") as reader:
                for _ in range(PROCESSES):
                    reports += reader.readline()
            lines = [line.split() for line in reports.decode().splitlines()]
            taken = sum(int(fields[0]) for fields in lines)
            refused = sum(int(fields[1]) for fields in lines)
            check("each process gets at most its share", all(int(f[0]) <= PER_PROCESS for f in lines), str(lines))
            check("the user gets its share in all", taken == PER_USER, "taken %d" % taken)
            check("every other open is refused with STATUS_INSUFFICIENT_RESOURCES",
                  refused == PROCESSES * CONNECTIONS_PER_PROCESS - PER_USER, "refused %d" % refused)
            check("the taken connections keep working", all(f[2] == "1" for f in lines), str(lines))
            held = resident_kb(process.pid)
            threads = thread_count(process.pid)
            print("[ figure ] driver resident: %d kB at start, %d kB with 400 connections opened (%d taken), "
                  "%d threads" % (start, held, taken, threads))
            sanitized = is_sanitized(process.pid)
            check("400 connections cost a bounded amount", sanitized or held - start < OPEN_GROWTH_LIMIT_KB,
                  "%d kB more" % (held - start))
            check("a thread per taken connection, no more", threads < taken + 16, "%d threads" % threads)

            # The largest frames a request may have, on connections of this process (its children hold the user's
            # share: these are refused until they close, which they do now).
            os.write(release_write, b"x" * PROCESSES)
            for child in children:
                os.waitpid(child, 0)
            check("the closed connections are gone", wait_until(lambda: thread_count(process.pid) < 16),
                  "%d threads" % thread_count(process.pid))
            large, statuses = open_many(path, PER_PROCESS)
            check("a process gets its share again once the others closed", len(large) == PER_PROCESS, str(statuses))
            payload = bytes(MAX_REQUEST_FRAME - 14)
            answered = [request(connection, 2, GET_INFO, 12, payload) for connection in large]
            check("each largest frame is answered", all(status is not None for status in answered), str(answered))
            after_large = resident_kb(process.pid)
            for connection in large:
                connection.close()
            # The memory goes back once connections stopped coming for a while.
            if not sanitized:
                wait_until(lambda: resident_kb(process.pid) - start < CLOSED_GROWTH_LIMIT_KB)
            closed = resident_kb(process.pid)
            print("[ figure ] driver resident: %d kB after %d frames of 8 MiB, %d kB once all closed"
                  % (after_large, len(large), closed))
            check("the memory goes back when the connections close",
                  sanitized or closed - start < CLOSED_GROWTH_LIMIT_KB,
                  "%d kB more than at start" % (closed - start))
            check("the driver lives", process.poll() is None)
        finally:
            process.terminate()
            try:
                process.wait(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""scanhost: an outside plug-in host for the plug-in scanner. It creates the scan section, starts one FxcensusApp per
plug-in file of the given folders (".so" and ".dll" files, searched recursively), asks it to discover the file's
plug-ins, validates the first descriptor found, ends the exchange and prints the descriptors.

  scanhost.py [--scanner PATH] [--no-validate] [--timeout SECONDS] [--json] FOLDER|FILE...

The section is "/OVHosting_Plugin_Scan-<uid>", or "/" and $OV_SCAN_SECTION when that is set; it is private to the
user (mode 0600). --json prints one JSON object per file in place of the readable list. Exit status: 0 every scanner
answered, 1 a scanner failed (ended without an answer, answered 10 or 11, or passed the time-out), 2 wrong usage. A
request the scanner answers with 10 and a text on the stack failed for the reason the text gives.
"""

import argparse
import json
import os
import pathlib
import struct
import subprocess
import sys
import time
from multiprocessing import resource_tracker, shared_memory

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from plugin_archive import ArchiveError, read_collection, write_collection  # noqa: E402

SECTION_SIZE = 103424
DATA_OFFSET = 4
DATA_CAPACITY = 102400
TOP_OFFSET = 102404

READY, VALIDATE_REQUEST, VALIDATE_RESULT = 3, 4, 5
DISCOVER_REQUEST, DISCOVER_RESULT = 7, 8
EXIT, TIMEOUT = 10, 11
STATE_NAMES = {READY: "READY_STATE", VALIDATE_REQUEST: "VALIDATE_REQUEST_STATE",
               VALIDATE_RESULT: "VALIDATE_RESULT_STATE", DISCOVER_REQUEST: "DISCOVER_REQUEST_STATE",
               DISCOVER_RESULT: "DISCOVER_RESULT_STATE", EXIT: "EXIT_STATE", TIMEOUT: "TIMEOUT_STATE"}
POLL = 0.001


class ScanFailed(Exception):
    pass


def section_name():
    test = os.environ.get("OV_SCAN_SECTION")
    if test is not None:
        return test
    return "OVHosting_Plugin_Scan-%d" % os.geteuid()


class Section:
    """The scan section: a state word, the blob stack's data area and its top."""

    def __init__(self, name):
        self.memory = shared_memory.SharedMemory(name=name, create=True, size=SECTION_SIZE)
        self.buf = self.memory.buf
        self.reset()

    def close(self):
        self.buf = None
        self.memory.close()
        self.memory.unlink()

    def reset(self):
        self.buf[:SECTION_SIZE] = bytes(SECTION_SIZE)

    def word(self, offset):
        return struct.unpack_from("<I", self.buf, offset)[0]

    def set_word(self, offset, value):
        struct.pack_into("<I", self.buf, offset, value)

    @property
    def state(self):
        return self.word(0)

    @state.setter
    def state(self, value):
        self.set_word(0, value)

    @property
    def top(self):
        return self.word(TOP_OFFSET)

    def push(self, payload):
        top = self.top
        if top + len(payload) + 4 > DATA_CAPACITY:
            raise ScanFailed("request does not fit the section")
        start = DATA_OFFSET + top
        self.buf[start:start + len(payload)] = payload
        self.set_word(start + len(payload), len(payload))
        self.set_word(TOP_OFFSET, top + len(payload) + 4)

    def push_path(self, path):
        text = os.fsencode(path)
        blob = struct.pack("<I", len(text)) + text
        self.push(blob)
        self.push(struct.pack("<I", len(blob)))

    def push_string(self, data):
        self.push(bytes(data) + b"\x00")

    def pop_string(self):
        top = self.top
        if top < 4 or top > DATA_CAPACITY:
            raise ScanFailed("no answer on the stack (top %d)" % top)
        length = self.word(DATA_OFFSET + top - 4)
        if length == 0 or length + 4 > top:
            raise ScanFailed("answer with a bad length word %d" % length)
        start = DATA_OFFSET + top - 4 - length
        data = bytes(self.buf[start:start + length - 1])
        self.set_word(TOP_OFFSET, top - 4 - length)
        return data


class Scanner:
    """One FxcensusApp process serving one exchange over the section."""

    def __init__(self, program, section, timeout):
        self.section = section
        self.timeout = timeout
        section.reset()
        self.process = subprocess.Popen([program], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)

    def wait_for(self, states):
        deadline = time.monotonic() + self.timeout
        while True:
            state = self.section.state
            if state in states:
                return state
            if self.process.poll() is not None:
                how = ("signal %d" % -self.process.returncode if self.process.returncode < 0
                       else "status %d" % self.process.returncode)
                where = (" inside the plug-in (the request was never answered)"
                         if state in (VALIDATE_REQUEST, DISCOVER_REQUEST) else "")
                raise ScanFailed("scanner ended (%s) with the state word at %d%s" % (how, state, where))
            if time.monotonic() > deadline:
                raise ScanFailed("no answer within %g s (state word %d)" % (self.timeout, state))
            time.sleep(POLL)

    def request(self, state, push, result):
        self.wait_for({READY})
        push()
        self.section.state = state
        answered = self.wait_for({result, EXIT, TIMEOUT})
        if answered == EXIT and self.section.top > 0:
            # A failed request is answered with 10 and its reason on the stack.
            reason = self.section.pop_string().decode("utf-8", "replace")
            raise ScanFailed("scanner answered EXIT_STATE: the request failed: %s" % reason)
        if answered != result:
            raise ScanFailed("scanner answered %s" % STATE_NAMES.get(answered, answered))
        data = self.section.pop_string()
        self.section.state = 0  # releases the scanner; it writes READY_STATE next
        try:
            return read_collection(data)
        except ArchiveError as error:
            raise ScanFailed("answer is no collection archive (%s)" % error) from None

    def discover(self, path):
        return self.request(DISCOVER_REQUEST, lambda: self.section.push_path(path), DISCOVER_RESULT)

    def validate(self, descriptor):
        archive = write_collection(descriptor)
        return self.request(VALIDATE_REQUEST, lambda: self.section.push_string(archive), VALIDATE_RESULT)

    def end(self):
        self.wait_for({READY})
        self.section.state = EXIT
        try:
            return self.process.wait(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            raise ScanFailed("scanner did not end after EXIT_STATE") from None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def plugin_files(arguments):
    files = []
    for argument in arguments:
        path = pathlib.Path(argument)
        if path.is_dir():
            files += sorted(p for p in path.rglob("*") if p.suffix in (".so", ".dll") and p.is_file())
        else:
            files.append(path)
    return files


def scan_file(program, section, path, timeout, validate):
    entry = {"file": str(path), "descriptors": [], "validated": None, "error": None, "scanner": None}
    scanner = Scanner(program, section, timeout)
    entry["scanner"] = scanner.process.pid
    try:
        found = scanner.discover(path)
        entry["descriptors"] = [d.as_dict() for d in found]
        if validate and found:
            entry["validated"] = [d.as_dict() for d in scanner.validate(found[0])]
        entry["exit_status"] = scanner.end()
    except ScanFailed as error:
        entry["error"] = str(error)
        entry["state_word"] = section.state
    finally:
        scanner.kill()
    return entry


def print_entry(index, count, entry):
    print("[%d/%d] %s (scanner %d)" % (index, count, entry["file"], entry["scanner"]))
    for d in entry["descriptors"]:
        ident = str(d["vst2_id"]) if d["kind"] == "VST2" else d["vst3_cid"]
        print("    %s  %s id %s  vendor \"%s\"  version 0x%x  vst %d  category flags 0x%x" %
              (d["name"], d["kind"], ident, d["vendor"], d["vendor_version"], d["vst_version"],
               d["category_flags"]))
    if entry["validated"] is not None:
        print("    validated: %s" % (", ".join(d["name"] for d in entry["validated"]) or "does not validate"))
    if entry["error"]:
        print("    failed: %s" % entry["error"])


def main():
    parser = argparse.ArgumentParser(description="Runs the plug-in scanner over plug-in files.")
    parser.add_argument("--scanner", default=os.environ.get("OV_FXCENSUS", "FxcensusApp"),
                        help="the scanner program (default $OV_FXCENSUS, else FxcensusApp on the PATH)")
    parser.add_argument("--no-validate", action="store_true", help="discover only")
    parser.add_argument("--timeout", type=float, default=120.0, help="seconds to wait for one answer")
    parser.add_argument("--json", action="store_true", help="one JSON object per file")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()

    files = plugin_files(args.paths)
    if not files:
        print("scanhost: no plug-in files in %s" % " ".join(args.paths), file=sys.stderr)
        return 2
    section = Section(section_name())
    failed = 0
    try:
        for index, path in enumerate(files, 1):
            entry = scan_file(args.scanner, section, path, args.timeout, not args.no_validate)
            failed += entry["error"] is not None
            if args.json:
                print(json.dumps(entry), flush=True)
            else:
                print_entry(index, len(files), entry)
                sys.stdout.flush()
    finally:
        section.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

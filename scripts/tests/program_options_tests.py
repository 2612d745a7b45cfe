#!/usr/bin/env python3
"""<bin folder>: every program there answers --help with its usage on standard output (exit 0) and refuses an option it
does not know with a message naming it (exit 2), each in an empty scratch folder that must stay empty: an option is
never taken for a path. The test binaries, the benchmarks and the test fixtures (peers, helpers, fuzz replays) are
no programs of the suite and are left out."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import footprint_common  # noqa: E402

# What is no program of the suite: the test binaries, the benchmarks, the fuzz targets' seed replays and the test
# peers by their suffixes, and the test fixtures named otherwise.
NOT_PROGRAMS = ("_tests", "_bench", "_replay", "peer", "_testhost")
FIXTURES = {"ovgp_crash_helper", "ovipc_testserver", "ovresprobe"}
UNKNOWN = "--no-such-option-of-ours"
USAGE_STATUS = 2


def programs(folder):
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if (os.path.isfile(path) and os.access(path, os.X_OK) and not name.endswith(NOT_PROGRAMS) and
                name not in FIXTURES):
            yield name, path


def run(path, argument, scratch):
    # Every folder of the suite below the scratch folder: a program that takes the option for something to do
    # leaves the machine's folders as they were.
    environment = dict(os.environ, DISPLAY="", OV_MESSAGEBOX="stderr")
    for name, folder in footprint_common.PRIVATE_FOLDER_VARIABLES.items():
        environment[name] = os.path.join(scratch, folder)
        os.makedirs(environment[name], mode=0o700, exist_ok=True)
    work = os.path.join(scratch, "work")
    os.makedirs(work)
    try:
        finished = subprocess.run([path, argument], cwd=work, env=environment, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        left = sorted(os.listdir(work))
        return (finished.returncode, finished.stdout.decode(errors="replace"), finished.stderr.decode(errors="replace"),
                left)
    except subprocess.TimeoutExpired:
        return None, "", "did not end within 20 s", []


def main():
    folder = os.path.abspath(sys.argv[1])
    found = list(programs(folder))
    if not found:
        print("no programs in %s" % folder)
        return 77
    faults = []
    for name, path in found:
        with tempfile.TemporaryDirectory(prefix="ov-options-") as scratch:
            status, out, err, left = run(path, "--help", os.path.join(scratch, "help"))
            if status != 0 or not out.lower().startswith("usage"):
                faults.append("%s --help: exit %s, says %r on standard output, %r on standard error" %
                              (name, status, out[:200], err[:200]))
            if left:
                faults.append("%s --help: left %s in its working folder" % (name, left))
            status, out, err, left = run(path, UNKNOWN, os.path.join(scratch, "unknown"))
            if status != USAGE_STATUS or UNKNOWN not in err or "usage" not in err.lower():
                faults.append("%s %s: exit %s, says %r on standard error" % (name, UNKNOWN, status, err[:200]))
            if left:
                faults.append("%s %s: left %s in its working folder" % (name, UNKNOWN, left))
    for fault in faults:
        print(fault)
    print("%d programs, %d faults" % (len(found), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

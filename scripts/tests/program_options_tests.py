#!/usr/bin/env python3
"""<bin folder>: every program there answers --help with its usage (exit 0) and refuses an option it does not know
(a non-zero exit), each in an empty scratch folder that must stay empty: an option is never taken for a path."""

import os
import subprocess
import sys
import tempfile

# Suffixes of what is no program of the suite: the test binaries and the benchmarks.
NOT_PROGRAMS = ("_tests", "_bench")
UNKNOWN = "--no-such-option-of-ours"


def programs(folder):
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and os.access(path, os.X_OK) and not name.endswith(NOT_PROGRAMS):
            yield name, path


def run(path, argument, scratch):
    environment = dict(os.environ, DISPLAY="", OV_MESSAGEBOX="stderr", OV_PIPE_DIR=os.path.join(scratch, "pipes"),
                       HOME=scratch, XDG_CONFIG_HOME=os.path.join(scratch, "config"), TMPDIR=scratch)
    work = os.path.join(scratch, "work")
    os.makedirs(work)
    try:
        finished = subprocess.run([path, argument], cwd=work, env=environment, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        left = sorted(os.listdir(work))
        return finished.returncode, (finished.stdout + finished.stderr).decode(errors="replace"), left
    except subprocess.TimeoutExpired:
        return None, "did not end within 20 s", []


def main():
    folder = sys.argv[1]
    found = list(programs(folder))
    if not found:
        print("no programs in %s" % folder)
        return 77
    faults = []
    for name, path in found:
        with tempfile.TemporaryDirectory(prefix="ov-options-") as scratch:
            status, text, left = run(path, "--help", os.path.join(scratch, "help"))
            if status != 0 or "usage" not in text.lower():
                faults.append("%s --help: exit %s, says %r" % (name, status, text[:200]))
            if left:
                faults.append("%s --help: left %s in its working folder" % (name, left))
            status, text, left = run(path, UNKNOWN, os.path.join(scratch, "unknown"))
            if status in (0, None) or not text.strip():
                faults.append("%s %s: exit %s, says %r" % (name, UNKNOWN, status, text[:200]))
            if left:
                faults.append("%s %s: left %s in its working folder" % (name, UNKNOWN, left))
    for fault in faults:
        print(fault)
    print("%d programs, %d faults" % (len(found), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

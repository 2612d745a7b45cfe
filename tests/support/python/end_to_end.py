"""Checks and waits shared by the end-to-end scripts (standard library only)."""

import time


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def wait_for(condition, what, seconds=10):
    """Waits until condition() holds, looking again every 20 ms; what tells what did not happen (a text, or a
    function giving it, called only then)."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() >= deadline:
            raise AssertionError(what() if callable(what) else what)
        time.sleep(0.02)

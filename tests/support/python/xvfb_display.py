"""An X server of a test's own: Xvfb on a free display with openbox as its window manager (standard library only)."""

import os
import subprocess


def start_display(home, size="1920x1080x24"):
    """Starts Xvfb on a display it picks and openbox on it; answers the display name and the processes, the window
    manager first, for the caller to end in that order."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", size, "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    with os.fdopen(read, "rb") as stream:
        while not number.endswith(b"\n"):
            chunk = stream.read(1)
            if not chunk:
                break
            number += chunk
    display = ":" + number.decode().strip()
    environment = dict(os.environ, DISPLAY=display, HOME=home)
    manager = subprocess.Popen(["openbox"], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return display, [manager, xvfb]

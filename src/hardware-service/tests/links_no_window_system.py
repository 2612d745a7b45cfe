#!/usr/bin/env python3
"""The service program links no window system: none of the libraries the dynamic loader brings into it (ldd) is an
X11, XCB or xkbcommon library. A window source or the UI layer's window half linked into the service again brings
them back, and this check fails with the libraries it found.

With --keyboard-layouts the program may keep xkbcommon itself: a program that draws with the widget library links the
headless window system, whose keyboard layouts xkbcommon compiles from the system's keyboard data without a display.
Its X side (xkbcommon-x11) and every X11 and XCB library still fail the check.

usage: links_no_window_system.py <program> [--keyboard-layouts]"""

import re
import shutil
import subprocess
import sys

WINDOW_LIBRARIES = re.compile(r"^\s*(lib(X11|X11-xcb|Xext|Xrandr|Xi|Xrender|Xfixes|Xau|Xdmcp|xcb[-\w]*|xkbcommon[-\w]*)"
                              r"\.so[.\d]*)\b")
# The keyboard layouts' library alone, which --keyboard-layouts lets pass.
KEYBOARD_LAYOUTS = re.compile(r"^libxkbcommon\.so")


def main():
    arguments = sys.argv[1:]
    keyboard_layouts = "--keyboard-layouts" in arguments
    if keyboard_layouts:
        arguments.remove("--keyboard-layouts")
    if len(arguments) != 1:
        print("usage: links_no_window_system.py <program> [--keyboard-layouts]", file=sys.stderr)
        return 2
    program = arguments[0]
    ldd = shutil.which("ldd")
    if ldd is None:
        print("skipped: ldd is not installed")
        return 77
    listing = subprocess.run([ldd, program], capture_output=True, text=True, check=False)
    if listing.returncode != 0:
        print(f"ldd {program} failed ({listing.returncode}): {listing.stderr.strip()}", file=sys.stderr)
        return 1
    found = [m.group(1) for m in map(WINDOW_LIBRARIES.match, listing.stdout.splitlines()) if m]
    if keyboard_layouts:
        found = [name for name in found if not KEYBOARD_LAYOUTS.match(name)]
    if found:
        print(f"{program} links window-system libraries: {', '.join(found)}", file=sys.stderr)
        return 1
    print(f"{program}: no window-system library among {len(listing.stdout.splitlines())} loaded")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The service program links no window system: none of the libraries the dynamic loader brings into it (ldd) is an
X11, XCB or xkbcommon library. A window source or the UI layer's window half linked into the service again brings
them back, and this check fails with the libraries it found."""

import re
import shutil
import subprocess
import sys

WINDOW_LIBRARIES = re.compile(r"^\s*(lib(X11|X11-xcb|Xext|Xrandr|Xi|Xrender|Xfixes|Xau|Xdmcp|xcb[-\w]*|xkbcommon[-\w]*)"
                              r"\.so[.\d]*)\b")


def main():
    if len(sys.argv) != 2:
        print("usage: links_no_window_system.py <program>", file=sys.stderr)
        return 2
    program = sys.argv[1]
    ldd = shutil.which("ldd")
    if ldd is None:
        print("skipped: ldd is not installed")
        return 77
    listing = subprocess.run([ldd, program], capture_output=True, text=True, check=False)
    if listing.returncode != 0:
        print(f"ldd {program} failed ({listing.returncode}): {listing.stderr.strip()}", file=sys.stderr)
        return 1
    found = [m.group(1) for m in map(WINDOW_LIBRARIES.match, listing.stdout.splitlines()) if m]
    if found:
        print(f"{program} links window-system libraries: {', '.join(found)}", file=sys.stderr)
        return 1
    print(f"{program}: no window-system library among {len(listing.stdout.splitlines())} loaded")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""A long-running service is linked lean (ov_lean_program in cmake/OvHelpers.cmake):
  - the functions of its hot-function list lie together at the front of its code, as the link was asked to place
    them (a linker that ignored the ordering, or a list no longer read, spreads them again over the whole code, and
    the service keeps every block of it resident);
  - it sets up no standard streams at start (std::ios_base::Init, which one use of <iostream> in any linked source
    brings in, with the locale and its facets).

usage: lean_program.py <program> <hot-function list>"""

import re
import shutil
import subprocess
import sys

# Room for the alignment between the listed functions and the processor detection placed before them.
SLACK_BYTES = 64 * 1024
# The compiler places a few listed functions with the static initialisers (a clone only they call), away from the
# front; an ordering that was not applied leaves about half of them away.
AWAY_FRACTION = 0.02


def text_section(program):
    listing = subprocess.run(["readelf", "-SW", program], capture_output=True, text=True, check=True).stdout
    for line in listing.splitlines():
        match = re.match(r"\s*\[\s*\d+\]\s+\.text\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", line)
        if match:
            return int(match.group(1), 16), int(match.group(2), 16)
    raise RuntimeError("%s has no .text section" % program)


def functions(program):
    listing = subprocess.run(["nm", "-S", "--defined-only", program], capture_output=True, text=True,
                             check=True).stdout
    found = {}
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[2] in "tTwW":
            found.setdefault(parts[3], []).append((int(parts[0], 16), int(parts[1], 16)))
    return found


def main():
    if len(sys.argv) != 3:
        print("usage: lean_program.py <program> <hot-function list>", file=sys.stderr)
        return 2
    program, list_file = sys.argv[1], sys.argv[2]
    for tool in ("nm", "readelf"):
        if shutil.which(tool) is None:
            print("skipped: %s is not installed" % tool)
            return 77
    failures = []
    imported = subprocess.run(["nm", "-D", "--undefined-only", program], capture_output=True, text=True,
                              check=True).stdout
    if "_ZNSt8ios_base4InitC1Ev" in imported:
        failures.append("it sets up the standard streams at start (a linked source uses <iostream>)")

    with open(list_file) as lines:
        listed = {line.strip() for line in lines if line.strip() and not line.startswith("#")}
    present = functions(program)
    placed = [place for name in listed if name in present for place in present[name]]
    if len(placed) < len(listed) // 2:
        failures.append("only %d of the %d listed functions exist in it" % (len(placed), len(listed)))
    elif placed:
        start, _ = text_section(program)
        # Functions with one name in several sources all count; each lies in the front block.
        front = sum(size for _, size in placed) + SLACK_BYTES
        outside = [address for address, _ in placed if address - start >= front]
        if len(outside) > AWAY_FRACTION * len(placed):
            failures.append("%d of its %d hot functions lie past the first %d bytes of its code"
                            % (len(outside), len(placed), front))
    if failures:
        print("%s: %s" % (program, "; ".join(failures)), file=sys.stderr)
        return 1
    print("%s: %d hot functions at the front of its code, no standard streams set up" % (program, len(placed)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""End to end: scanhost.py drives FxcensusApp over Debian's VST2 plug-in packages and a plug-in that crashes on load.

  scanhost_e2e.py --scanner PATH --crash-plugin PATH

Every ".so" file of the installed packages gets its own scanner and an answer; every file that exports a VST2 entry
point ("VSTPluginMain" or "main") yields at least one descriptor, and the first descriptor of each file validates; the crashing plug-in ends its scanner with the state word left at the
discover request. Exit status 77 (skipped) when none of the packages is installed.
"""

import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
SCANHOST = HERE.parent / "scanhost.py"
PACKAGES = ("lsp-plugins-vst", "dragonfly-reverb-vst", "zynaddsubfx-vst")
DISCOVER_REQUEST = 7


def package_files(package):
    listing = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True)
    if listing.returncode != 0:
        return []
    return [line for line in listing.stdout.splitlines() if line.endswith(".so") and os.path.isfile(line)]


def exports_entry_point(path):
    """Whether the file defines a VST2 entry point; True when that cannot be told (readelf missing)."""
    if shutil.which("readelf") is None:
        return True
    symbols = subprocess.run(["readelf", "--dyn-syms", "-W", path], capture_output=True, text=True).stdout
    for line in symbols.splitlines():
        fields = line.split()
        if len(fields) >= 8 and fields[7] in ("VSTPluginMain", "main") and fields[6] != "UND":
            return True
    return False


def run_scanhost(scanner, paths, environment):
    result = subprocess.run([sys.executable, str(SCANHOST), "--scanner", scanner, "--json", "--timeout", "120"]
                            + [str(p) for p in paths], capture_output=True, text=True, env=environment)
    entries = [json.loads(line) for line in result.stdout.splitlines() if line.startswith("{")]
    return result.returncode, entries, result.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scanner", required=True)
    parser.add_argument("--crash-plugin", required=True)
    args = parser.parse_args()

    failures = []
    state = tempfile.mkdtemp(prefix="scanhost-e2e-")
    environment = dict(os.environ, XDG_STATE_HOME=state, OV_SCAN_SECTION="scanhost-e2e-%d" % os.getpid())
    try:
        files = [f for package in PACKAGES for f in package_files(package)]
        if files:
            status, entries, errors = run_scanhost(args.scanner, files, environment)
            by_file = {entry["file"]: entry for entry in entries}
            # One scanner process per file. Process ids are not compared: the system reuses them (its id range
            # may be as small as 32768), and a busy machine goes through many processes while this runs.
            scanners = [entry["scanner"] for entry in entries if entry["scanner"] is not None]
            if status != 0:
                failures.append("scanhost exit status %d: %s" % (status, errors[-2000:]))
            if len(scanners) != len(files):
                failures.append("%d scanners for %d files" % (len(scanners), len(files)))
            for path in files:
                entry = by_file.get(path)
                if entry is None:
                    failures.append("%s: not scanned" % path)
                elif entry["error"]:
                    failures.append("%s: %s" % (path, entry["error"]))
                elif not entry["descriptors"]:
                    if exports_entry_point(path):
                        failures.append("%s: no descriptor" % path)
                elif not entry["validated"] or entry["validated"][0]["path"] != entry["descriptors"][0]["path"]:
                    failures.append("%s: the first descriptor did not validate" % path)
            print("%d files of %s: %d descriptors" % (len(files), ", ".join(PACKAGES),
                                                      sum(len(e["descriptors"]) for e in entries)))

        status, entries, _ = run_scanhost(args.scanner, [args.crash_plugin], environment)
        crash = entries[0] if entries else {}
        if status != 1 or crash.get("state_word") != DISCOVER_REQUEST or "signal" not in (crash.get("error") or ""):
            failures.append("crashing plug-in: status %d, %s" % (status, crash))
        else:
            print("crashing plug-in: %s" % crash["error"])
    finally:
        shutil.rmtree(state, ignore_errors=True)

    for failure in failures:
        print("FAIL", failure)
    if not failures and not files:
        print("none of %s is installed" % ", ".join(PACKAGES))
        return 77
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The benchmarks and the footprint scripts move every folder the suite uses into a private root: both lists of
folder variables (the benchmarks' main and scripts/footprint_common.py) cover each folder variable the programs read,
and the footprint scripts' environment puts each of them below the root it is given."""

import os
import re
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import footprint_common  # noqa: E402

BENCH_FOLDERS = os.path.join(ROOT, "tests", "support", "include", "OV", "TestSupport", "PrivateMachineFolders.h")
PRODUCT_FOLDERS = ["platform", "libs", "src", "drivers", "tools", "daw-plugins", "vector-kernels"]

# A variable that names a folder of the user's or the machine's: the XDG base folders, home, the temporary folder and
# the suite's own folder variables. The XDG search lists (XDG_DATA_DIRS, XDG_CONFIG_DIRS) are only read.
FOLDER_VARIABLE = re.compile(r'"((?:XDG_[A-Z]+_HOME)|XDG_RUNTIME_DIR|HOME|TMPDIR|(?:OV_[A-Z_]+_DIR))"')


def folder_variables_read():
    """The folder variables named in the programs' and libraries' sources (their tests left out), with a file of each."""
    found = {}
    for top in PRODUCT_FOLDERS:
        for folder, subfolders, files in os.walk(os.path.join(ROOT, top)):
            subfolders[:] = [name for name in subfolders if name not in ("tests", "bench")]
            for name in files:
                if not name.endswith((".cpp", ".h", ".py")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for variable in FOLDER_VARIABLE.findall(source.read()):
                        found.setdefault(variable, os.path.relpath(path, ROOT))
    return found


def bench_variables():
    with open(BENCH_FOLDERS, encoding="utf-8") as header:
        return dict(re.findall(r'PrivateFolderVariable\{"([A-Z_]+)", "([^"]+)"\}', header.read()))


class PrivateFolders(unittest.TestCase):
    def test_both_lists_cover_every_folder_the_programs_read(self):
        read = folder_variables_read()
        self.assertIn("OV_PROGRAMDATA_DIR", read)  # the scan itself finds the folders
        for name, lists in (("benchmarks", bench_variables()),
                            ("footprint scripts", footprint_common.PRIVATE_FOLDER_VARIABLES)):
            missing = {variable: where for variable, where in read.items() if variable not in lists}
            self.assertEqual(missing, {}, "folders the %s leave to the machine (variable: a file reading it)" % name)

    def test_the_two_lists_are_the_same(self):
        self.assertEqual(bench_variables(), footprint_common.PRIVATE_FOLDER_VARIABLES)

    def test_the_footprint_environment_keeps_every_folder_below_its_root(self):
        with tempfile.TemporaryDirectory(prefix="ov-private-folders-") as root:
            machine = {name: "/machine/" + name.lower() for name in footprint_common.PRIVATE_FOLDER_VARIABLES}
            pipes, environment = footprint_common.service_environment(root, machine)
            for name in footprint_common.PRIVATE_FOLDER_VARIABLES:
                self.assertTrue(environment[name].startswith(root + os.sep), name)
                self.assertTrue(os.path.isdir(environment[name]), name)
            self.assertEqual(pipes, environment["OV_PIPE_DIR"])
            self.assertEqual(os.stat(environment["XDG_RUNTIME_DIR"]).st_mode & 0o777, 0o700)


if __name__ == "__main__":
    unittest.main()

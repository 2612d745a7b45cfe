#!/usr/bin/env python3
"""scripts/check-format on small trees: a file that differs from .clang-format is named, a conforming tree passes, and
the list in scripts/formatted.txt chooses what is checked."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-format")
STYLE = "BasedOnStyle: LLVM\nIndentWidth: 4\nColumnLimit: 120\n"
FORMATTED = "int answer() { return 42; }\n"
UNFORMATTED = "int answer(){return 42;}\n"


def run_checker(files, *args):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {".clang-format": STYLE, **files}.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)) or root, exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        result = subprocess.run([sys.executable, CHECKER, "--root", root, *args], capture_output=True, text=True,
                                timeout=60)
        return result.returncode, result.stdout.splitlines()


@unittest.skipIf(shutil.which("clang-format") is None, "clang-format is not installed (Debian's clang-format)")
class CheckFormatTests(unittest.TestCase):
    def test_the_listed_folders_are_checked_and_a_file_that_differs_is_named(self):
        tree = {
            "scripts/formatted.txt": "# conforming\nlib/good\nlib/bad/Bad.h\n",
            "lib/good/Good.cpp": FORMATTED,
            "lib/good/sub/Deeper.h": FORMATTED,
            "lib/bad/Bad.h": UNFORMATTED,
            "lib/unlisted/Other.cpp": UNFORMATTED,
        }
        status, lines = run_checker(tree)
        self.assertEqual(status, 1, lines)
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith("lib/bad/Bad.h:1:"), lines)

        tree["scripts/formatted.txt"] = "lib/good\n"
        status, lines = run_checker(tree)
        self.assertEqual(status, 0, lines)
        self.assertIn("2 files, all formatted", lines[-1])

    def test_paths_on_the_command_line_replace_the_list(self):
        tree = {"scripts/formatted.txt": "lib/good\n", "lib/good/Good.cpp": FORMATTED, "lib/other/A.cpp": UNFORMATTED,
                "lib/other/notes.txt": UNFORMATTED}
        status, lines = run_checker(tree, "lib/other")
        self.assertEqual(status, 1, lines)
        self.assertEqual([line.split(":")[0] for line in lines], ["lib/other/A.cpp"])


if __name__ == "__main__":
    unittest.main()

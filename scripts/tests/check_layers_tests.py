#!/usr/bin/env python3
"""scripts/check-layers on small trees: each kind of violation is named with its file, line and rule."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-layers")

TABLE = """\
[floors]
low
middle  low
high    middle

[libraries]
libs/low     low     lowlib
libs/middle  middle  middlelib
libs/high    high    highlib
"""

# A tree that keeps to the table: each library includes its own private headers, the public ones of the floors
# below, and its tests include any public header.
CLEAN_TREE = {
    "libs/low/CMakeLists.txt": "ov_add_library(lowlib)\n",
    "libs/low/include/low/Low.h": "#pragma once\n",
    "libs/low/src/Detail.h": "#pragma once\n",
    "libs/low/src/Low.cpp": '#include "low/Low.h"\n#include "Detail.h"\n#include <vector>\n',
    "libs/middle/CMakeLists.txt": "ov_add_library(middlelib\n  DEPS lowlib)\nov_add_tests(middlelib DEPS highlib)\n",
    "libs/middle/include/middle/Middle.h": '#pragma once\n#include "low/Low.h"\n',
    "libs/middle/src/Middle.cpp": '#include "middle/Middle.h"\n',
    "libs/middle/tests/MiddleTests.cpp": '#include "high/High.h"\n#include "../src/Middle.cpp"\n',
    "libs/high/CMakeLists.txt": "ov_add_library(highlib DEPS middlelib)\n",
    "libs/high/include/high/High.h": '#pragma once\n#include "middle/Middle.h"\n',
}


def run_checker(files, table=TABLE):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        with open(os.path.join(root, "layers.txt"), "w", encoding="utf-8") as out:
            out.write(table)
        result = subprocess.run([sys.executable, CHECKER, "--root", root, "--table", os.path.join(root, "layers.txt")],
                                capture_output=True, text=True, timeout=60)
        return result.returncode, result.stdout.splitlines()


class CheckLayersTests(unittest.TestCase):
    def test_a_tree_that_keeps_to_the_table_passes(self):
        status, lines = run_checker(CLEAN_TREE)
        self.assertEqual(status, 0, lines)

    def test_each_violation_is_named_with_file_line_and_rule(self):
        tree = dict(CLEAN_TREE)
        # An upward include: the lowest floor includes a public header of the middle one.
        tree["libs/low/src/Low.cpp"] = '#include "low/Low.h"\n\n#include "middle/Middle.h"\n'
        # A reach-in: the high floor includes the lowest library's private header by its folder.
        tree["libs/high/src/High.cpp"] = '#include "high/High.h"\n#include "src/Detail.h"\n'
        # A test reaching into another library's tests folder for a helper.
        tree["libs/low/tests/LowFixture.h"] = "#pragma once\n"
        tree["libs/high/tests/HighTests.cpp"] = '#include "high/High.h"\n#include "LowFixture.h"\n'
        # An upward link, on the second line of the command.
        tree["libs/low/CMakeLists.txt"] = "ov_add_library(lowlib\n  DEPS highlib)\n"
        # A private folder of another library on an include path, and the repository root.
        tree["libs/high/CMakeLists.txt"] = ("ov_add_library(highlib DEPS middlelib)\n"
                                            "target_include_directories(highlib PRIVATE ${PROJECT_SOURCE_DIR}/libs/low/src)\n"
                                            "target_include_directories(highlib PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../..)\n")
        status, lines = run_checker(tree)
        self.assertEqual(status, 1)
        expected = [
            ('libs/low/src/Low.cpp:3: includes "middle/Middle.h"', "upward include of floor middle: floor low may use "
                                                                    "no other floor"),
            ('libs/high/src/High.cpp:2: includes "src/Detail.h" (libs/low/src/Detail.h)', "a private header of libs/low"),
            ('libs/high/tests/HighTests.cpp:2: includes "LowFixture.h" (libs/low/tests/LowFixture.h)',
             "a private header of libs/low"),
            ("libs/low/CMakeLists.txt:2: lowlib (floor low) links highlib (floor high)", "upward link: floor low may "
                                                                                         "use no other floor"),
            ("libs/high/CMakeLists.txt:2: adds libs/low/src/ to an include path", "a private folder of libs/low"),
            ("libs/high/CMakeLists.txt:3: adds the repository root to an include path", "every file of the tree"),
        ]
        for where, rule in expected:
            self.assertTrue(any(line.startswith(where) and rule in line for line in lines),
                            f"{where} ... {rule} not in:\n" + "\n".join(lines))
        self.assertEqual(len(lines), len(expected), "\n".join(lines))

    def test_an_exception_lets_a_floor_and_those_above_it_use_one_library(self):
        tree = dict(CLEAN_TREE)
        tree["libs/low/src/Low.cpp"] = '#include "high/High.h"\n'
        tree["libs/low/CMakeLists.txt"] = "ov_add_library(lowlib DEPS highlib)\n"
        status, lines = run_checker(tree, TABLE + "\n[exceptions]\nlow uses libs/high\n")
        self.assertEqual(status, 0, lines)

    def test_a_shared_test_folder_lends_its_helpers_to_other_libraries_tests_only(self):
        tree = dict(CLEAN_TREE)
        tree["libs/low/tests/LowFixture.h"] = "#pragma once\n"
        tree["libs/high/tests/HighTests.cpp"] = '#include "high/High.h"\n#include "LowFixture.h"\n'
        tree["libs/high/CMakeLists.txt"] = ("ov_add_library(highlib DEPS middlelib)\nov_add_tests(highlib)\n"
                                            "target_include_directories(highlib_tests PRIVATE "
                                            "${PROJECT_SOURCE_DIR}/libs/low/tests)\n")
        status, lines = run_checker(tree, TABLE + "\n[shared tests]\nlibs/low/tests\n")
        self.assertEqual(status, 0, lines)
        # The library itself (not its tests) still may not include the helper or add its folder.
        tree["libs/high/src/High.cpp"] = '#include "high/High.h"\n#include "../../low/tests/LowFixture.h"\n'
        tree["libs/high/CMakeLists.txt"] += "target_include_directories(highlib PRIVATE ${PROJECT_SOURCE_DIR}/libs/low/tests)\n"
        status, lines = run_checker(tree, TABLE + "\n[shared tests]\nlibs/low/tests\n")
        self.assertEqual(status, 1)
        self.assertEqual(len(lines), 2, "\n".join(lines))
        self.assertTrue(lines[0].startswith("libs/high/src/High.cpp:2:"), lines)
        self.assertTrue(lines[1].startswith("libs/high/CMakeLists.txt:4: adds libs/low/tests/"), lines)

    def test_the_agents_floors_refuse_an_upward_include_inside_the_agent(self):
        # The repository's own table: the agent's core, below the DAW seam and the keyboards, includes a keyboard
        # controller's header; the keyboards include the core's, as they may.
        table = os.path.join(os.path.dirname(CHECKER), "layers.txt")
        with open(table, encoding="utf-8") as text:
            tree = {
                "src/Dawlink/core/include/OV/dawcontrol/ServiceThread.h": "#pragma once\n",
                "src/Dawlink/core/src/ServiceThread.cpp":
                    '#include "OV/dawcontrol/ServiceThread.h"\n#include "OV/dawcontrol/hw/KeyboardController.h"\n',
                "src/Dawlink/keyboards/include/OV/dawcontrol/hw/KeyboardController.h":
                    '#pragma once\n#include "OV/dawcontrol/ServiceThread.h"\n',
                "src/Dawlink/keyboards/src/KeyboardController.cpp": '#include "OV/dawcontrol/hw/KeyboardController.h"\n',
            }
            status, lines = run_checker(tree, text.read())
        self.assertEqual(status, 1)
        self.assertEqual(len(lines), 1, "\n".join(lines))
        self.assertTrue(lines[0].startswith('src/Dawlink/core/src/ServiceThread.cpp:2: includes '
                                            '"OV/dawcontrol/hw/KeyboardController.h"'), lines)
        self.assertIn("upward include of floor agentkeyboards: floor agentcore may use", lines[0])

    def test_a_table_that_names_an_unknown_floor_is_refused(self):
        status, _ = run_checker(CLEAN_TREE, TABLE.replace("high    middle", "high    nowhere"))
        self.assertEqual(status, 2)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Python's json module as the outside peer of the A/M settings documents that ovkbsettings reads and writes.

Python reads every document the agent writes, and its own dump of what it read (every scalar a string, four blanks,
the slash escaped) is the agent's bytes; a document Python writes is written back by the agent byte for byte.
Usage: ovkbsettings_peer.py OVKBSETTINGS
"""

import json
import os
import subprocess
import sys
import tempfile


def python_text(document):
    return json.dumps(document, indent=4, ensure_ascii=False).replace("/", "\\/") + "\n"


def run(tool, *arguments, environment=None):
    return subprocess.run([tool, *arguments], capture_output=True, timeout=60, env=environment)


def knob(kind, name, **fields):
    return {"kind": kind, **{key: str(value) for key, value in fields.items()}, "name": name}


def template(name, knobs, channel):
    pages = [{"knobs": knobs[page * 8:page * 8 + 8]} for page in range(4)]
    return {"name": name, "pages": pages, "keyboard": {"midiChannel": str(channel)}}


def sample_document():
    knobs = [knob("off", "Off") for _ in range(32)]
    knobs[0] = {"kind": "control_change", "mode": {"kind": "absolute", "min": "0", "max": "127"},
                "channel": "1", "number": "74", "name": "Cut/off \"quoted\" back\\slash"}
    knobs[1] = {"kind": "control_change", "mode": {"kind": "relative", "step": "-5"},
                "channel": "2", "number": "10", "name": "Gr\u00fc\u00dfe \u266a \U0001F3B9 \x7f"}
    knobs[2] = {"kind": "control_change", "mode": {"kind": "relative_offset", "step": "63"},
                "channel": "3", "number": "11", "name": "<&'>"}
    knobs[3] = knob("program_change", "Sounds", channel=4, min=0, max=99)
    switch = {"kind": "switch",
              "tip": {"kind": "program_change", "mode": {"kind": "trigger", "value": "5"}, "channel": "3"},
              "ring": {"kind": "control_change", "mode": {"kind": "gate", "off": "0", "on": "127"},
                       "channel": "0", "number": "64"}}
    return {"templates": [template("Lead / Bass", knobs, 9), template("", [knob("off", "Off")] * 32, 0)],
            "activeTemplateIndex": " 1",
            "globals": {"velocityCurve": "5", "pedal": switch}}


def check(condition, message):
    if not condition:
        print("FAILED: " + message)
        sys.exit(1)


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        default = run(tool, "am-default")
        check(default.returncode == 0, "am-default: " + default.stderr.decode())
        text = default.stdout.decode("utf-8")
        check(len(default.stdout) == 414 and text.count("\n") == 18, "the default document is 18 lines, 414 bytes")
        check(python_text(json.loads(text)) == text, "Python's dump of the default document is the agent's")

        document = sample_document()
        written = os.path.join(folder, "python.json")
        with open(written, "wb") as out:
            out.write(python_text(document).encode("utf-8"))
        agent = run(tool, "am", written)
        check(agent.returncode == 0, "am of Python's document: " + agent.stderr.decode())
        check(agent.stdout.decode("utf-8") == python_text(document),
              "the agent writes Python's document back byte for byte:\n" + agent.stdout.decode("utf-8"))
        check(json.loads(agent.stdout) == document, "names with quotes, slashes and UTF-8 round-trip")

        # Numbers and words in place of strings read alike; the agent writes strings again.
        loose = json.loads(python_text(document))
        loose["globals"]["velocityCurve"] = 5
        loose["templates"][0]["keyboard"]["midiChannel"] = 9
        loosely = os.path.join(folder, "loose.json")
        with open(loosely, "w", encoding="utf-8") as out:
            json.dump(loose, out)
        again = run(tool, "am", loosely)
        check(again.returncode == 0 and again.stdout == agent.stdout, "JSON numbers read as their text")

        broken = os.path.join(folder, "broken.json")
        with open(broken, "wb") as out:
            out.write(python_text(document).replace('"min": "0"', '"min": "300"', 1).encode("utf-8"))
        refused = run(tool, "am", broken)
        check(refused.returncode == 1 and refused.stderr.decode().strip() == "unreadable" and not refused.stdout,
              "a min of 300 is refused")

        environment = dict(os.environ, OV_PROGRAMDATA_DIR=os.path.join(folder, "programdata"))
        saved = run(tool, "am-save", written, environment=environment)
        check(saved.returncode == 0, "am-save: " + saved.stderr.decode())
        path = os.path.join(folder, "programdata", "Orvanta", "Plenara Dirix", "Plenara Dirix AM Settings.dat")
        check(saved.stdout.decode().strip() == path, "am-save names the file: " + saved.stdout.decode())
        with open(path, "rb") as stored:
            check(stored.read() == agent.stdout, "the saved file is the agent's text")

        encoded = run(tool, "am-encode", written, "0")
        check(encoded.returncode == 0, "am-encode: " + encoded.stderr.decode())
        lines = encoded.stdout.decode().splitlines()
        check(len(lines) == 33, "32 knob encodings and the pedal")
        check(lines[0] == "00 01 4A 00 00 7F", "an absolute knob: " + lines[0])
        check(lines[1] == "00 02 0A 01 05 7B", "a relative knob: " + lines[1])
        check(lines[2] == "00 03 0B 01 01 7F", "a relative offset knob: " + lines[2])
        check(lines[3] == "01 04 00 00 00 63", "a program change knob: " + lines[3])
        check(lines[4:32] == ["02 00 00 00 00 00"] * 28, "off knobs")
        check(lines[32] == "01 03 00 01 00 05 00 00 40 02 00 7F 00 00 00 00 00 03", "the switch pedal: " + lines[32])
        check(run(tool, "am-encode", written, "2").returncode == 1, "no third template")
    print("ovkbsettings and Python's json agree")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Python's json module as the outside peer of the V-OZ2 settings file that ovkbsettings reads and writes.

Python reads the file the agent writes, and its own dump of what it read (every value a string, four blanks, the
slash escaped) is the agent's bytes; a file Python writes in the current version is written back byte for byte, and
one of an older version comes back as version 4 with the completed names and key zones.
Usage: ovkbsettings_mk2_peer.py OVKBSETTINGS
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


def check(condition, message):
    if not condition:
        print("FAILED: " + message)
        sys.exit(1)


def strings(**fields):
    return {key: str(value) for key, value in fields.items()}


def keyed(members):
    return {str(index): member for index, member in enumerate(members)} if members else ""


def page(seed):
    knobs = [dict(Name="Knob %d/%d" % (seed, slot), **strings(MIDIType=3, MIDIId=slot + seed, Channel=seed % 16,
                                                              Min=-slot, Max=127 + slot, Inc=1, Mode=slot % 4))
             for slot in range(8)]
    buttons = [dict(Name="Btn \"%d\"" % slot, **strings(MIDIType=1, MIDIId=36 + slot, Channel=0, Off=0, On=16383,
                                                        Inc=-1, Behavior=3 - slot % 4))
               for slot in range(8)]
    return {"knobs": keyed(knobs), "buttons": keyed(buttons)}


def jack():
    contact = strings(MIDIType=3, MIDIId=64, Channel=0, Off=0, On=127, Inc=1, Behavior=2)
    return {"pedal": strings(MIDIType=3, MIDIId=11, Channel=1, Min=0, Max=127),
            "pedalConfig": {"ContiniuousMode": "true", "Invert": "false", "SwapTR": "true"},
            "fsTip": contact, "fsRing": contact}


def pedals():
    result = {}
    for letter in "AB":
        for key, value in jack().items():
            result[key + letter] = value
    return result


def document(version):
    zone = strings(UpperKey=59, Transpose=-12, Channel=2, Off="false", Color=5)
    templates = [{"Name": "Lead / \"Bass\"", "keyzones": keyed([zone, dict(zone, UpperKey="127", Off="true")]),
                  "pages": keyed([page(0), page(1)])},
                 {"Name": "Gr\u00fc\u00dfe \u266a \\ back", "keyzones": keyed([zone]), "pages": ""}]
    if version < 4:
        templates = [{"pages": t["pages"]} for t in templates]
    result = {"Version": str(version), "ActiveTemplateIndex": "1"}
    if version >= 1:
        result["VelocityCurve"] = "5"
    result["templates"] = keyed(templates)
    result["pedals"] = pedals()
    if version >= 3:
        result["touchstrip"] = strings(MIDIType=3, MIDIId=11, Channel=0, Min=0, Max=127, Param1=4, CenterValue=64,
                                       PhysicsModel=1)
    return result


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "wb") as out:
        out.write(text.encode("utf-8"))
    return path


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        default = run(tool, "mk2-default")
        check(default.returncode == 0, "mk2-default: " + default.stderr.decode())
        text = default.stdout.decode("utf-8")
        check(len(default.stdout) == 1803 and text.count("\n") == 78, "the default file is 78 lines, 1803 bytes")
        check(python_text(json.loads(text)) == text, "Python's dump of the default file is the agent's")

        current = document(4)
        written = write(folder, "current.dat", python_text(current))
        agent = run(tool, "mk2", written)
        check(agent.returncode == 0, "mk2 of Python's file: " + agent.stderr.decode())
        check(agent.stdout.decode("utf-8") == python_text(current),
              "the agent writes Python's file back byte for byte:\n" + agent.stdout.decode("utf-8"))

        # Bare numbers and words, and arrays in place of keyed objects, read alike; the agent writes strings again.
        loose = json.loads(python_text(current))
        loose["VelocityCurve"] = 5
        loose["pedals"]["pedalConfigA"]["Invert"] = False
        loose["templates"]["0"]["keyzones"] = list(loose["templates"]["0"]["keyzones"].values())
        again = run(tool, "mk2", write(folder, "loose.dat", json.dumps(loose)))
        check(again.returncode == 0 and again.stdout == agent.stdout, "JSON numbers, words and arrays read as lists")

        old = run(tool, "mk2", write(folder, "version2.dat", python_text(document(2))))
        check(old.returncode == 0, "mk2 of a version-2 file: " + old.stderr.decode())
        upgraded = json.loads(old.stdout)
        check(upgraded["Version"] == "4" and upgraded["VelocityCurve"] == "5", "saved as version 4 with the curve")
        check([t["Name"] for t in upgraded["templates"].values()] == ["Template 1", "Template 2"], "named templates")
        default_zone = {"0": strings(UpperKey=127, Transpose=0, Channel=0, Off="false", Color=11)}
        check(all(t["keyzones"] == default_zone for t in upgraded["templates"].values()), "one default key zone each")
        check(upgraded["touchstrip"]["Param1"] == "4" and upgraded["touchstrip"]["CenterValue"] == "0",
              "the default touch strip")

        broken = run(tool, "mk2", write(folder, "broken.dat",
                                        python_text(current).replace('"MIDIType": "3"', '"MIDIType": "256"', 1)))
        check(broken.returncode == 1 and broken.stderr.decode().strip() == "unreadable" and not broken.stdout,
              "a MIDIType of 256 is refused")

        environment = dict(os.environ, OV_PROGRAMDATA_DIR=os.path.join(folder, "programdata"))
        saved = run(tool, "mk2-save", written, environment=environment)
        check(saved.returncode == 0, "mk2-save: " + saved.stderr.decode())
        path = os.path.join(folder, "programdata", "Orvanta", "Plenara Dirix", "Plenara Dirix MK2 Settings.dat")
        check(saved.stdout.decode().strip() == path, "mk2-save names the file: " + saved.stdout.decode())
        with open(path, "rb") as stored:
            check(stored.read() == agent.stdout, "the saved file is the agent's text")
        check(run(tool, "mk2-default", "x").returncode == 2, "mk2-default takes no file")
    print("ovkbsettings and Python's json agree on the V-OZ2 settings file")


if __name__ == "__main__":
    main()

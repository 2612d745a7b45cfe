#!/usr/bin/env python3
"""A simulated V4 AD3 from ovsim: a scripted jog-wheel stream (report 3 at 500 per second: both wheels spun,
touched, released, one motor stopped, one restarting) reaches the host's controller device, and ovsim prints the
torque (0x31), motor start (0x30) and indicator (0x32) reports the host writes back.

Usage: ovsim_v4ad3_jog.py <ovsim> <ovsim_testhost>
"""

import os
import queue
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ovsim_end_to_end import Program, start_test_host  # noqa: E402


def drain(program, settle=0.4):
    """Every line the program prints until it has been quiet for `settle` seconds (and those set aside before)."""
    lines = list(program.seen)
    program.seen.clear()
    while True:
        try:
            lines.append(program.lines.get(timeout=settle))
        except queue.Empty:
            return lines


def writes(lines, report_id):
    """The byte lists of the 'write report <id> ...' lines."""
    found = []
    for line in lines:
        words = line.split()
        if words[:2] == ["write", "report"] and words[2] == report_id:
            found.append([int(w, 16) for w in words[2:]])
    return found


def play(ovsim, command, count):
    ovsim.send(f"jog {count} {command}")
    ovsim.expect(f"jogged {count}", timeout=30)
    return drain(ovsim)


def check_torques(torques):
    for t in torques:
        for deck in range(2):
            marker, direction, sign, low, high = t[1 + 5 * deck:6 + 5 * deck]
            assert marker == 1, t
            assert (direction, sign) in ((0x20, 0x01), (0xE0, 0xFE)), t
            assert low | (high << 8) <= 60000, t


def check_indicator_rate(indicators, reports):
    # At most one per deck per 20 ms (ten reports), and the first one at once.
    for deck in range(2):
        count = sum(1 for i in indicators if i[1] == deck)
        assert 1 <= count <= reports // 10 + 1, (deck, count, reports)


def main():
    ovsim, testhost = sys.argv[1], sys.argv[2]
    root = tempfile.mkdtemp(prefix="ovsim-v4ad3-")
    programs = []
    try:
        env, host = start_test_host(testhost, root, programs)
        v4 = Program("ovsim", [ovsim, "--hex", "--model", "Spindra Dirix V4 AD3", "--interface", "hid", "--serial", "JOG"], env)
        programs.append(v4)
        v4.expect("plugged ")
        host.expect("opened model ")
        drain(v4)

        # Spun: 250 reports, both wheels forward at 2 rev/s.
        spun = play(v4, "2 2", 250)
        torques = writes(spun, "31")
        assert len(torques) == 250, len(torques)
        check_torques(torques)
        indicators = writes(spun, "32")
        check_indicator_rate(indicators, 250)
        print("spun: 250 torque reports, last", " ".join(f"{b:02x}" for b in torques[-1][:11]))
        print(f"spun: {len(indicators)} indicator reports, last",
              " ".join(f"{b:02x}" for b in indicators[-1][:6]))
        assert host.expect("jog 0 ").split()[3] == "0"

        # Touched and held still, then released spinning backwards.
        touched = play(v4, "0 0 1 1", 100)
        assert len(writes(touched, "31")) == 100
        host.expect("jog 0 0 1")
        released = play(v4, "-3 -3 0 0", 250)
        torques = writes(released, "31")
        assert len(torques) == 250
        check_torques(torques)
        check_indicator_rate(writes(released, "32"), 250)

        # Deck 1's motor reports status 5: no torque, no indicator, no jog events from these reports.
        stopped = play(v4, "1 1 0 0 3 5", 50)
        assert writes(stopped, "31") == [], "no torque while a motor status is above 3"
        assert writes(stopped, "32") == []

        # Deck 0 reports status 0: its motor is started and its indicator set to position 0.
        restart = play(v4, "0 0 0 0 0 3", 1)
        starts = writes(restart, "30")
        assert len(starts) == 1 and starts[0][:4] == [0x30, 0, 0x01, 0x03], starts
        indicator = writes(restart, "32")[0]
        assert indicator[:2] == [0x32, 0] and indicator[3:5] == [0, 0], indicator  # deck 0, position 0
        assert len(writes(restart, "31")) == 1, "status 0 and 3 both count as running"

        v4.send("unplug")
        v4.expect("unplugged")
        host.expect("removal ")
        print("ovsim V4 AD3 jog wheels: ok")
        return 0
    finally:
        for program in reversed(programs):
            program.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

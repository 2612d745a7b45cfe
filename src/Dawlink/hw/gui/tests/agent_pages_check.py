#!/usr/bin/python3
"""The agent's V-OZ2 colour pages as ovscreenpages draws them, against the checked-in goldens.

  agent_pages_check.py OVSCREENPAGES GOLDEN_FOLDER [--update]

Draws every case into a temporary folder and checks each display picture: 480 x 272, pixel for pixel the golden (the A and M keyboards' pages 128 x 32),
an info bar of (26, 26, 26) in rows 36 to 59 where it holds no text, and display areas that stay black but for
what the page puts there (the MIDI stamp inside its 188/20 margins, the instance list right of x 241 and the
family logo left of it). On the Live mixer an active strip's meters light (80, 255, 70), an inactive one's (80, 80,
80), a silent track's not at all, and a muted track's mute indicator shows its lit frame. The laid-out widget trees (--tree) must equal their golden texts too. --update writes the
pictures and trees as the new goldens instead.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

CASES = ["server", "setup", "midi-control", "instance-empty", "instance-two", "mixer-live", "mixer-live-bank2",
         "mixer-cubase-pan", "mixer-generic"]
MONO_CASES = ["mono-instance-none", "mono-instance-two", "mono-mixer"]
WIDTH, HEIGHT = 480, 272
BLACK = (0, 0, 0)
INFO_GROUND = (26, 26, 26)
INFO_ROWS = range(36, 60)
DISPLAY_ROWS = range(61, 205)  # the display bar of a screen with its info bar


def rgb(picture):
    return picture.convert("RGB")


def is_text(pixel):
    # Text on the info bar is grey to white, never coloured and never darker than the ground.
    r, g, b = pixel
    return r == g == b and r > INFO_GROUND[0]


def check_info_bar(picture, failures, name):
    ground = 0
    for y in INFO_ROWS:
        for x in range(WIDTH):
            pixel = picture.getpixel((x, y))
            if pixel == INFO_GROUND:
                ground += 1
            elif not is_text(pixel):
                failures.append("%s: info bar pixel (%d, %d) is %s" % (name, x, y, pixel))
                return
    for y in (INFO_ROWS[0], INFO_ROWS[-1]):
        if any(picture.getpixel((x, y)) != INFO_GROUND for x in range(WIDTH)):
            failures.append("%s: info bar row %d is not plain ground" % (name, y))
    if ground < 0.8 * WIDTH * len(INFO_ROWS):
        failures.append("%s: info bar is mostly not ground (%d pixels)" % (name, ground))


def non_black(picture, rows, columns):
    return [(x, y) for y in rows for x in columns if picture.getpixel((x, y)) != BLACK]


def check_display_area(case, side, picture, failures, name):
    if case == "midi-control":
        stamp_columns = range(188, WIDTH - 188)
        stamp_rows = range(DISPLAY_ROWS[0] + 20, DISPLAY_ROWS[-1] + 1 - 20)
        outside = [p for p in non_black(picture, DISPLAY_ROWS, range(WIDTH))
                   if p[0] not in stamp_columns or p[1] not in stamp_rows]
        if outside:
            failures.append("%s: display area not black outside the stamp at %s" % (name, outside[0]))
        if not non_black(picture, stamp_rows, stamp_columns):
            failures.append("%s: no stamp" % name)
    elif case.startswith("instance") and side == "right":
        # No info bar: the display area starts under the button row.
        rows = range(37, HEIGHT)
        left_part = non_black(picture, rows, range(241))
        list_part = non_black(picture, rows, range(241, WIDTH))
        if case == "instance-empty":
            if left_part or list_part:
                failures.append("%s: an empty instance page shows something at %s" % (name, (left_part or list_part)[0]))
        else:
            if not left_part:
                failures.append("%s: no family logo" % name)
            if not list_part:
                failures.append("%s: no instance list" % name)
    elif case != "server":
        shown = non_black(picture, DISPLAY_ROWS, range(WIDTH))
        if shown:
            failures.append("%s: display area not black at %s" % (name, shown[0]))


METER_ACTIVE = (80, 255, 70)
METER_MUTED = (80, 80, 80)
MUTE_LIT = (242, 201, 76)


def strip_pixels(picture, strip, rows):
    # Strip 0 to 3 of a display, its 120 columns less a few at each edge.
    return [picture.getpixel((x, y)) for y in rows for x in range(strip * 120 + 5, strip * 120 + 115)]


def check_live_mixer(side, picture, failures, name):
    meters = range(150, 245)
    if side == "left":
        # Bass DI (strip 3) is soloed at level 0.5: it alone is heard; Kick (strip 0) is silenced by the solo.
        if METER_ACTIVE not in strip_pixels(picture, 3, meters):
            failures.append("%s: the soloed strip's meters are not lit" % name)
        if METER_ACTIVE in strip_pixels(picture, 0, meters) or METER_MUTED not in strip_pixels(picture, 0, meters):
            failures.append("%s: an inactive strip's meters are not grey" % name)
    else:
        # Backing Vox (strip 2) is muted at level 0.
        if METER_ACTIVE in strip_pixels(picture, 2, meters) or METER_MUTED in strip_pixels(picture, 2, meters):
            failures.append("%s: a silent track's meters show a level" % name)
        if MUTE_LIT not in strip_pixels(picture, 2, range(0, 56)):
            failures.append("%s: a muted track's mute indicator is not lit" % name)


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip())
        return 2
    tool, golden = argv[1], argv[2]
    update = "--update" in argv[3:]
    work = tempfile.mkdtemp(prefix="agent-pages-")
    failures = []
    try:
        subprocess.run([tool, work], check=True, stdout=subprocess.DEVNULL)
        for case in CASES:
            tree = subprocess.run([tool, "--tree", case], check=True, capture_output=True, text=True).stdout
            tree_file = os.path.join(golden, "agent-%s.tree" % case)
            if update:
                with open(tree_file, "w") as out:
                    out.write(tree)
            else:
                with open(tree_file) as expected:
                    if expected.read() != tree:
                        failures.append("agent-%s: --tree differs from %s" % (case, tree_file))
            for side in ("left", "right"):
                name = "agent-%s-%s" % (case, side)
                made = os.path.join(work, name + ".png")
                if update:
                    shutil.copyfile(made, os.path.join(golden, name + ".png"))
                    continue
                picture = rgb(Image.open(made))
                if picture.size != (WIDTH, HEIGHT):
                    failures.append("%s: %s, not 480 x 272" % (name, picture.size))
                    continue
                expected = rgb(Image.open(os.path.join(golden, name + ".png")))
                differing = sum(1 for a, b in zip(picture.getdata(), expected.getdata()) if a != b)
                if differing:
                    failures.append("%s: %d pixels differ from the golden" % (name, differing))
                if case.startswith("mixer"):
                    if case == "mixer-live":
                        check_live_mixer(side, picture, failures, name)
                    continue
                if not (case.startswith("instance") and side == "right") and case != "server":
                    check_info_bar(picture, failures, name)
                check_display_area(case, side, picture, failures, name)
        for case in MONO_CASES:
            name = "agent-" + case
            tree = subprocess.run([tool, "--tree", case], check=True, capture_output=True, text=True).stdout
            tree_file = os.path.join(golden, name + ".tree")
            made = os.path.join(work, name + ".png")
            if update:
                with open(tree_file, "w") as out:
                    out.write(tree)
                shutil.copyfile(made, os.path.join(golden, name + ".png"))
                continue
            with open(tree_file) as expected:
                if expected.read() != tree:
                    failures.append("%s: --tree differs from %s" % (name, tree_file))
            picture = rgb(Image.open(made))
            if picture.size != (128, 32):
                failures.append("%s: %s, not 128 x 32" % (name, picture.size))
                continue
            expected = rgb(Image.open(os.path.join(golden, name + ".png")))
            differing = sum(1 for a, b in zip(picture.getdata(), expected.getdata()) if a != b)
            if differing:
                failures.append("%s: %d pixels differ from the golden" % (name, differing))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""`make run`'s editor window as a user sees it: under Xvfb with openbox, scripts/run-main starts the service with a
simulated Brakka MK2 and the editor on that display; once the window "Orvanta Assignery" has settled, its client
area below the menu bar (as much of it as the golden shows) is compared with the golden picture of the main window
(docs/screenshots/main-templates-1x.png): the two may differ only in a small share of pixels (the lamps, the unit's
state, the rows the window holds below the golden's). A failed run keeps the screenshot in the
temporary folder.

Arguments: the run-main script, the build folder, the golden picture."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "tests",
                                "support", "python"))
from end_to_end import check, wait_for  # noqa: E402
from xvfb_display import start_display  # noqa: E402

# The window fits its height to the device picture within the screen, so that it may hold more rows than the golden
# window: the rows the inspector keeps at its foot and the picture's foot are where the two lay out apart, and are
# left out of the comparison (x0, y0, x1, y1 in the golden's client area).
FOOT_OF_THE_INSPECTOR = (800, 480, 1266, 625)
FOOT_OF_THE_PICTURE = (0, 600, 800, 625)
# The share of the window's pixels that may differ from the golden picture by more than the fuzz.
TOLERANCE = 0.02
FUZZ = "6%"
DEADLINE = 60


def skip(why):
    print(f"make run window: skipped, {why}")
    sys.exit(0)


def window_id(environment):
    done = subprocess.run(["xdotool", "search", "--name", "^Orvanta Assignery$"], env=environment,
                          capture_output=True, text=True)
    ids = done.stdout.split()
    return ids[0] if done.returncode == 0 and ids else None


def shot(environment, window, path, size, golden):
    """The window's client area below its menu bar, as much of it as the golden picture shows: the window fits its
    height to the device picture within the screen, so that it may be taller than the golden window; the menu bar's
    height is where the golden's top rows match the window's best."""
    whole = path + ".whole.png"
    if subprocess.run(["import", "-window", window, whole], env=environment, capture_output=True).returncode != 0:
        return False
    width, height = size_of(whole)
    if width != size[0] or height < size[1]:
        return False
    top = menu_bar_height(whole, golden, size, height - size[1])
    crop = f"{size[0]}x{size[1]}+0+{top}"
    return subprocess.run(["convert", whole, "-crop", crop, "+repage", path], capture_output=True).returncode == 0


def menu_bar_height(whole, golden, size, most):
    """The offset from 0 to most at which the golden's top rows differ least from the window's rows."""
    rows = 48
    reference = whole + ".top.png"
    subprocess.run(["convert", golden, "-crop", f"{size[0]}x{rows}+0+0", "+repage", reference], capture_output=True)
    best = (None, most)
    for offset in range(0, most + 1):
        candidate = whole + ".rows.png"
        subprocess.run(["convert", whole, "-crop", f"{size[0]}x{rows}+0+{offset}", "+repage", candidate],
                       capture_output=True)
        differing = differing_pixels(candidate, reference)
        if differing is not None and (best[0] is None or differing < best[0]):
            best = (differing, offset)
    return best[1]


def masked(path, folder):
    """A copy in the folder of the picture with the parts that lay out apart painted black."""
    out = os.path.join(folder, os.path.basename(path) + ".masked.png")
    draws = []
    for x0, y0, x1, y1 in (FOOT_OF_THE_INSPECTOR, FOOT_OF_THE_PICTURE):
        draws += ["-draw", f"rectangle {x0},{y0} {x1},{y1}"]
    subprocess.run(["convert", path, "-fill", "black"] + draws + [out], capture_output=True)
    return out


def differing_pixels(a, b):
    done = subprocess.run(["compare", "-metric", "AE", "-fuzz", FUZZ, a, b, "null:"], capture_output=True, text=True)
    try:
        return int(float(done.stderr.split()[0]))
    except (ValueError, IndexError):
        return None


def size_of(path):
    done = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True)
    width, height = done.stdout.split()
    return int(width), int(height)


def main():
    script, build, golden = sys.argv[1:4]
    for tool in ("Xvfb", "openbox", "xdotool", "import", "compare", "identify", "convert"):
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed (scripts/packages.txt)")
    root = tempfile.mkdtemp(prefix="ov-make-run-window-")
    keep = True
    processes = []
    run = None
    try:
        for sub in ("home", "run", "state", "config", "settings", "common", "programdata"):
            os.makedirs(os.path.join(root, sub))
        os.chmod(os.path.join(root, "run"), 0o700)
        display, processes = start_display(os.path.join(root, "home"))
        environment = dict(os.environ, DISPLAY=display, HOME=os.path.join(root, "home"),
                           XDG_RUNTIME_DIR=os.path.join(root, "run"), XDG_STATE_HOME=os.path.join(root, "state"),
                           XDG_DATA_HOME=os.path.join(root, "state"), XDG_CONFIG_HOME=os.path.join(root, "config"),
                           OV_SETTINGS_DIR=os.path.join(root, "settings"),
                           OV_COMMONFILES_DIR=os.path.join(root, "common"),
                           OV_PROGRAMDATA_DIR=os.path.join(root, "programdata"), LANG="C.UTF-8")
        environment.pop("OV_PIPE_DIR", None)
        environment.pop("OV_WINDOW_SYSTEM", None)
        run = subprocess.Popen(["bash", script, build], env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
        found = []
        wait_for(lambda: found.append(window_id(environment)) or found[-1] is not None, "the editor's window",
                 DEADLINE)
        window = found[-1]
        golden_size = size_of(golden)
        picture = os.path.join(root, "window.png")
        previous = os.path.join(root, "previous.png")

        # Settled: the window's client area has the golden's size and two screenshots a second apart are the same.
        def settled():
            if not shot(environment, window, picture, golden_size, golden):
                return False
            same = os.path.exists(previous) and differing_pixels(picture, previous) == 0
            shutil.copyfile(picture, previous)
            time.sleep(1)
            return same
        wait_for(settled, "a settled window of the golden picture's size", DEADLINE)
        differing = differing_pixels(masked(picture, root), masked(golden, root))
        total = golden_size[0] * golden_size[1]
        keep = differing is None or differing > TOLERANCE * total
        check(differing is not None and differing <= TOLERANCE * total,
              f"{differing} of {total} pixels differ from {golden} (at most {TOLERANCE:.0%})")
        print(f"make run window: ok ({differing} of {total} pixels differ)")
    finally:
        if run is not None and run.poll() is None:
            os.killpg(run.pid, signal.SIGINT)
            try:
                run.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(run.pid, signal.SIGKILL)
                run.wait()
        for process in processes:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if keep:
            print(f"make run window: the screenshot is kept in {root}")
        else:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

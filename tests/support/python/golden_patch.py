"""A device picture found in a screenshot of the editor's window by a patch of ovpicture's golden picture of it: the
same sheet and pictures draw it in the editor, so the patch's pixels stand in the window exactly, wherever the window
puts the picture. ImageMagick's import takes the screenshot, its convert reads the pictures.

Standard library only; the tools are the Debian packages of scripts/packages.txt."""

import subprocess


def screenshot(environment, window, path):
    """The window's client area as a PNG file; False when it could not be taken."""
    return subprocess.run(["import", "-window", window, path], env=environment, capture_output=True).returncode == 0


def pixels_of(path):
    """(width, height, RGB bytes) of a picture; None when it cannot be read."""
    done = subprocess.run(["convert", path, "ppm:-"], capture_output=True)
    if done.returncode != 0:
        return None
    # P6 header: magic, width, height, maximum, each followed by one white space byte; the pixels start right after
    # the last one, whatever their own bytes are (a dark grey of 0x20 is a space).
    data = done.stdout
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end + 1
    return int(fields[1]), int(fields[2]), data[at:]


def patch_rows(golden, patch):
    """The RGB rows of the patch (x, y, width, height) of the golden picture; None when it cannot be read."""
    read = pixels_of(golden)
    if read is None:
        return None
    width, _, pixels = read
    left, top, patch_width, patch_height = patch
    return [pixels[(row * width + left) * 3:(row * width + left + patch_width) * 3]
            for row in range(top, top + patch_height)]


def whole_rows(path):
    """The RGB rows of a whole picture (a patch kept as its own golden picture); None when it cannot be read."""
    read = pixels_of(path)
    if read is None:
        return None
    width, height, pixels = read
    return [pixels[row * width * 3:(row + 1) * width * 3] for row in range(height)]


def patch_place(path, rows):
    """The (x, y) in the picture where the patch's rows stand one under another; None when they do not."""
    read = pixels_of(path)
    if read is None:
        return None
    width, height, pixels = read
    stride = width * 3
    first = rows[0]
    at = pixels.find(first)
    while at >= 0:
        y, x3 = divmod(at, stride)
        if x3 % 3 == 0 and x3 + len(first) <= stride and y + len(rows) <= height and all(
                pixels[(y + i) * stride + x3:(y + i) * stride + x3 + len(row)] == row
                for i, row in enumerate(rows)):
            return x3 // 3, y
        at = pixels.find(first, at + 1)
    return None

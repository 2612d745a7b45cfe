"""The pixels of a PNG file as the suite's programs write them (8-bit RGB or RGBA, not interlaced), with nothing but
the standard library, so that a test can look at what a picture shows."""

import struct
import zlib


def _paeth(left, up, up_left):
    estimate = left + up - up_left
    distances = (abs(estimate - left), abs(estimate - up), abs(estimate - up_left))
    return left if distances[0] <= distances[1] and distances[0] <= distances[2] else up if distances[1] <= distances[2] else up_left


def read_png(path):
    """(width, height, rows): each row a list of pixel tuples (r, g, b[, a]). Raises ValueError for another kind of
    PNG file or a damaged one."""
    with open(path, "rb") as png:
        data = png.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is no PNG file" % path)
    at, header, compressed = 8, None, b""
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError("%s has no header" % path)
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError("%s: depth %d, colour type %d, interlace %d not read here" % (path, depth, colour, interlace))
    raw = zlib.decompress(compressed)
    stride = width * channels
    if len(raw) != height * (stride + 1):
        raise ValueError("%s: %d bytes of pixels for %dx%d" % (path, len(raw), width, height))
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up_left = previous[x - channels] if x >= channels else 0
            line[x] = (line[x] + (0, left, previous[x], (left + previous[x]) // 2,
                                  _paeth(left, previous[x], up_left))[kind]) & 0xFF
        rows.append([tuple(line[x:x + channels]) for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


def colours_of(path):
    """The set of colours the picture shows."""
    return {pixel for row in read_png(path)[2] for pixel in row}

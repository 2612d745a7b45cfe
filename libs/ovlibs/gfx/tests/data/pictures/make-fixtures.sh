#!/usr/bin/env bash
# Remakes the picture fixtures of this folder with ImageMagick's convert (Debian package imagemagick) and python3.
# The tests name the pixels of the sources below, so a change here needs the same change in PictureFileTest.cpp.
set -euo pipefail
cd "$(dirname "$0")"
convert=/usr/bin/convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'EOF'
import struct, sys
work = sys.argv[1]

def pam(name, width, height, pixels, tupl='RGB_ALPHA'):
    depth = len(pixels[0])
    header = 'P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n' % (width, height, depth, tupl)
    with open('%s/%s' % (work, name), 'wb') as f:
        f.write(header.encode() + b''.join(bytes(p) for p in pixels))

# 4 x 3, straight RGBA, rows top to bottom.
rgba = [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255),
        (10, 20, 30, 255), (200, 100, 50, 128), (0, 0, 0, 0), (255, 128, 0, 255),
        (1, 2, 3, 255), (250, 240, 230, 255), (77, 88, 99, 64), (128, 128, 128, 255)]
pam('rgba.pam', 4, 3, rgba)
pam('rgb.pam', 4, 3, [p[:3] for p in rgba], 'RGB')
# Few colours, binary transparency: stays a palette image with a transparency chunk.
palette = [(255, 0, 0, 255), (0, 0, 255, 255), (0, 0, 0, 0), (255, 0, 0, 255),
           (0, 0, 255, 255), (255, 0, 0, 255), (0, 0, 255, 255), (0, 0, 0, 0)]
pam('palette.pam', 4, 2, palette)
pam('palette-opaque.pam', 4, 2, [(255, 0, 0, 255) if p[3] == 0 else p for p in palette])
greys = [0, 64, 128, 255, 10, 20, 30, 40]
pam('grey.pam', 4, 2, [(g,) for g in greys], 'GRAYSCALE')
pam('grey-2bit.pam', 4, 1, [(0,), (85,), (170,), (255,)], 'GRAYSCALE')
pam('grey-alpha.pam', 4, 2, [(g, 255 - g) for g in greys], 'GRAYSCALE_ALPHA')
# Grey and RGB with one fully transparent colour: written with a transparency chunk.
pam('grey-trns.pam', 4, 2, [(g, 0 if g == 64 else 255) for g in greys], 'GRAYSCALE_ALPHA')
pam('rgb-trns.pam', 4, 3, [(p[0], p[1], p[2], 0) if i == 6 else (p[0], p[1], p[2], 255)
                            for i, p in enumerate(rgba)])
# Channels of 0 and 255 only, so that 5-bit TGA channels are exact (255 reads back as 0xF8).
pam('five-bit.pam', 3, 2, [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0), (255, 0, 255)], 'RGB')
# 16 x 16 in four flat 8 x 8 blocks (red, green, blue, white) so that JPEG keeps the colours.
blocks = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
pam('blocks.pam', 16, 16, [blocks[(y // 8) * 2 + x // 8] for y in range(16) for x in range(16)], 'RGB')
pam('grey-blocks.pam', 16, 16, [((0, 85, 170, 255)[(y // 8) * 2 + x // 8],) for y in range(16) for x in range(16)],
    'GRAYSCALE')

# A CMYK printer profile (CMYK -> XYZ D50 through a 16-bit table of 11 points a channel) that models the simple
# conversion ImageMagick makes, large enough (about 88 KB) to be split over two APP2 segments of a JPEG.
G = 11
def s15(v): return struct.pack('>i', int(round(v * 65536)))
def linear(c): return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
to_xyz = [[0.4360747, 0.3850649, 0.1430804], [0.2225045, 0.7168786, 0.0606169], [0.0139322, 0.0971045, 0.7141733]]
table = bytearray()
for c in range(G):
    for m in range(G):
        for y in range(G):
            for k in range(G):
                C, M, Y, K = (v / (G - 1) for v in (c, m, y, k))
                rgb = [linear((1 - C) * (1 - K)), linear((1 - M) * (1 - K)), linear((1 - Y) * (1 - K))]
                for row in to_xyz:
                    table += struct.pack('>H', min(65535, int(round(sum(a * b for a, b in zip(row, rgb)) * 32768))))
identity = s15(1) + s15(0) * 3 + s15(1) + s15(0) * 3 + s15(1)
lut = b'mft2' + bytes(4) + bytes([4, 3, G, 0]) + identity + struct.pack('>HH', 2, 2)
lut += struct.pack('>HH', 0, 65535) * 4 + bytes(table) + struct.pack('>HH', 0, 65535) * 3
description = b'Test CMYK\0'
desc = b'desc' + bytes(4) + struct.pack('>I', len(description)) + description + bytes(8) + bytes(3) + bytes(67)
cprt = b'text' + bytes(4) + b'No copyright\0'
wtpt = b'XYZ ' + bytes(4) + s15(0.9642) + s15(1.0) + s15(0.8249)
tags = [(b'desc', desc), (b'cprt', cprt), (b'wtpt', wtpt), (b'A2B0', lut)]
offset = 128 + 4 + 12 * len(tags)
directory = struct.pack('>I', len(tags))
body = b''
for signature, data in tags:
    directory += signature + struct.pack('>II', offset + len(body), len(data))
    body += data + bytes(-len(data) % 4)
header = struct.pack('>I', offset + len(body)) + bytes(4) + struct.pack('>I', 0x02100000) + b'prtr' + b'CMYK'
header += b'XYZ ' + bytes(12) + b'acsp' + bytes(24) + struct.pack('>I', 0) + s15(0.9642) + s15(1.0) + s15(0.8249)
header += bytes(48)
assert len(header) == 128
with open('%s/cmyk.icc' % work, 'wb') as f:
    f.write(header + directory + body)
EOF

w=$work
# PNG
$convert "$w/rgba.pam" PNG32:png-rgba.png
$convert "$w/rgba.pam" PNG64:png-rgba16.png
$convert "$w/rgb.pam" PNG24:png-rgb.png
$convert "$w/palette.pam" PNG8:png-palette-trns.png
$convert "$w/palette-opaque.pam" PNG8:png-palette-opaque.png
$convert "$w/grey.pam" -define png:color-type=0 -define png:bit-depth=8 png-grey.png
$convert "$w/grey.pam" -define png:color-type=0 -define png:bit-depth=16 png-grey16.png
$convert "$w/grey-2bit.pam" -define png:color-type=0 -define png:bit-depth=2 png-grey-2bit.png
$convert "$w/grey-alpha.pam" -define png:color-type=4 png-grey-alpha.png
$convert "$w/grey-trns.pam" -define png:color-type=0 -define png:bit-depth=8 png-grey-trns.png
$convert "$w/rgb-trns.pam" -define png:color-type=2 png-rgb-trns.png
# JPEG
$convert "$w/blocks.pam" -quality 100 -sampling-factor 1x1 jpeg-rgb.jpg
$convert "$w/grey-blocks.pam" -quality 100 jpeg-grey.jpg
$convert "$w/blocks.pam" -colorspace CMYK -profile "$w/cmyk.icc" -quality 100 -sampling-factor 1x1 jpeg-cmyk-icc.jpg
# TGA: true colour (type 2) and run-length (type 10), 16, 24 and 32 bits, both row orders. convert keeps the rows
# in file order and writes the descriptor from the image orientation, so a bottom-up file is flipped first.
bottom=(-flip -orient BottomLeft)
top=(-orient TopLeft)
$convert "$w/rgb.pam" -type TrueColor "${bottom[@]}" tga-24-bottom.tga
$convert "$w/rgb.pam" -type TrueColor "${top[@]}" tga-24-top.tga
$convert "$w/rgb.pam" -type TrueColor -compress RLE "${bottom[@]}" tga-24-rle-bottom.tga
$convert "$w/rgba.pam" -type TrueColorAlpha "${bottom[@]}" tga-32-bottom.tga
$convert "$w/rgba.pam" -type TrueColorAlpha -compress RLE "${top[@]}" tga-32-rle-top.tga
$convert "$w/five-bit.pam" -type TrueColor -depth 5 "${bottom[@]}" tga-16-bottom.tga
$convert "$w/five-bit.pam" -type TrueColor -depth 5 -compress RLE "${top[@]}" tga-16-rle-top.tga
# a colour-mapped TGA (type 1), which the loader refuses
$convert "$w/palette-opaque.pam" -type Palette tga-colour-mapped.tga

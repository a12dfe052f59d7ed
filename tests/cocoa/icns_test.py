"""The macOS program's icon file, read back: its header and length, one entry for every size the
system shows an icon at up to 1024 pixels (ic10, 512 at twice the density), each a PNG of the size
its type names whose image data is compressed (deflate blocks other than stored ones), and the
32-pixel image the same pixels as the icon's own PNG of that size. Every image, decompressed, is
that 32-pixel one scaled by nearest neighbour, as the icon (32 pixels a side) is.
   icns_test.py GLIDER.ICNS PNG32"""
import struct
import sys
import zlib

SIZES = {"icp4": 16, "icp5": 32, "ic11": 32, "icp6": 64, "ic12": 64, "ic07": 128,
         "ic08": 256, "ic13": 256, "ic09": 512, "ic14": 512, "ic10": 1024}


def pixels(png):
    """The rows of an 8-bit RGBA PNG with no filter, as bytes; the first deflate block's type."""
    at = 8
    data = b""
    while at < len(png):
        length, = struct.unpack(">I", png[at:at + 4])
        if png[at + 4:at + 8] == b"IDAT":
            data += png[at + 8:at + 8 + length]
        at += 12 + length
    width, height = struct.unpack(">II", png[16:24])
    raw = zlib.decompress(data)
    stride = 4 * width + 1
    if len(raw) != stride * height or any(raw[y * stride] != 0 for y in range(height)):
        raise ValueError("not rows of RGBA pixels with no filter")
    rows = [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]
    return rows, (data[2] >> 1) & 3


def main():
    data = open(sys.argv[1], "rb").read()
    png32 = open(sys.argv[2], "rb").read()
    failures = []
    if data[:4] != b"icns" or struct.unpack(">I", data[4:8])[0] != len(data):
        sys.exit("not an icon file of its stated length")
    at = 8
    seen = {}
    while at < len(data):
        kind = data[at:at + 4].decode("ascii", "replace")
        length = struct.unpack(">I", data[at + 4:at + 8])[0]
        if length < 8 or at + length > len(data):
            sys.exit(f"entry {kind} at {at} runs past the end")
        seen[kind] = data[at + 8:at + length]
        at += length
    for kind, size in SIZES.items():
        png = seen.get(kind)
        if png is None:
            failures.append(f"no {kind} ({size} pixels)")
            continue
        if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
            failures.append(f"{kind} holds no PNG")
            continue
        width, height = struct.unpack(">II", png[16:24])
        if (width, height) != (size, size):
            failures.append(f"{kind} is {width} x {height}, not {size} x {size}")
            continue
        try:
            rows, block = pixels(png)
            icon, _ = pixels(png32)
        except (ValueError, zlib.error) as error:
            failures.append(f"{kind}'s image data cannot be read: {error}")
            continue
        if block == 0:
            failures.append(f"{kind}'s image data is stored, not compressed")
        scaled = [b"".join(icon[y * 32 // size][4 * (x * 32 // size):4 * (x * 32 // size) + 4]
                           for x in range(size)) for y in range(size)]
        if rows != scaled:
            failures.append(f"{kind} is not the icon's pixels at {size} pixels")
    for kind in seen:
        if kind not in SIZES:
            failures.append(f"unexpected entry {kind}")
    if seen.get("icp5") != png32:
        failures.append("the 32-pixel image is not the icon's own 32-pixel PNG")
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


main()

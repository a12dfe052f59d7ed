"""The macOS program's icon file, read back: its header and length, one entry for every size the
system shows an icon at, each a PNG of the size its type names, and the 32-pixel image the same
pixels as the icon's own PNG of that size.
   icns_test.py GLIDER.ICNS PNG32"""
import struct
import sys

SIZES = {"icp4": 16, "icp5": 32, "ic11": 32, "icp6": 64, "ic12": 64, "ic07": 128,
         "ic08": 256, "ic13": 256, "ic09": 512, "ic14": 512}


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
    for kind in seen:
        if kind not in SIZES:
            failures.append(f"unexpected entry {kind}")
    if seen.get("icp5") != png32:
        failures.append("the 32-pixel image is not the icon's own 32-pixel PNG")
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


main()

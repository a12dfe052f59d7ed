#!/usr/bin/python3
"""Checks glider.exe's resources from Linux: the version record, the icon, the manifest, and that
it needs no DLL beyond the system's.   pe_resources_test.py GLIDER.EXE"""
import sys

import pefile

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "ole32.dll", "winmm.dll", "msvcrt.dll",
               "advapi32.dll", "shell32.dll", "windowscodecs.dll"}

failures = []


def check(condition, what):
    print(("ok: " if condition else "FAIL: ") + what)
    if not condition:
        failures.append(what)


pe = pefile.PE(sys.argv[1])
fixed = pe.VS_FIXEDFILEINFO[0]
check((fixed.FileVersionMS, fixed.FileVersionLS) == (0x00010001, 0), "file version 1.1.0.0")
check((fixed.ProductVersionMS, fixed.ProductVersionLS) == (0x00010001, 0),
      "product version 1.1.0.0")

strings = {}
for info in pe.FileInfo[0]:
    if info.Key == b"StringFileInfo":
        for table in info.StringTable:
            check(table.LangID == b"040904B0", "string table US English, Unicode (040904B0)")
            strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
check(strings.get("FileVersion") == "1.01", 'FileVersion "1.01"')
check(strings.get("ProductVersion") == "1.01", 'ProductVersion "1.01"')
for name in ("CompanyName", "ProductName", "InternalName", "OriginalFilename"):
    check(bool(strings.get(name)), name + " set")


def resources(type_id):
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id == type_id:
            for name in entry.directory.entries:
                for language in name.directory.entries:
                    data = language.data.struct
                    yield pe.get_data(data.OffsetToData, data.Size)


RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24
groups = list(resources(RT_GROUP_ICON))
check(len(groups) == 1, "one icon group")
if groups:
    group = groups[0]
    count = int.from_bytes(group[4:6], "little")
    entry = group[6:20]
    check(count == 1 and entry[0] == 32 and entry[1] == 32, "the icon is 32 x 32")
    check(entry[2] == 16 and int.from_bytes(entry[6:8], "little") == 4,
          "the icon has 16 colours (4 bits per pixel)")
check(len(list(resources(RT_ICON))) == 1, "one icon image")
manifests = list(resources(RT_MANIFEST))
check(bool(manifests) and b"PerMonitor" in manifests[0], "manifest: per-monitor DPI aware")

pe.parse_data_directories()
dlls = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
check(dlls <= SYSTEM_DLLS, "only system DLLs: " + ", ".join(sorted(dlls)))

sys.exit(1 if failures else 0)

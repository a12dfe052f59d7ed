#!/usr/bin/python3
"""Checks glider.exe from Linux: its version record, icon and manifest, that it needs no DLL beyond
the system's, whether it carries symbols, and that the test build's hooks are not in it (a
released, signed glider.exe comes without its test build).
    pe_resources_test.py GLIDER.EXE [GLIDER_HOOKS.EXE] [--stripped | --symbols]"""
import sys
import xml.etree.ElementTree as ElementTree

import pefile

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "ole32.dll", "winmm.dll", "msvcrt.dll",
               "advapi32.dll", "shell32.dll", "windowscodecs.dll", "wtsapi32.dll"}

failures = []
options = [a for a in sys.argv[2:] if a.startswith("--")]
hooks_exe = [a for a in sys.argv[2:] if not a.startswith("--")]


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
check(len(manifests) == 1, "one manifest")
manifest = ElementTree.fromstring(manifests[0]) if manifests else ElementTree.Element("none")
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
awareness = manifest.find(f"{ASM_V3}application/{ASM_V3}windowsSettings/"
                          "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness")
check(awareness is not None and awareness.text.split(",")[0].strip() == "PerMonitorV2",
      "manifest: per-monitor DPI aware, version 2 first")
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
declared = {e.get("Id") for e in manifest.iter(f"{COMPATIBILITY}supportedOS")}
for guid, name in SUPPORTED_OS.items():
    check(guid in declared, "manifest: supports " + name)
levels = [e.get("level") for e in manifest.iter(f"{ASM_V3}requestedExecutionLevel")]
check(levels == ["asInvoker"], "manifest: runs as the user who starts it (asInvoker)")

pe.parse_data_directories()
dlls = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
check(dlls <= SYSTEM_DLLS, "only system DLLs: " + ", ".join(sorted(dlls)))



def section_name(section):
    """Names longer than eight letters stand in the symbols' string table, as "/offset"."""
    name = section.Name.rstrip(b"\0")
    if name.startswith(b"/") and pe.FILE_HEADER.PointerToSymbolTable:
        table = pe.FILE_HEADER.PointerToSymbolTable + pe.FILE_HEADER.NumberOfSymbols * 18
        start = table + int(name[1:])
        name = pe.__data__[start:pe.__data__.find(b"\0", start)]
    return name.decode()


debug = sorted(n for n in map(section_name, pe.sections) if n.startswith((".debug", "/")))
has_symbols = bool(debug) or pe.FILE_HEADER.NumberOfSymbols > 0
if "--stripped" in options:
    check(not has_symbols, "no symbols or debug sections: " + (", ".join(debug) or "none"))
if "--symbols" in options:
    check(has_symbols and bool(debug), "symbols and debug sections kept: " + ", ".join(debug))

# The environment variables that choose the test build's faults name them.
HOOK = b"GLIDER_TEST_"
with open(sys.argv[1], "rb") as shipped:
    check(HOOK not in shipped.read(), "glider.exe has no test hooks")
for path in hooks_exe:
    with open(path, "rb") as hooked:
        check(HOOK in hooked.read(), "the test build has its hooks")

sys.exit(1 if failures else 0)

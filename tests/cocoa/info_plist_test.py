"""The macOS bundle's Info.plist as the build fills in its template, read with plistlib: the
versions are project()'s, the oldest macOS is the deployment target the program is compiled for,
the application is an accessory (LSUIElement), and its icon file is in the bundle's Resources.
   info_plist_test.py CONTENTS VERSION SHORT_VERSION DEPLOYMENT_TARGET
CONTENTS is the bundle's Contents folder."""
import os
import plistlib
import sys


def main():
    contents, version, short_version, deployment_target = sys.argv[1:5]
    with open(os.path.join(contents, "Info.plist"), "rb") as f:
        plist = plistlib.load(f)
    failures = []

    def expect(key, wanted):
        if plist.get(key) != wanted:
            failures.append(f"{key} is {plist.get(key)!r}, not {wanted!r}")

    expect("CFBundleVersion", version)
    expect("CFBundleShortVersionString", short_version)
    expect("LSMinimumSystemVersion", deployment_target)
    expect("LSUIElement", True)
    expect("CFBundleExecutable", "glider")
    expect("CFBundlePackageType", "APPL")
    for key, value in plist.items():
        if isinstance(value, str) and ("${" in value or "@" in value or not value):
            failures.append(f"{key} was not filled in: {value!r}")
    icon = plist.get("CFBundleIconFile")
    if not isinstance(icon, str) or not icon:
        failures.append("no CFBundleIconFile")
    else:
        path = os.path.join(contents, "Resources", icon)
        if not os.path.isfile(path):
            failures.append(f"the icon file {icon} is not in Resources")
        else:
            with open(path, "rb") as f:
                if f.read(4) != b"icns":
                    failures.append(f"{icon} is no icon file")
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


main()

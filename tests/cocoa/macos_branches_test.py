"""The Cocoa backend's macOS branches, compiled nowhere else on Linux: its Objective-C++ sources
checked for syntax and types by clang against GNUstep's headers, with GLIDER_MACOS_BRANCHES
defined so that every branch goes macOS's way (appkit_compat.hpp), warnings as errors. What
only Apple's SDK declares (its delegate types, its availability and deprecation marks) is no part
of GNUstep's headers and so is not checked here.
   macos_branches_test.py COMPILE_COMMANDS.JSON CLANG"""
import json
import os
import shlex
import subprocess
import sys
import tempfile


def main():
    database, clang = sys.argv[1], sys.argv[2]
    entries = [e for e in json.load(open(database))
               if e["file"].endswith(".mm") and "/glider_cocoa.dir/" in e["command"]
               and "gnustep_x11" not in e["file"]]
    if len(entries) < 2:
        sys.exit("no Objective-C++ sources of the backend in the build's commands")
    # GNUstep's headers stand on GCC's Objective-C runtime, whose headers lie in GCC's own
    # include folder: clang is given that one folder, and none of GCC's other headers.
    gcc_include = subprocess.run(["gcc", "-print-file-name=include"], capture_output=True,
                                 text=True, check=True).stdout.strip()
    failed = False
    with tempfile.TemporaryDirectory() as objc:
        os.symlink(os.path.join(gcc_include, "objc"), os.path.join(objc, "objc"))
        for entry in entries:
            args = shlex.split(entry["command"])[1:]
            out = args.index("-o")
            del args[out:out + 2]
            args = [a for a in args if a not in ("-c", entry["file"])
                    and not a.startswith("-fconstant-string-class")]
            command = [clang, *args, "-isystem", objc, "-DGLIDER_MACOS_BRANCHES", "-fsyntax-only",
                       "-Werror", entry["file"]]
            result = subprocess.run(command, cwd=entry["directory"], capture_output=True,
                                    text=True)
            name = os.path.basename(entry["file"])
            if result.returncode != 0:
                failed = True
                print(f"FAIL: {name} with macOS's branches:\n{result.stderr}")
            else:
                print(f"{name}: macOS's branches compile")
    sys.exit(1 if failed else 0)


main()

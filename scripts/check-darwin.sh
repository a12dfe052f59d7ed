#!/usr/bin/env bash
# The macOS build, checked from Linux without a Mac: CMake generates it, with the tests and
# without (cmake/darwin-configure.cmake); the oldest macOS (CMAKE_OSX_DEPLOYMENT_TARGET, its
# default in the first build, another value in the second) is in every compile command and in the
# bundle's Info.plist, and the bundle is signed ad hoc once linked; and every C++ source it
# compiles passes a syntax check
# in strict POSIX, none of glibc's extensions (ppoll, pipe2, accept4, signalfd...) that macOS
# lacks. Errors inside the C++ library's own headers do not count: the host's libstdc++ needs
# glibc's extensions itself, where a Mac's has its own. The Objective-C++ files need AppKit's
# headers, which are a Mac's; the GNUstep build compiles them.
#   scripts/check-darwin.sh [BUILD_ROOT]   (build by default; it configures BUILD_ROOT/darwin{,-notests})
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(realpath -m "${1:-build}")

for tests in ON OFF; do
  dir=$out/darwin
  target=()
  if [[ $tests == OFF ]]; then
    dir=$out/darwin-notests
    # Another oldest macOS than the default, which both places must follow.
    default=$(sed -n 's/^CMAKE_OSX_DEPLOYMENT_TARGET:STRING=//p' "$out/darwin/CMakeCache.txt")
    other=14.0
    [[ $default == "$other" ]] && other=15.0
    target=(-DCMAKE_OSX_DEPLOYMENT_TARGET=$other)
  fi
  rm -rf "$dir"
  mkdir -p "$dir"
  if ! cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/darwin-configure.cmake \
    -DBUILD_TESTING=$tests "${target[@]}" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    echo "darwin: CMake does not generate the macOS build (BUILD_TESTING=$tests)" >&2
    exit 1
  fi
done

# The oldest macOS, where the bundle carries it.
/usr/bin/python3 - "$out/darwin" "$out/darwin-notests" "$root" <<'EOF'
import json, plistlib, re, sys

root = sys.argv[3] + "/"
failed = False
for build in sys.argv[1:3]:
    was = failed
    failed = False
    cache = open(f"{build}/CMakeCache.txt").read()
    target = re.search(r"^CMAKE_OSX_DEPLOYMENT_TARGET:STRING=(.*)$", cache, re.M).group(1)
    name = build.rsplit("/", 1)[1]
    if not re.fullmatch(r"1[1-9]\.[0-9]+", target):
        print(f"darwin: {name}: the deployment target is {target!r}, no macOS 11 or later")
        failed = True
    flag = "-mmacosx-version-min=" + target
    commands = [e for e in json.load(open(f"{build}/compile_commands.json"))
                if e["file"].startswith(root)]
    missing = [e["file"][len(root):] for e in commands if flag not in e["command"].split()]
    if not commands or missing:
        print(f"darwin: {name}: compiled without {flag}:", *missing, sep="\n  ")
        failed = True
    with open(f"{build}/glider.app/Contents/Info.plist", "rb") as f:
        plist = plistlib.load(f)
    if plist.get("LSMinimumSystemVersion") != target:
        print(f"darwin: {name}: the Info.plist's LSMinimumSystemVersion is "
              f"{plist.get('LSMinimumSystemVersion')!r}, not {target!r}")
        failed = True
    rules = open(f"{build}/CMakeFiles/glider.dir/build.make").read()
    if "codesign --force --sign - " not in rules:
        print(f"darwin: {name}: the bundle is not signed once it is linked")
        failed = True
    if not failed:
        print(f"darwin: {name}: macOS {target} in {len(commands)} compile commands and in the "
              f"Info.plist; signed ad hoc once linked")
    failed = failed or was
sys.exit(1 if failed else 0)
EOF

/usr/bin/python3 - "$out/darwin/compile_commands.json" "$root" <<'EOF'
import json, os, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

database, root = sys.argv[1], sys.argv[2] + "/"
strict = ["-fsyntax-only", "-U_GNU_SOURCE", "-D_POSIX_C_SOURCE=200809L"]

def check(entry, path, extra=()):
    """The errors the strict check finds in our own files."""
    args = shlex.split(entry["command"])
    out = args.index("-o")
    del args[out:out + 2]
    args = [a for a in args if a not in ("-c", entry["file"])] + strict + list(extra) + [path]
    result = subprocess.run(args, cwd=entry["directory"], capture_output=True, text=True)
    return [line for line in result.stderr.splitlines()
            if line.startswith(root) and ": error: " in line]

entries = [e for e in json.load(open(database)) if e["file"].endswith(".cpp")]
ours = [e for e in entries if e["file"].startswith(root)]
# The records the build generates from the picture and the icon are byte arrays, made only by a
# build: not here.
with ThreadPoolExecutor(os.cpu_count()) as pool:
    found = dict(zip((e["file"] for e in ours), pool.map(lambda e: check(e, e["file"]), ours)))
failed = False
for path, errors in sorted(found.items()):
    if errors:
        failed = True
        print(f"darwin: {path[len(root):]} does not compile in strict POSIX:", *errors, sep="\n  ")
# The check itself must bite: the Linux loop's sleep, which waits with ppoll, must fail it.
canary = root + "src/platform/posix/event_wait.cpp"
if not any("ppoll" in error for error in check(ours[0], canary, ["-I" + root + "src"])):
    print(f"darwin: the strict check passed {canary[len(root):]}, which uses ppoll: it checks nothing")
    failed = True
if failed:
    sys.exit(1)
print(f"darwin: generated with and without tests; {len(ours)} C++ sources clean in strict POSIX")
EOF

#!/usr/bin/env bash
# The lint stage of the test command: clang-format over every C, C++ and Objective-C++ source of
# ours, then clang-tidy (the repository's .clang-tidy) over the Linux build's compile database, the
# Cocoa backend's Objective-C++ against GNUstep included, and over the Windows sources with the
# mingw-w64 headers. Any finding fails it.
#   scripts/lint.sh [BUILD_ROOT]   (build by default; it configures BUILD_ROOT/lint{,-win32})
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(realpath -m "${1:-build}")
jobs=$(nproc)
tidy=clang-tidy-14
format=clang-format-14
failed=0

# Our sources: what git holds or would add (so a new file counts before its first commit), the
# build trees and their generated files left out by .gitignore.
mapfile -t sources < <(git ls-files --cached --others --exclude-standard \
  '*.cpp' '*.hpp' '*.h' '*.mm' '*.c' | sort -u)
if [[ ${#sources[@]} -eq 0 ]]; then
  echo "lint: no sources found" >&2
  exit 1
fi

echo "== lint: clang-format (${#sources[@]} files)"
if ! printf '%s\0' "${sources[@]}" | xargs -0 -P "$jobs" -n 16 "$format" --dry-run -Werror; then
  echo "lint: clang-format findings above (clang-format-14 -i FILE mends them)" >&2
  failed=1
fi

# A database may name a file more than once, compiled another way (the Windows event loop with
# and without the test hooks); clang-tidy reads only a file's first entry, so each way with
# definitions of its own gets a database of its own. Ways that differ only in a string's value
# (the program the tests start, the X11 or the GNUstep one) compile the same code, as no #if can
# read a string, and are read once. Prints "-p DB FILE" for each of our files of a kind: objc,
# the Objective-C++ (.mm) ones, or c, all others.
tidy_jobs() {  # tidy_jobs BUILD_DIR KIND
  /usr/bin/python3 - "$1" "$root" "$2" <<'EOF'
import json, os, re, shlex, sys
build, root, kind = sys.argv[1], sys.argv[2] + "/", sys.argv[3]
ours = ("src/", "tests/", "bench/", "fuzz/", "tools/", "assets/", "packaging/")
ways = {}  # (file, definitions) -> entry, first one kept
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    path = entry["file"]
    if not (path.startswith(root) and path[len(root):].startswith(ours)):
        continue
    if path.endswith(".mm") != (kind == "objc"):
        continue
    args = entry.get("arguments") or shlex.split(entry["command"])
    definitions = (re.sub(r'^(-D[^=]+=)".*"$', r'\1""', a) for a in args if a.startswith("-D"))
    ways.setdefault((path, tuple(sorted(definitions))), entry)
databases = []  # databases[n] holds no file twice
for (path, _), entry in ways.items():
    n = 0
    while n < len(databases) and path in databases[n]:
        n += 1
    if n == len(databases):
        databases.append({})
    databases[n][path] = entry
for n, database in enumerate(databases):
    folder = os.path.join(build, "tidy-db", kind, str(n))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "compile_commands.json"), "w") as f:
        json.dump(list(database.values()), f)
    for path in database:
        sys.stdout.write(f"-p\0{folder}\0{path}\0")
EOF
}

# Our headers, also through the layers' include roots (links into src/), and no one else's.
header_filter="^$root/(src|tests|bench|fuzz|tools|assets|packaging)/|^$out/[^/]+/layers/"

# tidy_database BUILD_DIR KIND [EXTRA_ARG...]: clang-tidy over our files of KIND (as tidy_jobs) in
# BUILD_DIR's database, in parallel, a file a process.
tidy_database() {
  local build=$1 kind=$2
  shift 2
  rm -rf "$build/tidy-db/$kind"
  set +e
  tidy_jobs "$build" "$kind" |
    xargs -0 -r -P "$jobs" -n 3 "$tidy" --quiet \
      "--header-filter=$header_filter" \
      "$@" 2>&1 | grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$'
  # The list of files, then xargs, which fails when any clang-tidy did; grep finding no line to
  # pass is no failure.
  local status=("${PIPESTATUS[@]}")
  set -e
  [[ ${status[0]} -eq 0 && ${status[1]} -eq 0 ]] || failed=1
}

echo "== lint: clang-tidy, Linux"
cmake -S . -B "$out/lint" -DBUILD_TESTING=ON -DGLIDER_HEAVY_TESTS=ON -DGLIDER_BENCH=ON \
  -DGLIDER_COCOA=ON -DGLIDER_WIN32_EXE=/nonexistent/glider.exe --no-warn-unused-cli >/dev/null
# The headers the build generates (the Wayland protocols' glue) that our sources include.
cmake --build "$out/lint" -j "$jobs" --target generated_sources >/dev/null
tidy_database "$out/lint" c

echo "== lint: clang-tidy, Cocoa (GNUstep headers)"
# GNUstep's headers are built on GCC's Objective-C runtime, whose headers (objc/) lie in GCC's
# own include folder. clang is given that one folder, through a link, and none of GCC's other
# headers there, whose stddef.h and intrinsics would take the place of clang's own.
objc_include=$out/lint/tidy-objc-include
mkdir -p "$objc_include"
ln -sfn "$(gcc -print-file-name=include)/objc" "$objc_include/objc"
if [[ ! -f $objc_include/objc/objc.h ]]; then
  echo "lint: no objc/objc.h in GCC's include folder" >&2
  exit 1
fi
# The static analyser's check that text shown to the user be localised asks for string tables
# the program has none of: it speaks one language (the window's title and the alert's are names,
# the alert's one button reads OK), on every backend. It reads Objective-C only.
tidy_database "$out/lint" objc "--extra-arg=-isystem$objc_include" \
  "--checks=-clang-analyzer-optin.osx.cocoa.localizability.*"

echo "== lint: clang-tidy, Windows (mingw-w64 headers)"
cmake -S . -B "$out/lint-win32" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DBUILD_TESTING=ON \
  --no-warn-unused-cli >/dev/null
# clang finds the mingw-w64 C headers for the target by itself, the C++ library of the POSIX
# flavour the build uses only where that compiler says it is.
mingw_args=(--extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-nostdinc++)
while read -r dir; do
  mingw_args+=("--extra-arg=-isystem$dir")
done < <(x86_64-w64-mingw32-g++-posix -std=c++20 -xc++ -E -v - </dev/null 2>&1 |
  sed -n '/search starts here:/,/End of search list/p' | grep '/c++' | sed 's/^ *//')
tidy_database "$out/lint-win32" c "${mingw_args[@]}"

if [[ $failed -ne 0 ]]; then
  echo "lint: FAILED" >&2
  exit 1
fi
echo "lint: clean"

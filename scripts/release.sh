#!/usr/bin/env bash
# The release command: from a clean git checkout, makes dist/ with the source tarball, the Debian
# package, the Windows zip (glider.exe, README.txt, copyright.txt) and SHA256SUMS over them. The
# same commit gives the same bytes in any folder, at any time, for any user: every time stamp is
# the commit's (SOURCE_DATE_EPOCH), archives are sorted and owned by root. With GLIDER_SIGN_PFX (a
# PKCS#12 file) and GLIDER_SIGN_PASS set, glider.exe is Authenticode-signed before it is zipped;
# GLIDER_SIGN_TIMESTAMP_URL adds a timestamp server's countersignature (which no rebuild repeats).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)

fail() {
  echo "release: $*" >&2
  exit 1
}

if [[ "$(git rev-parse --show-toplevel 2>/dev/null)" != "$root" ]]; then
  fail "$root is not a git checkout; a release is made from a commit"
fi
# What is not committed would be built but not be in the tarball, nor in anybody's rebuild.
if [[ -n "$(git status --porcelain)" ]]; then
  git status --short >&2
  fail "the work tree has changes that are not committed (above); commit them first. Nothing made."
fi
signing=""
if [[ -n "${GLIDER_SIGN_PFX:-}" || -n "${GLIDER_SIGN_PASS+set}" ]]; then
  [[ -n "${GLIDER_SIGN_PFX:-}" && -n "${GLIDER_SIGN_PASS+set}" ]] ||
    fail "signing needs both GLIDER_SIGN_PFX and GLIDER_SIGN_PASS. Nothing made."
  [[ -r "$GLIDER_SIGN_PFX" ]] || fail "cannot read GLIDER_SIGN_PFX=$GLIDER_SIGN_PFX. Nothing made."
  signing=osslsigncode
fi
# shellcheck disable=SC2086  # $signing: one word or none
scripts/install-deps.sh --also dpkg-dev g++-mingw-w64-x86-64 zip git $signing

commit=$(git rev-parse HEAD)
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
# The builds take their flags from the toolchain and the project alone.
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
umask 022
jobs=$(nproc)
stage=build/dist-stage
rm -rf build/dist-linux build/dist-win32 "$stage"
mkdir -p "$stage/out" "$stage/zip"

echo "== Linux program and package"
cmake -S . -B build/dist-linux -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DGLIDER_X11=ON \
  -DGLIDER_WAYLAND=ON >/dev/null
cmake --build build/dist-linux -j "$jobs" --target package >/dev/null
version=$(build/dist-linux/glider --version)
version=${version#glider }
cp build/dist-linux/glider_*_amd64.deb "$stage/out/"

echo "== Windows program"
cmake -S . -B build/dist-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/dist-win32 -j "$jobs" --target glider >/dev/null
exe=build/dist-win32/glider.exe
if [[ -n "$signing" ]]; then
  timestamp=()
  [[ -n "${GLIDER_SIGN_TIMESTAMP_URL:-}" ]] && timestamp=(-ts "$GLIDER_SIGN_TIMESTAMP_URL")
  # The signing time is the commit's, so that the signature too comes out the same.
  osslsigncode sign -pkcs12 "$GLIDER_SIGN_PFX" -readpass <(printf '%s' "$GLIDER_SIGN_PASS") \
    -h sha256 -n glider -time "$SOURCE_DATE_EPOCH" "${timestamp[@]}" \
    -in "$exe" -out "$stage/zip/glider.exe" >/dev/null
else
  cp "$exe" "$stage/zip/glider.exe"
fi
# Notepad's line ends; fixed modes and times, in UTC (zip keeps local times), and no extra fields.
sed "s/@VERSION@/$version/" packaging/windows/README.txt | sed 's/$/\r/' >"$stage/zip/README.txt"
sed 's/$/\r/' packaging/copyright >"$stage/zip/copyright.txt"
chmod 755 "$stage/zip/glider.exe"
chmod 644 "$stage/zip/README.txt" "$stage/zip/copyright.txt"
touch -d "@$SOURCE_DATE_EPOCH" "$stage/zip"/*
zip_name=glider-$version-windows-x86_64.zip
(cd "$stage/zip" && zip -X -q -9 "../out/$zip_name" glider.exe README.txt copyright.txt)

echo "== source tarball"
tarball=glider-$version.tar.gz
git -c tar.umask=0022 archive --format=tar --prefix="glider-$version/" "$commit" |
  gzip -9n >"$stage/out/$tarball"

deb=$(cd "$stage/out" && echo glider_*_amd64.deb)
(cd "$stage/out" && sha256sum "$tarball" "$deb" "$zip_name" >SHA256SUMS)
# dist/ appears whole or not at all.
rm -rf dist
mv "$stage/out" dist
rm -rf "$stage"
echo "release $version of ${commit:0:12} (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH) in dist/, ${SECONDS} s:"
(cd dist && cat SHA256SUMS)
if [[ -n "$signing" ]]; then
  echo "glider.exe is signed with $GLIDER_SIGN_PFX"
else
  echo "glider.exe is NOT signed (set GLIDER_SIGN_PFX and GLIDER_SIGN_PASS to sign it)"
fi

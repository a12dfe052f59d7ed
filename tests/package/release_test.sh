#!/usr/bin/env bash
# The release command (scripts/release.sh), made from the source tree as it stands, committed into
# a scratch repository and cloned twice into different folders: the two releases are the same
# bytes (the second made later, under another umask and time zone), unsigned and signed with a
# throwaway certificate made here; the signature verifies and the version record survives it;
# the zip holds the program and its README; the tarball, unpacked elsewhere, builds the same
# package again; a dirty tree or half a signing setup is refused, and a failed release leaves no
# dist/.   release_test.sh SOURCE_DIR WORK_DIR VERSION PE_RESOURCES_TEST
set -euo pipefail
source_dir=$1
work=$2
version=$3
pe_test=$4
rm -rf "$work"
mkdir -p "$work/source"

fail() {
  echo "FAIL: $*"
  exit 1
}

# The tree as it stands, tracked and new files alike, committed at its HEAD's time.
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    [[ -e "$source_dir/$file" ]] && printf '%s\0' "$file"
  done | tar -C "$source_dir" --null -T - -cf - | tar -C "$work/source" -xf -
date=$(git -C "$source_dir" log -1 --format=%cI)
git -C "$work/source" init -q
git -C "$work/source" add -A
GIT_AUTHOR_DATE=$date GIT_COMMITTER_DATE=$date git -C "$work/source" \
  -c user.name=glider -c user.email=glider@example.org commit -q -m "release test"
one=$work/one/glider
two=$work/second-clone/nested/glider
git clone -q "$work/source" "$one"
git clone -q "$work/source" "$two"

release() {  # release CLONE NAME UMASK [VARIABLE=VALUE...]: the release command in CLONE, logged
  local clone=$1 log=$work/$2.log mask=$3
  shift 3
  if ! (umask "$mask" && cd "$clone" && env "$@" scripts/release.sh) >"$log" 2>&1; then
    cat "$log"
    fail "the release ($log) in $clone"
  fi
}
same_release() {  # same_release NAME: the two clones' dist/ hold the same bytes
  if ! cmp -s "$one/dist/SHA256SUMS" "$two/dist/SHA256SUMS"; then
    diff "$one/dist/SHA256SUMS" "$two/dist/SHA256SUMS" || true
    fail "the $1 releases of the same commit in two folders differ"
  fi
  echo "ok: the $1 releases from two folders are the same bytes"
}

release "$one" unsigned-one 022
release "$two" unsigned-two 077 TZ=Pacific/Auckland
same_release unsigned
grep -q "glider.exe is NOT signed" "$work/unsigned-one.log" || fail "no word that it is unsigned"
tarball=glider-$version.tar.gz
deb=glider_${version}-1_amd64.deb
zip=glider-$version-windows-x86_64.zip
listing=$(cd "$one/dist" && ls)
[[ "$listing" == "$(printf '%s\n' SHA256SUMS "$deb" "$tarball" "$zip" | LC_ALL=C sort)" ]] ||
  fail "dist/ holds: $listing"
(cd "$one/dist" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
cp -r "$one/dist" "$work/unsigned"

# The zip: the program as built, its README and the copyright, each dated the commit's time.
epoch=$(git -C "$one" log -1 --format=%ct)
/usr/bin/python3 - "$work/unsigned/$zip" "$one/build/dist-win32/glider.exe" "$version" \
  "$epoch" <<'EOF' || fail "the zip"
import calendar, sys, zipfile
archive, exe, version, epoch = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
with zipfile.ZipFile(archive) as z:
    names = [i.filename for i in z.infolist()]
    assert names == ["glider.exe", "README.txt", "copyright.txt"], names
    assert z.read("glider.exe") == open(exe, "rb").read(), "glider.exe is not the one built"
    readme = z.read("README.txt").decode()
    for words in (f"glider {version}", "Double-click", "task manager", "SmartScreen",
                  "Smart App Control", "\r\n"):
        assert words in readme, "README.txt lacks " + repr(words)
    assert b"All rights reserved" in z.read("copyright.txt")
    # Zip's times go in steps of two seconds.
    for i in z.infolist():
        assert abs(calendar.timegm(i.date_time + (0, 0, 0)) - epoch) <= 1, (i.filename, i.date_time)
print("ok: the zip holds glider.exe, README.txt and copyright.txt, dated the commit's time")
EOF

# The tarball: one folder, the commit's id, and built elsewhere with the README's commands it
# gives the released package again.
mkdir "$work/unpacked"
tar -C "$work/unpacked" -xzf "$work/unsigned/$tarball"
[[ "$(ls "$work/unpacked")" == "glider-$version" ]] || fail "the tarball's top: $(ls "$work/unpacked")"
[[ "$(zcat "$work/unsigned/$tarball" | git get-tar-commit-id)" == "$(git -C "$one" rev-parse HEAD)" ]] ||
  fail "the tarball does not name the commit"
unpacked=$work/unpacked/glider-$version
(
  cd "$unpacked"
  SOURCE_DATE_EPOCH=$(stat -c %Y CMakeLists.txt)
  export SOURCE_DATE_EPOCH
  cmake -S . -B build -DBUILD_TESTING=OFF && cmake --build build -j "$(nproc)" --target package
) >"$work/tarball-build.log" 2>&1 || {
  cat "$work/tarball-build.log"
  fail "the tarball does not build"
}
cmp "$unpacked/build/$deb" "$work/unsigned/$deb" || fail "the package built from the tarball differs"
echo "ok: the tarball, unpacked elsewhere, builds the same $deb"

# Signed with a throwaway self-signed code-signing certificate, trusted as its own root.
mkdir "$work/certs"
certificate() {  # certificate NAME: NAME.pem and NAME.pfx (password "test-pass") in certs/
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=glider $1" \
    -addext keyUsage=critical,digitalSignature -addext extendedKeyUsage=codeSigning \
    -keyout "$work/certs/$1.key" -out "$work/certs/$1.pem" 2>/dev/null
  openssl pkcs12 -export -inkey "$work/certs/$1.key" -in "$work/certs/$1.pem" \
    -out "$work/certs/$1.pfx" -passout pass:test-pass
}
certificate signer
certificate stranger
sign=(GLIDER_SIGN_PFX="$work/certs/signer.pfx" GLIDER_SIGN_PASS=test-pass)
release "$one" signed-one 022 "${sign[@]}"
release "$two" signed-two 077 "${sign[@]}" TZ=Pacific/Auckland
same_release signed
grep -q "glider.exe is signed" "$work/signed-one.log" || fail "no word that it is signed"
for artefact in "$tarball" "$deb"; do
  [[ "$(grep " $artefact\$" "$one/dist/SHA256SUMS")" == "$(grep " $artefact\$" "$work/unsigned/SHA256SUMS")" ]] ||
    fail "$artefact changes with signing"
done

/usr/bin/python3 -m zipfile -e "$one/dist/$zip" "$work/signed"
exe=$work/signed/glider.exe
cmp -s "$exe" "$one/build/dist-win32/glider.exe" && fail "the zipped glider.exe is not signed"
osslsigncode verify -in "$exe" -CAfile "$work/certs/signer.pem" >"$work/verify.log" 2>&1 || {
  cat "$work/verify.log"
  fail "the signature does not verify"
}
grep -q "Message digest algorithm  : SHA256" "$work/verify.log" || fail "not signed with SHA-256"
if osslsigncode verify -in "$exe" -CAfile "$work/certs/stranger.pem" >/dev/null 2>&1; then
  fail "the signature verifies against a certificate that did not make it"
fi
echo "ok: glider.exe is signed (SHA-256) and verifies against its certificate only"
# Whoever rebuilds without the key can still check a signed glider.exe: less its signature, it
# is the unsigned one.
osslsigncode remove-signature -in "$exe" -out "$work/signed/unsigned.exe" >/dev/null
cmp "$work/signed/unsigned.exe" "$one/build/dist-win32/glider.exe" ||
  fail "the signed glider.exe, less its signature, is not the unsigned one"
echo "ok: less its signature, the signed glider.exe is the unsigned one"
/usr/bin/python3 "$pe_test" "$exe" --stripped >"$work/pe.log" || {
  cat "$work/pe.log"
  fail "the signed glider.exe's resources"
}
echo "ok: the signed glider.exe's version record, icon and manifest ($(grep -c '^ok' "$work/pe.log") checks)"

# Refusals, and a failure half-way (a wrong password, after the builds): no dist/ either way.
#   name | what is done to the clone first | variables | what it must say
cases=(
  "modified file|echo >>README.md|-|the work tree has changes that are not committed"
  "new file|touch stray.txt|-|the work tree has changes that are not committed"
  "staged file|echo x >staged.txt && git add staged.txt|-|the work tree has changes that are not committed"
  "a key without its password|true|GLIDER_SIGN_PFX=$work/certs/signer.pfx|signing needs both"
  "a wrong password|true|GLIDER_SIGN_PFX=$work/certs/signer.pfx GLIDER_SIGN_PASS=wrong|"
)
number=0
for case in "${cases[@]}"; do
  IFS='|' read -r name change variables message <<<"$case"
  number=$((number + 1))
  clone=$work/case-$number/glider
  git clone -q "$work/source" "$clone"
  (cd "$clone" && eval "$change")
  [[ "$variables" == - ]] && variables=""
  status=0
  # shellcheck disable=SC2086  # the variables: words of their own
  (cd "$clone" && env $variables scripts/release.sh) >"$work/refused.log" 2>&1 || status=$?
  [[ $status -ne 0 ]] || fail "$name: the release went ahead"
  [[ -z "$message" ]] || grep -q "$message" "$work/refused.log" || {
    cat "$work/refused.log"
    fail "$name: no clear message"
  }
  [[ ! -e "$clone/dist" ]] || fail "$name: a dist/ was left"
  echo "ok: $name: refused, no dist/${message:+ (\"$message\")}"
done

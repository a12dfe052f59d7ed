#!/usr/bin/env bash
# The Debian package: built with CPack, holding exactly the files it should and depending on the
# libraries the program links, lintian-clean (no
# error, no warning), installed with apt-get, the installed program run under openbox in a
# private Xvfb (it appears and closes on a double-click), then removed without a trace. Needs
# root, as it installs into the machine.   deb_test.sh BUILD_DIR E2E_TESTS
set -euo pipefail
build_dir=$1
e2e_tests=$2
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

rm -f "$build_dir"/glider_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls "$build_dir"/glider_*.deb)

expected="usr/games/glider
usr/share/applications/org.glider.Glider.desktop
usr/share/doc/glider/changelog.Debian.gz
usr/share/doc/glider/copyright
usr/share/icons/hicolor/32x32/apps/org.glider.Glider.png
usr/share/icons/hicolor/48x48/apps/org.glider.Glider.png
usr/share/icons/hicolor/64x64/apps/org.glider.Glider.png
usr/share/lintian/overrides/glider
usr/share/man/man6/glider.6.gz
usr/share/metainfo/org.glider.Glider.metainfo.xml"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' | sort)
if [[ "$files" != "$expected" ]]; then
  echo "FAIL: the package's files differ from the expected ones:"
  diff <(echo "$expected") <(echo "$files") || true
  exit 1
fi

# The libraries the program links come in as dependencies, found by dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for library in libwayland-client0 libwayland-cursor0 libx11-6 libxss1 libjpeg62-turbo; do
  if ! grep -qx "$library" <<<"$names"; then
    echo "FAIL: the package does not depend on $library: $depends"
    exit 1
  fi
done

# Lintian's notes are shown; an error or a warning fails the test.
lintian_status=0
lintian_out=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) || lintian_status=$?
grep -v 'running with root privileges' <<<"$lintian_out" || true
[[ $lintian_status -eq 0 ]] || { echo "FAIL: lintian found errors or warnings"; exit 1; }

# One glider package on the machine at a time: test runs of other checkouts wait their turn.
exec 9>/run/lock/glider-deb-test.lock
flock -w 900 9 || { echo "FAIL: another package test held the lock for 15 minutes"; exit 1; }
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq)
"${apt[@]}" install "$deb" >/dev/null
trap '"${apt[@]}" remove glider >/dev/null 2>&1 || true' EXIT
desktop-file-validate /usr/share/applications/org.glider.Glider.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.glider.Glider.metainfo.xml >/dev/null

# One version everywhere: the package's (less its Debian revision), the program's, the man
# page's and the metainfo's.
version=$(dpkg-query -W -f='${Version}' glider)
version=${version%-*}
man_version=$(zcat /usr/share/man/man6/glider.6.gz | sed -n 's/^\.TH .*"glider \([^"]*\)".*/\1/p')
meta_version=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' \
  /usr/share/metainfo/org.glider.Glider.metainfo.xml)
program_version=$(env -u DISPLAY /usr/games/glider --version)
if [[ "glider $version|$version|$version" != "$program_version|$man_version|$meta_version" ]]; then
  echo "FAIL: versions differ: package $version, program '$program_version'," \
    "man page $man_version, metainfo $meta_version"
  exit 1
fi

GLIDER_E2E_COMMAND=/usr/games/glider GLIDER_E2E_WM=openbox "$e2e_tests" \
  --gtest_filter='Desktop.AppearsBorderless*:Desktop.DoubleClick*' --gtest_brief=1

"${apt[@]}" remove glider >/dev/null
trap - EXIT
left=$(dpkg -L glider 2>/dev/null || true)
if [[ -e /usr/games/glider || -n "$left" ]]; then
  echo "FAIL: removing the package left files behind"
  exit 1
fi
echo "ok: built, checked, installed, ran and removed $(basename "$deb") (version $version)"

#!/usr/bin/env bash
# The Debian package: built with CPack, installed with apt-get, the installed program run under
# openbox in a private Xvfb (it appears and closes on a double-click), then removed without a
# trace. Needs root, as it installs into the machine.   deb_test.sh BUILD_DIR E2E_TESTS
set -euo pipefail
build_dir=$1
e2e_tests=$2
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls "$build_dir"/glider_*.deb)
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$deb" >/dev/null
trap 'DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -qq glider >/dev/null 2>&1 || true' EXIT
for f in /usr/bin/glider /usr/share/applications/org.glider.Glider.desktop \
         /usr/share/icons/hicolor/32x32/apps/org.glider.Glider.png \
         /usr/share/metainfo/org.glider.Glider.metainfo.xml /usr/share/man/man6/glider.6; do
  [[ -f $f ]] || { echo "FAIL: the package did not install $f"; exit 1; }
done
desktop-file-validate /usr/share/applications/org.glider.Glider.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.glider.Glider.metainfo.xml >/dev/null

GLIDER_E2E_COMMAND=/usr/bin/glider GLIDER_E2E_WM=openbox "$e2e_tests" \
  --gtest_filter='Desktop.AppearsBorderless*:Desktop.DoubleClick*' --gtest_brief=1

DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -qq glider >/dev/null
trap - EXIT
left=$(dpkg -L glider 2>/dev/null || true)
if [[ -e /usr/bin/glider || -n "$left" ]]; then
  echo "FAIL: removing the package left files behind"
  exit 1
fi
echo "ok: installed, ran and removed $(basename "$deb")"

#!/usr/bin/env bash
# Installs the Debian packages glider needs: `install-deps.sh` for building and running it,
# `--test` for the tests as well, `--also PACKAGE...` for what a tool of the project needs besides.
# Does nothing when they are all there already.
set -euo pipefail

packages=(cmake g++ make pkg-config libx11-dev libxrandr-dev libxss-dev libjpeg62-turbo-dev
          libwayland-dev wayland-protocols libwayland-bin)
while [[ $# -gt 0 ]]; do
  case "$1" in
    --test)
      packages+=(libgtest-dev libxtst-dev xvfb xserver-xorg-core xserver-xorg-video-dummy
                 x11-xserver-utils x11-utils openbox fluxbox icewm i3-wm mutter xfwm4 dbus-daemon
                 dpkg-dev desktop-file-utils appstream lintian
                 g++-mingw-w64-x86-64 wine wine64 python3-pefile
                 sway xwayland grim foot fonts-dejavu-core adwaita-icon-theme
                 phoc mir-demos mir-platform-graphics-x
                 gnustep-core-devel gobjc++ gnustep-back0.29 gnustep-back0.29-cairo gnustep-make
                 git clang-format-14 clang-tidy-14 clang-14 zip osslsigncode openssl)
      shift
      ;;
    --also)
      shift
      packages+=("$@")
      break
      ;;
    *)
      echo "usage: $0 [--test] [--also PACKAGE...]" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "$0: missing packages: ${missing[*]}; run this as root, or install sudo" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "installing: ${missing[*]}"
# Others may be installing at the same time: wait for dpkg's lock rather than fail.
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
  --no-install-recommends "${missing[@]}"

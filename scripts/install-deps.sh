#!/usr/bin/env bash
# Installs what the build, the tests and the editor need on Debian 12, and
# nothing that is already there. Safe to run again.
set -euo pipefail

packages=(
  cmake g++ make pkg-config     # the build
  googletest libgtest-dev       # unit tests
  libbenchmark-dev              # benchmarks
  clang libclang-rt-14-dev      # sanitizer build and libFuzzer
  qt6-base-dev                  # the desktop layer: Qt 6 Widgets and Qt Test
  libsodium-dev                 # the lockup password's Argon2id hash
  fonts-dejavu-core             # the dialog font and the list box's fixed-pitch font
  xvfb xauth xdotool            # the editor in a real X server, for the smoke test
  openbox libx11-dev            # the desktop lockup: a window manager to attack it with, and Xlib
  desktop-file-utils libxml2-utils  # checking the installed menu entry and file type
  xscreensaver xsecurelock      # the screen savers people use, running praxolin-saver in the host tests
  dpkg-dev file                 # the Debian package's computed dependencies (cpack -G DEB)
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  sudo=sudo
else
  sudo=
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

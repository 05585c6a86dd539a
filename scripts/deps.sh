#!/usr/bin/env bash
# Installs the Debian packages the build and the program need; with --tests, also what the
# tests and benchmarks need (GoogleTest, Benchmark, the window managers and desktop tools the
# tests drive, the libraries their servers and readers link). Runs apt-get update once, and
# only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache
  libcairo2-dev libpango1.0-dev libpixman-1-dev libgdk-pixbuf-2.0-dev libpng-dev
  libfontconfig-dev fonts-wqy-microhei fonts-arphic-uming
  libx11-dev libxext-dev libxfixes-dev libxtst-dev libxrender-dev
  libmpg123-dev libsndfile1-dev libsdl2-dev libpulse-dev lame pulseaudio pulseaudio-utils
  libcurl4-openssl-dev libpcre2-dev libicu-dev
  zenity xdg-utils ca-certificates
)

# The tests: a private X server with the window managers of the common desktops (openbox,
# xfwm4, mutter of GNOME, kwin of KDE, marco of MATE with the settings' schemas it reads, the
# tiling i3), each started under its own session bus;
# the tools that drive it from outside; the TLS servers and the ID3 reader of the tests;
# PipeWire with its PulseAudio service and session manager, the sound server most desktops run;
# and Valgrind, whose Callgrind counts the start's instructions (bench/support); a vfat image
# made and mounted through FUSE, a file system without hard links (tests/support/FatFileSystem.h).
TEST_PACKAGES=(
  xvfb xauth
  openbox xfwm4 xfconf dbus-bin dbus-daemon mutter kwin-x11 i3-wm
  marco mate-settings-daemon-common
  trayer xdotool wmctrl xclip x11-utils
  libgtest-dev libgmock-dev libbenchmark-dev lld
  libssl-dev libid3tag0-dev
  pipewire pipewire-pulse wireplumber
  valgrind
  dosfstools fusefat
)

case "${1:-}" in
  "") ;;
  --tests) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

# One query for all of them: a query a package took several seconds on a loaded machine.
# A package dpkg does not know is not printed at all (and makes the query fail), so what is
# missing is what the answer does not list as installed.
installed=" $(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  awk '$NF == "installed" && $(NF-1) == "ok" { printf "%s ", $1 }') " || true
missing=()
for pkg in "${PACKAGES[@]}"; do
  [[ "$installed" == *" $pkg "* ]] || missing+=("$pkg")
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

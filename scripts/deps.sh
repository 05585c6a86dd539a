#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Runs apt-get update once, and only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache
  libcairo2-dev libpango1.0-dev libpixman-1-dev libgdk-pixbuf-2.0-dev libpng-dev
  libfontconfig-dev fonts-wqy-microhei fonts-arphic-uming
  libx11-dev libxext-dev libxfixes-dev libxtst-dev libxrender-dev xvfb xauth
  libmpg123-dev libsndfile1-dev libsdl2-dev libpulse-dev lame pulseaudio pulseaudio-utils
  libcurl4-openssl-dev libssl-dev libpcre2-dev libicu-dev
  zenity xdg-utils
  openbox xfwm4 xfconf dbus-bin trayer xdotool wmctrl xclip x11-utils
  libgtest-dev libgmock-dev libbenchmark-dev lld
  libid3tag0-dev
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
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

#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need,
# only when one of them is missing.
set -euo pipefail
pkgs=(
  cmake g++ make pkg-config
  libsdl2-dev libx11-dev libgl-dev libgl1-mesa-dri libopenal-dev libmpg123-dev libmp3lame-dev libstb-dev
  libfreetype-dev libfontconfig-dev fonts-liberation libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick x11-utils
  # SDL's message box draws with the X server's core fonts; without these
  # it cannot open and the player is told nothing.
  xfonts-base
)
missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs every Debian package the project needs that is not installed yet.
set -euo pipefail

packages=(
  # build (ccache only speeds up rebuilds)
  # (libcups2-dev for its headers only: the program loads libcups when it first prints)
  cmake g++ ccache qt6-base-dev zlib1g-dev libgtest-dev libbenchmark-dev libcups2-dev
  # the clipboard of other X programs is read through libxcb
  libxcb1-dev
  # the format check (tools/check-format.sh, the format test)
  clang-format
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # the labels' font
  fonts-dejavu-core
  # end-to-end tests under X
  xvfb xdotool x11-utils imagemagick
  # bench/startup.sh: its first-paint timer reads the screen through Xlib
  libx11-dev
  # printing checks
  cups printer-driver-cups-pdf poppler-utils
  # the Debian package and its desktop files: cpack's dpkg-shlibdeps, the validators, the
  # MIME database and xdg-mime's lookup of it, and the icons' renderer
  dpkg-dev desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl librsvg2-bin
  # the package check: lintian, and file(1) naming the thumbnails it makes
  lintian file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

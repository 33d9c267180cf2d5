#!/usr/bin/env bash
# Installs the Debian packages Corvane needs to build, test, package and run, when any is missing.
# The icons are drawn with rsvg-convert; the install test validates the desktop entry, builds
# the MIME database and asks xdg-mime for a file's type; cpack needs dpkg-shlibdeps.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libxcb1-dev
    libgtest-dev googletest
    clang libclang-rt-14-dev clang-format
    xvfb xauth
    nlohmann-json3-dev
    librsvg2-bin desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl man-db
    dpkg-dev
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

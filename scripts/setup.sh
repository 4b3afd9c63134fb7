#!/usr/bin/env bash
# Installs every build, test and run dependency from the distribution's packages.
# Idempotent: packages already present are not touched.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-5compat-dev qt6-multimedia-dev qt6-svg-dev
  breeze-icon-theme
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libqt6opengl6-dev libgl-dev
  libluabind-dev liblua5.2-dev libboost-dev
  libuchardet-dev zlib1g-dev libdeflate-dev libpcre2-dev
  libbenchmark-dev
  clang libclang-rt-dev lld
  xvfb xauth
  libgl1-mesa-dri libglx-mesa0
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

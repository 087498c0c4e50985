#!/usr/bin/env bash
# Installs the Debian packages the game builds and tests with, when any are missing.
# Sourced by ./play and ./test; safe to run again (it only acts on what is absent).
set -euo pipefail

MERGEFRONT_PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-ttf-dev libgl-dev libgl1-mesa-dri libegl-dev
  libbullet-dev librecast-dev
  nlohmann-json3-dev libspdlog-dev libfmt-dev libcli11-dev libglm-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core
  clang libclang-rt-14-dev clang-format glslang-tools
)

missing=()
for p in "${MERGEFRONT_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "deps: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "deps: missing packages: ${missing[*]}" >&2
    echo "deps: run this once, then try again:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Only missing packages are installed, so running it again is cheap.
# Usage: scripts/deps.sh [build|run|test|fuzz]
set -euo pipefail

want=(cmake ninja-build g++ pkg-config
      libfftw3-dev qt6-base-dev libqcustomplot-dev portaudio19-dev libsndfile1-dev
      libasound2-plugins fonts-dejavu-core)
case "${1:-build}" in
  run)  want+=(xvfb xauth) ;;
  test) want+=(libgtest-dev libgmock-dev libbenchmark-dev
               pulseaudio pulseaudio-utils sox libsox-fmt-base
               xvfb xauth python3-numpy) ;;
  # libFuzzer and the sanitizer runtimes come with clang's compiler-rt.
  fuzz) want+=(clang libclang-rt-14-dev) ;;
esac

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# A stale package index makes installs fail with 404s; refresh once per run.
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"

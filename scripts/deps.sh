#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Only missing packages are installed, so running it again is cheap.
# Usage: scripts/deps.sh [build|run|test|fuzz|package]
set -euo pipefail

want=(cmake ninja-build g++ pkg-config ccache
      libfftw3-dev libeigen3-dev qt6-base-dev libqcustomplot-dev portaudio19-dev libsndfile1-dev
      nlohmann-json3-dev
      libasound2-plugins fonts-dejavu-core)
mode="${1:-build}"
case "$mode" in
  run)  want+=(xvfb xauth) ;;
  test) want+=(libgtest-dev libgmock-dev libbenchmark-dev
               pulseaudio pulseaudio-utils sox libsox-fmt-base
               xvfb xauth python3-numpy strace desktop-file-utils appstream) ;;
  # libFuzzer and the sanitizer runtimes come with clang's compiler-rt.
  fuzz) want+=(clang libclang-rt-14-dev) ;;
  # CPack's DEB generator reads the binaries' dependencies with
  # dpkg-shlibdeps (dpkg-dev), finding them with file; lintian checks the result.
  package) want+=(dpkg-dev file lintian) ;;
esac
# The decimal-comma tests generate a locale (below).
if [ "$mode" = test ]; then want+=(locales); fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  # A stale package index makes installs fail with 404s; refresh once per run.
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}"
fi

# The decimal-comma tests need a locale with a comma; a fresh machine has
# none generated. Enable it in /etc/locale.gen and generate it when missing.
if [ "$mode" = test ]; then
  comma_locale="de_DE.UTF-8"
  if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "Generating the locale $comma_locale" >&2
    if grep -q "^# *$comma_locale UTF-8" /etc/locale.gen 2>/dev/null; then
      $SUDO sed -i "s/^# *$comma_locale UTF-8/$comma_locale UTF-8/" /etc/locale.gen
    elif ! grep -q "^$comma_locale UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$comma_locale UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
    $SUDO locale-gen >&2
  fi
fi

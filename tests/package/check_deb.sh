#!/usr/bin/env bash
# Installs the Debian package on this machine with dpkg -i, runs the
# installed program from /usr/bin (its version, where it finds its sounds
# and plan tool, a headless run of the simulated hammer with no display),
# removes the package with dpkg -r and checks that none of its files or
# folders is left. It changes the system, so CI runs it, not ctest; it needs
# root or sudo, and refuses to replace a harkon3 that is installed already.
# Usage: check_deb.sh PACKAGE.deb
set -euo pipefail
deb="$(realpath "$1")"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
name="$(dpkg-deb -f "$deb" Package)"
version="$(dpkg-deb -f "$deb" Version)"
if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "ok installed"; then
  echo "package: $name is installed on this machine already; not replacing it" >&2
  exit 1
fi
depends="$(dpkg-deb -f "$deb" Depends)"
echo "package: $name $version, $(stat -c %s "$deb") bytes; depends: $depends"
# Read from the binaries: Qt, FFTW, PortAudio and libsndfile at least.
for lib in libqt6widgets6 libfftw3 libportaudio2 libsndfile1; do
  [[ "$depends" == *"$lib"* ]] || { echo "package: Depends names no $lib" >&2; exit 1; }
done

scratch="$(mktemp -d)"
installed=0
cleanup() {
  if [ $installed = 1 ]; then $SUDO dpkg -r "$name" >/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
# What the package holds, as absolute paths; folders end in '/'.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' | grep -v '^/$' >"$scratch/contents"

$SUDO dpkg -i "$deb"
installed=1
fail=0
exe=/usr/bin/harkon3
# A home of its own: nothing of the user's is read or written.
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache"
unset DISPLAY WAYLAND_DISPLAY

got="$("$exe" --version)"
[[ "$got" == "harkon3 $version" ]] ||
  { echo "package: --version says '$got', the package is $version" >&2; fail=1; }

paths="$("$exe" --paths)"
echo "$paths"
sounds="$(sed -n 's/^alert sounds: *//p' <<<"$paths")"
[[ "$sounds" == /usr/share/harkon3/sounds/ ]] ||
  { echo "package: the installed program looks for its sounds in '$sounds'" >&2; fail=1; }
for n in "Successful capture" "Capture problem" "Averages done" "Last point" "Warning"; do
  [[ -f "$sounds$n.wav" ]] || { echo "package: no '$n.wav' in '$sounds'" >&2; fail=1; }
done
plan="$(sed -n 's/^plan tool: *//p' <<<"$paths")"
[[ "$(realpath -m "$plan")" == /usr/libexec/harkon3/harkon3-plan ]] ||
  { echo "package: the installed program finds its plan tool at '$plan'" >&2; fail=1; }
# The tool itself works: one small plan into a scratch wisdom file.
/usr/libexec/harkon3/harkon3-plan 64 r2c "$scratch/wisdom" ||
  { echo "package: the installed plan tool failed" >&2; fail=1; }

out="$scratch/results"
(cd "$scratch" && "$exe" --headless "$out")
for f in spectrum.csv spectrum.avC capture.wav window.png; do
  [[ -s "$out/$f" ]] || { echo "package: the headless run wrote no $f" >&2; fail=1; }
done
[[ "$(head -c 4 "$out/capture.wav")" == RIFF ]] ||
  { echo "package: capture.wav is not a WAV file" >&2; fail=1; }
[[ "$(wc -l <"$out/spectrum.csv")" -gt 100 ]] ||
  { echo "package: spectrum.csv holds too few lines" >&2; fail=1; }

$SUDO dpkg -r "$name"
installed=0
# Every file must be gone, and every folder that no other package owns.
while read -r p; do
  if [[ "$p" == */ ]]; then
    d="${p%/}"
    if [ -d "$d" ] && ! dpkg-query -S "$d" >/dev/null 2>&1; then
      echo "package: $d is left after dpkg -r" >&2; fail=1
    fi
  elif [ -e "$p" ] || [ -L "$p" ]; then
    echo "package: $p is left after dpkg -r" >&2; fail=1
  fi
done <"$scratch/contents"
[ $fail = 0 ] && echo "package: installed, ran and removed cleanly"
exit $fail

#!/usr/bin/env bash
# Batch output against golden records: what `harkon3 analyse` prints, its exit
# status and a SHA-256 of every file it writes, for each line of cases.txt.
# Usage: check.sh HARKON3 [--update]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exe="$1"; update="${2:-}"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
# Estimate plans only: measured ones may change the last bits of a result.
export XDG_CACHE_HOME="$work/cache" HARKON_FFT_BACKGROUND=0
# One date in every file the runs write, whatever day they run on.
export SOURCE_DATE_EPOCH=1767225600 TZ=UTC
python3 "$here/make_strikes.py" "$work/in"
fail=0
while read -r name args; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  out="$work/$name"; mkdir -p "$out"
  args="${args//IN/$work/in}"; args="${args//OUT/$out}"
  rec="$work/$name.txt"
  # shellcheck disable=SC2086
  set +e; "$exe" analyse $args >"$rec" 2>"$work/$name.err"; rc=$?; set -e
  echo "exit $rc" >>"$rec"
  (cd "$out" && for f in $(ls | sort); do sha256sum "$f"; done) >>"$rec"
  if [[ "$update" == "--update" ]]; then
    cp "$rec" "$here/expected/$name.txt"
  elif ! diff -u "$here/expected/$name.txt" "$rec"; then
    echo "golden: $name differs" >&2; cat "$work/$name.err" >&2; fail=1
  fi
done <"$here/cases.txt"
# The batch command needs no display and loads no windowing platform.
if command -v strace >/dev/null; then
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    strace -f -qq -e trace=open,openat -o "$work/trace" "$exe" analyse "$work/in/mono16.wav" >/dev/null
  if grep -q '/platforms/' "$work/trace"; then
    echo "golden: harkon3 analyse opened a Qt platform plugin:" >&2
    grep '/platforms/' "$work/trace" >&2; fail=1
  fi
else
  echo "golden: strace missing, the platform check was skipped" >&2; fail=1
fi
exit $fail

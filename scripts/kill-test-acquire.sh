#!/usr/bin/env bash
# Crash safety of the window's save path, shown rather than argued: the
# window saves a point through TTestAcquisition::Update and
# TModalTest::SavePoint; hk_acquire_beam_test runs exactly that path with no
# window (a live session on the simulated beam and the virtual clock, point
# after point, round and round, so later saves replace a take), and this
# script kills it with SIGKILL at a random instant, again and again. After
# every kill the test must open ("harkon3 test status" checks the manifest
# and every file's size and CRC), every point completed before the run must
# still be complete, and so must every point the tool said it had saved
# before the kill ("saved N" is printed once the save has returned).
#
# Usage: scripts/kill-test-acquire.sh [BUILD_DIR] [KILLS]
#   BUILD_DIR  holds harkon3, hk_make_beam_test and hk_acquire_beam_test
#              (default build/release)
#   KILLS      kills that land while the tool runs (default 200)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
want="${2:-200}"
acquire="$build/hk_acquire_beam_test"
NAME=kill-test-acquire BUILD="$build" HITS=1 TOOL="$acquire"
# shellcheck source=scripts/lib/beam-test.sh
source "$root/scripts/lib/beam-test.sh"

# Take folders the manifest does not name: what a kill inside a save leaves
# (a new take not yet named, or a replaced one not yet removed) until the
# next save clears it.
stray_takes() {
  comm -23 <(cd "$test_dir" && find points -mindepth 1 -maxdepth 1 -type d 2>/dev/null | sort) \
           <(grep -o '"points/node[0-9]*-take[0-9]*' "$test_dir/test.json" | tr -d '"' | sort -u)
}

# How long the tool takes to start and save three points here, so the kills
# spread over start-up, captures and saves.
start=$(date +%s.%N)
"$acquire" "$test_dir" 3 >/dev/null
span=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')

landed=0 runs=0 in_save=0 replaced_saves=0 saves_seen=0
while (( landed < want )); do
  runs=$((runs + 1))
  before="$(done_points)"
  strays_before="$(stray_takes)"
  "$acquire" "$test_dir" >"$work/out" 2>"$work/err" &
  pid=$!
  sleep "$(awk -v r="$RANDOM" -v s="$span" 'BEGIN { printf "%.4f", r / 32768 * s }')"
  if ! kill -KILL "$pid" 2>/dev/null; then
    wait "$pid" || true
    echo "kill-test-acquire: the tool stopped by itself:" >&2; cat "$work/err" >&2; exit 1
  fi
  wait "$pid" 2>/dev/null || true
  landed=$((landed + 1))
  if ! after="$(done_points)"; then
    echo "kill-test-acquire: after kill $landed the test does not open" >&2
    "$exe" test status "$test_dir" >&2 || true
    exit 1
  fi
  saved="$(awk '$1 == "saved" {print $2}' "$work/out" | sort -u)"
  lost="$(comm -23 <(sort -u <<<"$before"$'\n'"$saved" | grep .) <(sort <<<"$after") || true)"
  if [[ -n "$lost" ]]; then
    echo "kill-test-acquire: after kill $landed points were lost:" $lost >&2
    exit 1
  fi
  saves_seen=$((saves_seen + $(grep -c '^saved ' "$work/out" || true)))
  # A save replaces a take once every point is measured.
  (( $(grep -c . <<<"$before") == points )) && replaced_saves=$((replaced_saves + 1))
  # A stray take that was not there before: the kill came inside a save,
  # after the new take's folder was made and before the old one went.
  if [[ -n "$(comm -13 <(echo "$strays_before") <(stray_takes))" ]]; then
    in_save=$((in_save + 1))
  fi
done
measured="$("$exe" test status "$test_dir" | sed -n 's/^measured //p')"
echo "kill-test-acquire: $landed kills landed in $runs runs of hk_acquire_beam_test" \
     "($saves_seen saves returned before a kill; $replaced_saves runs replaced takes of a full" \
     "test; $in_save kills came inside a save (a take folder written but not yet or no longer" \
     "named)); the test opened after every kill and lost no point completed before it;" \
     "measured $measured"

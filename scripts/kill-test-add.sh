#!/usr/bin/env bash
# Crash safety of a modal test, shown rather than argued: runs
# "harkon3 test add" on recordings of the simulated beam and kills it with
# SIGKILL at a random instant, again and again, cycling through the points
# (measured ones again with --replace). After every kill the test must open
# ("harkon3 test status" checks the manifest and every file's size and CRC)
# and every point completed before the kill must still be complete. Once in
# a while the run is let finish, so the test fills up and replacements are
# killed too.
#
# Usage: scripts/kill-test-add.sh [--plate] [BUILD_DIR] [KILLS]
#   --plate    a test of the simulated plate through five channels (the
#              hammer, a triaxial and a single-axis accelerometer): each
#              point's four FRFs and five-channel hits saved as one take
#   BUILD_DIR  holds harkon3 and hk_make_beam_test (default build/release)
#   KILLS      kills that land while the command runs (default 200)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
PLATE=0
if [[ "${1:-}" == --plate ]]; then PLATE=1; shift; fi
build="${1:-$root/build/release}"
want="${2:-200}"
NAME=kill-test-add BUILD="$build" HITS=3
# shellcheck source=scripts/lib/beam-test.sh
source "$root/scripts/lib/beam-test.sh"

# How long one add takes here, so the kills spread over all of it.
start=$(date +%s.%N)
"$exe" test add "$test_dir" --point 1 "$work/rec/point1.wav" >/dev/null
span=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", (b - a) * 1.1 }')

landed=0 finished=0 replaced=0 saved_while_killed=0 in_save=0 round=0
while (( landed < want )); do
  round=$((round + 1))
  node=$(( (round % points) + 1 ))
  before="$(done_points)"
  args=(test add "$test_dir" --point "$node" "$work/rec/point$node.wav")
  grep -qx "$node" <<<"$before" && args+=(--replace)
  "$exe" "${args[@]}" >/dev/null 2>"$work/err" &
  pid=$!
  killed=0
  if (( round % 10 == 0 )); then
    wait "$pid"; finished=$((finished + 1))
  else
    sleep "$(awk -v r="$RANDOM" -v s="$span" 'BEGIN { printf "%.4f", r / 32768 * s }')"
    if kill -KILL "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null || true
      landed=$((landed + 1)); killed=1
    else
      # It had finished by itself before the kill.
      wait "$pid" || { echo "kill-test-add: an add failed:" >&2; cat "$work/err" >&2; exit 1; }
      finished=$((finished + 1))
    fi
  fi
  if ! after="$(done_points)"; then
    echo "kill-test-add: after kill $landed the test does not open" >&2
    "$exe" test status "$test_dir" >&2 || true
    exit 1
  fi
  lost="$(comm -23 <(sort <<<"$before") <(sort <<<"$after"))"
  if [[ -n "$lost" ]]; then
    echo "kill-test-add: after kill $landed points were lost:" $lost >&2
    exit 1
  fi
  if (( killed )) && grep -qx "$node" <<<"$before"; then replaced=$((replaced + 1)); fi
  # More take folders than measured points: the kill came inside a save,
  # after the new take's folder was made and before the old one went.
  takes=$(find "$test_dir/points" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | wc -l)
  if (( killed && takes > $(grep -c . <<<"$after") )); then in_save=$((in_save + 1)); fi
  if (( killed )) && ! grep -qx "$node" <<<"$before" && grep -qx "$node" <<<"$after"; then
    saved_while_killed=$((saved_while_killed + 1))
  fi
done
measured="$("$exe" test status "$test_dir" | tail -1)"
echo "kill-test-add: $landed kills landed in $round runs of test add ($finished ran to the end;" \
     "of the kills, $replaced hit a replacement, $in_save came inside a save (a take folder" \
     "written but not yet or no longer named), and $saved_while_killed left a new point saved);" \
     "the test opened after every kill and lost no completed point; $measured"

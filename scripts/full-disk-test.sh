#!/usr/bin/env bash
# A modal test on a disk that runs full during a save: a small tmpfs is
# filled up to a little below, at, and a little above the room one point's
# files need, and "harkon3 test add" runs each time. Every add either saves
# its point or fails with one message; either way the test opens afterwards
# ("harkon3 test status" checks every file), keeps every point it had, and
# no half-written take is left in the folder.
#
# Usage: scripts/full-disk-test.sh [BUILD_DIR]   (needs root to mount the tmpfs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
exe="$build/harkon3"
maker="$build/hk_make_beam_test"
for f in "$exe" "$maker"; do
  [[ -x "$f" ]] || { echo "full-disk-test: $f is missing; build it first" >&2; exit 2; }
done

work="$(mktemp -d /tmp/hk-disk-XXXXXX)"
disk="$work/disk"
mkdir -p "$disk"
if ! mount -t tmpfs -o size=24m tmpfs "$disk" 2>/dev/null; then
  rm -rf "$work"
  echo "full-disk-test: cannot mount a tmpfs here (it needs root); skipped" >&2
  exit 77
fi
trap 'umount "$disk" 2>/dev/null || true; rm -rf "$work"' EXIT
points=9
"$maker" "$work/rec" "$points" 3
test_dir="$disk/test"
"$exe" test new "$test_dir" --points "$work/rec/points.csv" --roving hammer --fixed-node 1 \
  --fixed-direction +Z >/dev/null
"$exe" test add "$test_dir" --point 1 "$work/rec/point1.wav" >/dev/null
take=$(du -sB1 "$test_dir/points/node1-take1" | cut -f1)

done_points() {
  "$exe" test status "$test_dir" | awk '/^point / && $NF == "yes" {print $2}'
}

saved=0 failed=0 node=1
declare -A messages
for slack in $(seq -6 6); do
  node=$(( node % points + 1 ))
  before="$(done_points)"
  # Leave the take's size plus slack pages free (the manifest needs one more).
  rm -f "$disk/filler"
  avail=$(df -B1 --output=avail "$disk" | tail -1)
  fill=$(( avail - take - slack * 4096 ))
  if (( fill > 0 )); then head -c "$fill" /dev/zero >"$disk/filler" 2>/dev/null || true; fi
  args=(test add "$test_dir" --point "$node" "$work/rec/point$node.wav")
  grep -qx "$node" <<<"$before" && args+=(--replace)
  if "$exe" "${args[@]}" >/dev/null 2>"$work/err"; then
    saved=$((saved + 1))
  else
    failed=$((failed + 1))
    if [[ $(wc -l <"$work/err") -ne 1 ]]; then
      echo "full-disk-test: a failed add said more than one line:" >&2; cat "$work/err" >&2; exit 1
    fi
    # The message without the file's own name, to count the kinds.
    messages["$(sed -E 's|/[^ :]*|FILE|g; s/point [0-9]+/point N/' "$work/err")"]=1
  fi
  rm -f "$disk/filler"
  if ! after="$(done_points)"; then
    echo "full-disk-test: the test does not open after a save with $slack pages to spare" >&2
    exit 1
  fi
  lost="$(comm -23 <(sort <<<"$before") <(sort <<<"$after"))"
  if [[ -n "$lost" ]]; then echo "full-disk-test: points lost:" $lost >&2; exit 1; fi
  takes=$(find "$test_dir/points" -mindepth 1 -maxdepth 1 -type d | wc -l)
  if (( takes != $(wc -l <<<"$after") )); then
    echo "full-disk-test: a half-written take was left behind:" >&2
    ls "$test_dir/points" >&2; exit 1
  fi
done
echo "full-disk-test: 13 adds with the disk filled to within -6..+6 pages of one point's files" \
     "($take bytes): $saved saved, $failed refused; the test opened after each, lost no point" \
     "and kept no half-written take. Messages:"
for m in "${!messages[@]}"; do echo "  $m"; done

# Shared by the crash-safety scripts: a fresh test of the simulated beam to
# kill things over. Source it after setting NAME (the script's name, for
# messages), BUILD (the build folder), HITS (hits recorded per point) and,
# if the script runs one, TOOL (another program it needs); PLATE=1 makes it
# a test of the simulated plate measured through its five channels (the
# hammer and four responses) instead.
# it sets exe, maker, work (removed on exit), rec (the plan and
# recordings), points and test_dir, and defines done_points.
exe="$BUILD/harkon3"
maker="$BUILD/hk_make_beam_test"
[[ "${PLATE:-0}" == 1 ]] && maker="$BUILD/hk_make_plate_test"
for f in "$exe" "$maker" ${TOOL:+"$TOOL"}; do
  [[ -x "$f" ]] || { echo "$NAME: $f is missing; build it first" >&2; exit 2; }
done
work="$(mktemp -d "/tmp/hk-$NAME-XXXXXX")"
trap 'rm -rf "$work"' EXIT
rec="$work/rec"
mkdir -p "$rec"
test_dir="$work/test"
if [[ "${PLATE:-0}" == 1 ]]; then
  points=25
  "$maker" "$rec" "$HITS"
  "$exe" test new "$test_dir" --points "$rec/points.csv" --lines "$rec/lines.csv" \
    --roving hammer --channels "$rec/channels.csv" --length 16384 >/dev/null
else
  points=9
  "$maker" "$rec" "$points" "$HITS"
  "$exe" test new "$test_dir" --points "$rec/points.csv" --lines "$rec/lines.csv" \
    --roving hammer --fixed-node 1 --fixed-direction +Z >/dev/null
fi

# The points done, one node per line.
done_points() {
  "$exe" test status "$test_dir" | awk '/^point / && $NF == "yes" {print $2}'
}

#!/usr/bin/env bash
# Installs a built tree into a scratch DESTDIR, as a package build would, and
# checks what a desktop needs from it: the launcher and the AppStream
# metainfo pass their validators, the icon and the manual page are there, and
# the installed program finds its alert sounds in the shared data folder and
# its transform plan tool in libexec, and keeps its data files in the user's
# data folder.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build="$1"
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null ||
    { echo "install: $tool is missing (scripts/deps.sh test installs it)" >&2; exit 1; }
done
stage="$(mktemp -d)"; trap 'rm -rf "$stage"' EXIT
prefix=/usr
DESTDIR="$stage/root" cmake --install "$build" --prefix "$prefix" >/dev/null
root="$(realpath "$stage/root")$prefix"
id=io.github.harkon3.Harkon3
fail=0
for f in bin/harkon3 "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
         "share/icons/hicolor/scalable/apps/$id.svg" share/man/man1/harkon3.1; do
  [[ -f "$root/$f" ]] || { echo "install: $prefix/$f is missing" >&2; fail=1; }
done
[[ $fail == 0 ]] || exit 1
desktop-file-validate "$root/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml"

# A home of its own, so nothing of the user's is read or written.
export HOME="$stage/home" XDG_DATA_HOME="$stage/home/.local/share"
export XDG_CONFIG_HOME="$stage/home/.config" XDG_CACHE_HOME="$stage/home/.cache"
paths="$("$root/bin/harkon3" --paths)"
sounds="$(sed -n 's/^alert sounds: *//p' <<<"$paths")"
data="$(sed -n 's/^data files: *//p' <<<"$paths")"
if [[ "$sounds" != "$root/share/harkon3/sounds/" ]]; then
  echo "install: the installed program looks for its sounds in '$sounds'" >&2; fail=1
fi
for name in "Successful capture" "Capture problem" "Averages done" "Last point" "Warning"; do
  [[ -f "$sounds$name.wav" ]] || { echo "install: no '$name.wav' in '$sounds'" >&2; fail=1; }
done
# The transform plan tool, in libexec/harkon3 beside the program's folder.
plan="$(sed -n 's/^plan tool: *//p' <<<"$paths")"
if [[ "$(realpath -m "$plan")" != "$root/libexec/harkon3/harkon3-plan" ]]; then
  echo "install: the installed program finds its plan tool at '$plan'" >&2; fail=1
fi
if [[ "$data" != "$XDG_DATA_HOME/Harkon3" ]]; then
  echo "install: the installed program keeps its data files in '$data'" >&2; fail=1
fi
exit $fail

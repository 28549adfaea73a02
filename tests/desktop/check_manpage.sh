#!/usr/bin/env bash
# The manual page documents the options `--help` prints, no more and no less:
# its OPTIONS section against `harkon3 --help`, its ANALYSE OPTIONS section
# against `harkon3 analyse --help`, its FIT OPTIONS against `harkon3 fit --help` and its
# TEST OPTIONS against `harkon3 test --help`.
# Usage: check_manpage.sh HARKON3 MANPAGE
set -euo pipefail
exe="$1"; page="$2"

# Options named at the start of a help line ("  -h, --help  ...").
help_options() {
  grep -E '^ {1,4}-' | grep -oE '(^|[ ,])-{1,2}[a-z][a-z0-9-]*' | tr -d ' ,' | sort -u
}
# Options named on the tag line after each .TP of one section of the page.
page_options() {
  sed 's/\\-/-/g' "$page" |
    awk -v want="$1" '/^\.SH /{sec=substr($0,5); gsub(/"/,"",sec); next}
                      sec==want && tp {print; tp=0; next}
                      sec==want && /^\.TP/ {tp=1}' |
    grep -oE '(^|[ ,])-{1,2}[a-z][a-z0-9-]*' | tr -d ' ,' | sort -u
}

fail=0
compare() {
  local what="$1" section="$2"; shift 2
  local from_help from_page
  from_help="$("$exe" "$@" --help | help_options)"
  from_page="$(page_options "$section")"
  if [[ -z "$from_help" || -z "$from_page" ]]; then
    echo "manpage: no options found for $what" >&2; fail=1; return
  fi
  local missing extra
  missing="$(comm -23 <(echo "$from_help") <(echo "$from_page"))"
  extra="$(comm -13 <(echo "$from_help") <(echo "$from_page"))"
  if [[ -n "$missing" ]]; then
    echo "manpage: $section lacks what '$what --help' lists:" $missing >&2; fail=1
  fi
  if [[ -n "$extra" ]]; then
    echo "manpage: $section lists what '$what --help' does not:" $extra >&2; fail=1
  fi
}
compare "harkon3" "OPTIONS"
compare "harkon3 analyse" "ANALYSE OPTIONS" analyse
compare "harkon3 fit" "FIT OPTIONS" fit
compare "harkon3 test" "TEST OPTIONS" test
exit $fail

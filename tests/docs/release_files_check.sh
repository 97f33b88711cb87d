#!/usr/bin/env bash
# Compares the release zip's file list (standard input, one path a line) with
# the list of files the player's manual gives for uninstalling (the text block
# under "## Files" in MANUAL.md; a line ending in "/*" stands for a folder's
# files): every file of the zip is in the manual's list, and every line of the
# list names at least one file of the zip.
#   release_files_check.sh MANUAL.md < listing
set -euo pipefail
manual=$1
listed=$(awk '/^## Files/ {f = 1; next} f && /^```text/ {b = 1; next} b && /^```/ {exit} b {print}' "$manual")
[ -n "$listed" ] || { echo "$manual has no list of files under \"## Files\"" >&2; exit 1; }
mapfile -t zipped
fault=0
matches() {  # FILE PATTERN
  case $2 in
    */\*) [[ $1 == "${2%\*}"* && ${1#"${2%\*}"} != */* ]] ;;
    *) [ "$1" = "$2" ] ;;
  esac
}
for f in "${zipped[@]}"; do
  found=0
  while IFS= read -r p; do matches "$f" "$p" && { found=1; break; }; done <<<"$listed"
  [ $found = 1 ] || { echo "the zip holds $f, which the manual's list of files leaves out" >&2; fault=1; }
done
while IFS= read -r p; do
  found=0
  for f in "${zipped[@]}"; do matches "$f" "$p" && { found=1; break; }; done
  [ $found = 1 ] || { echo "the manual lists $p, which the zip lacks" >&2; fault=1; }
done <<<"$listed"
exit $fault

#!/usr/bin/env bash
# One behaviour on both C libraries: the scenario number table of the Linux
# build (glibc) and of the Windows build run under Wine (msvcrt.dll) must be
# the same, line for line: the same members read, the same text written.
#
#   number_table_check.sh LINUX-PROGRAM WINE-RUN PREFIX WINDOWS-PROGRAM WORKDIR
set -uo pipefail
linux=$1 wine=$2 prefix=$3 windows=$4 work=$5
mkdir -p "$work"
[ -x "$linux" ] || { echo "no Linux build of the table at $linux (scripts/setup.sh makes it)"; exit 1; }
"$linux" >"$work/glibc.txt" || { echo "the Linux table program failed"; exit 1; }
"$wine" --timeout 60 "$prefix" "$windows" | tr -d '\r' >"$work/msvcrt.txt" ||
  { echo "the Windows table program failed under Wine"; exit 1; }
if ! diff "$work/glibc.txt" "$work/msvcrt.txt" >"$work/diff.txt"; then
  echo "glibc and msvcrt.dll differ (< glibc, > msvcrt.dll):"
  grep '^[<>]' "$work/diff.txt" | sed 's/^/    /'
  exit 1
fi
echo "$(grep -c . "$work/glibc.txt") lines the same on glibc and msvcrt.dll"

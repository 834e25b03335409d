#!/usr/bin/env bash
# Runs a Windows test program with a drive letter of the project's Wine prefix mapped to a folder
# of its own: the first letter from D: that nothing maps yet (or that an interrupted run left on
# the same folder). The program finds the letter in KAVIRO_TEST_DRIVE ("D:"); the mapping is
# removed when the program ends, and the folder is emptied before it starts.
# Usage: with-test-drive.sh FOLDER PROGRAM [ARGUMENTS...]
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/tools/env.sh"
folder=$1
shift
rm -rf "$folder"
mkdir -p "$folder" || exit 1
devices=$WINEPREFIX/dosdevices
mkdir -p "$devices"
letter=
for l in d e f g h i j k l m n o p q r s t u v w x y; do
  link=$devices/$l:
  if [ ! -e "$link" ] && [ ! -L "$link" ]; then
    letter=$l
    break
  fi
  if [ "$(readlink "$link")" = "$folder" ]; then
    rm -f "$link"
    letter=$l
    break
  fi
done
if [ -z "$letter" ]; then
  echo "no free drive letter in $devices" >&2
  exit 1
fi
link=$devices/$letter:
ln -s "$folder" "$link" || exit 1
trap 'rm -f "$link"' EXIT
KAVIRO_TEST_DRIVE=${letter^^}: "$root/tools/wine-run" "$@" &
program=$!
trap 'kill "$program" 2>/dev/null; exit 143' TERM INT HUP
wait "$program"
status=$?
exit "$status"

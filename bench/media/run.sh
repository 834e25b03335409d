#!/usr/bin/env bash
# The media server's benchmark under Wine (bench_media) beside ffmpeg natively, in one run, on an
# Xvfb screen of its own: start to PING (median of RUNS after the first), a 720p H.264 clip played
# for 10 s (the server's CPU time against `ffmpeg -i CLIP -f null -` of the same clip, and its peak
# working set), and 10 s of an idle server.
#   bench/media/run.sh [--runs N]        (the windows preset must be built)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../tools/env.sh"
runs=11
[ "${1:-}" = "--runs" ] && runs=$2
build=$KAVIRO_ROOT/build/windows
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip=$work/clip720.mp4
ffmpeg -loglevel error -f lavfi -i testsrc2=size=1280x720:rate=25 -f lavfi -i sine=frequency=440 -t 12 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac "$clip"
winpath() { echo "Z:${1//\//\\}"; }
bench=$build/bench/media/bench_media.exe
server=$(winpath "$build/mediaserver/Qiro_S.exe")
export KAVIRO_SOUND_FILE=/dev/null
xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
  set -e
  "$0" "$1" "$2" start "$3"
  "$0" "$1" "$2" play "$4" 10
  "$0" "$1" "$2" idle 10
' "$here/../../tools/wine-run" "$bench" "$server" "$runs" "$(winpath "$clip")"
# ffmpeg decodes the same clip's first 10 s, as fast as it can, natively.
/usr/bin/time -f "ffmpeg CPU: %U s user, %S s system" ffmpeg -loglevel error -t 10 -i "$clip" -f null - 2>&1

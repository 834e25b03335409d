#!/usr/bin/env bash
# The media server's benchmark under Wine (bench_media) beside ffmpeg natively, in one run, on an
# Xvfb screen of its own: start to PING (median of RUNS after the first), a 720p H.264 clip played
# for 10 s (the server's CPU time against `ffmpeg -i CLIP -f null -` of the same clip, and its peak
# working set, with the CPU time by thread and the resident memory by mapping to show where they
# go), and 10 s of an idle server. The start is shown beside the start of bench_media_floor, a
# program that only answers PING: what lies between the two is the server's own.
#   bench/media/run.sh [--runs N]        (the windows preset must be built)
# The server's CPU time is read from Linux (/proc) as well: Wine's GetProcessTimes counts only the
# threads Wine made, not GStreamer's own decoding threads in the same process.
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
export KAVIRO_SOUND_FILE=/dev/null BENCH=$build/bench/media/bench_media.exe WINE_RUN=$here/../../tools/wine-run
export SERVER="Z:${build//\//\\}\\mediaserver\\Qiro_S.exe" CLIP="Z:${clip//\//\\}" RUNS=$runs
export FLOOR="Z:${build//\//\\}\\bench\\media\\bench_media_floor.exe" WORK=$work
xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
  set -e
  # The Wine server and services outlive this script: they get none of its pipes.
  wineserver -p </dev/null >/dev/null 2>&1 || true
  wine wineboot </dev/null >/dev/null 2>&1 || true
  quiet() { grep -v "CRITICAL\|^$\|ALSA lib" || true; }
  # Warm: the first GStreamer graph of a session builds its registry.
  "$WINE_RUN" "$BENCH" "$SERVER" play "$CLIP" 2 2>&1 >/dev/null | quiet >/dev/null
  "$WINE_RUN" "$BENCH" "$SERVER" start "$RUNS" "$FLOOR" 2>&1 | quiet
  "$WINE_RUN" "$BENCH" "$SERVER" play "$CLIP" 10 2>&1 | quiet &
  player=$!
  ticks=0
  started=$(date +%s)
  : >"$WORK/threads"
  : >"$WORK/maps"
  while kill -0 $player 2>/dev/null; do
    pid=$(pgrep -f "Qiro_S[.]exe -pipe" | head -1 || true)
    if [ -n "$pid" ]; then
      ticks=$(awk "{print \$14 + \$15}" /proc/$pid/stat 2>/dev/null || echo $ticks)
      # Where the time goes: the CPU time of every thread by its name (GStreamer names its streaming
      # threads after their elements), as it last stood.
      for task in /proc/$pid/task/*; do
        echo "$(cat $task/comm 2>/dev/null)|$(awk "{print \$14 + \$15}" $task/stat 2>/dev/null)"
      done >"$WORK/threads.new" 2>/dev/null && mv "$WORK/threads.new" "$WORK/threads"
      # Where the memory goes: resident kilobytes by mapping, 8 s into the clip.
      if [ $(( $(date +%s) - started )) -ge 8 ] && [ ! -s "$WORK/maps" ]; then
        awk "/^[0-9a-f]+-[0-9a-f]+ /{name = (NF >= 6 ? \$6 : \"[anonymous]\")} /^Rss:/{rss[name] += \$2}
             END {for (n in rss) print rss[n], n}" /proc/$pid/smaps 2>/dev/null | sort -rn | head -12 >"$WORK/maps"
      fi
    fi
    sleep 0.2
  done
  echo "server CPU from /proc (every thread): $(echo "scale=2; $ticks / $(getconf CLK_TCK)" | bc) s"
  echo "server CPU by thread name (s):"
  awk -F"|" -v hz=$(getconf CLK_TCK) "\$2 > 0 {t[\$1] += \$2} END {for (n in t) printf \"  %6.2f  %s\\n\", t[n] / hz, n}" \
    "$WORK/threads" | sort -rn | head -15
  echo "server resident memory by mapping, 8 s in (kB):"
  sed "s/^/  /" "$WORK/maps"
  "$WINE_RUN" "$BENCH" "$SERVER" idle 10 2>&1 | quiet
  wineserver -k || true
'
# ffmpeg decodes the same clip's first 10 s, as fast as it can, natively.
/usr/bin/time -f "ffmpeg CPU: %U s user, %S s system" ffmpeg -loglevel error -t 10 -i "$clip" -f null - 2>&1

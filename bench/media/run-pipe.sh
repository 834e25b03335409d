#!/usr/bin/env bash
# The media server client's round trips and position queries under Wine (bench_media_pipe), ours
# and a plain synchronous client in the same run, against the tests' stand-in server.
#   bench/media/run-pipe.sh [ROUND_TRIPS]     (the windows preset must be built)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../tools/env.sh"
build=$KAVIRO_ROOT/build/windows
standin="Z:${build//\//\\}\\tests\\support\\media\\kv_media_standin.exe"
xvfb-run -a bash -c "wineserver -p </dev/null >/dev/null 2>&1 || true; wine wineboot </dev/null >/dev/null 2>&1 || true
  '$here/../../tools/wine-run' '$build/bench/media/bench_media_pipe.exe' '$standin' ${1:-2000} 2>&1 | grep -v 'ALSA lib\|^$' || true"

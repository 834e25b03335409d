#!/usr/bin/env bash
# Runs bench_app under Wine and Xvfb, without a file and with FILE, beside mutool drawing FILE's
# first page natively at the resolution R (default 96) in the same run.
#   bench/app/run.sh [FILE] [R]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tools/env.sh"
bench=$root/build/windows/bench/app/bench_app.exe
file=${1:-}
dpi=${2:-96}
xvfb-run -a -s '-screen 0 1280x1024x24' bash -c "
  '$root/tools/wine-prefix' start
  wine '$bench' '' 5
  if [ -n '$file' ]; then wine '$bench' \"\$(winepath -w '$file')\" 5; fi"
if [ -n "$file" ] && command -v mutool >/dev/null; then
  /usr/bin/time -f 'mutool draw page 1 at %e s, peak resident %M KB' mutool draw -r "$dpi" -o /dev/null "$file" 1
fi

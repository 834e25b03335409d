#!/usr/bin/env bash
# The processor time a Windows program takes under Wine from its start until it is idle, for
# comparing start-up work on a loaded machine, where the clock says little: each program is
# started RUNS times in turn (interleaved), left SECONDS seconds (the viewer is idle once its
# first page is painted) and then ended; perf samples the processor time of the program's own
# process (Wine's desktop process and server are left out). Prints each run and the medians.
#   bench/app/cpu_compare.sh RUNS SECONDS PROGRAM.exe[:ARGUMENT] ...
# For example, a build of main beside this one, with the book:
#   bench/app/cpu_compare.sh 5 4 build-main/app/Kaviro.exe:Z:/tmp/book.pdf build/windows/app/Kaviro.exe:Z:/tmp/book.pdf
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../tools/env.sh"
runs=$1 seconds=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/../../tools/wine-prefix" start >/dev/null 2>&1
declare -A all
for ((i = 1; i <= runs; i++)); do
  for spec in "$@"; do
    program=${spec%%:*}
    argument=${spec#"$program"}
    argument=${argument#:}
    name=$program
    perf record -q -e cpu-clock -F 2000 -o "$work/run.data" -- wine "$program" ${argument:+"$argument"} \
      >/dev/null 2>&1 &
    recorder=$!
    sleep "$seconds"
    for child in $(pgrep -P "$recorder"); do kill "$child"; done
    wait "$recorder" || true
    image=$(basename "$program")
    samples=$(perf script -i "$work/run.data" -F comm 2>/dev/null | grep -c -F "${image:0:15}" || true)
    ms=$((samples / 2))
    all[$name]="${all[$name]:-} $ms"
    echo "$name run $i: $ms ms of processor time"
  done
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for name in "${!all[@]}"; do
  echo "$name: median $(printf '%s\n' ${all[$name]} | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}') ms"
done

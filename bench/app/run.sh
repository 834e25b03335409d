#!/usr/bin/env bash
# Runs bench/app/run.py (Kaviro.exe's start-up under Wine beside mutool natively, in one run) on
# an Xvfb screen of its own.
#   bench/app/run.sh [--runs N] [--keep DIR] [--textbook] [--read-through STEPS] [--paint] [FILE]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../tools/env.sh"
exec xvfb-run -a -s '-screen 0 1280x1024x24' /usr/bin/python3 "$here/run.py" "$@"

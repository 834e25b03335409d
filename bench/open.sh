#!/usr/bin/env bash
# Opening benchmark over the development corpus beside qpdf and mutool (see bench_open.cpp).
#   bench/open.sh [bench_open options]     e.g. bench/open.sh --reps 3
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tools/env.sh"
cd "$KAVIRO_ROOT"
cmake --preset bench >/dev/null
cmake --build --preset bench --target bench_open >/dev/null
exec build/bench/bench/bench_open "$@" --corpus "$KAVIRO_CORPUS"

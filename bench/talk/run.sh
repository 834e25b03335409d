#!/usr/bin/env bash
# The talk client's exchanges beside the talk server stand-in (the windows preset must be
# built with bench_talk_server): bench/talk/run.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source tools/env.sh
exec python3 tests/support/http/test_server.py run -- tools/wine-run build/windows/bench/talk/bench_talk_server.exe "$@"

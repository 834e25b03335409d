# Shared settings of the project's scripts (sourced, not run).
KAVIRO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export KAVIRO_ROOT
export KAVIRO_CACHE=${KAVIRO_CACHE:-/var/cache/kaviro}
export KAVIRO_MINGW_PREFIX=${KAVIRO_MINGW_PREFIX:-$KAVIRO_CACHE/mingw}
export KAVIRO_CORPUS=${KAVIRO_CORPUS:-$KAVIRO_CACHE/corpus-dev}
export WINEPREFIX=${WINEPREFIX:-$KAVIRO_CACHE/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export CCACHE_DIR=${CCACHE_DIR:-$KAVIRO_CACHE/ccache}

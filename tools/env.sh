# Shared settings of the project's scripts (sourced, not run).
KAVIRO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export KAVIRO_ROOT
export KAVIRO_CACHE=${KAVIRO_CACHE:-/var/cache/kaviro}
export KAVIRO_MINGW_PREFIX=${KAVIRO_MINGW_PREFIX:-$KAVIRO_CACHE/mingw}
export KAVIRO_CORPUS=${KAVIRO_CORPUS:-$KAVIRO_CACHE/corpus-dev}
# One Wine prefix per checkout, so that checkouts side by side never share a Wine server.
export WINEPREFIX=${WINEPREFIX:-$KAVIRO_CACHE/wine/$(printf %s "$KAVIRO_ROOT" | md5sum | cut -c1-10)}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export CCACHE_DIR=${CCACHE_DIR:-$KAVIRO_CACHE/ccache}
# Object files do not depend on where the checkout is: ccache rewrites paths below the checkout
# to relative ones (the build adds -fdebug-prefix-map for the debug info), so checkouts and
# worktrees side by side share hits. The presets set the same for `cmake --build --preset`.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$KAVIRO_ROOT}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}

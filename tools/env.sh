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
# The project's Python tools run on the system's python3, into which tools/setup installs their
# modules (PIL, fontTools): a python3 of a version manager earlier on PATH lacks them, and its
# shim spent about a second at each of the thousands of starts in a test run.
if [ -x /usr/bin/python3 ]; then
  case ":$PATH:" in
    *":$KAVIRO_ROOT/tools/python:"*) ;;
    *) export PATH=$KAVIRO_ROOT/tools/python:$PATH ;;
  esac
fi
export CCACHE_DIR=${CCACHE_DIR:-$KAVIRO_CACHE/ccache}
# Object files do not depend on where the checkout is: ccache rewrites paths below the checkout
# to relative ones (the build adds -ffile-prefix-map for the debug info and __FILE__), so
# checkouts and worktrees side by side share hits. The presets set the same for
# `cmake --build --preset`.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$KAVIRO_ROOT}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
# GStreamer's plugin registry, which Wine's DirectShow builds at its first use (tools/test plays a
# sound before the windows tests for that), is kept with the project's caches.
if [ -d "$KAVIRO_CACHE/media" ]; then
  export GST_REGISTRY=${GST_REGISTRY:-$KAVIRO_CACHE/media/gstreamer-registry.bin}
fi
# A windows test that ctest gave a Wine session (tools/wine-slot) runs in that slot's prefix and on
# its X server; programs and scripts it starts find them here. The slot is started if tools/test
# has not done so.
if [ -n "${CTEST_RESOURCE_GROUP_0_WINE:-}" ] && [ -z "${KAVIRO_WINE_SLOT:-}" ]; then
  KAVIRO_WINE_SLOT=${CTEST_RESOURCE_GROUP_0_WINE#id:}
  export KAVIRO_WINE_SLOT=${KAVIRO_WINE_SLOT%%,*}
  export KAVIRO_WINE_BASE=$WINEPREFIX
  export WINEPREFIX=$KAVIRO_WINE_BASE-slot$KAVIRO_WINE_SLOT
  if ! { [ -s "$WINEPREFIX/.display" ] && kill -0 "$(cat "$WINEPREFIX/.xvfb-pid" 2>/dev/null)" 2>/dev/null; }; then
    "$KAVIRO_ROOT/tools/wine-slot" ensure "$KAVIRO_WINE_SLOT" </dev/null >&2
  fi
  DISPLAY=$(cat "$WINEPREFIX/.display")
  export DISPLAY
fi
# The tests' sound goes into a file: ALSA's default device is the file sink of tools/setup, inside
# a test's Wine session (a file of the session's own unless KAVIRO_SOUND_FILE names another) and
# wherever KAVIRO_SOUND_FILE is set. %r, %c, %b and %f in the name become the stream's rate,
# channels, bits and sample format.
if [ -n "${KAVIRO_WINE_SLOT:-}${KAVIRO_SOUND_FILE:-}" ] && [ -f "$KAVIRO_CACHE/media/asound.conf" ]; then
  export ALSA_CONFIG_PATH=$KAVIRO_CACHE/media/asound.conf
  export KAVIRO_SOUND_FILE=${KAVIRO_SOUND_FILE:-$WINEPREFIX/sound-%r-%c-%b-%f.raw}
fi

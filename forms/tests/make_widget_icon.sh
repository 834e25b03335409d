#!/bin/sh
# The picture the widget layer's test chooses for a push button: red with a blue left half,
# made by ImageMagick. Exits 77 (skipped) where it is not installed.
command -v convert >/dev/null || exit 77
exec convert -size 48x24 xc:'#e0301e' -fill '#1e40e0' -draw 'rectangle 0,0 23,23' "PNG24:$1"

#!/bin/sh
# Runs ToolkitGallery's colour dump in one look with the system's colours and with a distinct
# colour per system index, at high colour and at 8 bits per pixel, and checks each dump with
# check_colors.py.   check_gallery_colors.sh GALLERY_EXE LOOK OUT_DIR
gallery=$1 look=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out" || exit 1
status=0
for distinct in 0 1; do
  for bpp in 24 8; do
    dump="$out/colors-$look-$bpp-$distinct.txt"
    rm -f "$dump"
    set -- --look "$look" --bpp "$bpp" --dump-colors "Z:$dump"
    [ "$distinct" = 1 ] && set -- "$@" --distinct-colors 1
    "$here/../../../tools/wine-run" "$gallery" "$@" </dev/null || { echo "gallery failed: $*"; status=1; continue; }
    python3 "$here/check_colors.py" "$dump" "$look" "$bpp" || status=1
  done
done
exit $status

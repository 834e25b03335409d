#!/bin/sh
# The form-data files the widget layer's test exported through the save dialog, read by the
# peers: the FDF file's catalog by mutool (its /FDF dictionary lists the field "name" with the
# exported value), the XFDF and form-data XML files by xmllint, and a copy the test saved after
# importing damaged files by qpdf. $1 is the files' common prefix. Exits 77 (skipped) where a tool
# or the files are missing.
prefix=$1
command -v mutool >/dev/null && command -v xmllint >/dev/null && command -v qpdf >/dev/null || exit 77
[ -f "$prefix-out.fdf" ] && [ -f "$prefix-out.xfdf" ] && [ -f "$prefix-out.xml" ] || exit 77
fdf=$(mutool show "$prefix-out.fdf" 1 2>/dev/null)
case $fdf in
  *"/FDF"*"/T (name)"*"/V (Exported)"*) ;;
  *) echo "the FDF file's catalog lacks the field's value:"; echo "$fdf"; exit 1 ;;
esac
xmllint --noout "$prefix-out.xfdf" "$prefix-out.xml" || exit 1
grep -q "Exported" "$prefix-out.xfdf" || { echo "the XFDF file lacks the value"; exit 1; }
[ ! -f "$prefix-out.txt" ] || { echo "a name with another extension was written"; exit 1; }
copy=$(dirname "$prefix")/widget-layer-bad-input.pdf
[ -f "$copy" ] || exit 77
qpdf --check "$copy" >/dev/null || { echo "qpdf --check failed"; qpdf --check "$copy"; exit 1; }

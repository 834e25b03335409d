#!/bin/sh
# Checks what the book's form exchange tests left in DIR: every form-data XML and XFDF file is
# well-formed for xmllint, and the FDF files read in mutool with the document's name and both
# identifiers (one trailer ID string written twice). Files of tests that were skipped (no
# loopback server) are not there and not checked.
set -e
dir=$1
for f in saved-form.xml posted.xml fields.xfdf annots.xfdf two-annots.xfdf; do
  if [ -f "$dir/$f" ]; then
    xmllint --noout "$dir/$f"
  elif [ "$f" != posted.xml ]; then
    echo "missing $f" >&2
    exit 1
  fi
done
show() { mutool show "$dir/$1" "$2" 2>/dev/null | tr -d '\n'; }
expect() {
  got=$(show "$1" "$2")
  if [ "$got" != "$3" ]; then
    echo "$1 $2: '$got', expected '$3'" >&2
    exit 1
  fi
}
expect one-id.pdf.fdf trailer/Root/FDF/ID "[ <0102ABCD> <0102ABCD> ]"
expect one-id.pdf.fdf trailer/Root/FDF/F "(one-id.pdf)"
expect two-ids.pdf.fdf trailer/Root/FDF/ID "[ <0102ABCD> <FFEE> ]"
if [ -f "$dir/downloaded.fdf" ]; then
  case $(show downloaded.fdf trailer/Root/FDF/F) in
    "(http://127.0.0.1:"*"/plain.pdf)") ;;
    *) echo "downloaded.fdf names $(show downloaded.fdf trailer/Root/FDF/F)" >&2; exit 1 ;;
  esac
fi

#!/usr/bin/env bash
# The encrypted variants of a small document, made with qpdf and mutool.
#   make-encrypted-variants.sh --list       prints the variants: file, user password, owner password
#   make-encrypted-variants.sh DIR [FILE]   makes the document and every variant (or only FILE) in DIR
# The document has strings in an Info dictionary and an annotation, a content stream that
# spans several 4096-byte pieces, and a metadata stream; a second copy keeps its objects in
# object streams.
set -euo pipefail

list=false
dir=
only=
if [ "${1:-}" = --list ]; then
  list=true
else
  dir=${1:?usage: make-encrypted-variants.sh --list | DIR [FILE]}
  only=${2:-}
  mkdir -p "$dir"
  cd "$dir"
fi

makeDocument() {
  {
    printf '%%PDF-1.7\n'
    printf '1 0 obj << /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >> endobj\n'
    printf '2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n'
    printf '3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [6 0 R] >> endobj\n'
    # Numbers that do not compress well, so that the compressed stream still spans pieces.
    local content
    content=$(awk 'BEGIN { srand(7); for (i = 0; i < 900; i++) printf "%d %d m %d %d l S\n", rand() * 200, rand() * 200, rand() * 200, rand() * 200 }')
    printf '4 0 obj << /Length %d >> stream\n%s\nendstream endobj\n' "$((${#content} + 1))" "$content"
    printf '5 0 obj << /Type /Metadata /Subtype /XML /Length 12 >> stream\n<x:xmpmeta/>\nendstream endobj\n'
    printf '6 0 obj << /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Contents (Hello \\(secret\\) note) >> endobj\n'
    printf '7 0 obj << /Title (A small title) /Author <FEFF00C40062> /Keywords (%s) >> endobj\n' "$(printf 'k%.0s' $(seq 1 300))"
    printf 'trailer << /Size 8 /Root 1 0 R /Info 7 0 R >>\n%%%%EOF\n'
  } >source.txt
  # qpdf writes the cross-reference table (the source has none) and exits with 3 for the warning.
  qpdf source.txt plain.pdf 2>/dev/null || [ $? -eq 3 ]
  qpdf --object-streams=generate plain.pdf plain-objstm.pdf
}

if ! $list; then
  makeDocument
  : >variants.tsv
fi

variant() {  # file user owner command...
  local file=$1 user=$2 owner=$3
  shift 3
  if $list; then
    printf '%s\t%s\t%s\n' "$file" "$user" "$owner"
  elif [ -z "$only" ] || [ "$only" = "$file" ]; then
    "$@"
    printf '%s\t%s\t%s\n' "$file" "$user" "$owner" >>variants.tsv
  fi
}

weak=--allow-weak-crypto
variant qpdf-r2.pdf user2 owner2 qpdf $weak --encrypt user2 owner2 40 -- plain.pdf qpdf-r2.pdf
variant qpdf-r3.pdf user3 owner3 qpdf $weak --encrypt user3 owner3 128 -- plain.pdf qpdf-r3.pdf
variant qpdf-r4-rc4.pdf user3 owner3 qpdf $weak --encrypt user3 owner3 128 --force-V4 -- plain.pdf qpdf-r4-rc4.pdf
variant qpdf-r4-rc4-clear.pdf user3 owner3 \
  qpdf $weak --encrypt user3 owner3 128 --force-V4 --cleartext-metadata -- plain.pdf qpdf-r4-rc4-clear.pdf
variant qpdf-r4-aes.pdf user4 owner4 qpdf --encrypt user4 owner4 128 --use-aes=y -- plain.pdf qpdf-r4-aes.pdf
variant qpdf-r4-aes-clear.pdf user4 owner4 \
  qpdf --encrypt user4 owner4 128 --use-aes=y --cleartext-metadata -- plain.pdf qpdf-r4-aes-clear.pdf
variant qpdf-r4-aes-objstm.pdf user4 owner4 \
  qpdf --encrypt user4 owner4 128 --use-aes=y -- plain-objstm.pdf qpdf-r4-aes-objstm.pdf
variant qpdf-r5.pdf user5 owner5 qpdf --encrypt user5 owner5 256 --force-R5 -- plain.pdf qpdf-r5.pdf
variant qpdf-r5-clear.pdf user5 owner5 \
  qpdf --encrypt user5 owner5 256 --force-R5 --cleartext-metadata -- plain.pdf qpdf-r5-clear.pdf
variant qpdf-r6.pdf 'user six' 'owner six' qpdf --encrypt 'user six' 'owner six' 256 -- plain.pdf qpdf-r6.pdf
variant qpdf-r6-clear.pdf 'user six' 'owner six' \
  qpdf --encrypt 'user six' 'owner six' 256 --cleartext-metadata -- plain.pdf qpdf-r6-clear.pdf
variant qpdf-r6-objstm.pdf 'user six' 'owner six' \
  qpdf --encrypt 'user six' 'owner six' 256 -- plain-objstm.pdf qpdf-r6-objstm.pdf
for method in rc4-40 rc4-128 aes-128 aes-256; do
  variant "mutool-$method.pdf" "mu-$method" mu-owner \
    mutool clean -E "$method" -U "mu-$method" -O mu-owner plain.pdf "mutool-$method.pdf"
done

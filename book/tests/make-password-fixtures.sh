#!/bin/sh
# Makes the password-protected documents of the book's tests in DIR: one page each, the user
# password of r3.pdf (RC4, revision 3) "rc4-user", of r4.pdf (AES-128, revision 4) "aes-user",
# and of r6.pdf (AES-256, revision 6) the first 127 characters of the 200-character text
# "abcdefghij" x 20.
set -e
dir=$1
mkdir -p "$dir"
printf '%%%%MediaBox 0 0 200 200\n0 0 1 rg 50 50 100 100 re f\n' > "$dir/password-page.txt"
mutool create -o "$dir/password-plain.pdf" "$dir/password-page.txt"
qpdf --allow-weak-crypto --encrypt rc4-user rc4-owner 128 --use-aes=n -- "$dir/password-plain.pdf" "$dir/r3.pdf"
qpdf --encrypt aes-user aes-owner 128 --use-aes=y -- "$dir/password-plain.pdf" "$dir/r4.pdf"
long=$(printf 'abcdefghij%.0s' $(seq 20) | cut -c1-127)
qpdf --encrypt "$long" r6-owner 256 -- "$dir/password-plain.pdf" "$dir/r6.pdf"
# Passwords beyond ASCII: AES-256 takes the UTF-8 of the password (Korean in r6-korean.pdf,
# accented Latin in r6-latin.pdf), AES-128 the document's single-byte encoding (r4-latin.pdf).
qpdf --encrypt "한국어암호" korean-owner 256 -- "$dir/password-plain.pdf" "$dir/r6-korean.pdf"
qpdf --encrypt "café-élève" latin-owner 256 -- "$dir/password-plain.pdf" "$dir/r6-latin.pdf"
qpdf --encrypt "café-élève" latin-owner 128 --use-aes=y -- "$dir/password-plain.pdf" "$dir/r4-latin.pdf"

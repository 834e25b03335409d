#!/bin/sh
# Checks the WAVE files the book's action tests made from PDF sounds: Python's wave module and
# sox read each with the sound's rate, channels and sample width.
set -e
dir=$1
check() {
  file=$dir/$1
  got=$(python3 -c "import wave,sys; w=wave.open(sys.argv[1]); print(w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes())" "$file")
  if [ "$got" != "$2" ]; then
    echo "$1: wave reads '$got', expected '$2'" >&2
    exit 1
  fi
  rate=$(sox --i -r "$file")
  channels=$(sox --i -c "$file")
  bits=$(sox --i -b "$file")
  if [ "$rate $channels $bits" != "$3" ]; then
    echo "$1: sox reads '$rate $channels $bits', expected '$3'" >&2
    exit 1
  fi
}
check mono16.wav "22050 1 2 4" "22050 1 16"
check stereo8.wav "8000 2 1 8" "8000 2 8"
echo "sounds read alike by wave and sox"

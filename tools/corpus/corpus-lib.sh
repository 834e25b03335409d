# corpus-lib.sh - the machinery that builds the development PDF corpus from list.tsv.
# Sourced (not run) by tools/build-corpus, which calls
#   corpus_main OUTDIR < list.tsv
# Everything is built from Debian packages (binary packages via 'apt-get download' + 'dpkg -x',
# source packages via 'apt-get source --download-only') and from the tools mutool, qpdf,
# Ghostscript, tiff2pdf/tiffcp, opj_compress, img2pdf and jbig2dec.  Nothing is installed
# system-wide except those tools and two font packages.
#
# Entry lines (tab- or space-separated; '#' starts a comment):
#   deb  NAME PKG VERSION PATH [PASSWORD]   file PATH from binary package PKG (.gz is unpacked)
#   src  NAME PKG VERSION PATH [PASSWORD]   file PATH (below the top directory) from source package PKG
#   gen  NAME RECIPE ARGS...          generated; BASE arguments are written KIND|PKG|VERSION|PATH
# Recipes:
#   encrypt BASE MODE USERPW OWNERPW [QPDF-ARGS...]   MODE r2|r3|r4rc4|r4aes|r5|r6 ('-' = empty password)
#   qpdfx BASE MODE                      MODE linearize|objstm|classic|qdf|lin-objstm
#   gsps BASE [GS-ARGS...]               PostScript/EPS program -> PDF with Ghostscript pdfwrite
#   gspdf BASE [GS-ARGS...]              PDF re-written by Ghostscript pdfwrite
#   ccittg4 BASE FIRST LAST DPI          pages rendered bilevel, G4 TIFF, tiff2pdf
#   ccittg3 BASE PAGE DPI TIFFCP-MODE    G3 (g3:1d, g3:2d, ...:fill) image PDF written by corpus_tool
#   jbig2 BASE PAGE DPI MODE             MODE arith0..arith3 (generic region) | mmr
#   jpx BASE PAGE DPI DEVICE EXT [OPJ-ARGS...]   DEVICE png16m|pnggray, EXT jp2|j2k, via img2pdf
#   mukorean WMODE STYLE                 mutool create, non-embedded Korean CID font (H|V, serif|sans)
#   gskorean CIDFONT CMAP                Ghostscript, embedded Nanum TrueType as CIDFont, given CMap
#   damage BASE MODE                     truncate|xrefshift|startxref|noxref|badlength
#   pdfmark VARIANT                      Ghostscript pdfmarks: article threads, annotations, outlines,
#                                        page labels, embedded file
set -euo pipefail

CORPUS_APT_PKGS="mupdf-tools qpdf ghostscript libtiff-tools libopenjp2-tools img2pdf jbig2dec fonts-nanum python3 ca-certificates xz-utils"
CORPUS_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

corpus_log() { echo "[corpus] $*" >&2; }

corpus_install_tools() {
  local missing=0 t
  for t in mutool qpdf gs tiff2pdf tiffcp opj_compress img2pdf jbig2dec python3; do
    command -v "$t" >/dev/null 2>&1 || missing=1
  done
  [ -f /usr/share/fonts/truetype/nanum/NanumGothic.ttf ] || missing=1
  if [ "$missing" = 1 ]; then
    [ "$(id -u)" = 0 ] || { corpus_log "tools missing and not root: apt-get install $CORPUS_APT_PKGS"; exit 1; }
    corpus_log "installing tools: $CORPUS_APT_PKGS"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $CORPUS_APT_PKGS >/dev/null
  fi
}

# Source packages need a deb-src entry; add one mirroring the deb entries if there is none.
corpus_ensure_debsrc() {
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if apt-cache showsrc qpdf 2>/dev/null | grep -q '^Package:'; then return 0; fi
  else
    [ "$(id -u)" = 0 ] || { corpus_log "need root to add a deb-src source"; exit 1; }
    local src=/etc/apt/sources.list.d/debian.sources
    if [ -f "$src" ]; then
      sed -e 's/^Types:.*/Types: deb-src/' "$src" > /etc/apt/sources.list.d/corpus-deb-src.sources
    else
      grep -hE '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/corpus-deb-src.list
    fi
    corpus_log "added deb-src source"
  fi
  apt-get update -qq || true
}

# ---------------------------------------------------------------- package trees
corpus_deb_tree() {  # PKG VERSION -> prints extracted directory
  local pkg=$1 ver=$2 d="$CACHE/deb/$1"
  if [ ! -f "$d/.done" ]; then
    mkdir -p "$CACHE/debs"
    local f
    f=$(ls "$CACHE/debs/${pkg}_"*.deb 2>/dev/null | head -1 || true)
    if [ -z "$f" ]; then
      ( cd "$CACHE/debs" && { apt-get download -qq "$pkg=$ver" >/dev/null 2>&1 || {
          corpus_log "WARNING: $pkg=$ver not available; taking the current version"
          echo "$pkg" >> "$CACHE/version-mismatch"; apt-get download -qq "$pkg" >/dev/null; }; } )
      f=$(ls "$CACHE/debs/${pkg}_"*.deb | head -1)
    fi
    rm -rf "$d"; mkdir -p "$d"; dpkg -x "$f" "$d"; touch "$d/.done"
  fi
  echo "$d"
}

corpus_src_tree() {  # PKG VERSION -> prints directory of the unpacked upstream tarball
  local pkg=$1 ver=$2 d="$CACHE/src/$1"
  if [ ! -f "$d/.done" ]; then
    corpus_ensure_debsrc
    mkdir -p "$CACHE/srcdl/$pkg"
    if ! ls "$CACHE/srcdl/$pkg/"*.orig.tar.* >/dev/null 2>&1; then
      ( cd "$CACHE/srcdl/$pkg" && { apt-get source -qq --download-only "$pkg=$ver" >/dev/null 2>&1 || {
          corpus_log "WARNING: source $pkg=$ver not available; taking the current version"
          echo "src:$pkg" >> "$CACHE/version-mismatch"; apt-get source -qq --download-only "$pkg" >/dev/null; }; } )
    fi
    rm -rf "$d"; mkdir -p "$d"
    local t
    for t in "$CACHE/srcdl/$pkg/"*.orig.tar.*; do
      case "$t" in *.asc) continue;; esac
      tar -xf "$t" -C "$d" --strip-components=1
    done
    touch "$d/.done"
  fi
  echo "$d"
}

corpus_prefetch() {  # download all binary packages named in the list in one apt call
  local want=() pkg ver
  while read -r pkg ver; do
    ls "$CACHE/debs/${pkg}_"*.deb >/dev/null 2>&1 || want+=("$pkg=$ver")
  done < <(printf '%s\n' "${CORPUS_LINES[@]}" | awk '$1=="deb"{print $3, $4} $1=="gen"{for(i=4;i<=NF;i++) if ($i ~ /^deb[|]/) {split($i,a,"|"); print a[2], a[3]}}' | sort -u)
  [ ${#want[@]} -eq 0 ] && return 0
  mkdir -p "$CACHE/debs"
  corpus_log "downloading ${#want[@]} binary packages"
  ( cd "$CACHE/debs" && apt-get download -qq "${want[@]}" >/dev/null 2>&1 ) || true
}

corpus_ref() {  # KIND:PKG:VERSION:PATH -> prints a local path of that file
  local kind pkg ver path dir
  IFS='|' read -r kind pkg ver path <<< "$1"
  case "$kind" in
    deb) dir=$(corpus_deb_tree "$pkg" "$ver");;
    src) dir=$(corpus_src_tree "$pkg" "$ver");;
    *) corpus_log "bad reference $1"; exit 1;;
  esac
  if [ -f "$dir/$path" ]; then
    case "$path" in
      *.gz) local u="$CACHE/gunzip/$pkg/${path%.gz}"; mkdir -p "$(dirname "$u")"
            [ -f "$u" ] || gzip -dc "$dir/$path" > "$u"; echo "$u";;
      *) echo "$dir/$path";;
    esac
  elif [ -f "$dir/$path.gz" ]; then
    local u="$CACHE/gunzip/$pkg/$path"; mkdir -p "$(dirname "$u")"
    [ -f "$u" ] || gzip -dc "$dir/$path.gz" > "$u"; echo "$u"
  else
    corpus_log "missing $path in $kind package $pkg"; return 1
  fi
}

# ---------------------------------------------------------------- recording
corpus_record() {  # NAME SOURCE PASSWORD DETERMINISTIC
  printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" >> "$CACHE/records.tsv"
}

corpus_gs() { gs -q -dNOPAUSE -dBATCH -dSAFER -I"$CACHE/gsres" -sDEVICE=pdfwrite -dOmitInfoDate -dOmitID -dOmitXMP "$@"; }

corpus_write_gsres() {
  mkdir -p "$CACHE/gsres"
  local n=/usr/share/fonts/truetype/nanum
  cat > "$CACHE/gsres/cidfmap" <<EOF
/NanumGothic << /FileType /TrueType /Path ($n/NanumGothic.ttf) /SubfontID 0 /CSI [(Korea1) 2] >> ;
/NanumMyeongjo << /FileType /TrueType /Path ($n/NanumMyeongjo.ttf) /SubfontID 0 /CSI [(Korea1) 2] >> ;
/NanumBarunGothic << /FileType /TrueType /Path ($n/NanumBarunGothic.ttf) /SubfontID 0 /CSI [(Korea1) 2] >> ;
/HYSMyeongJo-Medium << /FileType /TrueType /Path ($n/NanumMyeongjo.ttf) /SubfontID 0 /CSI [(Korea1) 2] >> ;
/HYGoThic-Medium << /FileType /TrueType /Path ($n/NanumGothic.ttf) /SubfontID 0 /CSI [(Korea1) 2] >> ;
/HYRGoThic-Medium << /FileType /TrueType /Path ($n/NanumBarunGothic.ttf) /SubfontID 0 /CSI [(Korea1) 2] >> ;
/MunhwaGothic-Regular << /FileType /TrueType /Path ($n/NanumSquareR.ttf) /SubfontID 0 /CSI [(Korea1) 2] >> ;
EOF
}

# ---------------------------------------------------------------- recipes
# Each recipe writes $W/out.pdf (W = fresh work dir) and sets SRCDESC / PASSWORD / DET.
recipe_encrypt() {
  local ref=$1 base; base=$(corpus_ref "$1"); local mode=$2 upw=$3 opw=$4; shift 4
  [ "$upw" = - ] && upw=""
  [ "$opw" = - ] && opw=""
  local bits
  case "$mode" in
    r2) bits="40";; r3) bits="128 --use-aes=n";; r4rc4) bits="128 --use-aes=n --force-V4";;
    r4aes) bits="128 --use-aes=y";; r5) bits="256 --force-R5";; r6) bits="256";;
    *) corpus_log "bad encrypt mode $mode"; exit 1;;
  esac
  local encopts=() genopts=() a
  for a in "$@"; do
    case "$a" in --object-streams=*|--linearize) genopts+=("$a");; *) encopts+=("$a");; esac
  done
  # shellcheck disable=SC2086
  qpdf --static-id --static-aes-iv --allow-weak-crypto "${genopts[@]}" --encrypt "$upw" "$opw" $bits "${encopts[@]}" -- "$base" "$W/out.pdf"
  SRCDESC="qpdf --encrypt $mode $* of ${ref#*|}"
  PASSWORD=${upw:-$opw}
  case "$mode" in r5|r6) DET=no;; esac
}

recipe_qpdfx() {
  local base; base=$(corpus_ref "$1")
  local args
  case "$2" in
    linearize) args="--linearize";; objstm) args="--object-streams=generate";;
    classic) args="--object-streams=disable";; qdf) args="--qdf --object-streams=disable";;
    lin-objstm) args="--linearize --object-streams=generate";;
    *) corpus_log "bad qpdfx mode $2"; exit 1;;
  esac
  # shellcheck disable=SC2086
  qpdf --static-id $args "$base" "$W/out.pdf" || [ $? = 3 ]
  SRCDESC="qpdf $args of ${1#*|}"
}

recipe_gsps() {
  local ref=$1 base; base=$(corpus_ref "$1"); shift
  corpus_gs "$@" -o "$W/out.pdf" "$base"
  SRCDESC="Ghostscript pdfwrite $* of ${ref#*|}"
}

recipe_gspdf() { recipe_gsps "$@"; }

recipe_ccittg4() {
  local base; base=$(corpus_ref "$1")
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=tiffg4 -r"$4" -dFirstPage="$2" -dLastPage="$3" -o "$W/in.tif" "$base"
  tiff2pdf -o "$W/out.pdf" "$W/in.tif"
  python3 "$TOOL" normdates "$W/out.pdf"
  SRCDESC="tiff2pdf G4 of pages $2-$3 at $4 dpi of ${1#*|}"
}

recipe_ccittg3() {
  local base; base=$(corpus_ref "$1")
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=tiffg4 -r"$3" -dFirstPage="$2" -dLastPage="$2" -o "$W/in.tif" "$base"
  tiffcp -c "$4" -r 1000000 "$W/in.tif" "$W/g3.tif"
  python3 "$TOOL" ccitt "$W/out.pdf" "$3" "$W/g3.tif"
  SRCDESC="CCITT $4 of page $2 at $3 dpi of ${1#*|}"
}

recipe_jbig2() {
  local base; base=$(corpus_ref "$1")
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pbmraw -r"$3" -dFirstPage="$2" -dLastPage="$2" -o "$W/in.pbm" "$base"
  if [ "$4" = mmr ]; then
    gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=tiffg4 -r"$3" -dFirstPage="$2" -dLastPage="$2" -o "$W/in0.tif" "$base"
    tiffcp -c g4 -r 1000000 "$W/in0.tif" "$W/in.tif"
  fi
  python3 "$TOOL" jbig2 "$W/out.pdf" "$4" "$3" "$W/in.pbm" "$W/in.tif"
  SRCDESC="JBIG2 $4 of page $2 at $3 dpi of ${1#*|}"
}

recipe_jpx() {
  local base; base=$(corpus_ref "$1"); local page=$2 dpi=$3 dev=$4 ext=$5; shift 5
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE="$dev" -r"$dpi" -dFirstPage="$page" -dLastPage="$page" -o "$W/in.png" "$base"
  opj_compress -i "$W/in.png" -o "$W/img.$ext" "$@" >/dev/null
  img2pdf --nodate -o "$W/out.pdf" "$W/img.$ext"
  python3 "$TOOL" normdates "$W/out.pdf" ids
  SRCDESC="JPEG 2000 ($ext, opj_compress $*) of page $page at $dpi dpi of ${base#"$CACHE"/}"
}

recipe_mukorean() {
  python3 "$TOOL" mutool-korean "$W/in.txt" "$1" "$2"
  mutool create -o "$W/out.pdf" "$W/in.txt"
  SRCDESC="mutool create, Korean text, non-embedded CJK font ($1, $2)"
}

recipe_gskorean() {
  python3 "$TOOL" ps-korean "$W/in.ps" "$1" "$2"
  corpus_gs -o "$W/out.pdf" "$W/in.ps"
  SRCDESC="Ghostscript, Korean text, $1 as CIDFont with CMap $2"
}

recipe_damage() {
  local base; base=$(corpus_ref "$1")
  python3 "$TOOL" damage "$W/out.pdf" "$base" "$2"
  SRCDESC="damaged ($2) copy of ${1#*|}"
}

recipe_pdfmark() {
  local v=$1 t1 t2
  case "$v" in
    a) t1="Column one of the article thread flows down this column on each page."; t2="Column two continues the same article; readers follow the beads.";;
    *) t1="Second sample: the story starts here and jumps to the lower frame."; t2="The lower frame carries on the story and then moves to the next page.";;
  esac
  cat > "$W/in.ps" <<EOF
%!PS
[ /Title (Generated annotation sample $v) /DOCINFO pdfmark
[ /PageMode /UseOutlines /DOCVIEW pdfmark
/para { exch /yy exch def 0 1 11 { pop 72 yy moveto dup show /yy yy 14 sub def } for pop } def
1 1 3 {
  /pg exch def
  /Helvetica-Bold findfont 18 scalefont setfont 72 760 moveto (Chapter ) show pg 3 string cvs show
  /Times-Roman findfont 11 scalefont setfont
  700 ($t1) para
  450 ($t2) para
  [ /Title (Story) /Rect [ 66 530 540 720 ] /Page pg /ARTICLE pdfmark
  [ /Title (Story) /Rect [ 66 280 540 470 ] /Page pg /ARTICLE pdfmark
  [ /Title (Side note) /Rect [ 66 100 300 200 ] /Page pg /ARTICLE pdfmark
  [ /Rect [400 740 540 780] /Contents (Sticky note) /Open false /Subtype /Text /Name /Comment /C [1 1 0] /ANN pdfmark
  [ /Rect [72 220 300 260] /Contents (Free text annotation) /DA (/Helv 12 Tf 0 0 1 rg) /Subtype /FreeText /ANN pdfmark
  [ /Rect [320 200 520 260] /Subtype /Square /C [1 0 0] /IC [0.8 0.9 1] /Border [0 0 2] /Contents (square) /ANN pdfmark
  [ /Rect [320 120 520 190] /Subtype /Circle /C [0 0.6 0] /Contents (circle) /ANN pdfmark
  [ /Rect [72 60 300 100] /Subtype /Line /L [80 70 290 95] /C [0 0 1] /Contents (line) /ANN pdfmark
  [ /Rect [72 740 200 770] /Subtype /Highlight /QuadPoints [72 770 200 770 72 740 200 740] /C [1 1 0] /ANN pdfmark
  [ /Rect [72 520 540 530] /Border [0 0 1] /Action << /Subtype /URI /URI (http://example.invalid/) >> /Subtype /Link /ANN pdfmark
  [ /Rect [420 60 540 90] /Border [0 0 1] /Page 1 /View [/XYZ null null null] /Subtype /Link /ANN pdfmark
  showpage
} for
[ /Count 3 /Title (Chapters) /Page 1 /OUT pdfmark
[ /Title (Chapter 1) /Page 1 /View [/XYZ 0 792 1] /OUT pdfmark
[ /Count -1 /Title (Chapter 2) /Page 2 /OUT pdfmark
[ /Title (Section 2.1) /Page 2 /View [/FitH 500] /OUT pdfmark
[ /Title (Chapter 3) /Page 3 /OUT pdfmark
[ /_objdef {pl} /type /dict /OBJ pdfmark
[ {pl} << /Nums [ 0 << /S /r >> 2 << /S /D /P (A-) >> ] >> /PUT pdfmark
[ {Catalog} << /PageLabels {pl} >> /PUT pdfmark
[ /_objdef {ef} /type /stream /OBJ pdfmark
[ {ef} (Attached plain text file.\nSecond line.\n) /PUT pdfmark
[ {ef} << /Type /EmbeddedFile /Subtype /text#2Fplain >> /PUT pdfmark
[ /Name (notes.txt) /FS << /Type /Filespec /F (notes.txt) /UF (notes.txt) /EF << /F {ef} >> >> /EMBED pdfmark
EOF
  corpus_gs -o "$W/out.pdf" "$W/in.ps"
  SRCDESC="Ghostscript pdfmarks: threads, annotations, outlines, labels, attachment ($v)"
}

# ---------------------------------------------------------------- driver
corpus_build_entry() {
  local kind=$1 name=$2; shift 2
  if [ -f "$OUT/$name" ] && grep -q "^$name	" "$CACHE/prev-records.tsv" 2>/dev/null; then
    grep "^$name	" "$CACHE/prev-records.tsv" | head -1 >> "$CACHE/records.tsv"
    return 0
  fi
  local p
  case "$kind" in
    deb|src)
      p=$(corpus_ref "$kind|$1|$2|$3")
      cp "$p" "$OUT/$name.tmp" && mv "$OUT/$name.tmp" "$OUT/$name"
      corpus_record "$name" "$kind $1 $2 $3" "${4:-}" yes;;
    gen)
      local recipe=$1; shift
      W="$CACHE/work/$name"; rm -rf "$W"; mkdir -p "$W"
      SRCDESC=""; PASSWORD=""; DET=yes
      "recipe_$recipe" "$@"
      mv "$W/out.pdf" "$OUT/$name"
      corpus_record "$name" "$SRCDESC" "$PASSWORD" "$DET"
      rm -rf "$W";;
    *) corpus_log "bad entry kind $kind"; exit 1;;
  esac
}

corpus_main() {
  OUT=$(realpath -m "${1:-./corpus}")
  mkdir -p "$OUT"
  CACHE=$(realpath -m "${CORPUS_CACHE:-$OUT/.cache}")
  mkdir -p "$CACHE"
  TOOL="$CACHE/corpus_tool.py"
  cp "$CORPUS_LIB_DIR/corpus_tool.py" "$TOOL"
  CORPUS_LINES=()
  local line
  while IFS= read -r line; do
    line=${line%%#*}
    [[ "$line" =~ [^[:space:]] ]] && CORPUS_LINES+=("$line")
  done
  corpus_install_tools
  corpus_write_gsres
  [ -f "$CACHE/records.tsv" ] && mv "$CACHE/records.tsv" "$CACHE/prev-records.tsv"
  : > "$CACHE/records.tsv"
  corpus_prefetch
  local n=0 failed=0
  for line in "${CORPUS_LINES[@]}"; do
    # shellcheck disable=SC2086
    set -- $line
    n=$((n + 1))
    set +e
    ( set -e; corpus_build_entry "$@" )
    local rc=$?
    set -e
    if [ "$rc" != 0 ]; then
      corpus_log "FAILED: $line"; failed=$((failed + 1))
    fi
  done
  # drop files that are no longer listed
  local f
  for f in "$OUT"/*.pdf; do
    [ -e "$f" ] || continue
    grep -q "^${f##*/}	" "$CACHE/records.tsv" || { corpus_log "removing unlisted ${f##*/}"; rm -f "$f"; }
  done
  rm -f "$CACHE/prev-records.tsv"
  python3 "$TOOL" manifest "$OUT" "$CACHE/records.tsv"
  corpus_log "$n entries, $failed failed; manifest: $OUT/manifest.tsv"
  [ "$failed" = 0 ]
}

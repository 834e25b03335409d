#pragma once
#include "engine/content/cmap/UnicodeMap.h"

// Range tables of the resident output encodings. Latin1 and ASCII7 are written in
// UnicodeMapTables.cpp; the Symbol and ZapfDingbats tables are generated from the fonts'
// built-in encodings by tools/gen/glyphlist.py (SymbolicUnicodeRanges.cpp).
extern const UnicodeMapRange latin1UnicodeRanges[];
extern const int latin1UnicodeRangeCount;
extern const UnicodeMapRange ascii7UnicodeRanges[];
extern const int ascii7UnicodeRangeCount;
extern const UnicodeMapRange symbolUnicodeRanges[];
extern const int symbolUnicodeRangeCount;
extern const UnicodeMapRange zapfDingbatsUnicodeRanges[];
extern const int zapfDingbatsUnicodeRangeCount;

// Code-to-glyph mapping of simple fonts over TrueType programs.
#include <cstdlib>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/fontfile/FontFileTrueType.h"
#include "engine/content/font/Gfx8BitFont.h"
#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/core/base/Memory.h"

// Works in two passes: codes go through the chosen cmap subtable, then those still without a glyph
// are looked up by name in the post table. Entries of 0 and -1 both count as "no glyph" for the
// second pass.
int* Gfx8BitFont::getCodeToGIDMap(FontFileTrueType* ff) {
  int* map = (int*)memAllocArray(256, (int)sizeof(int));
  for (int i = 0; i < 256; ++i) map[i] = 0;

  int unicodeCmap = -1, macRomanCmap = -1, symbolCmap = -1;
  int cmapCount = ff->getCmapCount();
  for (int i = 0; i < cmapCount; ++i) {
    const TrueTypeCmap& cmap = ff->getCmap(i);
    // (3, 10) is the full-repertoire Unicode subtable (format 12); a (3, 1) one is preferred.
    bool unicode = (cmap.platform == 3 && cmap.encoding == 1) || cmap.platform == 0;
    if (unicode || (cmap.platform == 3 && cmap.encoding == 10 && unicodeCmap < 0)) unicodeCmap = i;
    if (cmap.platform == 1 && cmap.encoding == 0) macRomanCmap = i;
    if (cmap.platform == 3 && cmap.encoding == 0) symbolCmap = i;
  }

  enum { viaMacRoman, viaUnicode, direct } method = direct;
  int cmap = -1;
  bool symbolic = (flags & gfxFontSymbolic) != 0;
  bool embedded = embeddedRef.num >= 0;
  // Takes the first subtable that exists in order of preference, else subtable 0; -1 means the
  // program has none, and the cmap pass is then skipped.
  auto firstPresent = [&](int a, int b, int c) {
    if (a >= 0) return a;
    if (b >= 0) return b;
    if (c >= 0) return c;
    return cmapCount > 0 ? 0 : -1;
  };
  if (hasEncoding) {
    if (usesMacRoman && macRomanCmap >= 0) {
      cmap = macRomanCmap;
      method = viaMacRoman;
    } else if ((!symbolic || !embedded) && unicodeCmap >= 0) {
      cmap = unicodeCmap;
      method = viaUnicode;
    } else if (symbolic) {
      // The method stays direct here, so raw codes index the subtable even if the Unicode or Mac
      // Roman one is picked; the glyph names play no part in this pass.
      cmap = firstPresent(symbolCmap, unicodeCmap, macRomanCmap);
    } else if (macRomanCmap >= 0) {
      cmap = macRomanCmap;
      method = viaMacRoman;
    } else {
      cmap = cmapCount > 0 ? 0 : -1;
    }
  } else {
    // With no encoding to rely on, codes are again used as they are.
    cmap = firstPresent(symbolCmap, macRomanCmap, -1);
  }

  EngineSettings* settings = gEngineSettings;
  // Codes through one subtable by the chosen method; answers whether any reached a glyph.
  auto mapThrough = [&](int table, int how) {
    bool any = false;
    for (int code = 0; code < 256; ++code) {
      const char* glyph = encoding[code];
      if (how == viaMacRoman) {
        if (!glyph) {
          map[code] = -1;
          continue;
        }
        int macCode = settings ? settings->macRomanReverseMap.lookup(glyph) : 0;
        map[code] = macCode ? ff->mapCodeToGid(table, macCode) : 0;
      } else if (how == viaUnicode) {
        unsigned u = glyph && settings ? settings->mapNameToUnicode(glyph) : 0;
        // A name that gives no character falls back on the first value of the font's own Unicode
        // map.
        if (!u && toUnicode) {
          unsigned values[ToUnicodeEntry::maxValues];
          if (toUnicode->mapToUnicode((unsigned)code, values, ToUnicodeEntry::maxValues) > 0) u = values[0];
        }
        map[code] = u ? ff->mapCodeToGid(table, (int)u) : -1;
      } else {
        int gid = ff->mapCodeToGid(table, code);
        // Symbol fonts often put their glyphs in the private-use page only.
        if (gid == 0) gid = ff->mapCodeToGid(table, 0xF000 + code);
        map[code] = gid;
      }
      if (map[code] > 0) any = true;
    }
    return any;
  };
  if (cmap >= 0 && !mapThrough(cmap, method)) {
    // The chosen subtable reaches no glyph at all (a format this font's maker alone reads, or
    // a broken one): the others may, each read as its platform says.
    for (int i = 0; i < cmapCount; ++i) {
      if (i == cmap) continue;
      const TrueTypeCmap& other = ff->getCmap(i);
      int how = direct;
      if (i == unicodeCmap || other.platform == 0 || (other.platform == 3 && other.encoding == 10))
        how = viaUnicode;
      if (other.platform == 1 && other.encoding == 0) how = viaMacRoman;
      // Each call rewrites the whole map, so nothing from a failed subtable is mixed into the
      // next; the first one that reaches a glyph ends the search.
      if (mapThrough(i, how)) break;
    }
  }

  bool namesLoaded = false;
  for (int code = 0; code < 256; ++code) {
    if (map[code] > 0 || !encoding[code]) continue;
    // The post names are loaded at most once, and only if some named code still lacks a glyph. The
    // first load is given this font's names; if that leaves none, it is repeated without a name
    // list.
    if (!namesLoaded) {
      ff->loadPostNames((const char* const*)encoding, 256);
      if (!ff->hasPostNames()) ff->loadPostNames(nullptr, 0);
      namesLoaded = true;
    }
    map[code] = ff->lookupGlyphName(encoding[code]);
  }
  return map;
}

/*
 * Parses a TrueType or OpenType file, or one face of a collection, into a table list and a list of
 * cmap subtables, then answers code, glyph name and CFF lookups from them. make and load run parse
 * once and hand out a font only if it succeeded. Later calls read the font bytes in place, so
 * borrowed bytes must outlive the object. Name lookups give 0 until loadPostNames has built its
 * map.
 */
#include "engine/content/fontfile/FontFileTrueType.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/content/fontfile/tables/TrueTypeMacGlyphNames.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/Memory.h"
#include "engine/core/base/StringHashMap.h"

namespace {
// Packs the characters in the order readU32BE yields them, so "head" becomes 0x68656164 and
// compares directly with a directory tag.
uint32_t makeTag(const char* tag) {
  return ((uint32_t)(unsigned char)tag[0] << 24) | ((uint32_t)(unsigned char)tag[1] << 16) |
         ((uint32_t)(unsigned char)tag[2] << 8) | (uint32_t)(unsigned char)tag[3];
}

// A position computed from input values; anything outside int range reads as a failure.
int toPosition(int64_t position) { return (position < 0 || position > 0x7FFFFFFF) ? -1 : (int)position; }

// With this many glyphs and a list of wanted names, custom post names are entered only
// when wanted: the table of a large CJK font would otherwise cost more than it serves.
const int manyGlyphs = 1000;
}  // namespace

FontFileTrueType::FontFileTrueType(const unsigned char* bytes, int length, bool ownsBuffer)
    : FontFileBase(bytes, length, ownsBuffer),
      tables(nullptr),
      tableCount(0),
      cmaps(nullptr),
      cmapCount(0),
      glyphCount(0),
      locaFormat(0),
      bbox{0, 0, 0, 0},
      nameToGid(nullptr),
      isOpenTypeCff(0),
      parsedOk(0) {}

FontFileTrueType::~FontFileTrueType() {
  free(tables);
  free(cmaps);
  delete nameToGid;
}

FontFileTrueType* FontFileTrueType::make(const unsigned char* bytes, int length, int faceIndex) {
  FontFileTrueType* font = new FontFileTrueType(bytes, length, false);
  font->parse(faceIndex);
  if (!font->parsedOk) {
    delete font;
    return nullptr;
  }
  return font;
}

FontFileTrueType* FontFileTrueType::load(const char* path, int faceIndex) {
  int length = 0;
  unsigned char* bytes = readFile(path, &length);
  if (!bytes) return nullptr;
  // The font owns the bytes from here on, so deleting it after a failed parse frees them too.
  FontFileTrueType* font = new FontFileTrueType(bytes, length, true);
  font->parse(faceIndex);
  if (!font->parsedOk) {
    delete font;
    return nullptr;
  }
  return font;
}

// Early returns that don't touch parsedOk leave it at the constructor's 0, so they count as
// failures as well. The single ok flag runs through the whole parse: one failed read anywhere
// rejects the font.
void FontFileTrueType::parse(int faceIndex) {
  bool ok = true;
  int start = 0;
  if (length >= 4 && memcmp(data, "ttcf", 4) == 0) {
    unsigned count = readU32BE(8, &ok);
    // An index outside the collection falls back to the first face. Face offsets are 4 bytes each
    // from byte 12, so face 2 is found at byte 20.
    if (faceIndex < 0 || (unsigned)faceIndex >= count) faceIndex = 0;
    start = toPosition((int64_t)readU32BE(toPosition(12 + 4 * (int64_t)faceIndex), &ok));
    if (!ok || start < 0) {
      parsedOk = 0;
      return;
    }
  }
  isOpenTypeCff = checkRegion(start, 4) && memcmp(data + start, "OTTO", 4) == 0;

  // The table directory; entries that would pass the end of the file are dropped.
  int declared = readU16BE(toPosition((int64_t)start + 4), &ok);
  if (!ok) {
    parsedOk = 0;
    return;
  }
  if (declared > 0) {
    tables = (TrueTypeTable*)memAllocArray(declared, sizeof(TrueTypeTable));
  }
  for (int i = 0; i < declared && ok; ++i) {
    int entry = toPosition((int64_t)start + 12 + 16 * (int64_t)i);
    TrueTypeTable t;
    t.tag = readU32BE(entry, &ok);
    t.checksum = readU32BE(entry + 4, &ok);
    uint32_t offset = readU32BE(entry + 8, &ok);
    uint32_t size = readU32BE(entry + 12, &ok);
    // Leaves before a half-read entry is stored; an entry position of -1 ends here too.
    if (!ok) break;
    // The range tests come before the casts, since a larger value would turn negative as an int.
    if (offset > 0x7FFFFFFF || size > 0x7FFFFFFF || !checkRegion((int)offset, (int)size)) continue;
    t.offset = (int)offset;
    t.length = (int)size;
    tables[tableCount++] = t;
  }
  if (!ok) {
    parsedOk = 0;
    return;
  }

  static const char* const required[] = {"head", "hhea", "maxp", "hmtx"};
  for (const char* tag : required) {
    // A required table dropped from the directory above is also missing here.
    if (findTable(tag) < 0) return;
  }
  if (isOpenTypeCff) {
    if (findTable("CFF ") < 0) return;
  } else if (findTable("loca") < 0 || findTable("glyf") < 0) {
    return;
  }

  int cmapTable = findTable("cmap");
  // A font without a cmap still parses; mapCodeToGid then answers 0 for any index.
  if (cmapTable >= 0) {
    int base = tables[cmapTable].offset;
    int count = readU16BE(toPosition((int64_t)base + 2), &ok);
    if (ok && count > 0) cmaps = (TrueTypeCmap*)memAllocArray(count, sizeof(TrueTypeCmap));
    for (int i = 0; i < count && ok; ++i) {
      int record = toPosition((int64_t)base + 4 + 8 * (int64_t)i);
      TrueTypeCmap c;
      c.platform = readU16BE(record, &ok);
      c.encoding = readU16BE(record + 2, &ok);
      // Subtable offsets count from the start of the cmap table, not of the file.
      c.offset = toPosition((int64_t)base + readU32BE(record + 4, &ok));
      c.format = readU16BE(c.offset, &ok);
      // mapCodeToGid relies on this length for format 0 only; in format 12 these two bytes are a
      // reserved field.
      c.length = readU16BE(toPosition((int64_t)c.offset + 2), &ok);
      if (ok) cmaps[cmapCount++] = c;
    }
  }

  // These lookups cannot give -1, as the required tables were checked above.
  int maxp = tables[findTable("maxp")].offset;
  int head = tables[findTable("head")].offset;
  glyphCount = readU16BE(toPosition((int64_t)maxp + 4), &ok);
  for (int i = 0; i < 4; ++i) bbox[i] = readS16BE(toPosition((int64_t)head + 36 + 2 * i), &ok);
  locaFormat = readS16BE(toPosition((int64_t)head + 50), &ok);

  if (!isOpenTypeCff && ok) {
    const TrueTypeTable& loca = tables[findTable("loca")];
    int entrySize = locaFormat ? 4 : 2;
    // loca holds one entry more than there are glyphs, the last marking the end of the final
    // glyph. A 20-byte table of 2-byte entries has 10 entries and so serves 9 glyphs; glyphCount
    // is cut to that.
    int held = loca.length / entrySize - 1;
    if (held < 0) held = 0;
    if (glyphCount > held) glyphCount = held;
    // Runs through glyphCount itself to include the closing entry.
    for (int i = 0; i <= glyphCount && ok; ++i) {
      int position = toPosition((int64_t)loca.offset + (int64_t)i * entrySize);
      unsigned offset = locaFormat ? readU32BE(position, &ok) : (unsigned)readU16BE(position, &ok);
      if (offset > (unsigned)length) ok = false;
    }
  }
  parsedOk = ok ? 1 : 0;
}

int FontFileTrueType::findTable(const char* tag) const {
  uint32_t t = makeTag(tag);
  // With duplicate tags, the first kept entry wins.
  for (int i = 0; i < tableCount; ++i) {
    if (tables[i].tag == t) return i;
  }
  return -1;
}

int FontFileTrueType::mapCodeToGid(int cmapIndex, int code) const {
  // 0 is the missing-glyph index and serves as the answer for every failure here.
  if (cmapIndex < 0 || cmapIndex >= cmapCount || code < 0) return 0;
  const TrueTypeCmap& c = cmaps[cmapIndex];
  bool ok = true;
  int gid = 0;
  int64_t base = c.offset;
  switch (c.format) {
    case 0:
      // Six header bytes precede the glyph array, so the last code is length - 7: a length of 262
      // admits codes 0 to 255.
      if (code > c.length - 7) return 0;
      gid = readU8(toPosition(base + 6 + code), &ok);
      break;
    case 4: {
      // The file stores twice the segment count.
      int segCount = readU16BE(toPosition(base + 6), &ok) / 2;
      if (!ok || segCount == 0) return 0;
      auto endCode = [&](int seg) { return readU16BE(toPosition(base + 14 + 2 * (int64_t)seg), &ok); };
      // Besides rejecting codes past the last segment, this establishes what the search needs:
      // segment hi ends at or after code.
      if (code > endCode(segCount - 1)) return 0;
      int lo = -1;
      int hi = segCount - 1;
      // Segment lo ends before code, with -1 standing for none, and hi ends at or after it. For
      // end codes 90, 122, 65535 and code 100, lo becomes 0, then hi becomes 1, and segment 1 is
      // the one to examine.
      while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        if (endCode(mid) >= code) {
          hi = mid;
        } else {
          lo = mid;
        }
      }
      // The start codes follow the end codes after two bytes of padding, hence 16 rather than 14.
      // The delta and range offset arrays come next, each segCount entries long.
      int64_t startPos = base + 16 + 2 * (int64_t)segCount + 2 * (int64_t)hi;
      int64_t deltaPos = startPos + 2 * (int64_t)segCount;
      int64_t rangePos = deltaPos + 2 * (int64_t)segCount;
      int start = readU16BE(toPosition(startPos), &ok);
      if (code < start) return 0;
      int delta = readU16BE(toPosition(deltaPos), &ok);
      int rangeOffset = readU16BE(toPosition(rangePos), &ok);
      if (rangeOffset == 0) {
        // The sum wraps at 65536, which lets a delta act as negative: code 65 with delta 65507
        // gives glyph 36.
        gid = (code + delta) & 0xFFFF;
      } else {
        // The range offset counts from its own position in the file. With rangePos 100, range
        // offset 4 and a code 3 past the start, the glyph is read at 110.
        gid = readU16BE(toPosition(rangePos + rangeOffset + 2 * (int64_t)(code - start)), &ok);
        // A stored 0 means no glyph and must not have the delta added.
        if (gid != 0) gid = (gid + delta) & 0xFFFF;
      }
      break;
    }
    case 2: {
      // High-byte mapping: a byte whose sub-header key is 0 is a one-byte code (sub-header
      // 0); any other is the first byte of a two-byte code.
      int high = code > 0xFF ? code >> 8 : code;
      if (high > 0xFF) return 0;
      // Keys are stored as byte offsets, 8 per sub-header, so dividing gives the sub-header
      // number.
      int key = readU16BE(toPosition(base + 6 + 2 * (int64_t)high), &ok) / 8;
      // Rejects a one-byte code whose byte only leads a pair, and a two-byte code whose high byte
      // stands alone.
      if ((code > 0xFF) != (key != 0)) return 0;
      int byte = code & 0xFF;
      // Skips the 6-byte header and 256 two-byte keys.
      int64_t header = base + 6 + 512 + 8 * (int64_t)key;
      int first = readU16BE(toPosition(header), &ok);
      int count = readU16BE(toPosition(header + 2), &ok);
      int delta = readU16BE(toPosition(header + 4), &ok);
      int rangeOffset = readU16BE(toPosition(header + 6), &ok);
      if (!ok || byte < first || byte >= first + count) return 0;
      // As in format 4, the offset counts from the range offset field itself, here at header + 6.
      gid = readU16BE(toPosition(header + 6 + rangeOffset + 2 * (int64_t)(byte - first)), &ok);
      if (gid != 0) gid = (gid + delta) & 0xFFFF;
      break;
    }
    case 6: {
      int first = readU16BE(toPosition(base + 6), &ok);
      int count = readU16BE(toPosition(base + 8), &ok);
      if (code < first || code >= first + count) return 0;
      gid = readU16BE(toPosition(base + 10 + 2 * (int64_t)(code - first)), &ok);
      break;
    }
    case 12: {
      // Sequential groups of 32-bit codes, sorted by start.
      uint32_t groups = readU32BE(toPosition(base + 12), &ok);
      // Each group takes 12 bytes, so a count above length / 12 cannot be genuine.
      if (!ok || groups == 0 || groups > (uint32_t)(length / 12)) return 0;
      int64_t lo = 0, hi = (int64_t)groups - 1;
      while (lo <= hi && ok) {
        int64_t mid = (lo + hi) / 2;
        int64_t group = base + 16 + 12 * mid;
        uint32_t start = readU32BE(toPosition(group), &ok);
        uint32_t end = readU32BE(toPosition(group + 4), &ok);
        if ((uint32_t)code < start) {
          hi = mid - 1;
        } else if ((uint32_t)code > end) {
          lo = mid + 1;
        } else {
          uint32_t first = readU32BE(toPosition(group + 8), &ok);
          // Glyphs run in step with codes: a group starting at 0x20 with glyph 3 maps 0x41 to 36.
          uint32_t g = first + ((uint32_t)code - start);
          // A glyph past the font's count becomes 0. When the count is 0 there is no limit to
          // test, and the mask just keeps the result from going negative.
          gid = g < (uint32_t)glyphCount || glyphCount <= 0 ? (int)(g & 0x7FFFFFFF) : 0;
          break;
        }
      }
      break;
    }
    default:
      return 0;
  }
  // A failed read on the way voids whatever was computed.
  return ok ? gid : 0;
}

void FontFileTrueType::addPostName(const char* name, int nameLength, int gid) {
  ByteString key(name, nameLength);
  // A later entry replaces an earlier one of the same name.
  nameToGid->remove(&key);
  // The glyph is stored raised by 1, so that glyph 0 is not a null value in the map;
  // lookupGlyphName takes the 1 off again.
  nameToGid->add(new ByteString(name, nameLength), (void*)(intptr_t)(gid + 1));
}

void FontFileTrueType::loadPostNames(const char* const* wantedNames, int wantedCount) {
  // Once a map exists, further calls do nothing, even with other wanted names. After a failure the
  // map is null and a later call tries again.
  if (nameToGid) return;
  int post = findTable("post");
  if (post < 0) return;
  const TrueTypeTable& table = tables[post];
  nameToGid = new StringHashMap(true, 257);
  bool ok = true;
  unsigned version = readU32BE(table.offset, &ok);
  // Names are read up to the end of the file's data, not of the declared table.
  int tableEnd = length;

  if (ok && version == 0x00010000) {
    // This version stores no names: glyph i simply has standard name i.
    for (int i = 0; i < trueTypeMacGlyphNameCount; ++i) {
      addPostName(trueTypeMacGlyphNames[i], (int)strlen(trueTypeMacGlyphNames[i]), i);
    }
  } else if (ok && version == 0x00020000) {
    int tableGlyphs = readU16BE(toPosition((int64_t)table.offset + 32), &ok);
    int n = glyphCount < tableGlyphs ? glyphCount : tableGlyphs;
    StringHashMap* wanted = nullptr;
    if (n > manyGlyphs && wantedNames) {
      wanted = new StringHashMap(true, 511);
      for (int i = 0; i < wantedCount; ++i) {
        if (wantedNames[i] && !wanted->lookup(wantedNames[i])) {
          wanted->add(new ByteString(wantedNames[i]), (void*)1);
        }
      }
    }
    // The strings follow the 34 bytes of header and count and one 2-byte index for each glyph the
    // table declares, even if fewer are used.
    int64_t strings = (int64_t)table.offset + 34 + 2 * (int64_t)tableGlyphs;
    // The walk over the Pascal strings remembers where it stopped, so that the usual
    // ascending indices cost one step each.
    int lastIndex = 0;
    int64_t lastPos = strings;
    for (int i = 0; i < n && ok; ++i) {
      int index = readU16BE(toPosition((int64_t)table.offset + 34 + 2 * (int64_t)i), &ok);
      if (!ok) break;
      // Standard names are entered whether wanted or not.
      if (index < trueTypeMacGlyphNameCount) {
        addPostName(trueTypeMacGlyphNames[index], (int)strlen(trueTypeMacGlyphNames[index]), i);
        continue;
      }
      // Indices past the standard names number the table's own strings from 0.
      int want = index - trueTypeMacGlyphNameCount;
      // The strings can only be walked forward, so an earlier one means starting over.
      if (want < lastIndex) {
        lastIndex = 0;
        lastPos = strings;
      }
      bool inside = true;
      while (lastIndex < want) {
        if (lastPos >= tableEnd) {
          inside = false;
          break;
        }
        // Steps over the length byte and the characters: after strings of 3 and 5 bytes, string 2
        // starts at strings + 10.
        lastPos += 1 + data[lastPos];
        ++lastIndex;
      }
      // A string that runs off the data ends the loop with ok still true, so the names found so
      // far are kept. A failed index read, in contrast, discards the map.
      if (!inside || lastPos >= tableEnd || lastPos + 1 + data[lastPos] > tableEnd) break;
      int nameLength = data[lastPos];
      const char* name = (const char*)data + lastPos + 1;
      if (wanted) {
        ByteString key(name, nameLength);
        if (!wanted->lookup(&key)) continue;
      }
      addPostName(name, nameLength, i);
    }
    delete wanted;
  } else if (ok && version == 0x00025000) {
    // Each glyph stores the signed distance from its index to its standard name.
    int tableGlyphs = readU16BE(toPosition((int64_t)table.offset + 32), &ok);
    int n = glyphCount < tableGlyphs ? glyphCount : tableGlyphs;
    for (int i = 0; i < n && ok; ++i) {
      int delta = readU8(toPosition((int64_t)table.offset + 34 + i), &ok);
      // Turns the byte into a signed value: 254 is -2, so glyph 10 takes standard name 8.
      if (delta >= 128) delta -= 256;
      int index = i + delta;
      if (ok && index >= 0 && index < trueTypeMacGlyphNameCount) {
        addPostName(trueTypeMacGlyphNames[index], (int)strlen(trueTypeMacGlyphNames[index]), i);
      }
    }
  } else {
    // Other versions supply no names, so the empty map is dropped below.
    ok = false;
  }
  if (!ok) {
    delete nameToGid;
    nameToGid = nullptr;
  }
}

int FontFileTrueType::lookupGlyphName(const char* name) const {
  if (!nameToGid || !name) return 0;
  intptr_t value = (intptr_t)nameToGid->lookup(name);
  // An unknown name and one that belongs to glyph 0 both give 0.
  return value > 0 ? (int)(value - 1) : 0;
}

bool FontFileTrueType::getCffBlock(const unsigned char** start, int* blockLength) const {
  if (!isOpenTypeCff) return false;
  int i = findTable("CFF ");
  // The block handed out points into the font's own data and is not a copy, so it lasts only as
  // long as those bytes.
  if (i < 0 || !checkRegion(tables[i].offset, tables[i].length)) return false;
  *start = data + tables[i].offset;
  *blockLength = tables[i].length;
  return true;
}

/*
 * Reads a TrueType table directory and writes a smaller font that keeps the outlines of chosen
 * glyphs only. Offsets from loca locate each glyph, composites pull their components into the
 * glyph list, and the listed outlines are packed into a new glyf with a matching loca. Glyph
 * numbers do not change, so tables indexed by glyph, such as hmtx, can be copied unaltered. The
 * steps share one reader member that openTable points at another table, so its position holds only
 * until the next openTable.
 */
#include "writer/fonts/TrueTypeFontSubSet.h"

#include <algorithm>
#include <cstring>

#include "engine/core/base/XBuffer.h"

namespace {

// The tables of a subset font, in the order written.
const char* const subsetTableOrder[] = {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca",
                                        "maxp", "OS/2", "name", "post", "prep", "kern"};

unsigned be16(const unsigned char* p) { return ((unsigned)p[0] << 8) | p[1]; }
unsigned be32(const unsigned char* p) {
  return ((unsigned)p[0] << 24) | ((unsigned)p[1] << 16) | ((unsigned)p[2] << 8) | p[3];
}
void put16(std::vector<unsigned char>& v, unsigned x) {
  v.push_back((unsigned char)(x >> 8));
  v.push_back((unsigned char)x);
}
void put16At(unsigned char* p, unsigned x) {
  p[0] = (unsigned char)(x >> 8);
  p[1] = (unsigned char)x;
}
void put32At(unsigned char* p, unsigned x) {
  p[0] = (unsigned char)(x >> 24);
  p[1] = (unsigned char)(x >> 16);
  p[2] = (unsigned char)(x >> 8);
  p[3] = (unsigned char)x;
}

// Reads exactly n bytes at offset of r; false when they are not all there.
bool readFully(RandomAccessFileOrArray* r, unsigned offset, unsigned char* out, unsigned n) {
  // Testing offset first keeps the subtraction from wrapping: with length 100, offset 90 and n 20
  // fail because only 10 bytes are left.
  if (offset > (unsigned)r->getLength() || n > (unsigned)r->getLength() - offset) return false;
  r->seek((int)offset);
  unsigned done = 0;
  while (done < n) {
    int got = r->read(out + done, (int)(n - done));
    if (got <= 0) return false;
    done += (unsigned)got;
  }
  return true;
}

// Composite glyph flags.
enum {
  argWords = 1,
  haveScale = 8,
  moreComponents = 32,
  haveXYScale = 64,
  haveTwoByTwo = 128,
};

}  // namespace

// The unsigned sum wraps modulo 2^32, as the table checksum is defined. Bytes 01 02 03 04 05 give
// 0x01020304 + 0x05000000 = 0x06020304.
unsigned tableChecksum(const unsigned char* bytes, size_t count) {
  unsigned sum = 0;
  size_t i = 0;
  for (; i + 4 <= count; i += 4) sum += be32(bytes + i);
  if (i < count) {
    unsigned char last[4] = {0, 0, 0, 0};
    memcpy(last, bytes + i, count - i);
    sum += be32(last);
  }
  return sum;
}

TrueTypeTables::TrueTypeTables(const char* path, int faceIndex) : source(new RandomAccessFileOrArray(path)) {
  readDirectory(faceIndex);
}

TrueTypeTables::TrueTypeTables(RandomAccessFileOrArray* sourceA, int faceIndex) : source(sourceA) {
  readDirectory(faceIndex);
}

TrueTypeTables::~TrueTypeTables() = default;

// An early return leaves the map empty, which is how isEmpty tells an unusable file. A later
// record with the same tag replaces an earlier one.
void TrueTypeTables::readDirectory(int faceIndex) {
  RandomAccessFileOrArray* r = source.get();
  unsigned fileLength = (unsigned)r->getLength();
  if (fileLength < 12) return;
  r->seek(0);
  unsigned tag = r->readInt();
  unsigned base = 0;
  if (tag == 0x74746366) {  // "ttcf"
    r->skip(4);
    unsigned count = r->readInt();
    // An index outside the collection falls back to its first font. For index 2 the position is
    // stored at byte 20, so the file must have at least 24 bytes.
    if (faceIndex < 0 || (unsigned)faceIndex >= count) faceIndex = 0;
    // The offset table positions of fonts 0 to faceIndex; the last one is the font's.
    if (12 + 4ull * (unsigned)faceIndex + 4 > fileLength) return;
    r->seek(12 + 4 * faceIndex);
    base = r->readInt();
    // Leaves room for a 12-byte header at base, so fileLength - base - 12 below cannot wrap.
    if (base > fileLength - 12) return;
    r->seek((int)base);
    tag = r->readInt();
  }
  if (tag != 0x00010000 && tag != 0x00020000) return;
  r->seek((int)base + 4);
  unsigned numTables = r->readUShort();
  // The count is cut to the whole records that fit: 100 bytes after the header hold 6 records of
  // 16 bytes.
  if (numTables * 16ull > fileLength - base - 12) numTables = (fileLength - base - 12) / 16;
  std::vector<unsigned char> records(numTables * 16u);
  if (numTables == 0 || !readFully(r, base + 12, records.data(), (unsigned)records.size())) return;
  for (unsigned i = 0; i < numTables; ++i) {
    const unsigned char* p = records.data() + 16 * i;
    unsigned offset = be32(p + 8), length = be32(p + 12);
    // A table reaching past the end of the file is not used: its bytes are not there.
    if (offset > fileLength || length > fileLength - offset) continue;
    TrueTypeTableEntry& e = tables[std::string((const char*)p, 4)];
    e.checksum = be32(p + 4);
    e.offset = offset;
    e.length = length;
    e.reader.reset();
  }
}

const TrueTypeTableEntry* TrueTypeTables::findTable(const char* tag) const {
  auto it = tables.find(tag);
  return it == tables.end() ? nullptr : &it->second;
}

TrueTypeTableEntry* TrueTypeTables::getTable(const char* tag) {
  auto it = tables.find(tag);
  if (it == tables.end()) return nullptr;
  TrueTypeTableEntry& e = it->second;
  // The reader is made once and stays in the map entry, so the pointer openTable keeps remains
  // valid while the tables object lives.
  if (!e.reader) {
    // A zero-length table reads nothing (a view of length 0 would reach to the end of the file).
    if (e.length == 0)
      e.reader.reset(new RandomAccessFileOrArray(static_cast<const unsigned char*>(nullptr), 0));
    else
      e.reader.reset(new RandomAccessFileOrArray(source.get(), (int)e.offset, (int)e.length));
  }
  return &e;
}

TrueTypeFontSubSet::TrueTypeFontSubSet(TrueTypeTables* tablesA) : tables(tablesA) { glyphList.reserve(8); }

TrueTypeFontSubSet::~TrueTypeFontSubSet() = default;

// The set turns duplicates away, so a glyph enters glyphList once and keeps the unicode given
// first. This also ends the walk in flagGlyphs when composites refer to each other.
void TrueTypeFontSubSet::addGlyph(int glyph, int unicode) {
  if (glyph < 0 || glyph > 0xffff) return;
  if (glyphSet.emplace(glyph, unicode).second) glyphList.push_back((unsigned short)glyph);
}

// On a 0 return the reader still points at whatever table was open before, so callers check the
// result, or know the table exists, before reading.
int TrueTypeFontSubSet::openTable(const char* tag, int offset) {
  TrueTypeTableEntry* e = tables->getTable(tag);
  if (!e || e->length == 0) return 0;
  reader = e->reader.get();
  reader->seek(offset);
  return (int)e->length;
}

void TrueTypeFontSubSet::readLoca() {
  if (locaRead) return;
  // Set before the checks, so a font that fails them is not read again; locaOffsets then stays
  // empty and glyphCount 0.
  locaRead = true;
  int headLength = openTable("head", 50);
  if (headLength < 52) return;
  // The field at byte 50 of head selects the entry format: 0 means 16-bit entries holding half the
  // offset, anything else 32-bit entries holding the offset itself.
  shortLoca = reader->readUShort() == 0;
  int locaLength = openTable("loca", 0);
  if (locaLength <= 0) return;
  unsigned unit = shortLoca ? 2 : 4;
  unsigned entries = (unsigned)locaLength / unit;
  // Glyph indices are 16-bit: loca never needs more than 65536 + 1 entries.
  if (entries > 65537) entries = 65537;
  std::vector<unsigned char> raw(entries * unit);
  if (entries == 0 || !readFully(reader, 0, raw.data(), (unsigned)raw.size())) return;
  locaOffsets.assign(entries, 0);
  unsigned previous = 0;
  for (unsigned i = 0; i < entries; ++i) {
    unsigned v = shortLoca ? be16(raw.data() + 2 * i) * 2 : be32(raw.data() + 4 * i);
    // A decreasing offset ends what can be trusted; the rest stays 0 (empty glyphs).
    if (v < previous) break;
    // After a break, the glyph that would have ended at the bad entry has an end of 0, not above
    // its start, so glyphExtent rejects it as well.
    locaOffsets[i] = previous = v;
  }
  // Glyph g lies between entries g and g + 1, so a 10-byte short loca has 5 entries and 4 glyphs.
  // maxp may only lower the count, which keeps index g + 1 inside locaOffsets.
  glyphCount = (int)entries - 1;
  if (openTable("maxp", 4) >= 6) {
    int numGlyphs = (int)reader->readUShort();
    if (numGlyphs > 0 && numGlyphs < glyphCount) glyphCount = numGlyphs;
  }
}

bool TrueTypeFontSubSet::glyphExtent(int g, unsigned* from, unsigned* to) const {
  if (g < 0 || g >= glyphCount) return false;
  const TrueTypeTableEntry* glyf = tables->findTable("glyf");
  if (!glyf) return false;
  unsigned a = locaOffsets[(size_t)g], b = locaOffsets[(size_t)g + 1];
  if (b <= a || b > glyf->length) return false;
  *from = a;
  *to = b;
  return true;
}

void TrueTypeFontSubSet::flagGlyphs() {
  if (!tables->findTable("glyf")) return;
  readLoca();
  addGlyph(0, 0);
  // Walked by index because addGlyph appends to the list during the loop, which could invalidate
  // iterators. Components appended here are visited in turn, so composites made of composites are
  // followed too.
  for (size_t k = 0; k < glyphList.size(); ++k) {
    unsigned from, to;
    if (!glyphExtent(glyphList[k], &from, &to) || to - from < 10) continue;
    openTable("glyf", (int)from);
    // The top bit of the first byte is the sign of the contour count; a negative count marks a
    // composite.
    if ((reader->readByte() & 0x80) == 0) continue;  // a simple glyph
    // Components, each at least flags and glyph index, within the glyph's own bytes.
    unsigned at = from + 10;
    for (;;) {
      // at never passes to, so the unsigned difference cannot wrap; the test of step before
      // advancing keeps it that way.
      if (to - at < 4) break;
      reader->seek((int)at);
      unsigned flags = reader->readUShort() & 0xff;
      int component = (int)reader->readUShort();
      if (component < glyphCount) addGlyph(component, 0);
      // Flags 0x29 (word arguments, one scale, more components) give 4 + 4 + 2 = 10 bytes to the
      // next component.
      unsigned step = 4 + ((flags & argWords) ? 4 : 2);
      if (flags & haveScale)
        step += 2;
      else if (flags & haveXYScale)
        step += 4;
      if (flags & haveTwoByTwo) step += 8;
      if (!(flags & moreComponents) || step > to - at) break;
      at += step;
    }
  }
}

// Sorting first lets one pass over loca and the glyph list run side by side. It must follow
// flagGlyphs, or components of composites would be missing from the new glyf.
void TrueTypeFontSubSet::buildGlyfLoca() {
  readLoca();
  std::sort(glyphList.begin(), glyphList.end());
  if (locaOffsets.empty()) return;
  size_t glyfSize = 0;
  for (unsigned short g : glyphList) {
    unsigned from, to;
    if (glyphExtent(g, &from, &to)) glyfSize += to - from;
  }
  // Rounded up to a multiple of four with zero bytes: 157 becomes 160.
  newGlyf.assign((glyfSize + 3) & ~(size_t)3, 0);
  unsigned unit = shortLoca ? 2 : 4;
  newLoca.assign(locaOffsets.size() * unit, 0);
  unsigned b = 0;
  size_t next = 0;
  openTable("glyf", 0);
  // Every source glyph keeps a loca entry, and the entry is written before its glyph is copied.
  // With glyph 0 of 100 bytes and glyph 3 of 60, entries 0 to 4 become 0, 100, 100, 100, 160,
  // which makes glyphs 1 and 2 empty.
  for (size_t j = 0; j < locaOffsets.size(); ++j) {
    if (shortLoca)
      put16At(newLoca.data() + 2 * j, b / 2);
    else
      put32At(newLoca.data() + 4 * j, b);
    while (next < glyphList.size() && glyphList[next] < j) ++next;
    if (next < glyphList.size() && glyphList[next] == j) {
      unsigned from, to;
      // glyphExtent looks glyf up without moving the reader. If the read fails, b stays put and
      // the glyph comes out empty.
      if (glyphExtent((int)j, &from, &to) && readFully(reader, from, newGlyf.data() + b, to - from))
        b += to - from;
      ++next;
    }
  }
}

// Filters the source records, then writes new ones with the subset name in place of the font's own
// names. Returning before the end leaves haveNewName false, and assembleFont then copies the
// source table.
void TrueTypeFontSubSet::rebuildNameTable(const char* subsetName) {
  if (!subsetName) return;
  int length = openTable("name", 0);
  if (length < 6) return;
  std::vector<unsigned char> src((size_t)length);
  if (!readFully(reader, 0, src.data(), (unsigned)length)) return;
  unsigned format = be16(src.data()), count = be16(src.data() + 2), stringOffset = be16(src.data() + 4);
  // A count larger than the table is cut to fit: 50 bytes hold (50 - 6) / 12 = 3 records.
  if (6 + 12ull * count > (unsigned)length) count = ((unsigned)length - 6) / 12;
  unsigned headerEnd = 6 + 12 * count;
  struct Record {
    unsigned platform, encoding, language, nameId, length, offset;
  };
  std::vector<Record> kept;
  bool haveMac[3] = {false, false, false};  // name IDs 3, 4, 6
  for (unsigned i = 0; i < count; ++i) {
    const unsigned char* p = src.data() + 6 + 12 * i;
    Record r{be16(p), be16(p + 2), be16(p + 4), be16(p + 6), be16(p + 8), be16(p + 10)};
    unsigned startAt = stringOffset + r.offset;
    // Text overlapping the records or running past the table is marked with length 0, so the
    // source buffer is never read outside its bounds.
    if (startAt < headerEnd || startAt + r.length > (unsigned)length) r.length = 0;
    // Of the Windows Unicode records only US English ones are kept.
    if (r.platform == 3 && r.encoding == 1 && r.language != 0x0409) continue;
    if (r.nameId > 7) continue;
    if (r.platform == 1 && r.encoding == 0 && r.language == 0) {
      if (r.nameId == 3) haveMac[0] = true;
      if (r.nameId == 4) haveMac[1] = true;
      if (r.nameId == 6) haveMac[2] = true;
    }
    kept.push_back(r);
  }
  std::vector<unsigned char> records, strings;
  unsigned written = 0;
  size_t nameLength = strlen(subsetName);
  // The two-byte form doubles the length, and 2 * 0x7fff = 65534 still fits a 16-bit length field.
  if (nameLength > 0x7fff) return;
  auto addRecord = [&](unsigned platform, unsigned encoding, unsigned language, unsigned nameId,
                       const unsigned char* bytes, size_t n, bool wide) {
    size_t bytesLength = wide ? 2 * n : n;
    // Lengths and string offsets are 16-bit, so a record whose text would push the storage past
    // 65535 bytes is dropped, as is one without text.
    if (bytesLength == 0 || strings.size() + bytesLength > 0xffff) return;
    put16(records, platform);
    put16(records, encoding);
    put16(records, language);
    put16(records, nameId);
    put16(records, (unsigned)bytesLength);
    put16(records, (unsigned)strings.size());
    for (size_t k = 0; k < n; ++k) {
      // A zero high byte before each character makes big-endian UTF-16 from ASCII: "AB" becomes 00
      // 41 00 42.
      if (wide) strings.push_back(0);
      strings.push_back(bytes[k]);
    }
    ++written;
  };
  const unsigned char* name = (const unsigned char*)subsetName;
  const unsigned macIds[3] = {3, 4, 6};
  // Macintosh Roman English records for these three IDs are added when the source has none.
  for (int k = 0; k < 3; ++k)
    if (!haveMac[k]) addRecord(1, 0, 0, macIds[k], name, nameLength, false);
  for (const Record& r : kept) {
    if (r.nameId == 1 || r.nameId == 3 || r.nameId == 4 || r.nameId == 6) {
      if (r.length == 0) continue;
      addRecord(r.platform, r.encoding, r.language, r.nameId, name, nameLength,
                r.platform == 0 || r.platform == 3);
    } else {
      // Other kept texts are copied byte for byte in the encoding they already have, so wide is
      // false even for Windows records.
      addRecord(r.platform, r.encoding, r.language, r.nameId, src.data() + stringOffset + r.offset, r.length,
                false);
    }
  }
  newName.clear();
  put16(newName, format);
  put16(newName, written);
  // The strings start right after the records: 3 records put them at byte 42.
  put16(newName, 6 + 12 * written);
  newName.insert(newName.end(), records.begin(), records.end());
  newName.insert(newName.end(), strings.begin(), strings.end());
  while (newName.size() % 4) newName.push_back(0);
  haveNewName = true;
}

// Plans all tables first, because the directory at the front needs each offset and length before
// any table is written. readLoca and buildGlyfLoca must have run.
bool TrueTypeFontSubSet::assembleFont(XBuffer* out) {
  if (!tables->findTable("head") || locaOffsets.empty() || !tables->findTable("glyf")) return false;
  struct Planned {
    const char* tag;
    const std::vector<unsigned char>* rebuilt;
    const TrueTypeTableEntry* source;
    unsigned checksum, length, offset;
  };
  std::vector<Planned> plan;
  for (const char* tag : subsetTableOrder) {
    const std::vector<unsigned char>* rebuilt = nullptr;
    if (!strcmp(tag, "glyf")) rebuilt = &newGlyf;
    if (!strcmp(tag, "loca")) rebuilt = &newLoca;
    if (!strcmp(tag, "name") && haveNewName) rebuilt = &newName;
    if (rebuilt) {
      plan.push_back({tag, rebuilt, nullptr, tableChecksum(rebuilt->data(), rebuilt->size()),
                      (unsigned)rebuilt->size(), 0});
      continue;
    }
    const TrueTypeTableEntry* e = tables->findTable(tag);
    // Copied tables take their checksum from the source directory, so they need not be read twice.
    // Absent or empty ones get no record.
    if (e && e->length > 0) plan.push_back({tag, nullptr, e, e->checksum, e->length, 0});
  }
  unsigned numTables = (unsigned)plan.size();
  // Finds the largest power of two not above the table count. For 13 tables e is 3, searchRange
  // 128 and the last header field 208 - 128 = 80.
  unsigned e = 0;
  while ((2u << e) <= numTables) ++e;
  unsigned searchRange = 16u << e;
  unsigned long long at = 12 + 16ull * numTables;
  for (Planned& p : plan) {
    p.offset = (unsigned)at;
    // The next table starts on a four-byte boundary, while the record keeps the unpadded length:
    // after a 10-byte table the offset grows by 12. The same padding is written below, or the
    // offsets would be wrong.
    at += (p.length + 3ull) & ~3ull;
    if (at > 0x7fffffffull) return false;
  }
  std::vector<unsigned char> head(12 + 16 * numTables, 0);
  put32At(head.data(), 0x00010000);
  put16At(head.data() + 4, numTables);
  put16At(head.data() + 6, searchRange);
  put16At(head.data() + 8, e);
  put16At(head.data() + 10, 16 * numTables - searchRange);
  for (unsigned i = 0; i < numTables; ++i) {
    unsigned char* r = head.data() + 12 + 16 * i;
    memcpy(r, plan[i].tag, 4);
    put32At(r + 4, plan[i].checksum);
    put32At(r + 8, plan[i].offset);
    put32At(r + 12, plan[i].length);
  }
  if (out->putData(head.data(), (int)head.size()) != (int)head.size()) return false;
  static const unsigned char zeros[4] = {0, 0, 0, 0};
  std::vector<unsigned char> chunk(4096);
  for (const Planned& p : plan) {
    if (p.rebuilt) {
      if (!p.rebuilt->empty() && out->putData(p.rebuilt->data(), (int)p.length) != (int)p.length)
        return false;
    } else {
      if (openTable(p.tag, 0) != (int)p.length) return false;
      unsigned left = p.length;
      // Copied in pieces of at most 4096 bytes, so large tables are not held in memory.
      while (left > 0) {
        int n = reader->read(chunk.data(), (int)std::min<unsigned>(left, (unsigned)chunk.size()));
        if (n <= 0 || out->putData(chunk.data(), n) != n) return false;
        left -= (unsigned)n;
      }
    }
    unsigned pad = (4 - p.length % 4) % 4;
    if (pad && out->putData(zeros, (int)pad) != (int)pad) return false;
  }
  newName.clear();
  newName.shrink_to_fit();
  return out->getError() == 0;
}

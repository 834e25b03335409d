#include "engine/content/fontfile/SfntFaceNames.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "engine/core/base/EngineFiles.h"
#include "platform/os/MappedFile.h"

namespace {
const uint32_t tagTrueType = 0x00010000;
const uint32_t tagTrueType2 = 0x00020000;
const uint32_t tagOtto = 0x4F54544F;        // "OTTO"
const uint32_t tagCollection = 0x74746366;  // "ttcf"

// Faces of a collection whose names are read at all; a larger count is left to FreeType.
const uint32_t maxFaces = 4096;
// A name table larger than this is left to FreeType (real ones hold a few kilobytes).
const uint32_t maxNameTableBytes = 4u << 20;
// A table directory with more entries than this is left to FreeType.
const unsigned maxTables = 512;

uint32_t tag(const char* s) {
  return ((uint32_t)(unsigned char)s[0] << 24) | ((uint32_t)(unsigned char)s[1] << 16) |
         ((uint32_t)(unsigned char)s[2] << 8) | (unsigned char)s[3];
}

unsigned u16(const unsigned char* p) { return ((unsigned)p[0] << 8) | p[1]; }
uint32_t u32(const unsigned char* p) {
  return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

class File {
public:
  explicit File(const char* path) : f(openFileUtf8(path, "rb")) {
    if (f && fseek(f, 0, SEEK_END) == 0) {
      long n = ftell(f);
      size = n > 0 ? (unsigned long long)n : 0;
    }
  }
  ~File() {
    if (f) fclose(f);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool read(unsigned long long at, void* to, size_t n) {
    return f && at <= size && n <= size - at && fseek(f, (long)at, SEEK_SET) == 0 && fread(to, 1, n, f) == n;
  }
  FILE* f;
  unsigned long long size = 0;
};

struct Table {
  uint32_t offset = 0, length = 0;
};

// The table directory as FreeType keeps it: entries that lie outside the file dropped (the
// metrics tables clipped to it), the first of duplicates kept, empty tables counted as
// missing.
bool readDirectory(File& file, uint32_t at, uint32_t* format, std::map<uint32_t, Table>* tables) {
  unsigned char header[12];
  if (!file.read(at, header, 12)) return false;
  *format = u32(header);
  unsigned count = u16(header + 4);
  if (count == 0 || count > maxTables) return false;
  std::vector<unsigned char> entries(16u * count);
  if (!file.read((unsigned long long)at + 12, entries.data(), entries.size())) return false;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned char* e = entries.data() + 16 * i;
    uint32_t t = u32(e);
    Table table{u32(e + 8), u32(e + 12)};
    if (table.offset > file.size) continue;
    if (table.length > file.size - table.offset) {
      // FreeType clips these two and drops other tables; either way the names do not
      // depend on them, but a clipped table is unusual enough to leave the file to it.
      return false;
    }
    if (!tables->count(t)) (*tables)[t] = table;
  }
  for (auto it = tables->begin(); it != tables->end();) {
    if (it->second.length == 0) {
      it = tables->erase(it);
    } else {
      ++it;
    }
  }
  return true;
}

struct NameRecord {
  unsigned platform, encoding, language, nameId, length;
  uint32_t offset;  // within the table
};

bool isPostScriptChar(int c) {
  static const unsigned char allowed[16] = {0x00, 0x00, 0x00, 0x00, 0xDE, 0x7C, 0xFF, 0xAF,
                                            0xFF, 0xFF, 0xFF, 0xD7, 0xFF, 0xFF, 0xFF, 0x57};
  if (c < 0 || c >= 0x80) return false;
  return allowed[c >> 3] & (1 << (c & 7));
}

class NameTable {
public:
  std::vector<unsigned char> bytes;
  std::vector<NameRecord> records;  // the valid ones, in table order

  // The records FreeType keeps: non-empty strings wholly inside the storage area, language
  // tags of format 1 that exist.
  bool parse() {
    if (bytes.size() < 6) return false;
    unsigned format = u16(bytes.data());
    unsigned count = u16(bytes.data() + 2);
    unsigned storage = u16(bytes.data() + 4);
    unsigned long long storageStart = 6 + 12ull * count;
    unsigned long long limit = bytes.size();
    if (storageStart > limit) return false;
    std::vector<bool> langTagValid;
    if (format == 1) {
      if (storageStart + 2 > limit) return false;
      unsigned tags = u16(bytes.data() + storageStart);
      unsigned long long tagsAt = storageStart + 2;
      storageStart += 2 + 4ull * tags;
      if (storageStart > limit) return false;
      for (unsigned i = 0; i < tags; ++i) {
        const unsigned char* t = bytes.data() + tagsAt + 4 * i;
        unsigned long long at = (unsigned long long)u16(t + 2) + storage;
        unsigned len = u16(t);
        langTagValid.push_back(len != 0 && at >= storageStart && at + len <= limit);
      }
    } else if (format != 0) {
      return false;
    }
    for (unsigned i = 0; i < count; ++i) {
      const unsigned char* r = bytes.data() + 6 + 12 * i;
      NameRecord rec{u16(r), u16(r + 2), u16(r + 4), u16(r + 6), u16(r + 8), 0};
      if (rec.length == 0) continue;
      unsigned long long at = (unsigned long long)storage + u16(r + 10);
      if (at < storageStart || at + rec.length > limit) continue;
      if (format == 1 && rec.language >= 0x8000) {
        unsigned k = rec.language - 0x8000;
        if (k >= langTagValid.size() || !langTagValid[k]) continue;
      }
      rec.offset = (uint32_t)at;
      records.push_back(rec);
    }
    return true;
  }

  // The string FreeType's name getter makes of the best record for the id: Windows Unicode
  // names preferred when English, then Macintosh English or Roman, then Unicode-platform
  // names; characters outside printable ASCII become '?', a zero ends the string.
  bool name(unsigned id, std::string* out) const {
    int apple = -1, appleRoman = -1, appleEnglish = -1, win = -1, unicode = -1;
    bool english = false;
    for (size_t n = 0; n < records.size(); ++n) {
      const NameRecord& r = records[n];
      if (r.nameId != id) continue;
      switch (r.platform) {
        case 0:
        case 2:
          unicode = (int)n;
          break;
        case 1:
          if (r.language == 0) {
            appleEnglish = (int)n;
          } else if (r.encoding == 0) {
            appleRoman = (int)n;
          }
          break;
        case 3:
          if (win == -1 || (r.language & 0x3FF) == 0x009) {
            if (r.encoding == 0 || r.encoding == 1 || r.encoding == 10) {
              english = (r.language & 0x3FF) == 0x009;
              win = (int)n;
            }
          }
          break;
        default:
          break;
      }
    }
    apple = appleEnglish >= 0 ? appleEnglish : appleRoman;
    const NameRecord* r = nullptr;
    bool wide = true;
    if (win >= 0 && !(apple >= 0 && !english)) {
      r = &records[(size_t)win];
    } else if (apple >= 0) {
      r = &records[(size_t)apple];
      wide = false;
    } else if (unicode >= 0) {
      r = &records[(size_t)unicode];
    }
    if (!r) return false;
    out->clear();
    const unsigned char* p = bytes.data() + r->offset;
    unsigned n = wide ? r->length / 2 : r->length;
    for (unsigned i = 0; i < n; ++i) {
      unsigned code = wide ? u16(p + 2 * i) : p[i];
      if (code == 0) break;
      if (code < 32 || code > 127) code = '?';
      out->push_back((char)code);
    }
    return true;
  }

  // The PostScript name as FreeType's sfnt service reads it: the Windows record (3,0 or 3,1;
  // US English preferred) as long as every character is allowed in a PostScript name, else
  // the Macintosh Roman one (language 0 preferred) under the same rule.
  bool postScriptName(std::string* out) const {
    int win = -1, apple = -1;
    for (size_t n = 0; n < records.size(); ++n) {
      const NameRecord& r = records[n];
      if (r.nameId != 6) continue;
      if (r.platform == 3 && (r.encoding == 0 || r.encoding == 1) && (r.language == 0x409 || win == -1))
        win = (int)n;
      if (r.platform == 1 && r.encoding == 0 && (r.language == 0 || apple == -1)) apple = (int)n;
    }
    if (win >= 0) {
      const NameRecord& r = records[(size_t)win];
      const unsigned char* p = bytes.data() + r.offset;
      std::string s;
      bool ok = true;
      for (unsigned i = 0; i < r.length / 2 && ok; ++i) {
        ok = p[2 * i] == 0 && isPostScriptChar((signed char)p[2 * i + 1]);
        if (ok) s.push_back((char)p[2 * i + 1]);
      }
      if (ok) {
        *out = s;
        return true;
      }
    }
    if (apple >= 0) {
      const NameRecord& r = records[(size_t)apple];
      const unsigned char* p = bytes.data() + r.offset;
      std::string s;
      for (unsigned i = 0; i < r.length; ++i) {
        if (!isPostScriptChar((signed char)p[i])) return false;
        s.push_back((char)p[i]);
      }
      *out = s;
      return true;
    }
    return false;
  }
};

// One face at the directory offset; false when FreeType's own open is needed to know.
bool readFace(File& file, uint32_t at, uint32_t* format, SfntFaceNames* face) {
  std::map<uint32_t, Table> tables;
  if (!readDirectory(file, at, format, &tables)) return false;
  auto has = [&](const char* t) { return tables.count(tag(t)) != 0; };
  if (*format == tagOtto) {
    if (!has("CFF ")) return false;
  } else if (*format == tagTrueType || *format == tagTrueType2) {
    if (!has("glyf") || !has("loca")) return false;
  } else {
    return false;
  }
  // Faces FreeType builds differently: variations, bitmap-only or Apple bitmap headers.
  if (has("fvar") || has("bhed") || has("CFF2") || !has("head") || !has("maxp") || !has("hhea") ||
      !has("hmtx") || !has("name")) {
    return false;
  }
  const Table& head = tables[tag("head")];
  unsigned char h[54];
  if (head.length < 54 || !file.read(head.offset, h, 54)) return false;
  unsigned unitsPerEm = u16(h + 18);
  if (unitsPerEm < 16 || unitsPerEm > 16384) return false;
  if (tables[tag("hhea")].length < 36) return false;
  if (has("vhea") && tables[tag("vhea")].length < 36) return false;
  // OS/2: the WWS bit of fsSelection chooses which family and style records come first.
  bool wws = false;
  if (has("OS/2")) {
    const Table& os2 = tables[tag("OS/2")];
    unsigned char o[64];
    if (os2.length < 78 || !file.read(os2.offset, o, 64)) return false;
    unsigned version = u16(o);
    unsigned need = 78 + (version >= 1 ? 8 : 0) + (version >= 2 ? 10 : 0) + (version >= 5 ? 4 : 0);
    if (os2.length < need) return false;
    // FreeType treats version 0xFFFF as "no table".
    wws = version != 0xFFFF && (u16(o + 62) & 256) != 0;
  }
  const Table& nameTable = tables[tag("name")];
  if (nameTable.length > maxNameTableBytes) return false;
  NameTable names;
  names.bytes.resize(nameTable.length);
  if (!file.read(nameTable.offset, names.bytes.data(), names.bytes.size()) || !names.parse()) return false;

  face->hasPostScriptName = names.postScriptName(&face->postScriptName);
  const unsigned family = 1, subfamily = 2, typoFamily = 16, typoSubfamily = 17, wwsFamily = 21,
                 wwsSubfamily = 22;
  if (wws) {
    face->hasFamilyName = names.name(typoFamily, &face->familyName) || names.name(family, &face->familyName);
    face->hasStyleName =
        names.name(typoSubfamily, &face->styleName) || names.name(subfamily, &face->styleName);
  } else {
    face->hasFamilyName = names.name(wwsFamily, &face->familyName) ||
                          names.name(typoFamily, &face->familyName) || names.name(family, &face->familyName);
    face->hasStyleName = names.name(wwsSubfamily, &face->styleName) ||
                         names.name(typoSubfamily, &face->styleName) ||
                         names.name(subfamily, &face->styleName);
  }
  return true;
}
}  // namespace

bool readSfntFaceNames(const char* path, uint32_t* formatTag, std::vector<SfntFaceNames>* faces) {
  faces->clear();
  File file(path);
  unsigned char header[12];
  if (!file.f || !file.read(0, header, 12)) return false;
  std::vector<uint32_t> offsets;
  if (u32(header) == tagCollection) {
    uint32_t count = u32(header + 8);
    if (count == 0 || count > maxFaces || count > file.size / 32) return false;
    std::vector<unsigned char> table(4u * count);
    if (!file.read(12, table.data(), table.size())) return false;
    for (uint32_t i = 0; i < count; ++i) offsets.push_back(u32(table.data() + 4 * i));
  } else {
    offsets.push_back(0);
  }
  for (size_t i = 0; i < offsets.size(); ++i) {
    SfntFaceNames face;
    uint32_t format = 0;
    if (!readFace(file, offsets[i], &format, &face)) return false;
    // A collection mixing outline formats is left to FreeType, which opens each face with
    // the driver of its own format.
    if (i == 0) {
      *formatTag = format;
    } else if (format != *formatTag) {
      return false;
    }
    faces->push_back(std::move(face));
  }
  return true;
}

namespace {
// The offset of face faceIndex's table directory; false when the file does not say.
bool faceOffset(File& file, int faceIndex, uint32_t* offset) {
  unsigned char header[12];
  if (!file.read(0, header, 12)) return false;
  if (u32(header) != tagCollection) {
    *offset = 0;
    return faceIndex == 0;
  }
  uint32_t count = u32(header + 8);
  if (faceIndex < 0 || (uint32_t)faceIndex >= count || count > maxFaces) return false;
  unsigned char at[4];
  if (!file.read(12 + 4ull * (uint32_t)faceIndex, at, 4)) return false;
  *offset = u32(at);
  return true;
}

// The entry count of the CFF INDEX at, and where the INDEX ends.
bool cffIndex(const std::vector<unsigned char>& b, size_t at, unsigned* count, size_t* end,
              size_t* firstStart = nullptr, size_t* firstEnd = nullptr) {
  if (at + 2 > b.size()) return false;
  *count = u16(b.data() + at);
  if (*count == 0) {
    *end = at + 2;
    return true;
  }
  if (at + 3 > b.size()) return false;
  unsigned offSize = b[at + 2];
  if (offSize < 1 || offSize > 4) return false;
  size_t offsets = at + 3;
  if (offsets + (size_t)(*count + 1) * offSize > b.size()) return false;
  auto offsetAt = [&](unsigned i) {
    uint32_t v = 0;
    for (unsigned k = 0; k < offSize; ++k) v = (v << 8) | b[offsets + (size_t)i * offSize + k];
    return v;
  };
  size_t data = offsets + (size_t)(*count + 1) * offSize - 1;
  uint32_t last = offsetAt(*count);
  if (last < 1) return false;
  *end = data + last;
  if (firstStart) {
    uint32_t first = offsetAt(0), second = offsetAt(1);
    if (first < 1 || second < first) return false;
    *firstStart = data + first;
    *firstEnd = data + second;
  }
  return true;
}

// The CharStrings offset in a Top DICT; false when it has none or cannot be read.
bool charStringsOffset(const unsigned char* p, const unsigned char* end, long long* offset) {
  long long operand = 0;
  bool have = false;
  while (p < end) {
    unsigned b0 = *p;
    if (b0 == 17) {
      if (!have || operand < 0) return false;
      *offset = operand;
      return true;
    }
    if (b0 <= 21) {
      p += b0 == 12 ? 2 : 1;
      have = false;
    } else if (b0 == 28) {
      if (end - p < 3) return false;
      operand = (int16_t)u16(p + 1);
      have = true;
      p += 3;
    } else if (b0 == 29) {
      if (end - p < 5) return false;
      operand = (int32_t)u32(p + 1);
      have = true;
      p += 5;
    } else if (b0 == 30) {
      ++p;
      while (p < end && (*p & 0x0F) != 0x0F && (*p & 0xF0) != 0xF0) ++p;
      if (p == end) return false;
      ++p;
      have = false;  // a real number never names an offset
    } else if (b0 >= 32 && b0 <= 246) {
      operand = (int)b0 - 139;
      have = true;
      ++p;
    } else if (b0 >= 247 && b0 <= 254) {
      if (end - p < 2) return false;
      operand = b0 <= 250 ? ((int)b0 - 247) * 256 + p[1] + 108 : -((int)b0 - 251) * 256 - p[1] - 108;
      have = true;
      p += 2;
    } else {
      return false;
    }
  }
  return false;
}

// The glyph count FreeType gives a CFF face: the CharStrings INDEX's, of the one font of the
// table (FreeType refuses a table of several).
bool cffGlyphCount(File& file, const Table& cff, unsigned* glyphs) {
  // The header, Name and Top DICT INDEXes lie at the table's start, mostly within its first
  // few kilobytes: those are read first, and more only when they do not hold the INDEXes
  // (every read below is bounded by the bytes at hand, so a shorter read never answers
  // otherwise than a longer one).
  for (size_t want : {(size_t)4096, (size_t)65536}) {
    std::vector<unsigned char> b(cff.length < want ? cff.length : want);
    if (!file.read(cff.offset, b.data(), b.size()) || b.size() < 4) return false;
    unsigned names = 0, dicts = 0;
    size_t end = 0, dictStart = 0, dictEnd = 0;
    long long at = 0;
    if (!cffIndex(b, b[2], &names, &end) || names != 1 ||
        !cffIndex(b, end, &dicts, &end, &dictStart, &dictEnd) || dicts < 1 || dictEnd > b.size() ||
        !charStringsOffset(b.data() + dictStart, b.data() + dictEnd, &at)) {
      if (b.size() == cff.length) return false;
      continue;
    }
    if (at + 2 > (long long)cff.length) return false;
    unsigned char count[2];
    if (!file.read((unsigned long long)cff.offset + (unsigned long long)at, count, 2)) return false;
    *glyphs = u16(count);
    return true;
  }
  return false;
}

void put16(std::vector<unsigned char>& b, size_t at, unsigned v) {
  b[at] = (unsigned char)(v >> 8);
  b[at + 1] = (unsigned char)v;
}

void put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  put16(b, at, v >> 16);
  put16(b, at + 2, v & 0xFFFF);
}

// A TrueType font of empty glyphs around the cmap table: what FreeType needs to build the
// same charmaps from it and look characters up among as many glyphs.
std::vector<unsigned char> fontAround(const std::vector<unsigned char>& cmap, unsigned glyphs) {
  std::vector<unsigned char> head(54, 0), hhea(36, 0), maxp(6, 0), hmtx(4, 0), glyf(4, 0);
  std::vector<unsigned char> loca(2 * ((size_t)glyphs + 1), 0);
  put32(head, 0, 0x00010000);
  put32(head, 12, 0x5F0F3CF5);
  put16(head, 18, 1000);
  put32(hhea, 0, 0x00010000);
  put16(hhea, 34, 1);
  put32(maxp, 0, 0x00005000);
  put16(maxp, 4, glyphs);
  struct Entry {
    const char* tag;
    const std::vector<unsigned char>* data;
  } tables[] = {{"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
                {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}};
  const size_t n = sizeof tables / sizeof tables[0];
  size_t size = 12 + 16 * n;
  for (const Entry& t : tables) size += (t.data->size() + 3) & ~(size_t)3;
  std::vector<unsigned char> font(size, 0);
  put32(font, 0, 0x00010000);
  put16(font, 4, (unsigned)n);
  size_t at = 12 + 16 * n;
  for (size_t i = 0; i < n; ++i) {
    put32(font, 12 + 16 * i, tag(tables[i].tag));
    put32(font, 12 + 16 * i + 8, (uint32_t)at);
    put32(font, 12 + 16 * i + 12, (uint32_t)tables[i].data->size());
    memcpy(font.data() + at, tables[i].data->data(), tables[i].data->size());
    at += (tables[i].data->size() + 3) & ~(size_t)3;
  }
  return font;
}
}  // namespace

namespace {
// The answer FreeType would give from a format 12 subtable it takes as the face's charmap:
// the subtable of the last (3,10) or (0,4) record (FreeType picks the last full-Unicode
// charmap that passes its checks), read and looked up here without the rest of the table.
// 1 or 0; -1 when that record is not a format 12 subtable that passes FreeType's checks (or
// reads as anything unusual), and FreeType is to answer.
int format12Coverage(File& file, const char* path, const Table& cmap, unsigned glyphs, const unsigned* sample,
                     int count) {
  unsigned char header[4];
  if (cmap.length < 4 || !file.read(cmap.offset, header, 4)) return -1;
  unsigned records = u16(header + 2);
  if (4 + 8ull * records > cmap.length) return -1;
  std::vector<unsigned char> list(8 * (size_t)records);
  if (!file.read((unsigned long long)cmap.offset + 4, list.data(), list.size())) return -1;
  uint32_t at = 0;
  for (unsigned i = records; i-- > 0 && !at;) {
    const unsigned char* r = list.data() + 8 * i;
    unsigned platform = u16(r), encoding = u16(r + 2);
    if ((platform == 3 && encoding == 10) || (platform == 0 && encoding == 4)) at = u32(r + 4);
  }
  // FreeType keeps no subtable that starts within 16 bytes of the table's end as format 12.
  if (!at || at > cmap.length || cmap.length - at < 16) return -1;
  unsigned char sub[16];
  if (!file.read((unsigned long long)cmap.offset + at, sub, 16) || u16(sub) != 12) return -1;
  uint32_t length = u32(sub + 4), groups = u32(sub + 12);
  if (length < 16 || length > cmap.length - at || groups > (length - 16) / 12) return -1;
  // A CJK face has tens of thousands of groups: they are checked where the file's view holds
  // them rather than copied out first.
  unsigned long long from = (unsigned long long)cmap.offset + at + 16, bytes = 12ull * groups;
  std::unique_ptr<MappedFile> view(MappedFile::open(path));
  std::vector<unsigned char> copy;
  const unsigned char* g = nullptr;
  if (view && view->size() == file.size && from + bytes <= view->size()) {
    g = view->data() + from;
  } else {
    copy.resize((size_t)bytes);
    if (!file.read(from, copy.data(), copy.size())) return -1;
    g = copy.data();
  }
  // Groups in rising order without overlap, none whose glyph ids run past 32 bits.
  for (uint32_t n = 0; n < groups; ++n) {
    const unsigned char* p = g + 12 * (size_t)n;
    uint32_t start = u32(p), end = u32(p + 4), first = u32(p + 8);
    if (start > end || (n > 0 && start <= u32(p - 8)) || (uint64_t)first + (end - start) > 0xFFFFFFFFull)
      return -1;
  }
  for (int i = 0; i < count; ++i) {
    uint32_t c = sample[i];
    uint32_t lo = 0, hi = groups, glyph = 0;
    while (lo < hi) {
      uint32_t mid = (lo + hi) / 2;
      const unsigned char* p = g + 12 * (size_t)mid;
      if (c < u32(p)) {
        hi = mid;
      } else if (c > u32(p + 4)) {
        lo = mid + 1;
      } else {
        glyph = u32(p + 8) + (c - u32(p));
        break;
      }
    }
    if (glyph == 0 || glyph >= glyphs) return 0;
  }
  return 1;
}
}  // namespace

int sfntCoversText(FT_Library library, const char* path, int faceIndex, const unsigned* sample, int count) {
  File file(path);
  uint32_t at = 0, format = 0;
  std::map<uint32_t, Table> tables;
  if (!file.f || !faceOffset(file, faceIndex, &at) || !readDirectory(file, at, &format, &tables)) return -1;
  auto table = [&](const char* t) {
    auto it = tables.find(tag(t));
    return it == tables.end() ? nullptr : &it->second;
  };
  const Table* cmap = table("cmap");
  const Table* maxp = table("maxp");
  const Table* cff = table("CFF ");
  if (format != tagOtto || !cmap || !maxp || !cff || table("CFF2") || table("fvar") || maxp->length < 6 ||
      cmap->length > (16u << 20)) {
    return -1;
  }
  unsigned char m[6];
  unsigned glyphs = 0;
  if (!file.read(maxp->offset, m, 6) || !cffGlyphCount(file, *cff, &glyphs) || glyphs == 0 ||
      glyphs != u16(m + 4))
    return -1;
  // The charmap of CJK faces: a few thousand groups read, where the whole table (its
  // variation sequences and older subtables included) would be checked by FreeType.
  int direct = format12Coverage(file, path, *cmap, glyphs, sample, count);
  if (direct >= 0) return direct;
  std::vector<unsigned char> cmapBytes(cmap->length);
  if (!file.read(cmap->offset, cmapBytes.data(), cmapBytes.size())) return -1;
  std::vector<unsigned char> font = fontAround(cmapBytes, glyphs);
  FT_Face face;
  if (FT_New_Memory_Face(library, font.data(), (FT_Long)font.size(), 0, &face) != 0) return -1;
  // Without a Unicode cmap FreeType makes one from the CFF program's glyph names: only the
  // real face can tell.
  bool unicode = false;
  for (int i = 0; i < face->num_charmaps; ++i) {
    const FT_CharMap c = face->charmaps[i];
    unicode = unicode || c->platform_id == 0 || (c->platform_id == 3 && c->encoding_id == 1);
  }
  int covered = -1;
  if (unicode) {
    covered = 1;
    for (int i = 0; i < count && covered; ++i) covered = FT_Get_Char_Index(face, sample[i]) != 0 ? 1 : 0;
  }
  FT_Done_Face(face);
  return covered;
}

namespace {
// Tables that glyph images and face metrics do not depend on.
bool glyphIndependent(uint32_t t) {
  static const char* const tags[] = {"cmap", "name", "GSUB", "GPOS", "BASE", "JSTF", "MATH", "DSIG", "meta"};
  for (const char* name : tags) {
    if (t == tag(name)) return true;
  }
  return false;
}

// Two copies of a table that may differ only in the byte ranges skipped ({from, to} pairs).
bool sameBytesBut(File& file, const Table& x, const Table& y, const unsigned (*skipped)[2], size_t skips) {
  if (x.length != y.length || x.length > 4096) return false;
  std::vector<unsigned char> p(x.length), q(y.length);
  if (!file.read(x.offset, p.data(), p.size()) || !file.read(y.offset, q.data(), q.size())) return false;
  for (size_t k = 0; k < skips; ++k) {
    for (unsigned i = skipped[k][0]; i < skipped[k][1] && i < x.length; ++i) p[i] = q[i] = 0;
  }
  return p == q;
}
}  // namespace

bool sfntFacesShareGlyphs(const char* path, int a, int b) {
  File file(path);
  uint32_t atA = 0, atB = 0, formatA = 0, formatB = 0;
  std::map<uint32_t, Table> tablesA, tablesB;
  if (!file.f || !faceOffset(file, a, &atA) || !faceOffset(file, b, &atB) ||
      !readDirectory(file, atA, &formatA, &tablesA) || !readDirectory(file, atB, &formatB, &tablesB) ||
      formatA != formatB) {
    return false;
  }
  if (atA == atB) return true;
  // head: checkSumAdjustment, created and modified; OS/2: the code page ranges.
  static const unsigned headSkips[][2] = {{8, 12}, {20, 36}};
  static const unsigned os2Skips[][2] = {{78, 86}};
  auto sameIn = [&](const std::map<uint32_t, Table>& mine, const std::map<uint32_t, Table>& other) {
    for (const auto& [t, table] : mine) {
      if (glyphIndependent(t)) continue;
      auto it = other.find(t);
      if (it == other.end()) return false;
      if (it->second.offset == table.offset && it->second.length == table.length) continue;
      if (t == tag("head") && sameBytesBut(file, table, it->second, headSkips, 2)) continue;
      if (t == tag("OS/2") && sameBytesBut(file, table, it->second, os2Skips, 1)) continue;
      return false;
    }
    return true;
  };
  return sameIn(tablesA, tablesB) && sameIn(tablesB, tablesA);
}

/*
 * Reads the structure of a CFF program into tables for names, glyph ids and codes, without
 * interpreting the glyph outlines. The factories run parse once and delete the font if it returns
 * before setting parsedOk. The steps of parse depend on each other: the INDEX structures are found
 * one behind the other, the Top DICT supplies the offsets of the rest, the CharStrings count sizes
 * the per-glyph arrays, and the encoding needs the charset and the strings. The DICT readers pass
 * operands to their handlers through the members operands and operandCount.
 */
#include "engine/content/fontfile/FontFileType1C.h"

#include <cstdlib>
#include <cstring>

#include "engine/content/fontfile/tables/CffStandardData.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/Memory.h"

namespace {
// Operators of two bytes are stored as 0x0C00 plus the second byte, the form readDict builds: 12
// followed by 30 becomes 0x0C1E.
const int opROS = 0x0C1E;
const int opSyntheticBase = 0x0C14;
const int opFDArray = 0x0C24;
const int opFDSelect = 0x0C25;
const int opCharset = 15;
const int opEncoding = 16;
const int opCharStrings = 17;
const int opPrivate = 18;
// Must not exceed the size of the operands array in the class, since readOperand checks against
// this constant alone.
const int maxOperands = 49;

// Turns a DICT number into an int offset or size, dropping a fraction; negative, too large and NaN
// values give -1. The test is written as !(v >= 0) because NaN fails every ordered comparison.
int clampOffset(double v) {
  if (!(v >= 0) || v > 0x7FFFFFFF) return -1;
  return (int)v;
}
}  // namespace

FontFileType1C::FontFileType1C(const unsigned char* bytes, int length, bool ownsBuffer)
    : FontFileBase(bytes, length, ownsBuffer),
      name(nullptr),
      encoding(nullptr),
      nameIndex{},
      topDictIndex{},
      stringIndex{},
      globalSubrIndex{},
      topDict{},
      privateDicts(nullptr),
      privateDictCount(0),
      fdSelect(nullptr),
      charset(nullptr),
      glyphCount(0),
      globalSubrBias(0),
      cidKeyed(false),
      parsedOk(0),
      operands{},
      operandCount(0) {}

// Also runs on a font whose parse stopped halfway: the constructor sets the owned pointers to
// null, and free and delete accept null.
FontFileType1C::~FontFileType1C() {
  delete name;
  if (encoding) {
    for (int i = 0; i < 256; ++i) free(encoding[i]);
    free(encoding);
  }
  free(privateDicts);
  free(fdSelect);
  free(charset);
}

FontFileType1C* FontFileType1C::make(const unsigned char* bytes, int length) {
  FontFileType1C* font = new FontFileType1C(bytes, length, false);
  font->parse();
  if (!font->parsedOk) {
    delete font;
    return nullptr;
  }
  return font;
}

FontFileType1C* FontFileType1C::load(const char* path) {
  int length = 0;
  unsigned char* bytes = readFile(path, &length);
  if (!bytes) return nullptr;
  FontFileType1C* font = new FontFileType1C(bytes, length, true);
  font->parse();
  if (!font->parsedOk) {
    delete font;
    return nullptr;
  }
  return font;
}

// Reads the frame of an INDEX: a 2-byte count, a 1-byte offset size, count + 1 offsets, then the
// objects. On success dataEnd is where the next structure begins, which parse uses to step from
// one INDEX to the next.
bool FontFileType1C::readIndex(int position, CffIndex* index) {
  bool ok = true;
  index->position = position;
  index->count = readU16BE(position, &ok);
  if (!ok) return false;
  // An empty INDEX is just its count field, with no offset size or offsets, so it ends two bytes
  // on.
  if (index->count == 0) {
    index->offSize = 0;
    index->dataStart = index->dataEnd = position + 2;
    return true;
  }
  index->offSize = readU8(position + 2, &ok);
  if (!ok || index->offSize < 1 || index->offSize > 4) return false;
  long long offsets = (long long)position + 3;
  // Offsets start at 1, hence the - 1. With position 4, count 2 and offSize 1 the offsets lie at 7
  // to 9 and dataStart is 9; a last offset of 6 makes dataEnd 15, so the objects fill bytes 10 to
  // 14.
  long long dataStart = offsets + (long long)(index->count + 1) * index->offSize - 1;
  if (dataStart > 0x7FFFFFFF) return false;
  unsigned last = readUVarBE((int)(offsets + (long long)index->count * index->offSize), index->offSize, &ok);
  if (!ok || last < 1 || dataStart + last > 0x7FFFFFFF) return false;
  index->dataStart = (int)dataStart;
  index->dataEnd = (int)(dataStart + last);
  return checkRegion(index->dataStart + 1, (int)last - 1);
}

// Item i runs from offset i to offset i + 1; the extra last offset closes the final item. An item
// of no bytes is accepted, and start and end are written only on success.
bool FontFileType1C::getIndexItem(const CffIndex& index, int i, int* start, int* end) {
  if (i < 0 || i >= index.count) return false;
  bool ok = true;
  int offsets = index.position + 3;
  unsigned s = readUVarBE(offsets + i * index.offSize, index.offSize, &ok);
  unsigned e = readUVarBE(offsets + (i + 1) * index.offSize, index.offSize, &ok);
  if (!ok) return false;
  // A 4-byte offset can exceed the int range, so the sums are made in 64 bits and compared with
  // the INDEX bounds before they are narrowed.
  long long itemStart = (long long)index.dataStart + s;
  long long itemEnd = (long long)index.dataStart + e;
  if (itemStart < index.dataStart || itemStart > index.dataEnd || itemEnd <= index.dataStart ||
      itemEnd > index.dataEnd || itemEnd < itemStart) {
    return false;
  }
  *start = (int)itemStart;
  *end = (int)itemEnd;
  return true;
}

// Decodes one operand whose first byte is b and appends it to operands. The position moves only on
// success; the caller has already sorted out operator bytes.
bool FontFileType1C::readOperand(int* position, int end, int b) {
  bool ok = true;
  int p = *position;
  CffOperand operand = {true, false, 0};
  if (b == 28) {
    int v = readU16BE(p + 1, &ok);
    // Sign extension of 16 bits: 0xFFFE is 65534 and becomes -2.
    operand.value = v >= 0x8000 ? v - 0x10000 : v;
    p += 3;
  } else if (b == 29) {
    operand.value = (double)(int32_t)readU32BE(p + 1, &ok);
    p += 5;
  } else if (b == 30) {
    // Nibbles of a real number: digits, point, exponents, minus; 15 ends it.
    char text[70];
    int n = 0;
    ++p;
    bool done = false;
    // The last pass can start at 63 characters and add two for a negative exponent, so 65 and the
    // terminator still fit in text. Bytes 0x5C 0x3F give "5e-3", which is 0.005.
    while (!done && n < 64) {
      int byte = readU8(p++, &ok);
      if (!ok) break;
      for (int shift = 4; shift >= 0 && !done && n < 64; shift -= 4) {
        int nibble = (byte >> shift) & 0x0F;
        if (nibble <= 9) {
          text[n++] = (char)('0' + nibble);
        } else if (nibble == 10) {
          text[n++] = '.';
        } else if (nibble == 11) {
          text[n++] = 'e';
        } else if (nibble == 12) {
          text[n++] = 'e';
          text[n++] = '-';
        } else if (nibble == 13) {
          // A space makes strtod stop once it has read digits.
          text[n++] = ' ';
        } else if (nibble == 14) {
          text[n++] = '-';
        } else {
          done = true;
        }
      }
    }
    text[n] = '\0';
    operand.isReal = true;
    operand.value = strtod(text, nullptr);
  } else if (b >= 32 && b <= 246) {
    // One byte covers -107 to 107; 139 stands for 0.
    operand.value = b - 139;
    p += 1;
  } else if (b >= 247 && b <= 250) {
    // Continues where the one-byte form stops: 247 with 0 is 108, and 250 with 255 is 768 + 255 +
    // 108 = 1131.
    operand.value = (b - 247) * 256 + readU8(p + 1, &ok) + 108;
    p += 2;
  } else {  // 251..254
    // The mirror image, from -108 for 251 with 0 down to -1131 for 254 with 255.
    operand.value = -(b - 251) * 256 - readU8(p + 1, &ok) - 108;
    p += 2;
  }
  // An operand must end inside its DICT, even when the bytes behind the DICT are readable.
  if (!ok || p > end) return false;
  // Operands beyond the limit are dropped but still consumed, so the walk stays in step with the
  // data.
  if (operandCount < maxOperands) operands[operandCount++] = operand;
  *position = p;
  return true;
}

// Operands pile up until an operator byte arrives, then the handler reads them from the members
// and the list is emptied. A handler must not start another readDict, which would overwrite the
// operands it is looking at. A handler that returns false makes the walk fail.
template <typename Handler>
bool FontFileType1C::readDict(int start, int end, Handler onOperator) {
  if (!checkRegion(start, end - start)) return false;
  operandCount = 0;
  int p = start;
  bool ok = true;
  while (p < end) {
    int b = readU8(p, &ok);
    if (!ok) return false;
    if (b == 28 || b == 29 || b == 30 || (b >= 32 && b <= 254)) {
      if (!readOperand(&p, end, b)) return false;
      continue;
    }
    int op = b;
    ++p;
    if (b == 12) {
      op = 0x0C00 + readU8(p, &ok);
      // The second operator byte has to lie inside the DICT too, not merely inside the file.
      if (!ok || p >= end) return false;
      ++p;
    }
    if (!onOperator(op)) return false;
    operandCount = 0;
  }
  return true;
}

bool FontFileType1C::readTopDict() {
  int start, end;
  if (!getIndexItem(topDictIndex, 0, &start, &end)) return false;
  // Zero is the value of an absent entry: for the charset and encoding it selects a predefined
  // table, for the other offsets it means there is none.
  topDict = CffTopDict{};
  // Operator 0 is valid, so "none seen yet" has to be -1.
  topDict.firstOperator = -1;
  return readDict(start, end, [this](int op) {
    if (topDict.firstOperator < 0) topDict.firstOperator = op;
    // A missing operand reads as 0, the same as an absent entry.
    double v0 = operandCount > 0 ? operands[0].value : 0;
    double v1 = operandCount > 1 ? operands[1].value : 0;
    switch (op) {
      case opCharset:
        topDict.charsetOffset = clampOffset(v0);
        break;
      case opEncoding:
        topDict.encodingOffset = clampOffset(v0);
        break;
      case opCharStrings:
        topDict.charStringsOffset = clampOffset(v0);
        break;
      case opPrivate:
        // Private carries its size first and its offset second.
        topDict.privateSize = clampOffset(v0);
        topDict.privateOffset = clampOffset(v1);
        break;
      case opFDArray:
        topDict.fdArrayOffset = clampOffset(v0);
        break;
      case opFDSelect:
        topDict.fdSelectOffset = clampOffset(v0);
        break;
      default:
        break;
    }
    return true;
  });
}

// Records the size and offset of each Private DICT and walks it once to see that it is well
// formed; its values are not kept. A CID-keyed font has its Private DICTs behind the font DICTs of
// FDArray, another font has one named in the Top DICT.
bool FontFileType1C::readPrivateDicts() {
  auto walk = [this](const CffPrivateDict& pd) {
    // A size of 0, or the -1 of an unusable number, counts as no Private DICT and is no error.
    if (pd.size <= 0) return true;
    if (pd.offset < 0 || pd.size < 0 || (long long)pd.offset + pd.size > 0x7FFFFFFF) return false;
    return readDict(pd.offset, pd.offset + pd.size, [](int) { return true; });
  };
  if (cidKeyed && topDict.fdArrayOffset > 0) {
    CffIndex fdArray;
    if (!readIndex(topDict.fdArrayOffset, &fdArray)) return false;
    if (fdArray.count > 0) {
      privateDicts = (CffPrivateDict*)memAllocArray(fdArray.count, sizeof(CffPrivateDict));
    }
    for (int i = 0; i < fdArray.count; ++i) {
      int start, end;
      if (!getIndexItem(fdArray, i, &start, &end)) return false;
      CffPrivateDict pd = {0, 0};
      bool found = false;
      bool ok = readDict(start, end, [&](int op) {
        if (op == opPrivate) {
          if (operandCount < 2) return false;
          pd.size = clampOffset(operands[0].value);
          pd.offset = clampOffset(operands[1].value);
          found = true;
        }
        return true;
      });
      if (!ok) return false;
      (void)found;
      // Counting entry by entry keeps privateDictCount equal to the filled entries if a later one
      // fails. The walk comes after readDict has returned, because both use the shared operands.
      privateDicts[privateDictCount++] = pd;
      if (!walk(pd)) return false;
    }
    return true;
  }
  privateDicts = (CffPrivateDict*)memAllocArray(1, sizeof(CffPrivateDict));
  // A CID-keyed font without FDArray gets one empty entry, so the count is 1 here as well.
  privateDicts[0] =
      cidKeyed ? CffPrivateDict{0, 0} : CffPrivateDict{topDict.privateSize, topDict.privateOffset};
  privateDictCount = 1;
  return walk(privateDicts[0]);
}

bool FontFileType1C::readFDSelect() {
  if (glyphCount > 0) {
    fdSelect = (uint8_t*)memAllocArray(glyphCount, 1);
    // Glyphs start with font DICT 0, which is what they keep when there is no FDSelect or its
    // format is neither 0 nor 3.
    memset(fdSelect, 0, (size_t)glyphCount);
  }
  int offset = topDict.fdSelectOffset;
  if (offset <= 0 || glyphCount == 0) return true;
  bool ok = true;
  int format = readU8(offset, &ok);
  if (!ok) return false;
  if (format == 0) {
    if (!checkRegion(offset + 1, glyphCount)) return false;
    memcpy(fdSelect, data + offset + 1, (size_t)glyphCount);
  } else if (format == 3) {
    int ranges = readU16BE(offset + 1, &ok);
    int first = readU16BE(offset + 3, &ok);
    // Format 3 gives a range's first glyph and its font DICT; the range ends where the next
    // begins, and a closing glyph number follows the last one. With first 0, fd 2 and next 10,
    // glyphs 0 to 9 get 2. p stands on the fd byte.
    int p = offset + 5;
    for (int i = 0; i < ranges && ok; ++i) {
      int fd = readU8(p, &ok);
      int next = readU16BE(p + 1, &ok);
      // Ranges must not run backwards or past the glyph count: the memset below would get a
      // negative length or leave the array.
      if (!ok || next < first || next > glyphCount) return false;
      memset(fdSelect + first, fd, (size_t)(next - first));
      first = next;
      p += 3;
    }
    if (!ok) return false;
  }
  return true;
}

bool FontFileType1C::readCharset() {
  if (glyphCount <= 0) return true;
  charset = (uint16_t*)memAllocArray(glyphCount, sizeof(uint16_t));
  // Glyph 0 is not listed in the file and keeps this 0, which is why gid starts at 1 below.
  memset(charset, 0, (size_t)glyphCount * sizeof(uint16_t));
  int offset = topDict.charsetOffset;
  // 0, 1 and 2 are ids of predefined charsets, not offsets. Glyphs beyond the end of the chosen
  // table keep 0.
  if (offset >= 0 && offset <= 2) {
    static const uint16_t* const builtins[] = {cffISOAdobeCharset, cffExpertCharset, cffExpertSubsetCharset};
    static const int counts[] = {cffISOAdobeCharsetCount, cffExpertCharsetCount, cffExpertSubsetCharsetCount};
    int n = glyphCount < counts[offset] ? glyphCount : counts[offset];
    memcpy(charset, builtins[offset], (size_t)n * sizeof(uint16_t));
    return true;
  }
  bool ok = true;
  int format = readU8(offset, &ok);
  int p = offset + 1;
  int gid = 1;
  if (format == 0) {
    for (; gid < glyphCount && ok; ++gid, p += 2) charset[gid] = (uint16_t)readU16BE(p, &ok);
  } else if (format == 1 || format == 2) {
    while (gid < glyphCount && ok) {
      int first = readU16BE(p, &ok);
      int left = format == 1 ? readU8(p + 2, &ok) : readU16BE(p + 2, &ok);
      p += format == 1 ? 3 : 4;
      // left counts the ids after the first, hence <=: first 34 with left 2 gives 34, 35 and 36. A
      // last range that is longer than the font is cut at the glyph count.
      for (int k = 0; k <= left && gid < glyphCount && ok; ++k) charset[gid++] = (uint16_t)(first + k);
    }
  }
  if (!ok) {
    free(charset);
    // Cleared because the destructor frees charset again.
    charset = nullptr;
    return false;
  }
  return true;
}

bool FontFileType1C::getString(int sid, char* buffer) const {
  if (sid < 0) return false;
  if (sid < cffStandardStringCount) {
    strcpy(buffer, cffStandardStrings[sid]);
    return true;
  }
  // Ids above the standard strings continue in the font's own String INDEX, whose item 0 has the
  // id cffStandardStringCount.
  int start, end;
  if (!const_cast<FontFileType1C*>(this)->getIndexItem(stringIndex, sid - cffStandardStringCount, &start,
                                                       &end)) {
    return false;
  }
  int n = end - start;
  if (n > 255) n = 255;
  memcpy(buffer, data + start, (size_t)n);
  buffer[n] = '\0';
  return true;
}

bool FontFileType1C::readEncoding() {
  encoding = (char**)memAllocArray(256, sizeof(char*));
  memset(encoding, 0, 256 * sizeof(char*));
  int offset = topDict.encodingOffset;
  if (offset == 0 || offset == 1) {
    const uint16_t* sids = offset == 0 ? cffStandardEncoding : cffExpertEncoding;
    for (int code = 0; code < 256; ++code) {
      // String id 0 is .notdef; such codes stay null.
      if (sids[code]) encoding[code] = dupCString(cffStandardStrings[sids[code]]);
    }
    return true;
  }
  char text[256];
  // Gives a code the name of a glyph. Pairs outside the tables are skipped and still return true;
  // false means that the glyph's string id has no string. A later name for the same code replaces
  // the earlier one.
  auto nameGlyph = [&](int code, int gid) {
    if (code < 0 || code > 255 || gid >= glyphCount || !charset) return true;
    if (!getString(charset[gid], text)) return false;
    free(encoding[code]);
    encoding[code] = dupCString(text);
    return true;
  };
  bool ok = true;
  int formatByte = readU8(offset, &ok);
  if (!ok) return false;
  int p = offset + 1;
  // The low seven bits are the format; the top bit announces the supplement read at the end.
  int format = formatByte & 0x7F;
  if (format == 0) {
    int codes = readU8(p++, &ok);
    if (codes > glyphCount - 1) codes = glyphCount - 1;
    // Format 0 lists one code per glyph from glyph 1 on, as glyph 0 has no code.
    for (int i = 1; i <= codes && ok; ++i) {
      int code = readU8(p++, &ok);
      if (ok && !nameGlyph(code, i)) return false;
    }
  } else if (format == 1) {
    int ranges = readU8(p++, &ok);
    int gid = 1;
    for (int i = 0; i < ranges && ok; ++i) {
      int first = readU8(p, &ok);
      int left = readU8(p + 1, &ok);
      p += 2;
      // Codes and glyphs rise together: at gid 1, first 65 with left 1 gives code 65 to glyph 1
      // and code 66 to glyph 2.
      for (int k = 0; k <= left && gid < glyphCount && ok; ++k, ++gid) {
        if (!nameGlyph(first + k, gid)) return false;
      }
    }
  }
  if (ok && (formatByte & 0x80)) {
    // A supplement entry is a code and a string id, three bytes, and bypasses the charset. It is
    // read last, so it replaces a name the main table gave that code.
    int supplements = readU8(p++, &ok);
    for (int i = 0; i < supplements && ok; ++i, p += 3) {
      int code = readU8(p, &ok);
      int sid = readU16BE(p + 1, &ok);
      if (!ok) break;
      if (!getString(sid, text)) return false;
      free(encoding[code]);
      encoding[code] = dupCString(text);
    }
  }
  return ok;
}

void FontFileType1C::parse() {
  parsedOk = 0;
  // One stray byte in front of the header is tolerated.
  if (length > 0 && data[0] != 1) {
    ++data;
    --length;
  }
  bool ok = true;
  // The header states its own size in its third byte, so the Name INDEX is found behind a longer
  // header as well.
  int headerSize = readU8(2, &ok);
  if (!ok) return;
  if (!readIndex(headerSize, &nameIndex)) return;
  if (!readIndex(nameIndex.dataEnd, &topDictIndex)) return;
  if (!readIndex(topDictIndex.dataEnd, &stringIndex)) return;
  if (!readIndex(stringIndex.dataEnd, &globalSubrIndex)) return;
  // The bias is added to the number in a global subroutine call to get its index, and it depends
  // on the subroutine count: 1000 subroutines give 107, 2000 give 1131.
  globalSubrBias = globalSubrIndex.count < 1240 ? 107 : globalSubrIndex.count < 33900 ? 1131 : 32768;

  int start, end;
  if (!getIndexItem(nameIndex, 0, &start, &end)) return;
  name = new ByteString((const char*)data + start, end - start);

  if (!readTopDict()) return;
  // ROS comes first in the Top DICT of a CID-keyed font. This has to be known before
  // readPrivateDicts, which chooses its source by it.
  cidKeyed = topDict.firstOperator == opROS;
  if (!readPrivateDicts()) return;

  // Neither an absent entry (0) nor an unusable one (-1) leads to glyphs, so the parse fails.
  if (topDict.charStringsOffset <= 0) return;
  CffIndex charStrings;
  if (!readIndex(topDict.charStringsOffset, &charStrings)) return;
  // One CharString per glyph. This count must be set before FDSelect, charset and encoding are
  // read, as it sizes or limits them.
  glyphCount = charStrings.count;

  if (cidKeyed && !readFDSelect()) return;
  if (topDict.charsetOffset < 0 || !readCharset()) return;
  // CID-keyed and synthetic fonts get no encoding, and getEncoding returns null for them.
  if (!cidKeyed && topDict.firstOperator != opSyntheticBase) {
    if (topDict.encodingOffset < 0 || !readEncoding()) return;
  }
  parsedOk = 1;
}

// Inverts the charset. For {0, 5, 7, 5} the largest CID is 7, so the map has 8 entries with map[5]
// = 1 and map[7] = 2; the CIDs in between stay 0.
int* FontFileType1C::getCidToGidMap(int* count) const {
  *count = 0;
  if (!cidKeyed || !charset || glyphCount <= 0) return nullptr;
  int maxCid = 0;
  for (int gid = 0; gid < glyphCount; ++gid) {
    if (charset[gid] > maxCid) maxCid = charset[gid];
  }
  int n = maxCid + 1;
  int* map = (int*)memAllocArray(n, sizeof(int));
  memset(map, 0, (size_t)n * sizeof(int));
  // The first glyph of a CID wins; glyph 0 is CID 0.
  for (int gid = glyphCount - 1; gid > 0; --gid) map[charset[gid]] = gid;
  // A later glyph whose charset entry is 0 may have written here, so glyph 0 is put back.
  map[0] = 0;
  *count = n;
  return map;
}

/*
 * Decides the kind of a font program from its signature, looking deeper only where one signature
 * covers several kinds. Both entry points wrap their source in a reader and run the same tests;
 * bare CFF data and the CFF table of an OTTO file go on to identifyCff, which walks to the first
 * Top DICT. Requests mostly move forward, which suits a source that cannot seek back.
 */
#include "engine/content/fontfile/FontFileIdentifier.h"

#include "engine/content/fontfile/FontFileReader.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/stream/Stream.h"

namespace {
const int64_t maxOffset = 0x7FFFFFFF;

// Moves p past one DICT operand; false for a byte that starts no operand.
bool skipOperand(Reader* reader, int64_t* p) {
  // A failed read gives -1 and ends in the last branch, like an operator byte.
  int b = reader->readByte(*p);
  if (b == 28) {
    *p += 3;
  } else if (b == 29) {
    *p += 5;
  } else if (b >= 32 && b <= 246) {
    *p += 1;
  } else if (b >= 247 && b <= 254) {
    *p += 2;
  } else {
    return false;
  }
  return true;
}
}  // namespace

int Reader::identifyCff(int64_t start) {
  if (start < 0 || start > maxOffset) return fontFileUnknown;
  if (readByte(start) != 1 || readByte(start + 1) != 0) return fontFileUnknown;
  int headerSize = readByte(start + 2);
  if (headerSize < 0) return fontFileUnknown;
  int offSize = readByte(start + 3);
  if (offSize < 1 || offSize > 4) return fontFileUnknown;

  // Name INDEX
  int64_t pos = start + headerSize;
  uint32_t count;
  if (!readU16BE(pos, &count)) return fontFileUnknown;
  if (count > 0) {
    int size = readByte(pos + 2);
    if (size < 1 || size > 4) return fontFileUnknown;
    uint32_t last;
    // An INDEX is a count, an offset size, count + 1 offsets and the data. Offsets count from the
    // byte before the data, so the last one gives the end: with count 1, size 1 and last 5, the
    // data fills pos + 5 to pos + 8 and the next INDEX starts at pos + 9.
    if (!readUVarBE(pos + 3 + (int64_t)count * size, size, &last)) return fontFileUnknown;
    pos += 3 + ((int64_t)count + 1) * size + (int64_t)last - 1;
  } else {
    pos += 2;
  }
  if (pos < 0 || pos > maxOffset) return fontFileUnknown;

  // Top DICT INDEX: the first DICT's extent
  if (!readU16BE(pos, &count) || count < 1) return fontFileUnknown;
  int size = readByte(pos + 2);
  if (size < 1 || size > 4) return fontFileUnknown;
  uint32_t first, second;
  if (!readUVarBE(pos + 3, size, &first) || !readUVarBE(pos + 3 + size, size, &second)) {
    return fontFileUnknown;
  }
  if (second < first) return fontFileUnknown;
  // This is the byte before the data, because the first offset is 1.
  int64_t dataStart = pos + 3 + ((int64_t)count + 1) * size - 1;
  int64_t p = dataStart + first;
  int64_t end = dataStart + second;
  if (p > maxOffset || end > maxOffset) return fontFileUnknown;

  // A CID-keyed program starts its Top DICT with ROS: three operands, then 12 30.
  for (int i = 0; i < 3; ++i) {
    if (!skipOperand(this, &p) || p >= end) return fontFileCff8Bit;
  }
  if (p + 2 <= end && readByte(p) == 12 && readByte(p + 1) == 30) return fontFileCffCid;
  return fontFileCff8Bit;
}

int Reader::identifyFontType() {
  if (matches(0, "%!PS-AdobeFont-1") || matches(0, "%!FontType1")) return fontFileType1PFA;

  uint32_t value;
  if (readByte(0) == 0x80 && readByte(1) == 0x01 && readU32LE(2, &value)) {
    // The segment length must cover the signature: 16 characters for the first, 11 for the second.
    if ((value > 15 && matches(6, "%!PS-AdobeFont-1")) || (value > 10 && matches(6, "%!FontType1"))) {
      return fontFileType1PFB;
    }
  }

  if ((readByte(0) == 0 && readByte(1) == 1 && readByte(2) == 0 && readByte(3) == 0) || matches(0, "true")) {
    return fontFileTrueType;
  }

  if (matches(0, "ttcf")) {
    // Only the first face's offset, at byte 12, is followed; its CFF table is not examined.
    if (readU32BE(12, &value) && matches(value, "OTTO")) return fontFileOpenTypeCffCid;
    return fontFileTrueTypeCollection;
  }

  if (matches(0, "OTTO")) {
    uint32_t tableCount;
    if (!readU16BE(4, &tableCount)) return fontFileUnknown;
    for (uint32_t i = 0; i < tableCount; ++i) {
      int64_t entry = 12 + (int64_t)i * 16;
      if (!matches(entry, "CFF ")) continue;
      uint32_t offset;
      if (!readU32BE(entry + 8, &offset) || offset >= (uint32_t)maxOffset) return fontFileUnknown;
      int kind = identifyCff(offset);
      if (kind == fontFileCff8Bit) return fontFileOpenTypeCff8Bit;
      if (kind == fontFileCffCid) return fontFileOpenTypeCffCid;
      return kind;
    }
    return fontFileUnknown;
  }

  if (readByte(0) == 1 && readByte(1) == 0) return identifyCff(0);
  // CFF data that begins one byte late is accepted too.
  if (readByte(1) == 1 && readByte(2) == 0) return identifyCff(1);
  return fontFileUnknown;
}

int identifyFontFile(const char* path) {
  FILE* file = openFileUtf8(path, "rb");
  if (!file) return fontFileCannotOpen;
  // The reader closes the file when it goes out of scope.
  FileReader reader(file);
  return reader.identifyFontType();
}

namespace {
int readStreamChar(void* stream) { return ((Stream*)stream)->readChar(); }
}  // namespace

int identifyFontStream(Stream* stream) {
  StreamReader reader(&readStreamChar, stream);
  return reader.identifyFontType();
}

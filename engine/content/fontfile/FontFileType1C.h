#pragma once
#include <cstdint>

#include "engine/content/fontfile/FontFileBase.h"

class ByteString;

// One INDEX structure of a CFF program.
struct CffIndex {
  int position;  // of the count field
  int count;
  int offSize;
  int dataStart;  // the byte before the first object: offsets count from here
  int dataEnd;    // the byte after the last object
};

// The Top DICT values the engine uses.
struct CffTopDict {
  int firstOperator;
  int charsetOffset;
  int encodingOffset;
  int charStringsOffset;
  int privateSize;
  int privateOffset;
  int fdArrayOffset;
  int fdSelectOffset;
};

struct CffPrivateDict {
  int size;
  int offset;
};

struct CffOperand {
  bool isNumber;
  bool isReal;
  double value;
};

// A CFF (Type 1C) program read for its names, charset, encoding and CID structure.
class FontFileType1C : public FontFileBase {
public:
  // Parses bytes that the caller keeps; null when the parse fails.
  static FontFileType1C* make(const unsigned char* bytes, int length);
  // Reads and parses a file; null on failure.
  static FontFileType1C* load(const char* path);
  ~FontFileType1C() override;

  // The font name (first entry of the Name INDEX); owned by the parser.
  const ByteString* getName() const { return name; }
  // 256 glyph names (null where a code has none), or null for CID-keyed programs.
  const char* const* getEncoding() const { return encoding; }
  bool isCIDKeyed() const { return cidKeyed; }
  int getGlyphCount() const { return glyphCount; }
  // Glyph index to SID (name-keyed) or CID (CID-keyed), getGlyphCount() entries.
  const uint16_t* getCharset() const { return charset; }
  // Glyph index to font DICT (CID-keyed programs), getGlyphCount() entries, else null.
  const uint8_t* getFDSelect() const { return fdSelect; }
  int getFontDictCount() const { return privateDictCount; }
  int getGlobalSubrBias() const { return globalSubrBias; }

  // CID-keyed programs: a new array (memAllocArray, freed by the caller) from CID 0 to the
  // largest CID of the charset, holding each CID's glyph index (0 when none). Name-keyed
  // programs: null and count 0.
  int* getCidToGidMap(int* count) const;

  // The text of a string id (standard string or String INDEX item, at most 255 bytes) into
  // buffer (256 bytes); false when the id names nothing.
  bool getString(int sid, char* buffer) const;

private:
  FontFileType1C(const unsigned char* bytes, int length, bool ownsBuffer);
  void parse();
  bool readIndex(int position, CffIndex* index);
  bool getIndexItem(const CffIndex& index, int i, int* start, int* end);
  // Walks a DICT; calls onOperator with the operands collected before each operator.
  template <typename Handler>
  bool readDict(int start, int end, Handler onOperator);
  bool readOperand(int* position, int end, int b);
  bool readTopDict();
  bool readPrivateDicts();
  bool readFDSelect();
  bool readCharset();
  bool readEncoding();

  ByteString* name;
  char** encoding;  // 256 owned names, or null
  CffIndex nameIndex;
  CffIndex topDictIndex;
  CffIndex stringIndex;
  CffIndex globalSubrIndex;
  CffTopDict topDict;
  CffPrivateDict* privateDicts;
  int privateDictCount;
  uint8_t* fdSelect;
  uint16_t* charset;
  int glyphCount;
  int globalSubrBias;
  bool cidKeyed;
  int parsedOk;
  CffOperand operands[49];
  int operandCount;
};

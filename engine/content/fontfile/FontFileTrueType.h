#pragma once
#include <cstdint>

#include "engine/content/fontfile/FontFileBase.h"

class StringHashMap;

struct TrueTypeTable {
  uint32_t tag;  // four bytes as a big-endian value
  uint32_t checksum;
  int offset;
  int length;
};

struct TrueTypeCmap {
  int platform;
  int encoding;
  int offset;  // from the start of the file
  int length;
  int format;
};

// A TrueType or OpenType program read as far as the engine needs it: the table directory,
// the cmap subtables, the glyph names of the post table and the CFF table of an OpenType
// font. Glyph rendering is FreeType's business.
class FontFileTrueType : public FontFileBase {
public:
  // Parses bytes that the caller keeps; null when the parse fails.
  static FontFileTrueType* make(const unsigned char* bytes, int length, int faceIndex);
  // Reads and parses a file; null on failure.
  static FontFileTrueType* load(const char* path, int faceIndex);
  ~FontFileTrueType() override;

  // Index of the table with that 4-byte tag, -1 when absent.
  int findTable(const char* tag) const;
  // The glyph of a code in a cmap subtable (formats 0, 4 and 6), 0 when unmapped.
  int mapCodeToGid(int cmapIndex, int code) const;
  // Builds the post-table glyph-name map once. With more than 1000 glyphs and a list of
  // wanted names, only the custom names among them are entered (all standard ones are).
  void loadPostNames(const char* const* wantedNames, int wantedCount);
  // The glyph of a post-table name (after loadPostNames), 0 when absent.
  int lookupGlyphName(const char* name) const;
  bool hasPostNames() const { return nameToGid != nullptr; }
  // The CFF table of an OpenType CFF font, pointing into this font's data.
  bool getCffBlock(const unsigned char** start, int* blockLength) const;

  int getCmapCount() const { return cmapCount; }
  const TrueTypeCmap& getCmap(int i) const { return cmaps[i]; }
  int getTableCount() const { return tableCount; }
  const TrueTypeTable& getTable(int i) const { return tables[i]; }
  int getGlyphCount() const { return glyphCount; }
  int getLocaFormat() const { return locaFormat; }
  const int* getBBox() const { return bbox; }
  bool isOpenTypeCffFont() const { return isOpenTypeCff != 0; }

private:
  FontFileTrueType(const unsigned char* bytes, int length, bool ownsBuffer);
  void parse(int faceIndex);
  void addPostName(const char* name, int nameLength, int gid);

  TrueTypeTable* tables;
  int tableCount;
  TrueTypeCmap* cmaps;
  int cmapCount;
  int glyphCount;
  int locaFormat;
  int bbox[4];
  StringHashMap* nameToGid;  // values are glyph + 1, so that glyph 0 is not a null value
  int isOpenTypeCff;
  int parsedOk;
};

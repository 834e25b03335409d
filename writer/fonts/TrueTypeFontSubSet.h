#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "writer/fonts/RandomAccessFileOrArray.h"

class XBuffer;

// One table of a font's directory: checksum, offset and length as the directory gives them,
// and a reader over its bytes made on first use.
struct TrueTypeTableEntry {
  unsigned checksum = 0;
  unsigned offset = 0;
  unsigned length = 0;
  std::unique_ptr<RandomAccessFileOrArray> reader;
};

// The table directory of a TrueType file or of one font of a TrueType collection. Tables
// whose extent lies outside the file are left out; a file that is not a TrueType font (an
// OpenType font with CFF outlines included) has an empty directory.
class TrueTypeTables {
public:
  TrueTypeTables(const char* path, int faceIndex);
  // Over a source (taken over), for fonts held in memory.
  TrueTypeTables(RandomAccessFileOrArray* source, int faceIndex);
  virtual ~TrueTypeTables();
  TrueTypeTables(const TrueTypeTables&) = delete;
  TrueTypeTables& operator=(const TrueTypeTables&) = delete;

  // The entry with its reader, or null when the font has no such table.
  virtual TrueTypeTableEntry* getTable(const char* tag);
  // The entry without making a reader, or null.
  virtual const TrueTypeTableEntry* findTable(const char* tag) const;
  bool isEmpty() const { return tables.empty(); }

private:
  void readDirectory(int faceIndex);
  std::map<std::string, TrueTypeTableEntry> tables;
  std::unique_ptr<RandomAccessFileOrArray> source;
};

// Cuts a TrueType font down to a set of glyphs: the used glyphs, glyph 0 and every glyph their
// composites reference; glyf, loca and name are rebuilt, cmap is dropped, the other tables of
// a fixed list are copied. Steps, in order: readLoca, flagGlyphs, buildGlyfLoca,
// rebuildNameTable, assembleFont. Only the rebuilt tables are held in memory.
class TrueTypeFontSubSet {
public:
  explicit TrueTypeFontSubSet(TrueTypeTables* tablesA);  // not owned
  virtual ~TrueTypeFontSubSet();
  TrueTypeFontSubSet(const TrueTypeFontSubSet&) = delete;
  TrueTypeFontSubSet& operator=(const TrueTypeFontSubSet&) = delete;

  void addGlyph(int glyph, int unicode);
  // The table's length with its reader at offset; 0 when the font has no such table.
  int openTable(const char* tag, int offset);
  void readLoca();
  void flagGlyphs();
  void buildGlyfLoca();
  // subsetName: "ABCDEF+Base"; null keeps the source's name table.
  void rebuildNameTable(const char* subsetName);
  // Writes the font file to out; false when the font lacks what a subset needs or a write failed.
  bool assembleFont(XBuffer* out);

  // The glyphs in the set, in the order added (sorted once the glyf table is rebuilt).
  const std::vector<unsigned short>& glyphs() const { return glyphList; }

private:
  // Byte range [from, to) of glyph g in the source glyf; false for an empty or unusable glyph.
  bool glyphExtent(int g, unsigned* from, unsigned* to) const;

  TrueTypeTables* tables;
  RandomAccessFileOrArray* reader = nullptr;
  bool shortLoca = false;
  bool locaRead = false;
  std::vector<unsigned> locaOffsets;
  int glyphCount = 0;  // glyphs addressable through loca (and maxp)
  std::vector<unsigned char> newLoca, newGlyf, newName;
  bool haveNewName = false;
  std::unordered_map<int, int> glyphSet;
  std::vector<unsigned short> glyphList;
};

// The sum of a table's bytes as big-endian 32-bit words, a partial last word zero-padded.
unsigned tableChecksum(const unsigned char* bytes, size_t count);

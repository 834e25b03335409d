#pragma once
#include <atomic>
#include <cstdio>

#include "engine/content/function/PostScriptTokenizer.h"

class ByteString;

// A code that maps to several Unicode values ("fi" for a ligature glyph).
struct ToUnicodeEntry {
  static constexpr int maxValues = 8;
  unsigned code;
  unsigned values[maxValues];
  int count;
};

// Character code (or CID) to Unicode: one value per code in a table, several values in a
// separate entry list. The table is kept in pages of 256 codes, made where a code gets a
// value: a subset font's codes lie scattered over tens of thousands of CIDs. Built by fonts from their
// encodings and ToUnicode CMaps, by the settings from collection and unicodeToUnicode files; shared by
// reference count.
class ToUnicodeMap {
public:
  // Codes above this are dropped: the table would outgrow any real font.
  static constexpr unsigned maxCode = 0xFFFFFF;
  // How deep usecmap chains of ToUnicode CMaps may go; deeper ones are cycles.
  static constexpr int maxNesting = 16;

  // An empty map of 256 codes.
  ToUnicodeMap();
  // A map over n values (copied); name and entries are taken over.
  ToUnicodeMap(ByteString* name, const unsigned* values, int n, ToUnicodeEntry* entries, int entryCount,
               int entryCapacity);
  ToUnicodeMap(const ToUnicodeMap&) = delete;
  ToUnicodeMap& operator=(const ToUnicodeMap&) = delete;

  // Every code maps to itself.
  static ToUnicodeMap* makeIdentity();
  // 256 codes with the given values (0: none).
  static ToUnicodeMap* make8Bit(const unsigned* values);
  // A new map with the same mappings and one reference, for a font that changes them.
  ToUnicodeMap* copy() const;
  // A map read from ToUnicode CMap text in an open file, with 16-bit codes.
  static ToUnicodeMap* parseCMapFile(FILE* file);
  // A collection's cidToUnicode file: one hexadecimal value per line, CID 0 first.
  static ToUnicodeMap* readCidToUnicodeFile(const ByteString* fileName, const ByteString* collection);
  // A unicodeToUnicode file: a code and up to 8 values per line, all hexadecimal.
  static ToUnicodeMap* readUnicodeToUnicodeFile(const ByteString* fileName);

  // Reads ToUnicode CMap text; its entries replace existing ones. bits is the code width
  // (8, 16, or anything else for 32-bit codes).
  void mergeCMap(PostScriptTokenizer::GetCharFunc getChar, void* source, int bits);
  // Maps code to the values in text (hexadecimal, 4 digits per value); offset is added to
  // the last value.
  void addMapping(unsigned code, const char* text, int length, int offset);
  // Copies every code of the other map over this one.
  void mergeMap(const ToUnicodeMap* other);
  // Sets the values of a code below getLength(); other codes are ignored.
  void setMapping(unsigned code, const unsigned* values, int n);

  // Writes the values of code (at most capacity) and answers their count, 0 for none.
  int mapToUnicode(unsigned code, unsigned* out, int capacity) const;
  int getLength() const { return size; }
  bool isIdentity() const { return pages == nullptr; }
  // Whether text in this map looks Korean (Hangul, and no kana or Bopomofo).
  bool looksKorean();

  const ByteString* getName() const { return name; }
  // Takes the name over.
  void setName(ByteString* newName);

  void addRef();
  // Drops one reference; the release that takes the count to 0 deletes the map.
  void release();

private:
  static constexpr int pageShift = 8;
  static constexpr int pageCodes = 1 << pageShift;

  ByteString* name;
  unsigned** pages;  // ceil(size / pageCodes) pages, null where every value is 0
  int size;
  ToUnicodeEntry* entries;
  int entryCount;
  int entryCapacity;
  std::atomic<int> refCount;
  std::atomic<int> koreanAnswer;

  ~ToUnicodeMap();

  void growTable(long long newSize);
  int pageCount() const { return (int)(((long long)size + pageCodes - 1) >> pageShift); }
  // The value of a code below size (0: none).
  unsigned valueAt(unsigned code) const {
    const unsigned* page = pages[code >> pageShift];
    return page ? page[code & (pageCodes - 1)] : 0;
  }
  // Sets the value of a code below size; a page is made for a value other than 0.
  void setValue(unsigned code, unsigned value);
  void freePages();
  ToUnicodeEntry* appendEntry();
  // Keeps a code beyond the table in the entry list instead of growing the table to it.
  void addOutsideMapping(unsigned code, const char* text, int length);
  void readBfChar(PostScriptTokenizer* tokenizer, unsigned highestCode);
  void readBfRange(PostScriptTokenizer* tokenizer, unsigned highestCode);
  void useCMap(const char* name, int bits);
};

// getChar function for ToUnicode CMap text in memory: source is a const char** that is
// advanced; the text ends at its first NUL.
int readTextChar(void* source);

#pragma once

class ByteString;

// The raw 'name' table of one font of a TrueType or OpenType file (or collection).
class TrueTypeNameTable {
public:
  TrueTypeNameTable(unsigned char* bytes, int size);  // takes over bytes (malloc'ed)
  ~TrueTypeNameTable();
  TrueTypeNameTable(const TrueTypeNameTable&) = delete;
  TrueTypeNameTable& operator=(const TrueTypeNameTable&) = delete;

  // The first record with exactly these ids, as a new string: Unicode records (platform 0,
  // and platform 3 with encoding 1) as UTF-16BE with the mark FE FF in front, others as
  // their raw bytes. Null when no usable record matches.
  ByteString* getName(int platformId, int encodingId, int languageId, int nameId) const;

  int size;
  unsigned char* bytes;
};

// Reads the 'name' table of a font file (UTF-8 path); in a collection, faceIndex selects
// the font (an index out of range reads the first). Null when the file cannot be read or
// holds no usable 'name' table. The caller deletes the result.
TrueTypeNameTable* readTrueTypeNameTable(const char* path, int faceIndex);

// The reader-data directory of a book file: named blocks of bytes appended to the file and
// listed in PDF comment lines just before its last "startxref":
//
//   %%--BeginOfTavroReaderDataDirectory--%%
//   %%NAME:OFFSET,LENGTH        (one line per block, decimal, absolute offsets)
//   %%--EndOfTavroReaderDataDirectory--%%
//   startxref                   (after exactly one line-break byte)
//
// Only read here. Every offset and length comes from the file and is checked against it.
#pragma once

#include <map>
#include <string>
#include <vector>

class CCustomData {
public:
  CCustomData(int lengthA, long long offsetA) : length(lengthA), offset(offsetA) {}
  virtual ~CCustomData() = default;

  std::vector<char> data;
  int length;
  long long offset;
};

class CCustomDataDict {
public:
  // Blocks are what the viewer writes (user tags, talks): one past this many bytes in all is
  // not the viewer's, and the rest of the directory is passed over.
  static const long long maxTotalSize = 64LL << 20;

  CCustomDataDict() = default;
  virtual ~CCustomDataDict();
  CCustomDataDict(const CCustomDataDict&) = delete;
  CCustomDataDict& operator=(const CCustomDataDict&) = delete;

  // Reads the directory of the file (UTF-8 path) and loads the blocks it lists. 1 after
  // reading, also when there is no directory; 0 when the file cannot be opened.
  int LoadFromFile(const char* path);
  // The same for a wide path (UTF-16 units), as the book has its file names.
  int LoadFromFile(const wchar_t* path);
  // The block of that name, or null.
  const CCustomData* Lookup(const std::string& name) const;
  // Takes block over, replacing (and deleting) one of the same name.
  void SetAt(const std::string& name, CCustomData* block);
  void RemoveAll();

  std::map<std::string, CCustomData*> blocks;
  long long totalSize = 0;
  long long firstOffset = -1;
  long long startXRef = 0;
};

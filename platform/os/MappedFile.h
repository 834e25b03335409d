#pragma once

#include <cstddef>

// A read-only view of a whole file: the system brings in the pages that are read, when they
// are read, straight from its file cache (no copy into a buffer of ours). For large files
// read in small pieces that are only looked at, such as the charmap groups of an installed CJK
// font that a coverage probe searches.
class MappedFile {
public:
  // Maps the file named by a UTF-8 path; null when it cannot be opened or mapped, or is empty.
  static MappedFile* open(const char* utf8Path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const unsigned char* data() const { return bytes; }
  size_t size() const { return length; }

private:
  MappedFile(const unsigned char* bytes, size_t length) : bytes(bytes), length(length) {}
  const unsigned char* bytes;
  size_t length;
};

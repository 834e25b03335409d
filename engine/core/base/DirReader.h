#pragma once

class ByteString;
struct OsDirEnum;

// One name of a directory listing.
class DirEntry {
public:
  ByteString* name;  // owned
  bool isDirectory;

  // With readAttributes set, isDirectory tells whether dirPath + "/" + name is a directory.
  DirEntry(const char* dirPath, const char* name, bool readAttributes);
  ~DirEntry();
  DirEntry(const DirEntry&) = delete;
  DirEntry& operator=(const DirEntry&) = delete;
};

// Lists the names of a directory (UTF-8 path), "." and ".." included: callers skip them.
class DirReader {
public:
  // Without readAttributes, entries leave isDirectory false: the caller that asks the system
  // about each file anyway saves a query per name.
  explicit DirReader(const char* path, bool readAttributes = true);
  ~DirReader();
  DirReader(const DirReader&) = delete;
  DirReader& operator=(const DirReader&) = delete;

  // A new entry for the next name, or null when the listing is exhausted.
  DirEntry* getNextEntry();

private:
  ByteString* path;
  bool readAttributes;
  OsDirEnum* handle;  // null once the listing is exhausted
};

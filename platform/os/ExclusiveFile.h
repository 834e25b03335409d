#pragma once

// An existing file opened for reading and writing with no sharing: while it is open nobody
// else opens it (Windows refuses other opens; POSIX systems hold an exclusive advisory lock).
// Used to write an update into the very file a document is read from.
class OsExclusiveFile {
public:
  OsExclusiveFile();
  ~OsExclusiveFile();
  OsExclusiveFile(const OsExclusiveFile&) = delete;
  OsExclusiveFile& operator=(const OsExclusiveFile&) = delete;

  // maxPathChars: the longest path accepted, in decoded UTF-16 units (Windows); a longer path
  // fails the open rather than reaching a different file.
  bool open(const char* utf8Path, int maxPathChars);
  bool isOpen() const;
  long long size();
  bool seek(long long offset);
  bool write(const void* data, int count);
  // Ends the file at the current position.
  bool truncateHere();
  // Ends the file at length (used to undo a partial write).
  bool truncateTo(long long length);
  void close();

  // The system error code (GetLastError or errno) of the last failed call, else 0.
  int error() const { return lastError; }

private:
  struct Impl;
  Impl* impl;
  int lastError;
};

// The calling thread's last system error code (GetLastError or errno).
int osLastSystemError();

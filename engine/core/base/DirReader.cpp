/*
 * Walks a directory with one system handle, opened by the constructor and closed after the last
 * name or by the destructor. A failed open behaves like an empty listing.
 */
#include "engine/core/base/DirReader.h"

#include "engine/core/base/ByteString.h"
#include "platform/os/File.h"

DirEntry::DirEntry(const char* dirPath, const char* nameIn, bool readAttributes)
    : name(new ByteString(nameIn)), isDirectory(false) {
  if (readAttributes) {
    ByteString full(dirPath);
    full.append('/');
    full.append(nameIn);
    isDirectory = osIsDirectory(full.data);
  }
}

DirEntry::~DirEntry() { delete name; }

DirReader::DirReader(const char* pathIn, bool readAttributes)
    : path(new ByteString(pathIn)), readAttributes(readAttributes) {
  handle = osDirOpen(path->data);
}

DirReader::~DirReader() {
  if (handle) osDirClose(handle);
  delete path;
}

DirEntry* DirReader::getNextEntry() {
  if (!handle) return nullptr;
  // The handle already stands on an unread name, so the name is taken before advancing.
  DirEntry* entry = new DirEntry(path->data, osDirCurrentName(handle), readAttributes);
  if (!osDirAdvance(handle)) {
    osDirClose(handle);
    handle = nullptr;
  }
  return entry;
}

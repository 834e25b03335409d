/*
 * Holds one Win32 handle opened with no sharing, so the system itself keeps others out until
 * close. Writing and truncating act at the handle's file pointer, which seek sets and each write
 * advances. A failing call stores a system error code for error(), and a successful open resets it
 * to 0.
 */
#include "platform/os/ExclusiveFile.h"

#include <windows.h>

#include "platform/os/FileName.h"

struct OsExclusiveFile::Impl {
  HANDLE handle = INVALID_HANDLE_VALUE;
};

OsExclusiveFile::OsExclusiveFile() : impl(new Impl), lastError(0) {}

OsExclusiveFile::~OsExclusiveFile() {
  close();
  delete impl;
}

bool OsExclusiveFile::open(const char* utf8Path, int maxPathChars) {
  close();
  // A limit outside 1 to 260 becomes 260, so decoding cannot run past the path buffer.
  if (maxPathChars < 1 || maxPathChars > maxFileNameChars) maxPathChars = maxFileNameChars;
  wchar_t path[maxFileNameChars + 1];
  bool complete = false;
  decodeUtf8FileName(utf8Path, path, maxPathChars, &complete);
  if (!complete) {
    lastError = ERROR_FILENAME_EXCED_RANGE;
    return false;
  }
  // Share mode 0 refuses other opens; OPEN_EXISTING means a missing file is an error and is not
  // created.
  HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    lastError = (int)GetLastError();
    return false;
  }
  impl->handle = h;
  lastError = 0;
  return true;
}

bool OsExclusiveFile::isOpen() const { return impl->handle != INVALID_HANDLE_VALUE; }

long long OsExclusiveFile::size() {
  LARGE_INTEGER n;
  if (!GetFileSizeEx(impl->handle, &n)) {
    lastError = (int)GetLastError();
    return -1;
  }
  return (long long)n.QuadPart;
}

bool OsExclusiveFile::seek(long long offset) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  if (!SetFilePointerEx(impl->handle, to, nullptr, FILE_BEGIN)) {
    lastError = (int)GetLastError();
    return false;
  }
  return true;
}

bool OsExclusiveFile::write(const void* data, int count) {
  const char* p = (const char*)data;
  while (count > 0) {
    DWORD written = 0;
    // One call may take fewer bytes than asked, so the loop goes on with the rest; zero bytes
    // count as failure, or it would never end.
    if (!WriteFile(impl->handle, p, (DWORD)count, &written, nullptr) || written == 0) {
      DWORD e = GetLastError();
      // A failed write must not leave 0 in lastError, which would read as no error.
      lastError = e ? (int)e : ERROR_WRITE_FAULT;
      return false;
    }
    p += written;
    count -= (int)written;
  }
  return true;
}

bool OsExclusiveFile::truncateHere() {
  if (!SetEndOfFile(impl->handle)) {
    lastError = (int)GetLastError();
    return false;
  }
  return true;
}

// SetEndOfFile cuts at the file pointer, so the pointer is moved first and stays at length
// afterwards.
bool OsExclusiveFile::truncateTo(long long length) { return seek(length) && truncateHere(); }

void OsExclusiveFile::close() {
  if (impl->handle != INVALID_HANDLE_VALUE) {
    CloseHandle(impl->handle);
    impl->handle = INVALID_HANDLE_VALUE;
  }
}

int osLastSystemError() { return (int)GetLastError(); }

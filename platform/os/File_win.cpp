/*
 * Carries out the file operations with Win32 calls on paths decoded to UTF-16. Each path goes
 * through widePath into a local buffer, and one that does not fit ends the operation before the
 * system is asked. Streams come from _wfopen, except for plain reading, where a shared handle is
 * wrapped in a FILE. Directory listings keep the search handle, the last entry found and its name
 * in UTF-8, which stays valid until the listing moves on or is closed. Copying runs through stdio
 * on both sides.
 */
#include "platform/os/File.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>

#include <string>
#include <vector>

#include "platform/os/FileName.h"

namespace {
// Decodes a UTF-8 path; false (with the error set) when it is longer than the platform takes.
bool widePath(const char* utf8Path, wchar_t* out, int* error) {
  // The buffer must hold maxFileNameChars + 1 units, as the decoder adds a NUL after the last one.
  bool complete = false;
  decodeUtf8FileName(utf8Path, out, maxFileNameChars, &complete);
  if (!complete) {
    *error = ERROR_FILENAME_EXCED_RANGE;
    return false;
  }
  return true;
}

// Callers read 0 as success, so a failure for which the system left no code gets the fallback.
int lastErrorOr(int fallback) {
  DWORD e = GetLastError();
  return e ? (int)e : fallback;
}

std::string toUtf8(const wchar_t* text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The length -1 makes n count the NUL: an empty text gives 1 and a failure 0, and both become an
  // empty string.
  if (n <= 1) return std::string();
  std::string out((size_t)n - 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
  return out;
}
}  // namespace

int osPathTooLongError() { return ERROR_FILENAME_EXCED_RANGE; }

FILE* osOpenFile(const char* utf8Path, const char* mode, int* error) {
  if (!utf8Path || !mode) {
    *error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  wchar_t path[maxFileNameChars + 1];
  if (!widePath(utf8Path, path, error)) return nullptr;
  wchar_t wideMode[16];
  int i = 0;
  // At most 15 characters are taken, which leaves room for the NUL.
  for (; mode[i] && i < 15; ++i) wideMode[i] = (wchar_t)(unsigned char)mode[i];
  wideMode[i] = 0;
  // Cleared so that a code left by an earlier call is not reported for this one.
  SetLastError(0);
  // "r" and "rb" come here; "r+" and the writing modes go to _wfopen below.
  if (mode[0] == 'r' && !strchr(mode, '+')) {
    // Files opened for reading let others rename and replace them, as POSIX files do: a
    // document saved onto its own path is replaced while it is still open.
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      *error = lastErrorOr(ERROR_OPEN_FAILED);
      return nullptr;
    }
    // On success the descriptor owns the handle, and _fdopen passes that ownership to the stream.
    // The failure path therefore closes the descriptor if there is one, else the handle, but not
    // both.
    int fd = _open_osfhandle((intptr_t)h, _O_RDONLY | _O_BINARY);
    FILE* f = fd >= 0 ? _fdopen(fd, "rb") : nullptr;
    if (!f) {
      if (fd >= 0)
        _close(fd);
      else
        CloseHandle(h);
      *error = ERROR_OPEN_FAILED;
      return nullptr;
    }
    *error = 0;
    return f;
  }
  FILE* f = _wfopen(path, wideMode);
  *error = f ? 0 : lastErrorOr(ERROR_OPEN_FAILED);
  return f;
}

bool osDeleteFile(const char* utf8Path, int* error) {
  if (!utf8Path) {
    *error = ERROR_INVALID_PARAMETER;
    return false;
  }
  wchar_t path[maxFileNameChars + 1];
  if (!widePath(utf8Path, path, error)) return false;
  if (DeleteFileW(path)) {
    *error = 0;
    return true;
  }
  *error = lastErrorOr(ERROR_ACCESS_DENIED);
  return false;
}

bool osIsDirectory(const char* utf8Path) {
  if (!utf8Path) return false;
  wchar_t path[maxFileNameChars + 1];
  int error;
  if (!widePath(utf8Path, path, &error)) return false;
  DWORD attributes = GetFileAttributesW(path);
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so it must be ruled out
  // first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool osMakeDirectory(const char* utf8Path) {
  if (!utf8Path) return false;
  wchar_t path[maxFileNameChars + 1];
  int error;
  return widePath(utf8Path, path, &error) && CreateDirectoryW(path, nullptr);
}

namespace {
// 100-nanosecond intervals between 1601 and 1970.
const long long fileTimeEpoch = 116444736000000000LL;
}  // namespace

bool osFileStatus(const char* utf8Path, long long* size, int64_t* modified) {
  if (!utf8Path) return false;
  wchar_t path[maxFileNameChars + 1];
  int error;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!widePath(utf8Path, path, &error) || !GetFileAttributesExW(path, GetFileExInfoStandard, &data))
    return false;
  // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301.
  if (size) *size = ((long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  if (modified) {
    long long t = ((long long)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
    // Plain division rounds towards zero, so times before 1970 are rounded by hand: a delta of -1
    // gives -((1 + 9999999) / 10000000) = -1, not 0.
    long long delta = t - fileTimeEpoch;
    // Whole seconds, rounded towards minus infinity as POSIX times are.
    *modified = (int64_t)(delta >= 0 ? delta / 10000000 : -((-delta + 9999999) / 10000000));
  }
  return true;
}

bool osFileStamp(const char* utf8Path, long long* size, long long* modified) {
  if (!utf8Path) return false;
  wchar_t path[maxFileNameChars + 1];
  int error;
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Folders and devices are refused, and the size and time come from the same query as the
  // attributes.
  if (!widePath(utf8Path, path, &error) || !GetFileAttributesExW(path, GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
    return false;
  }
  *size = ((long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  *modified = ((long long)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
  return true;
}

bool osSetFileModified(const char* utf8Path, int64_t seconds) {
  if (!utf8Path) return false;
  wchar_t path[maxFileNameChars + 1];
  int error;
  if (!widePath(utf8Path, path, &error)) return false;
  // Only the right to change attributes is requested, and FILE_FLAG_BACKUP_SEMANTICS lets the call
  // open folders as well.
  HANDLE h = CreateFileW(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Back to 100-nanosecond steps since 1601: second 1 becomes 116444736010000000.
  long long t = (long long)seconds * 10000000 + fileTimeEpoch;
  FILETIME ft;
  ft.dwLowDateTime = (DWORD)(t & 0xffffffff);
  ft.dwHighDateTime = (DWORD)((unsigned long long)t >> 32);
  // The null arguments leave the creation and last-access times as they are.
  BOOL done = SetFileTime(h, nullptr, nullptr, &ft);
  CloseHandle(h);
  return done != 0;
}

bool osReplaceFile(const char* fromPath, const char* toPath) {
  if (!fromPath || !toPath) return false;
  wchar_t from[maxFileNameChars + 1], to[maxFileNameChars + 1];
  int error;
  if (!widePath(fromPath, from, &error) || !widePath(toPath, to, &error)) return false;
  // The ordinary case: one move that replaces the target. Only when it fails is the detour below
  // tried.
  if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  // A target that is open (a document saved onto itself) cannot be replaced, but it can be
  // renamed: it is moved aside, the new file takes its name, and the old one goes once its
  // last reader closes it. On any failure the target keeps its name.
  std::wstring aside = std::wstring(to) + L".old" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                       std::to_wstring(GetTickCount());
  // Without MOVEFILE_REPLACE_EXISTING a file that already has the aside name makes this fail
  // instead of being overwritten.
  if (!MoveFileExW(to, aside.c_str(), MOVEFILE_WRITE_THROUGH)) return false;
  if (!MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH)) {
    // The new file could not take the name, so the old one is moved back to it.
    MoveFileExW(aside.c_str(), to, MOVEFILE_WRITE_THROUGH);
    return false;
  }
  DeleteFileW(aside.c_str());  // the file shares deletion: it goes with its last reader
  return true;
}

// Access comes from the folder here, so valid arguments are all that is needed for true.
bool osTakeFileMode(FILE* file, const char* utf8Path) { return file && utf8Path; }

struct OsDirEnum {
  HANDLE handle;
  WIN32_FIND_DATAW data;
  std::string name;
};

OsDirEnum* osDirOpen(const char* utf8Dir) {
  if (!utf8Dir) return nullptr;
  // "*.*" also matches names without a dot. The pattern adds four characters, so a directory path
  // may have at most 256 of the 260 allowed.
  std::string pattern = std::string(utf8Dir) + "/*.*";
  wchar_t path[maxFileNameChars + 1];
  int error;
  if (!widePath(pattern.c_str(), path, &error)) return nullptr;
  OsDirEnum* e = new OsDirEnum();
  // The search returns its first entry together with the handle, so no separate advance is needed.
  e->handle = FindFirstFileW(path, &e->data);
  if (e->handle == INVALID_HANDLE_VALUE) {
    delete e;
    return nullptr;
  }
  e->name = toUtf8(e->data.cFileName);
  return e;
}

const char* osDirCurrentName(const OsDirEnum* dir) { return dir->name.c_str(); }

bool osDirAdvance(OsDirEnum* dir) {
  // At the end the current name stays the last one found.
  if (!FindNextFileW(dir->handle, &dir->data)) return false;
  dir->name = toUtf8(dir->data.cFileName);
  return true;
}

void osDirClose(OsDirEnum* dir) {
  if (!dir) return;
  // A search handle is closed by FindClose, not by CloseHandle.
  FindClose(dir->handle);
  delete dir;
}

namespace {
// Fills info with the volume and file index that osSameFile compares. Backup semantics allow
// folders as well as files, and the handle is closed whether or not the query succeeds.
bool fileIdentity(const char* utf8Path, BY_HANDLE_FILE_INFORMATION* info) {
  wchar_t path[maxFileNameChars + 1];
  int error;
  if (!widePath(utf8Path, path, &error)) return false;
  // No access rights are asked for: a file that others hold open still answers.
  HANDLE h = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(h, info) != 0;
  CloseHandle(h);
  return ok;
}
}  // namespace

bool osSameFile(const char* utf8PathA, const char* utf8PathB) {
  if (!utf8PathA || !utf8PathB) return false;
  BY_HANDLE_FILE_INFORMATION a, b;
  if (!fileIdentity(utf8PathA, &a) || !fileIdentity(utf8PathB, &b)) return false;
  // A file index identifies a file only within its volume, so the serial number is compared along
  // with both halves of the index.
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool osLinkTarget(const char* utf8Path, char* out, int size) {
  (void)utf8Path, (void)out, (void)size;
  return false;
}

bool osCopyFileBytes(FILE* from, long long offset, FILE* to, long long count, int* error) {
  *error = 0;
  if (!from || !to || offset < 0 || count < 0) {
    *error = ERROR_INVALID_PARAMETER;
    return false;
  }
  // The write check is asked once for the whole copy, before from is moved to offset.
  if (!osWriteAllowed() || _fseeki64(from, offset, SEEK_SET) != 0) {
    *error = ERROR_WRITE_FAULT;
    return false;
  }
  // One MiB is kept on the heap, as it would fill a default thread stack.
  std::vector<char> buffer(1 << 20);
  long long left = count;
  while (left > 0) {
    size_t want = left < (long long)buffer.size() ? (size_t)left : buffer.size();
    // A short read is no error: only the bytes that came are written and counted. Zero bytes with
    // some still due means that from ended early or could not be read.
    size_t got = fread(buffer.data(), 1, want, from);
    if (got == 0 || fwrite(buffer.data(), 1, got, to) != got) {
      *error = lastErrorOr(ERROR_WRITE_FAULT);
      return false;
    }
    left -= (long long)got;
  }
  return true;
}

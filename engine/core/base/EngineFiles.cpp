#include "engine/core/base/EngineFiles.h"

#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EnginePaths.h"
#include "platform/os/ExclusiveFile.h"
#include "platform/os/File.h"
#include "platform/os/FileName.h"
#include "platform/os/TempFile.h"
#include "engine/core/base/Utf8.h"

int lastFileError = 0;

ByteString* wideToUtf8(const wchar_t* text) {
  ByteString* out = new ByteString();
  if (!text) return out;
  auto put = [out](unsigned u) {
    char bytes[utf8MaxBytes];
    out->append(bytes, encodeUtf8(u, bytes));
  };
  for (const wchar_t* p = text; *p; ++p) {
    unsigned long c = (unsigned long)*p;
    if (c > 0xFFFF && c <= 0x10FFFF) {
      // A 32-bit wchar_t holds a whole code point: write it as its two UTF-16 halves.
      c -= 0x10000;
      put(0xD800 | (unsigned)(c >> 10));
      put(0xDC00 | (unsigned)(c & 0x3FF));
    } else {
      put((unsigned)(c & 0xFFFF));
    }
  }
  return out;
}

int utf8ToWide(const char* text, wchar_t* buffer) {
  return decodeUtf8FileName(text, buffer, maxFileNameChars, nullptr);
}

FILE* openFileUtf8(const char* path, const char* mode) {
  int error = 0;
  FILE* f = osOpenFile(path, mode, &error);
  lastFileError = error;
  return f;
}

bool deleteFileUtf8(const char* path) {
  int error = 0;
  bool ok = osDeleteFile(path, &error);
  lastFileError = error;
  return ok;
}

char* readLineFromFile(char* buffer, int size, FILE* file) {
  if (!buffer || size <= 0 || !file) return nullptr;
  int n = 0;
  while (n < size - 1) {
    int c = fgetc(file);
    if (c == EOF) break;
    buffer[n++] = (char)c;
    if (c == '\n') break;
    if (c == '\r') {
      int next = fgetc(file);
      if (next == '\n' && n < size - 1)
        buffer[n++] = '\n';
      else if (next != EOF)
        ungetc(next, file);
      break;
    }
  }
  if (n == 0) return nullptr;
  buffer[n] = '\0';
  return buffer;
}

int FileLineReader::peek() {
  if (at == end) {
    at = 0;
    end = fread(block, 1, sizeof block, file);
    if (end == 0) return EOF;
  }
  return block[at];
}

char* FileLineReader::readLine(char* buffer, int size) {
  if (!buffer || size <= 0 || !file) return nullptr;
  int n = 0;
  while (n < size - 1 && peek() != EOF) {
    // The bytes of the block up to the end of the line or of the buffer, copied at once.
    size_t room = (size_t)(size - 1 - n);
    size_t count = end - at < room ? end - at : room;
    const unsigned char* p = block + at;
    size_t k = 0;
    while (k < count && p[k] != '\n' && p[k] != '\r') ++k;
    memcpy(buffer + n, p, k);
    n += (int)k;
    at += k;
    if (k == count) continue;
    char c = (char)block[at++];
    buffer[n++] = c;
    if (c == '\r' && n < size - 1 && peek() == '\n') {
      buffer[n++] = '\n';
      ++at;
    }
    break;
  }
  if (n == 0) return nullptr;
  buffer[n] = '\0';
  return buffer;
}

FILE* createFileBeside(const char* path, const void* owner, ByteString** tempName) {
  *tempName = nullptr;
  ByteString* dir = getDirName(path);
  if (dir->length == 0) dir->append(".");
  FILE* f = nullptr;
  ByteString* temp = nullptr;
  int error = 0;
  for (int attempt = 0; attempt < 16 && !f; ++attempt) {
    delete temp;
    temp = makeTempFileName(dir->data, "_tmpsave_", (const char*)owner + attempt);
    f = osCreateTempFile(temp->data, &error);
    if (!f && !osIsNameTakenError(error)) break;
  }
  delete dir;
  if (!f) {
    lastFileError = error;
    delete temp;
    return nullptr;
  }
  // The replacement keeps the access of the file it replaces (a failure here is no reason to
  // give up the save).
  osTakeFileMode(f, path);
  *tempName = temp;
  return f;
}

bool finishFileBeside(ByteString* tempName, const char* path, bool complete) {
  bool ok = complete;
  if (ok && !osReplaceFile(tempName->data, path)) {
    int e = osLastSystemError();
    lastFileError = e ? e : 5;
    ok = false;
  }
  int error = 0;
  if (!ok) osDeleteFile(tempName->data, &error);
  delete tempName;
  return ok;
}

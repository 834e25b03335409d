/*
 * Converts file names between wide text and UTF-8, wraps file calls so that their error lands in
 * lastFileError, reads text lines and saves through a temporary file. A save calls
 * createFileBeside, writes and closes the file, then calls finishFileBeside, which puts it in
 * place of the target or removes it. The line reader keeps a block and a position in it; nextLine
 * hands out lines from that block where it can and otherwise falls back on copyLine.
 */
#include "engine/core/base/EngineFiles.h"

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
      // Without room the LF goes back to the file and is read as a line of its own by the next
      // call.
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

// Refilling overwrites the block, which ends the life of any text that nextLine returned in place.
int FileLineReader::peek() {
  if (at == end) {
    at = 0;
    end = fread(block, 1, sizeof block, file);
    if (end == 0) return EOF;
  }
  return block[at];
}

int FileLineReader::copyLine(char* buffer, int size) {
  int n = 0;
  while (n < size - 1) {
    int c = peek();
    if (c == EOF) break;
    ++at;
    buffer[n++] = (char)c;
    if (c == '\n') break;
    if (c == '\r') {
      if (peek() == '\n' && n < size - 1) {
        buffer[n++] = '\n';
        ++at;
      }
      break;
    }
  }
  buffer[n] = '\0';
  return n;
}

char* FileLineReader::readLine(char* buffer, int size) {
  if (!buffer || size <= 0 || !file) return nullptr;
  return copyLine(buffer, size) > 0 ? buffer : nullptr;
}

bool FileLineReader::nextLine(char* spill, int size, const char** text, int* length) {
  if (!spill || size <= 0 || !file) return false;
  if (at < end) {
    const unsigned char* p = block + at;
    size_t room = (size_t)(size - 1);
    // The scan stops at the end of the block or at the line size, whichever comes first.
    size_t limit = end - at < room ? end - at : room;
    size_t k = 0;
    while (k < limit && p[k] != '\n' && p[k] != '\r') ++k;
    size_t n = 0;
    if (k < limit) {
      n = k + 1;
      // After a CR, a LF joins the line when there is room for it: it must be at hand.
      if (p[k] == '\r' && n < room) {
        // The CR is the last byte at hand, so whether a LF follows is only known after a refill; n
        // = 0 sends the line to copyLine.
        if (at + n == end)
          n = 0;
        else if (p[n] == '\n')
          ++n;
      }
    } else if (limit == room) {
      n = room;
    }
    if (n > 0) {
      *text = (const char*)p;
      *length = (int)n;
      at += n;
      return true;
    }
  }
  // A line that runs past the block at hand is copied.
  *length = copyLine(spill, size);
  *text = spill;
  return *length > 0;
}

FILE* createFileBeside(const char* path, const void* owner, ByteString** tempName) {
  *tempName = nullptr;
  ByteString* dir = getDirName(path);
  // For a bare file name the folder is empty, and the temporary name would otherwise begin with
  // '/' and point to the root.
  if (dir->length == 0) dir->append(".");
  FILE* f = nullptr;
  ByteString* temp = nullptr;
  int error = 0;
  for (int attempt = 0; attempt < 16 && !f; ++attempt) {
    delete temp;
    // Process and time can be the same in each round, so the changing owner value makes the next
    // name differ. Only a taken name is worth another try.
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
    // Zero stands for success, so a failure without a system code still stores a nonzero one.
    lastFileError = e ? e : 5;
    ok = false;
  }
  int error = 0;
  // This error stays local so that it does not hide why the replacement failed.
  if (!ok) osDeleteFile(tempName->data, &error);
  delete tempName;
  return ok;
}

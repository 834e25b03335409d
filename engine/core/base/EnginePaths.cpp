/*
 * Builds directory and temporary file names as new strings, apart from joinPath, which extends the
 * string it is given. The two global buffers hold the configured folders: setTempDir fills one,
 * and getBaseDir prefers the other over the environment.
 */
#include "engine/core/base/EnginePaths.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/core/base/ByteString.h"
#include "platform/os/Process.h"

char tempDirPath[1025];
char baseDirPath[1025];

ByteString* getBaseDir() {
  if (baseDirPath[0]) return new ByteString(baseDirPath);
  const char* home = getenv("HOME");
  if (home && *home) return new ByteString(home);
  return new ByteString(".");
}

ByteString* joinPath(ByteString* path, const char* name) {
  path->append('/');
  path->append(name);
  return path;
}

ByteString* getDirName(const char* path) {
  if (!path) return new ByteString();
  const char* cut = strrchr(path, '/');
  if (!cut) cut = strrchr(path, '\\');
  if (cut) return new ByteString(path, (int)(cut - path));
  const char* colon = strrchr(path, ':');
  // The colon is kept, so "c:x.pdf" gives "c:", whereas "a/x.pdf" gives "a" without its slash.
  if (colon) return new ByteString(path, (int)(colon - path) + 1);
  return new ByteString();
}

void setTempDir(const char* directory) {
  if (!directory || !*directory) return;
  // Stopping one byte short leaves a zero at the end, and the memset removes the rest of a longer
  // earlier path.
  size_t n = strnlen(directory, sizeof tempDirPath - 1);
  memset(tempDirPath, 0, sizeof tempDirPath);
  memcpy(tempDirPath, directory, n);
}

ByteString* makeTempFileName(const char* directory, const char* prefix, const void* owner) {
  ByteString* name = new ByteString(directory ? directory : "");
  // The three numbers are written as 32-bit values, as the names always were.
  name->appendFormat("/{0:s}{1:ulx}_{2:ulx}_{3:ulx}", prefix ? prefix : "_tmp_", (int)(uintptr_t)owner,
                     (int)osProcessId(), (int)time(nullptr));
  return name;
}

#include "platform/os/File.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {
bool tooLong(const char* path) {
  return strnlen(path, PATH_MAX) >= PATH_MAX;
}
}  // namespace

int osPathTooLongError() {
  return ENAMETOOLONG;
}

FILE* osOpenFile(const char* utf8Path, const char* mode, int* error) {
  if (!utf8Path || !mode) {
    *error = EINVAL;
    return nullptr;
  }
  if (tooLong(utf8Path)) {
    *error = ENAMETOOLONG;
    return nullptr;
  }
  FILE* f = fopen(utf8Path, mode);
  *error = f ? 0 : (errno ? errno : EIO);
  return f;
}

bool osDeleteFile(const char* utf8Path, int* error) {
  if (!utf8Path) {
    *error = EINVAL;
    return false;
  }
  if (tooLong(utf8Path)) {
    *error = ENAMETOOLONG;
    return false;
  }
  if (unlink(utf8Path) == 0) {
    *error = 0;
    return true;
  }
  *error = errno ? errno : EIO;
  return false;
}

bool osIsDirectory(const char* utf8Path) {
  struct stat st;
  return utf8Path && !tooLong(utf8Path) && stat(utf8Path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool osMakeDirectory(const char* utf8Path) {
  return utf8Path && !tooLong(utf8Path) && mkdir(utf8Path, 0777) == 0;
}

bool osFileStatus(const char* utf8Path, long long* size, int64_t* modified) {
  struct stat st;
  if (!utf8Path || tooLong(utf8Path) || stat(utf8Path, &st) != 0) return false;
  if (size) *size = (long long)st.st_size;
  if (modified) *modified = (int64_t)st.st_mtime;
  return true;
}

bool osSetFileModified(const char* utf8Path, int64_t seconds) {
  if (!utf8Path || tooLong(utf8Path)) return false;
  struct stat st;
  if (stat(utf8Path, &st) != 0) return false;
  struct timeval times[2];
  times[0].tv_sec = st.st_atime;
  times[0].tv_usec = 0;
  times[1].tv_sec = (time_t)seconds;
  times[1].tv_usec = 0;
  return utimes(utf8Path, times) == 0;
}

bool osReplaceFile(const char* fromPath, const char* toPath) {
  return fromPath && toPath && !tooLong(fromPath) && !tooLong(toPath) && rename(fromPath, toPath) == 0;
}

struct OsDirEnum {
  DIR* dir;
  std::string name;
};

OsDirEnum* osDirOpen(const char* utf8Dir) {
  if (!utf8Dir || tooLong(utf8Dir)) return nullptr;
  DIR* d = opendir(utf8Dir);
  if (!d) return nullptr;
  OsDirEnum* e = new OsDirEnum{d, std::string()};
  if (!osDirAdvance(e)) {
    osDirClose(e);
    return nullptr;
  }
  return e;
}

const char* osDirCurrentName(const OsDirEnum* dir) {
  return dir->name.c_str();
}

bool osDirAdvance(OsDirEnum* dir) {
  struct dirent* ent = readdir(dir->dir);
  if (!ent) return false;
  dir->name = ent->d_name;
  return true;
}

void osDirClose(OsDirEnum* dir) {
  if (!dir) return;
  closedir(dir->dir);
  delete dir;
}

bool osSameFile(const char* utf8PathA, const char* utf8PathB) {
  if (!utf8PathA || !utf8PathB || tooLong(utf8PathA) || tooLong(utf8PathB)) return false;
  struct stat a, b;
  if (stat(utf8PathA, &a) != 0 || stat(utf8PathB, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

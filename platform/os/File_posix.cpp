/*
 * Carries out the file operations with POSIX calls on the path bytes as given. Paths are tested
 * for null and for PATH_MAX before a system call sees them. A directory listing owns its DIR
 * handle and a copy of the current name, which osDirOpen loads before handing the listing out.
 * Copying tries the kernel first and falls back to a buffer; both ways work on the descriptors
 * beneath the stdio streams, so the target is flushed before and repositioned after.
 */
#include "platform/os/File.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// strnlen stops at PATH_MAX, so a huge text is not scanned to its end. PATH_MAX counts the NUL:
// with 4096, a path of 4095 bytes passes and one of 4096 does not.
bool tooLong(const char* path) { return strnlen(path, PATH_MAX) >= PATH_MAX; }
}  // namespace

int osPathTooLongError() { return ENAMETOOLONG; }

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
  // The process's umask takes its bits out of 0777.
  return utf8Path && !tooLong(utf8Path) && mkdir(utf8Path, 0777) == 0;
}

bool osFileStatus(const char* utf8Path, long long* size, int64_t* modified) {
  struct stat st;
  // stat follows symbolic links, so the answer describes the file a link names. Either result
  // pointer may be null.
  if (!utf8Path || tooLong(utf8Path) || stat(utf8Path, &st) != 0) return false;
  if (size) *size = (long long)st.st_size;
  if (modified) *modified = (int64_t)st.st_mtime;
  return true;
}

bool osFileStamp(const char* utf8Path, long long* size, long long* modified) {
  struct stat st;
  // Type, size and time come from one stat, so they describe the same moment. The time is counted
  // in nanoseconds: 5 s and 20 ns gives 5000000020.
  if (!utf8Path || tooLong(utf8Path) || stat(utf8Path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = (long long)st.st_size;
  *modified = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

bool osSetFileModified(const char* utf8Path, int64_t seconds) {
  if (!utf8Path || tooLong(utf8Path)) return false;
  struct stat st;
  if (stat(utf8Path, &st) != 0) return false;
  struct timeval times[2];
  // utimes sets both times, so the old access time is handed back, cut to whole seconds.
  times[0].tv_sec = st.st_atime;
  times[0].tv_usec = 0;
  times[1].tv_sec = (time_t)seconds;
  times[1].tv_usec = 0;
  return utimes(utf8Path, times) == 0;
}

bool osReplaceFile(const char* fromPath, const char* toPath) {
  // rename replaces the target in one step, so other processes see either the old file or the new
  // one; it fails across file systems.
  return fromPath && toPath && !tooLong(fromPath) && !tooLong(toPath) && rename(fromPath, toPath) == 0;
}

namespace {

// The process's file creation mask, read without changing it (umask() sets it, and another
// thread may be creating files meanwhile).
mode_t processUmask() {
  FILE* f = fopen("/proc/self/status", "r");
  // This common mask is the answer when the status file or its Umask line is missing.
  mode_t mask = 022;
  if (!f) return mask;
  char line[256];
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, "Umask:", 6) == 0) {
      // The digits are octal: "0022" gives 022, and a new file then gets 0666 & ~022 = 0644.
      mask = (mode_t)strtoul(line + 6, nullptr, 8) & 0777;
      break;
    }
  }
  fclose(f);
  return mask;
}

}  // namespace

bool osTakeFileMode(FILE* file, const char* utf8Path) {
  if (!file || !utf8Path || tooLong(utf8Path)) return false;
  struct stat st;
  // 07777 keeps the permission, set-id and sticky bits and drops the file type.
  mode_t mode = stat(utf8Path, &st) == 0 ? st.st_mode & 07777 : 0666 & ~processUmask();
  return fchmod(fileno(file), mode) == 0;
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
  // Reading the first entry here gives every listing handed out a current name; osDirClose frees
  // both parts on failure.
  if (!osDirAdvance(e)) {
    osDirClose(e);
    return nullptr;
  }
  return e;
}

const char* osDirCurrentName(const OsDirEnum* dir) { return dir->name.c_str(); }

bool osDirAdvance(OsDirEnum* dir) {
  struct dirent* ent = readdir(dir->dir);
  if (!ent) return false;
  // Copied because the next readdir may overwrite the entry.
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
  // Inode numbers are unique only within one device, so both must match.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool osLinkTarget(const char* utf8Path, char* out, int size) {
  if (!utf8Path || !out || size < 1 || tooLong(utf8Path)) return false;
  struct stat st;
  // lstat examines the link itself, where stat would report its target.
  if (lstat(utf8Path, &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  // With a null buffer realpath allocates the result, which is freed below. It fails when the
  // link's target does not exist.
  char* resolved = realpath(utf8Path, nullptr);
  if (!resolved) return false;
  bool fits = strlen(resolved) < (size_t)size;
  if (fits) strcpy(out, resolved);
  free(resolved);
  return fits;
}

bool osCopyFileBytes(FILE* from, long long offset, FILE* to, long long count, int* error) {
  *error = 0;
  if (!from || !to || offset < 0 || count < 0) {
    *error = EINVAL;
    return false;
  }
  // The copy bypasses to's stdio buffer, so bytes still waiting there must reach the file first,
  // or they would land after the copied ones.
  if (!osWriteAllowed() || fflush(to) != 0) {
    *error = errno ? errno : EIO;
    return false;
  }
  int in = fileno(from), out = fileno(to);
  off_t position = (off_t)offset;
  long long left = count;
  // The switch to the buffer can come in the middle of a copy: position and left count only
  // finished rounds, so the other method carries on from there.
  bool inKernel = true;
  std::vector<char> buffer;
  while (left > 0) {
    size_t want = left > (1LL << 30) ? (size_t)1 << 30 : (size_t)left;
    ssize_t done;
    if (inKernel) {
      errno = 0;
      // The call advances position through the pointer; the null output offset makes it write at
      // out's own position and advance that.
      done = copy_file_range(in, &position, out, nullptr, want, 0);
      if (done < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        inKernel = false;  // another file system or an older system: copy through a buffer
        continue;
      }
    } else {
      if (buffer.empty()) buffer.resize(1 << 20);
      if (want > buffer.size()) want = buffer.size();
      done = pread(in, buffer.data(), want, position);
      // write may take only part of the block, so the rest is offered again until all of it is
      // out.
      for (ssize_t written = 0; done > 0 && written < done;) {
        ssize_t n = write(out, buffer.data() + written, (size_t)(done - written));
        if (n <= 0) {
          done = -1;
          break;
        }
        written += n;
      }
      if (done > 0) position += done;
    }
    // Zero means that from ended before count bytes were copied.
    if (done <= 0) {
      *error = done < 0 && errno ? errno : EIO;
      return false;
    }
    left -= done;
  }
  // stdio has not seen the bytes written through the descriptor; the seek brings the stream's
  // position in line with the file.
  if (fseeko(to, 0, SEEK_END) != 0) {
    *error = errno ? errno : EIO;
    return false;
  }
  return true;
}

/*
 * Maps a whole regular file read-only and hands the mapping to a MappedFile, whose destructor
 * unmaps it.
 */
#include "platform/os/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

MappedFile* MappedFile::open(const char* utf8Path) {
  if (!utf8Path) return nullptr;
  int fd = ::open(utf8Path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  void* view = MAP_FAILED;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    view = mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
  }
  // The mapping outlives its descriptor, so this one close serves success and failure alike.
  close(fd);
  if (view == MAP_FAILED) return nullptr;
  MappedFile* file = new (std::nothrow) MappedFile((const unsigned char*)view, (size_t)st.st_size);
  // Without an object to own it, the view would stay mapped.
  if (!file) munmap(view, (size_t)st.st_size);
  return file;
}

MappedFile::~MappedFile() { munmap((void*)bytes, length); }

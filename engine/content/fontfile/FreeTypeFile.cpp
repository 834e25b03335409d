#include "engine/content/fontfile/FreeTypeFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/base/EngineFiles.h"

namespace {
// FreeType asks a face's file for a few bytes at a time from places all over it (a glyph's
// offset, then its outline, then the subroutines it calls): each read straight from the file
// was a seek and a read of the C library's whole buffer, some 3,000 calls to the system for a
// page of a CJK collection. The stream keeps the last few blocks it read instead; reads of a
// block or more (whole tables) go to the file directly. The blocks are taken when first
// needed, so a face that FreeType reads whole at once holds none.
const unsigned long blockSize = 4096;
const int blockCount = 8;

struct FontFileStream {
  FILE* file = nullptr;
  unsigned long size = 0;
  unsigned long clock = 0;
  struct Block {
    unsigned long start = 0, length = 0, used = 0;
    unsigned char* bytes = nullptr;
  } blocks[blockCount];

  ~FontFileStream() {
    for (Block& b : blocks) free(b.bytes);
    if (file) fclose(file);
  }

  unsigned long readFile(unsigned long offset, unsigned char* to, unsigned long count) {
    if (offset > 0x7FFFFFFFUL || fseek(file, (long)offset, SEEK_SET) != 0) return 0;
    return (unsigned long)fread(to, 1, count, file);
  }

  // The block holding offset, read when no kept block holds it; null when it cannot be read.
  Block* blockAt(unsigned long offset) {
    const unsigned long start = offset - offset % blockSize;
    Block* oldest = &blocks[0];
    for (Block& b : blocks) {
      if (b.bytes && b.start == start && b.length) {
        b.used = ++clock;
        return &b;
      }
      if (!b.bytes || b.used < oldest->used) oldest = &b;
    }
    if (!oldest->bytes && !(oldest->bytes = (unsigned char*)malloc(blockSize))) return nullptr;
    const unsigned long want = size - start < blockSize ? size - start : blockSize;
    oldest->start = start;
    oldest->length = readFile(start, oldest->bytes, want);
    oldest->used = ++clock;
    return oldest->length ? oldest : nullptr;
  }
};

unsigned long readStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  auto* s = (FontFileStream*)stream->descriptor.pointer;
  if (count == 0) return offset <= s->size ? 0 : 1;  // a seek: 0 means success
  if (offset >= s->size) return 0;
  if (count > s->size - offset) count = s->size - offset;
  if (count >= blockSize) return s->readFile(offset, buffer, count);
  unsigned long done = 0;
  while (done < count) {
    const unsigned long at = offset + done;
    FontFileStream::Block* b = s->blockAt(at);
    if (!b || b->length <= at - b->start) break;
    unsigned long n = b->length - (at - b->start);
    if (n > count - done) n = count - done;
    memcpy(buffer + done, b->bytes + (at - b->start), n);
    done += n;
  }
  return done;
}

void closeStream(FT_Stream stream) {
  delete (FontFileStream*)stream->descriptor.pointer;
  free(stream);
}
}  // namespace

FT_Error openFreeTypeFace(FT_Library library, const char* path, FT_Long faceIndex, FT_Face* face) {
  *face = nullptr;
  // A face reads its file through reads, not a view of it: a view keeps every page it touches
  // (and the pages the system maps around each) counted against the process, megabytes for a
  // CJK collection of which a page draws a few hundred glyphs.
  FILE* file = openFileUtf8(path, "rb");
  if (!file) return FT_Err_Cannot_Open_Resource;
  // The stream keeps its own blocks: the C library's buffer would only copy them twice.
  setvbuf(file, nullptr, _IONBF, 0);
  long size = -1;
  if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
  if (size <= 0 || fseek(file, 0, SEEK_SET) != 0) {
    fclose(file);
    return FT_Err_Cannot_Open_Stream;
  }
  FontFileStream* source = new (std::nothrow) FontFileStream;
  FT_Stream stream = (FT_Stream)calloc(1, sizeof(FT_StreamRec));
  if (!stream || !source) {
    free(stream);
    delete source;
    fclose(file);
    return FT_Err_Out_Of_Memory;
  }
  source->file = file;
  source->size = (unsigned long)size;
  stream->size = (unsigned long)size;
  stream->descriptor.pointer = source;
  stream->read = readStream;
  stream->close = closeStream;
  FT_Open_Args args = {};
  args.flags = FT_OPEN_STREAM;
  args.stream = stream;
  // FreeType closes the stream itself, also when the open fails.
  return FT_Open_Face(library, &args, faceIndex, face);
}

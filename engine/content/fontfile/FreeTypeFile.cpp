#include "engine/content/fontfile/FreeTypeFile.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/base/EngineFiles.h"

namespace {
unsigned long readStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  FILE* file = (FILE*)stream->descriptor.pointer;
  bool seeked = offset <= 0x7FFFFFFFUL && fseek(file, (long)offset, SEEK_SET) == 0;
  if (count == 0) return seeked ? 0 : 1;  // a seek: 0 means success
  if (!seeked) return 0;
  return (unsigned long)fread(buffer, 1, count, file);
}

void closeStream(FT_Stream stream) {
  fclose((FILE*)stream->descriptor.pointer);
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
  long size = -1;
  if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
  if (size <= 0 || fseek(file, 0, SEEK_SET) != 0) {
    fclose(file);
    return FT_Err_Cannot_Open_Stream;
  }
  FT_Stream stream = (FT_Stream)calloc(1, sizeof(FT_StreamRec));
  if (!stream) {
    fclose(file);
    return FT_Err_Out_Of_Memory;
  }
  stream->size = (unsigned long)size;
  stream->descriptor.pointer = file;
  stream->read = readStream;
  stream->close = closeStream;
  FT_Open_Args args = {};
  args.flags = FT_OPEN_STREAM;
  args.stream = stream;
  // FreeType closes the stream itself, also when the open fails.
  return FT_Open_Face(library, &args, faceIndex, face);
}

#include "engine/content/fontfile/FreeTypeFile.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/base/EngineFiles.h"
#include "platform/os/MappedFile.h"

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

void unmapFace(void* object) { delete (MappedFile*)((FT_Face)object)->generic.data; }
}  // namespace

FT_Error openFreeTypeFace(FT_Library library, const char* path, FT_Long faceIndex, FT_Face* face) {
  *face = nullptr;
  // A face reads scattered pieces of its file (a CJK collection's glyphs lie megabytes
  // apart): from a view of the file they cost no seek, read or copy each. The view goes with
  // the face.
  if (MappedFile* mapped = MappedFile::open(path)) {
    FT_Open_Args args = {};
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = mapped->data();
    args.memory_size = (FT_Long)mapped->size();
    FT_Error error = mapped->size() <= 0x7FFFFFFFUL ? FT_Open_Face(library, &args, faceIndex, face)
                                                    : FT_Err_Cannot_Open_Stream;
    if (error != 0) {
      delete mapped;
      return error;
    }
    (*face)->generic.data = mapped;
    (*face)->generic.finalizer = unmapFace;
    return 0;
  }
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

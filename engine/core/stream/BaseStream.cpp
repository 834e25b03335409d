#include "engine/core/stream/BaseStream.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/Memory.h"
#include "platform/os/ExclusiveFile.h"
#include "platform/os/File.h"

namespace {
const int saveChunkSize = 40960;

// A write that fell short without a system error (the write seam's test hook) still records
// one, so that the caller can tell the user why.
void noteWriteError() {
  const int error = osLastSystemError();
  lastFileError = error ? error : 5;
}

// Copies count bytes of stream (every byte when count < 1) into file. False when the stream
// ends before count bytes or a write falls short.
bool copyStreamToFile(Stream* stream, int count, FILE* file, char* buffer) {
  bool ok = true;
  stream->reset();
  if (count < 1) {
    for (;;) {
      int got = stream->readBlock(buffer, saveChunkSize);
      if (got <= 0) break;
      if ((int)osWriteFile(file, buffer, got) != got) {
        noteWriteError();
        ok = false;
        break;
      }
    }
  } else {
    int left = count;
    while (left > 0) {
      int want = left < saveChunkSize ? left : saveChunkSize;
      int got = stream->readBlock(buffer, want);
      if (got > 0 && (int)osWriteFile(file, buffer, got) != got) {
        noteWriteError();
        ok = false;
        break;
      }
      if (got < want) {
        ok = false;
        break;
      }
      left -= got;
    }
  }
  stream->close();
  return ok;
}
}  // namespace

BaseStream::BaseStream(PdfObject* dict) {
  if (dict) {
    this->dict = *dict;  // moved: the caller's object no longer owns the payload
    dict->type = pdfNone;
  } else {
    this->dict.makeNull();
  }
}

BaseStream::~BaseStream() { dict.release(); }

BaseStream* BaseStream::getBaseStream() { return this; }

PdfDict* BaseStream::getDictionary() { return dict.isDict() ? dict.getDict() : nullptr; }

ByteString* BaseStream::getFileName() { return nullptr; }

bool BaseStream::hasFileName() { return false; }

bool BaseStream::rewriteFileRange(int offset, Stream* update) { return false; }

bool BaseStream::copyHeadToFile(int count, FILE* out) {
  if (count <= 0) return true;
  BaseStream* head = makeSubStream(0, true, count, nullptr);
  if (!head) return false;
  char* buffer = (char*)memAlloc(saveChunkSize);
  bool ok = true;
  int left = count;
  head->reset();
  while (ok && left > 0) {
    int got = head->readBlock(buffer, left < saveChunkSize ? left : saveChunkSize);
    if (got <= 0) {
      lastFileError = 5;  // the data ends before count: the file was cut while it was open
      ok = false;
    } else if ((int)osWriteFile(out, buffer, (size_t)got) != got) {
      lastFileError = osLastSystemError() ? osLastSystemError() : 5;
      ok = false;
    }
    left -= got;
  }
  head->close();
  free(buffer);
  delete head;
  return ok;
}

// Writes beside the target and replaces it only once everything was written, so that a
// failed save leaves the previous file (which may be this stream's own) as it was.
bool BaseStream::saveToFile(ByteString* path, int count, Stream* second) {
  ByteString* temp = nullptr;
  FILE* file = createFileBeside(path->data, this, &temp);
  if (!file) return false;
  char* buffer = (char*)memAlloc(saveChunkSize);
  bool ok = copyStreamToFile(this, count, file, buffer);
  if (ok && second) ok = copyStreamToFile(second, 0, file, buffer);
  free(buffer);
  if (fclose(file) != 0 && ok) {
    lastFileError = osLastSystemError();
    ok = false;
  }
  return finishFileBeside(temp, path->data, ok);
}

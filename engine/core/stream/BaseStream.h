#pragma once
#include <cstdio>

#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"

// A stream over raw bytes (a file, memory, a block cache) together with its stream dictionary.
class BaseStream : public Stream {
public:
  // The dictionary is taken over (moved, not copied); null or none means no dictionary.
  explicit BaseStream(PdfObject* dict);
  ~BaseStream() override;

  BaseStream* getBaseStream() override;
  PdfDict* getDictionary() override;

  // A new base stream over the bytes from start (at most length of them when limited) that
  // takes the dictionary over.
  virtual BaseStream* makeSubStream(int start, bool limited, int length, PdfObject* dict) = 0;
  virtual ByteString* getFileName();
  virtual int getStart() = 0;
  virtual void moveStart(int delta) = 0;
  // True when rewriteFileRange can write back into the underlying file.
  virtual bool hasFileName();
  virtual bool rewriteFileRange(int offset, Stream* update);
  // Writes the first count bytes of this stream (all of them when count < 1), then the whole of
  // second when given, into a new file at the UTF-8 path. False on any failure.
  virtual bool saveToFile(ByteString* path, int count, Stream* second);
  // Writes the first count bytes of the underlying data (from its very start, whatever this
  // stream's window) to the end of an open file. False, with lastFileError set, when fewer
  // went out. A file on disk is copied by the system without passing through the program.
  virtual bool copyHeadToFile(int count, FILE* out);

protected:
  PdfObject dict;
};

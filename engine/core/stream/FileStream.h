#pragma once
#include <cstdio>

#include "engine/core/stream/BaseStream.h"

class SharedFile;

// A base stream over a file on disk, read through a window of up to 4096 bytes. All FileStreams of one
// file (clones and sub-streams on any thread) share one SharedFile record.
class FileStream : public BaseStream {
public:
  static const int bufferSize = 4096;
  static const int firstFillSize = 512;

  // The stream of a whole opened document: path (UTF-8, taken over) allows write-back and the
  // last stream closes the file. The stream starts at offset 0, unlimited.
  FileStream(FILE* file, ByteString* path, int start, bool limited, int length, PdfObject* dict);
  // The same without a path: the caller keeps and closes the file.
  FileStream(FILE* file, int start, bool limited, int length, PdfObject* dict);
  // A clone or sub-stream on an existing record, positioned at start.
  FileStream(SharedFile* shared, int start, bool limited, int length, PdfObject* dict);
  ~FileStream() override;

  Stream* clone() override;
  int getStreamKind() override;
  bool isEmbedded() override;
  void reset() override;
  int readChar() override;
  int peekChar() override;
  int readBlock(char* buffer, int n) override;
  int bufferedBytes(const unsigned char** at) override;
  void consumeBuffered(int n) override;
  int getPos() override;
  void setPos(int position, int direction = 0) override;
  int getLength() override;
  BaseStream* makeSubStream(int start, bool limited, int length, PdfObject* dict) override;
  ByteString* getFileName() override;
  int getStart() override;
  void moveStart(int delta) override;
  bool hasFileName() override;
  bool rewriteFileRange(int offset, Stream* update) override;
  bool copyHeadToFile(int count, FILE* out) override;

  // Switches every stream of the record to another file (a copy saved under a new name).
  void replaceFile(FILE* file, ByteString* path);

private:
  bool fillBuffer();

  SharedFile* shared;
  int start;
  bool limited;
  int length;
  // Most streams read one small object: their first fill lands in the stream itself, and the
  // whole window is allocated only when a later fill needs it.
  char firstBuffer[firstFillSize];
  char* buffer = firstBuffer;
  int bufferCapacity = firstFillSize;
  char* bufferPtr;
  char* bufferEnd;
  int bufferPos;
};

#pragma once
#include "engine/core/objects/PdfObject.h"

class ByteString;

// The file behind a media action or a file attachment: an embedded stream and/or a file name,
// with what the file specification says about it. Usable when it has either.
class MultimediaFile {
public:
  // fileSpec: a stream, a file specification dictionary or a string; contentType (may be
  // null) is taken over; ref (may be null): the unresolved entry, which gives refNum, refGen.
  MultimediaFile(PdfObject* fileSpec, ByteString* contentType, const PdfObject* ref);
  ~MultimediaFile();
  MultimediaFile(const MultimediaFile&) = delete;
  MultimediaFile& operator=(const MultimediaFile&) = delete;

  bool isOk() const { return stream.isStream() || fileName; }
  bool hasEmbeddedStream() const { return stream.isStream(); }
  // Replaces the content type (taken over; may be null).
  void setContentType(ByteString* type);
  // Replaces the embedded stream (the old one is released; the object is moved in).
  void setStream(PdfObject* newStream);

  int getRefNum() const { return refNum; }
  int getRefGen() const { return refGen; }
  PdfObject* getStream() { return &stream; }
  ByteString* getFileName() const { return fileName; }
  ByteString* getContentType() const { return contentType; }
  ByteString* getDescription() const { return description; }
  ByteString* getCreationDate() const { return creationDate; }
  ByteString* getModDate() const { return modDate; }
  int getSize() const { return size; }

private:
  int refNum, refGen;
  PdfObject stream;
  ByteString* fileName;
  ByteString* contentType;
  ByteString* description;
  ByteString* creationDate;
  ByteString* modDate;
  int size;

  void readParams(PdfObject* streamObj);
};

#pragma once

class ByteString;
class MultimediaFile;
class PdfObject;

// A media clip data dictionary (S MCD): the file with its content type, a name and the
// temporary-file policy of the players.
class MediaClipData {
public:
  // dict: the dictionary (resolved); ref: the unresolved entry (gives refNum, refGen).
  MediaClipData(PdfObject* dict, const PdfObject* ref);
  virtual ~MediaClipData();
  MediaClipData(const MediaClipData&) = delete;
  MediaClipData& operator=(const MediaClipData&) = delete;

  virtual bool isOk() const;

  int refNum, refGen;
  MultimediaFile* file;  // owned, may be null
  ByteString* name;
  ByteString* tempFilePolicy;
};

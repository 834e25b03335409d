// Files attached to a document: the catalog's "Names" / "EmbeddedFiles" name tree read by
// position (name, description, dates, size, the file's stream), and new embedded-file
// streams with the Filespec dictionaries that refer to them.
#pragma once

class ByteString;
class CEncoder;
class PdfDocument;
class PdfObject;
class XPDObj;
class XPDUpdater;
class XTavroWriter;

// The attachments of the document, read through its writer's document so that edits the
// writer holds are seen. Entries count from 0 in tree order. A plain record; it owns nothing.
struct EmbeddedFileList {
  PdfDocument* doc = nullptr;
  XPDUpdater* updater = nullptr;
  XTavroWriter* writer = nullptr;

  int getCount();
  // New strings, or null when the entry or its item is missing.
  ByteString* getName(int i);
  ByteString* getDescription(int i);
  ByteString* getCreationDate(int i);
  ByteString* getModDate(int i);
  // "Params" "Size" when it is 1 or more, else the number of bytes the stream decodes to; 0
  // when there is no such entry.
  int getSize(int i);
  // 1 and a copy of the embedded-file stream in out; 0 otherwise.
  int getFileStream(int i, PdfObject* out);
  // Searches node (the tree's root when node is none or null) for entry i, counting pairs
  // with a string key in counter. Found: value receives the pair's value as stored and node
  // the leaf that holds it.
  bool findEntry(int* counter, int i, PdfObject* value, PdfObject* node);
};

// Writes embedded-file streams through the update layer. A plain record; it owns nothing.
struct EmbeddedFileWriter {
  PdfDocument* doc = nullptr;
  XPDUpdater* updater = nullptr;

  // An opened chain into which the file's bytes go (Flate-compressed), or null. The caller
  // finishes it with the update layer and hands the stream to a new writer object. Dates are
  // left out when null or empty.
  CEncoder* writeEmbeddedFile(int size, const char* creationDate, const char* modDate);
};

// A new writer object holding a Filespec dictionary of embeddedFile. fileName goes out as a
// byte string, unicodeName as UTF-16BE text; an empty description is not written.
XPDObj* addFileSpec(XTavroWriter* writer, const char* fileName, const wchar_t* unicodeName,
                    const wchar_t* description, XPDObj* embeddedFile);

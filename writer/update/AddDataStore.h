#pragma once

class CEncoder;
class CachedBlockStream;
class PdfDocument;
class PdfObject;
class XPDUpdater;
class XTavroWriter;

// The document's private data stream, the catalog's "AddData": Flate over AES-128-ECB of the
// content under a key derived from a random identifier ("DID") kept in the stream's
// dictionary. Written through the update layer and the writer, read back from either the
// held value or the file. A plain record for one operation; it owns nothing.
struct AddDataStore {
  PdfDocument* doc = nullptr;
  XPDUpdater* updater = nullptr;
  XTavroWriter* writer = nullptr;

  void reset();
  // An opened chain to write the new contents into, or null.
  CEncoder* beginWrite();
  // Finishes the chain and stores its stream as the catalog's "AddData"; 1 when stored. A
  // failed chain answers 0 and keeps the existing entry.
  int commitWrite(CEncoder* chain);
  // A new temporary stream of the plain contents at position 0, or null (none, or it does
  // not decode); the caller deletes it.
  CachedBlockStream* openRead();
  // The plain contents of an AddData value into target; the bytes processed, 0 on failure.
  int decode(const PdfObject* value, CachedBlockStream* target);
};

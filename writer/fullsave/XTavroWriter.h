#pragma once
#include <cstdio>
#include <unordered_map>

#include "engine/core/base/PtrList.h"
#include "engine/core/parser/XRefWriterOverlay.h"

class ByteString;
class PdfDocument;
class PdfObject;
class Stream;
class StringHashMap;
class XBuffer;
class XPDEncrypt;
class XPDObj;

// Result codes of the writers.
enum XTavroWriterResult {
  xtwOk = 0,
  xtwCannotCreate = 1,       // the output file cannot be made
  xtwNotUsable = 3,          // the document's ok flag is 0
  xtwEncryption = 4,         // a file key that cannot be carried over (empty or over 32 bytes)
  xtwWriteFailed = 10,       // a write to the output fell short
  xtwObjectOverBudget = 11,  // an object could not be read within the document's parse budget
  xtwNoObjectNumber = 12,    // an update's new objects would pass the largest object number
  xtwNoDocument = 18,
  xtwCancelled = 300  // the output buffer's progress hook asked to stop
};

// Holds writer objects for one document and writes them as a complete file: header, every
// object plainly, a classic cross-reference table and the trailer. While it is the overlay
// of the document's table, fetches of the objects it holds answer their edited values.
class XTavroWriter : public XRefWriterOverlay {
public:
  XTavroWriter();
  ~XTavroWriter() override;
  XTavroWriter(const XTavroWriter&) = delete;
  XTavroWriter& operator=(const XTavroWriter&) = delete;

  virtual void renumber();
  virtual void sortObjects();
  virtual int save();
  virtual int open(PdfDocument* document);
  virtual PdfDocument* detachDocument();
  virtual int collectObjects();
  virtual int writeHeader();
  virtual int writeBody(int* xrefStart);
  virtual int writeXRefTable();
  virtual int writeTrailer(int xrefStart);
  virtual XPDObj* getObjectForRef(const PdfObject* v);
  virtual XPDObj* getObject(int num, int gen);
  virtual XPDObj* newObject();
  virtual int removeObject(const PdfObject* v);
  virtual int removeObject(int num, int gen);

  void clear();
  void addObject(XPDObj* object);
  void removeObjectEntry(XPDObj* object);
  XPDObj* findObject(int num, int gen, PdfDocument* document, bool anyState);
  void setInfoRef(XPDObj* object);
  // Gives a held object another source identity (a document's object, or with a null document
  // a new object's number), keeping the lookups right.
  void reidentify(XPDObj* object, int num, int gen, PdfDocument* document);
  void setOutput(XBuffer* buffer);
  // A full save into a temporary file beside path, which replaces path only when the whole
  // save succeeded; otherwise path is left as it was and the temporary file removed.
  int writeToFile(const char* path);
  void setTempPath(const char* path);
  // A new string.
  ByteString* getTempPath();
  void resetWalkMarks();

  // The table's overlay.
  void fetchHeldObject(int num, int gen, PdfObject* out) override;
  void makeHeldRef(int num, int gen, PdfObject* out) override;
  bool isObjectFree(int num, int gen) override;

  // The stream hook: source's encrypted bytes, or null. They are the source's own bytes in the
  // document's file when its key is the output object's key, else a temporary, enciphered
  // stream made from the decrypted data.
  Stream* makeEncryptedTempStream(Stream* source, int num, int gen);

  PdfDocument* doc = nullptr;
  double pdfVersion = 0;
  XBuffer* out = nullptr;
  PtrList objects;
  int count = 0;
  int xrefOffset = 0;
  StringHashMap* trailerRefs = nullptr;
  ByteString* id1 = nullptr;
  ByteString* id2 = nullptr;
  ByteString* tempPath = nullptr;
  XPDEncrypt* encrypt = nullptr;
  int nextNewNumber = 0;

protected:
  void readTrailerId();
  // The source trailer's entries but those a section writes itself and those the writer
  // registered (trailerRefs, written after them), then the identifiers. A reference to an
  // object the writer holds goes out while that object is live; one to an object it does not
  // hold only with unheldRefs (an update keeps what it does not touch).
  void writeTrailerEntries(bool unheldRefs);
  void installHooks();
  // Held objects by where they come from, so that a fetch through the overlay finds its
  // object in constant time however many are held: the document's by (number, generation),
  // new ones by their provisional number.
  std::unordered_map<long long, XPDObj*> sourceIndex;
  std::unordered_map<int, XPDObj*> newIndex;
  void indexObject(XPDObj* object);
  void unindexObject(XPDObj* object);
  int indexOf(XPDObj* object) const;
};

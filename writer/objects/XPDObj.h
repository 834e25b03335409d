#pragma once
#include <climits>

class PdfDocument;
class PdfObject;
class XBuffer;
class CrossRefTable;
class Stream;

// The life of a writer object.
enum XPDObjState {
  xpdObjDeleted = -1,   // removed: written as a free entry or left out
  xpdObjUnchanged = 0,  // a source object carried as it is
  xpdObjHeld = 1,       // a source object fetched for editing; its value is the edited one
  xpdObjNew = 2         // made by the writer; numbered after the source objects
};

// The output's error code when an object the writer must copy could not be read within the
// document's parse budget: the save fails rather than write it as null.
const int xpdObjErrorOverBudget = 11;

enum XPDObjFlags {
  xpdObjNotPackable = 0x10,
  xpdObjInObjectStream = 0x20,
  xpdObjObjectStream = 0x40,  // an object stream the writer made itself
  xpdObjIsStream = 0x90,
  xpdObjVisited = 0x10000,
  xpdObjNotInUse = 0x80000,  // the source entry is free, or an object stream of the source
  // Written exactly as the source has it, its strings and streams never passed to the
  // encryption hooks: the encryption dictionary that the output keeps.
  xpdObjWriteInClear = 0x100000
};

// One indirect object as a writer holds it: its output number, where it comes from in the
// source document, its state and its value. A null value means: write the source object.
class XPDObj {
public:
  XPDObj();
  virtual ~XPDObj();
  XPDObj(const XPDObj&) = delete;
  XPDObj& operator=(const XPDObj&) = delete;

  // Reads generation and offset of the source entry; with fetch also the source value.
  virtual void load(bool fetch);
  // The object line, the value and "endobj"; nothing for a null buffer.
  virtual void write(XBuffer* buffer);

  // Takes the value over (the caller's object is left empty and must not be released); null
  // drops the value.
  void setValue(PdfObject* v);
  void markHeld();
  void markOriginalDeleted();
  // Serialises one value by the writers' rules.
  void writeValue(XBuffer* buffer, const PdfObject* v, bool leadingSpace);

  CrossRefTable* getTable() const;

  int num = 0;
  int gen = 0;
  int origNum = 0;
  int origGen = 0;
  int state = xpdObjNew;
  int offset = 0;
  int flags = 0;
  PdfDocument* doc = nullptr;
  XBuffer* rawData = nullptr;
  PdfObject* value = nullptr;

private:
  void writeString(XBuffer* buffer, const char* bytes, int length);
  void writeRef(XBuffer* buffer, int refNum, int refGen);
  void writeDictEntries(XBuffer* buffer, const PdfObject* dict, bool isStreamDict);
  bool skipDictValue(const PdfObject* v) const;
  void writeStream(XBuffer* buffer, const PdfObject* v);
  void writeObjectBody(XBuffer* buffer, const PdfObject* v);
};

// The writers' text of a real: the fewest decimals from five to twelve that read back as the
// value (so a value read from a file keeps every digit it had), with trailing zeros cut (one
// kept after the point); "0.0" for values nearer zero than the smallest normal float, clamped
// to the float range. A value of more digits gets five decimals, or, when those change it by
// more than 1e-5 of its magnitude (the power of ten at or above it), the fewest digits that
// read back as the same float. Never an exponent. out holds at least 96 bytes.
void formatWriterReal(double value, char* out);
// "/" is not included: the name's bytes with everything outside "!".."~" and the delimiters
// written "#XX".
void appendWriterName(XBuffer* buffer, const char* name);
// The stream below the decoding filters: the source's bytes, decrypted when the document is
// encrypted but still encoded.
Stream* undecodedSource(Stream* s);

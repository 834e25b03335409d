#pragma once
#include <vector>

#include "writer/fullsave/XTavroWriter.h"

// Writes an incremental update: the objects changed, added or deleted since the document was
// opened, a cross-reference section for exactly those and a trailer whose Prev points at the
// source's last section. Appended to the source's bytes it gives the new file. The section is
// a cross-reference stream when the source has one, else a classic table; no object streams.
// A source whose table had to be rebuilt has no chain to point back at: its update lists every
// object of the table and has no Prev.
class XTavroIncrementalWriter : public XTavroWriter {
public:
  // base: the source file's length, where the update goes; 0 or less means the whole source
  // is copied into the output first.
  explicit XTavroIncrementalWriter(int baseA = 0) : base(baseA) {}

  int save() override;
  int collectObjects() override;
  int writeBody(int* xrefStart) override;
  int writeXRefTable() override;
  int writeTrailer(int xrefStart) override;
  XPDObj* getObject(int num, int gen) override;
  int removeObject(const PdfObject* v) override;
  int removeObject(int num, int gen) override;
  virtual int copySource();

  // The held objects the update writes or lists as free.
  int countChangedObjects();

  // The highest object number the source holds, lists in its table or names anywhere the
  // document's parser has been (references to missing objects, past the table, in the
  // trailer) or in its trailer's Size: new objects are numbered after it, so that none takes a
  // number a reference already names.
  int highestNamedNumber();

  int base = 0;
  int sourceCount = 0;

private:
  struct Listed {
    int num;
    int type;         // 0 free, 1 in the file, 2 in an object stream
    long long field;  // offset, next free number, or object stream number
    int gen;          // generation, or index in the object stream
  };
  bool isListed(const XPDObj* o) const;
  // A deleted object that the source kept in an object stream: written as a null object.
  bool deletedFromObjectStream(const XPDObj* o) const;
  // Offsets in the output become file offsets (relative to the data start) by this shift.
  int offsetShift() const;
  bool listsWholeTable() const;
  bool usesXRefStream() const;
  void collectListed(std::vector<Listed>* listed, XPDObj* xrefObject);
};

#pragma once
class PdfObject;

// What a writer that holds edited objects of a document answers to the document's table while
// it is the table's overlay, so that every reader sees an edit at once. A negative generation
// names a new object by its provisional number (beyond the table); a non-negative one an
// object of the document. The writer layer fills it in.
class XRefWriterOverlay {
public:
  virtual ~XRefWriterOverlay() = default;
  // out = the value of the held, live object (num, gen), or a null object.
  virtual void fetchHeldObject(int num, int gen, PdfObject* out) = 0;
  // out = a value naming the held, live object (num, gen), or a null object.
  virtual void makeHeldRef(int num, int gen, PdfObject* out) = 0;
  // Whether (num, gen) names no live object.
  virtual bool isObjectFree(int num, int gen) = 0;
};

// Writes Forms Data Format files: the form-field values and markup annotations of a document,
// for another copy of it (or another program) to take in. The writer opens a fixed FDF
// skeleton, takes over its objects, lets its callers add field values and annotation
// dictionaries to the skeleton's FDF dictionary, and writes the result without a
// cross-reference section.
#pragma once
#include <string>
#include <vector>

#include "writer/objects/XPDObj.h"

class ByteString;
class FdfDocument;
class PdfDict;
class PdfObject;
class XBuffer;

// The catalog of an FDF file: its FDF dictionary goes out with the writer's own ID pair in
// place of any "ID" it holds.
class XPDObjFDFCatalog : public XPDObj {
public:
  ~XPDObjFDFCatalog() override;
  void write(XBuffer* buffer) override;

  ByteString* id1 = nullptr;
  ByteString* id2 = nullptr;
};

class XQzFDFWriter {
public:
  // tempPath: the directory of the skeleton table's temporary files (null or empty: the
  // engine's default). Callers check that document is set and ok before using the writer.
  explicit XQzFDFWriter(const char* tempPathA);
  virtual ~XQzFDFWriter();
  XQzFDFWriter(const XQzFDFWriter&) = delete;
  XQzFDFWriter& operator=(const XQzFDFWriter&) = delete;

  virtual void renumber();
  virtual int save();
  // 18 for a null document, 3 for one that is not ok, else collectObjects.
  virtual int open(FdfDocument* documentA);
  virtual FdfDocument* detachDocument();
  virtual int collectObjects();
  virtual int writeHeader();
  virtual int writeBody(int* endPosition);
  virtual int writeXRef();
  virtual int writeTrailer();
  virtual XPDObj* newObject();

  int openSkeleton(int length);
  // A new string: the temporary path given, else the document table's, else the engine's.
  ByteString* getTempPath();
  // 1 when the file cannot be made, 10 when writing it failed, else 0. The file is written
  // beside path and replaces it only when complete, so a failed export leaves an existing
  // file as it was.
  int saveAs(const char* path);
  void setId1(const char* text);
  void setId2(const char* text);
  // The catalog's "FDF" dictionary (made when it is not one), or null without a catalog.
  PdfDict* getFdfDict();
  void setFile(const wchar_t* fileName);
  // Finds or makes the field of a dotted name and sets its "V"; 1 when set. A text value is a
  // string, a check box's or radio button's state a name (null or empty: /Off), the choices
  // of a list with several selected an array of strings.
  int setFieldValue(const wchar_t* name, const wchar_t* value);
  int setFieldState(const wchar_t* name, const char* state);
  int setFieldChoices(const wchar_t* name, const std::vector<std::wstring>& choices);
  // Takes dict over as a new object listed under "Annots"; the object, or null.
  XPDObj* addAnnot(PdfObject* dict);
  void clear();

  // The skeleton every writer starts from.
  static const char skeleton[];
  static const int skeletonLength = 87;
  // Dotted names deeper than this are refused: no form nests its fields that far.
  static const int maxNameDepth = 64;

  FdfDocument* document = nullptr;
  double version = 0;
  XBuffer* output = nullptr;
  std::vector<XPDObj*> objects;
  int objectCount = 0;
  XPDObjFDFCatalog* catalog = nullptr;
  ByteString* id1 = nullptr;
  ByteString* id2 = nullptr;
  ByteString* tempPath = nullptr;
  int nextId = 1;

private:
  // Sets "V" of the field of a dotted name to value (taken over).
  int setFieldV(const wchar_t* name, PdfObject* value);
  // The value an entry stands for: a held object's value, a fetched reference, or the value.
  void resolve(const PdfObject* value, PdfObject* out);
};

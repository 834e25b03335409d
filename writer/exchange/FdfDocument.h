// A Forms Data Format file read with the engine's parser: the file name the data belongs to,
// the two identifiers, the form-field values and the annotation entries. The header may stand
// anywhere in the first 1024 bytes, and the cross-reference table is always rebuilt by
// scanning, so files without (or with a wrong) cross-reference section read as well.
#pragma once
#include <cstdio>
#include <set>
#include <vector>

class BaseStream;
class ByteString;
class CrossRefTable;
class PdfObject;

// What a field's "V" holds: text, a state name (check boxes and radio buttons: /Yes, /Off),
// or an array of choices (a list with several selected).
enum FdfValueKind { fdfValueNone, fdfValueText, fdfValueName, fdfValueArray };

// One field value: name is the fully qualified name as UTF-16BE after the mark FE FF, the
// partial names joined by 00 2E. value is the "V" string as stored, the bytes of a state name
// (without the slash, #-escapes decoded), or the first choice of an array; empty when the
// field has no value. values holds every choice of an array, strings and names alike, in
// order (a text or name value is its only item).
struct FdfField {
  ByteString* name = nullptr;
  ByteString* value = nullptr;
  FdfValueKind kind = fdfValueNone;
  std::vector<ByteString*> values;
};

class FdfFieldList {
public:
  explicit FdfFieldList(const PdfObject* fieldsArray);
  ~FdfFieldList();
  FdfFieldList(const FdfFieldList&) = delete;
  FdfFieldList& operator=(const FdfFieldList&) = delete;

  std::vector<FdfField*> fields;

private:
  void walk(const PdfObject* dict, ByteString* name, int depth);
  std::set<long long> visited;  // field dictionaries given by reference, each walked once
};

class FdfAnnot {
public:
  FdfAnnot(CrossRefTable* xrefA, const PdfObject* dict, int num, int gen);
  ~FdfAnnot();
  FdfAnnot(const FdfAnnot&) = delete;
  FdfAnnot& operator=(const FdfAnnot&) = delete;

  int objNum;
  int objGen;
  CrossRefTable* xref;
  ByteString* subtype = nullptr;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  int page = 0;
  ByteString* name = nullptr;
  ByteString* inReplyTo = nullptr;
  int flags = 0;
  int ok = 0;
};

class FdfAnnotList {
public:
  FdfAnnotList(CrossRefTable* xrefA, const PdfObject* annotsArray);
  ~FdfAnnotList();
  FdfAnnotList(const FdfAnnotList&) = delete;
  FdfAnnotList& operator=(const FdfAnnotList&) = delete;

  CrossRefTable* xref;
  std::vector<FdfAnnot*> annots;
};

class FdfDocument {
public:
  // Opens the file at path (UTF-8, taken over). tempPath: where the table's temporary files go
  // (copied; null for the engine's default).
  FdfDocument(ByteString* path, const char* tempPath);
  // Reads an FDF text that stream (taken over) holds.
  FdfDocument(BaseStream* streamA, const char* tempPath);
  ~FdfDocument();
  FdfDocument(const FdfDocument&) = delete;
  FdfDocument& operator=(const FdfDocument&) = delete;

  bool isOk() const { return ok != 0; }

  ByteString* fileName = nullptr;
  FILE* file = nullptr;
  BaseStream* stream = nullptr;
  double version = 0;
  CrossRefTable* xref = nullptr;
  int ok = 0;
  int errorCode = 0;
  ByteString* fileSpec = nullptr;
  ByteString* id1 = nullptr;
  ByteString* id2 = nullptr;
  FdfFieldList* fields = nullptr;
  FdfAnnotList* annots = nullptr;

private:
  int setup(const char* tempPath);
  void checkHeader();
};

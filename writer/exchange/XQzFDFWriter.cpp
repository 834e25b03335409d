/*
 * Builds an FDF file from an in-memory skeleton parsed like any other document, so the usual
 * object and catalog code serves for the output too. open() takes a document over and
 * collectObjects() turns its numbered objects into XPDObj entries, one of them the catalog. The
 * field, file and annotation setters then edit the dictionary that getFdfDict() finds in that
 * catalog. saveAs() makes the output buffer and runs save(), which hands the ID pair to the
 * catalog and writes header, body and trailer in that order. An object's place in the objects
 * vector decides its number, so the order of that vector must not change.
 */
#include "writer/exchange/XQzFDFWriter.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/crypto/QzEncLib.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/MemStream.h"
#include "writer/exchange/FdfDocument.h"
#include "writer/fullsave/XTavroWriter.h"

// skeletonLength must equal the byte count of this text without its closing zero: 9 + 7 for the
// two header lines, 41 for the object and 30 for the trailer make 87. Change both together.
const char XQzFDFWriter::skeleton[] =
    "%FDF-1.4\n%\xE2\xE3\xCF\xD3\r\n"
    "1 0 obj\n<</FDF<<>>/Type/Catalog>>\nendobj\n"
    "trailer\n<</Root 1 0 R>>\n%%EOF\n";

namespace {

// The value of an FDF dictionary entry, resolved as the writer sees it.
void ResolveIn(CrossRefTable* xref, const PdfObject* value, PdfObject* out) {
  // The result starts as null, so a held object that is missing or has no value answers null
  // rather than leaving out unset. Only one level is followed: a held value that is itself a
  // reference is copied as it is.
  out->makeNull();
  if (value->isXPDObj()) {
    XPDObj* held = value->getXPDObj();
    if (held && held->value) {
      out->release();
      held->value->copyTo(out);
    }
  } else if (value->isRef()) {
    out->release();
    if (xref) {
      xref->fetch(value->getRefNum(), value->getRefGen(), out);
    } else {
      out->makeNull();
    }
  } else {
    out->release();
    value->copyTo(out);
  }
}

}  // namespace

// The catalog owns its two strings, which is why save() gives it copies and not the writer's own.
XPDObjFDFCatalog::~XPDObjFDFCatalog() {
  delete id1;
  delete id2;
}

void XPDObjFDFCatalog::write(XBuffer* buffer) {
  if (!buffer) return;
  // Without a dictionary there is nowhere to put the ID, so the plain object writer takes over and
  // no ID goes out.
  if (!value || !value->isDict()) {
    XPDObj::write(buffer);
    return;
  }
  buffer->printf("%d %d obj\n", num, gen);
  buffer->putString("<<");
  PdfDict* dict = value->getDict();
  for (int i = 0; i < dict->getLength() && !buffer->error; ++i) {
    const char* key = dict->getKey(i);
    if (!key || !*key) continue;
    PdfObject entry;
    dict->getValueRaw(i, &entry);
    buffer->putString("/");
    appendWriterName(buffer, key);
    if (strcmp(key, "FDF") != 0) {
      writeValue(buffer, &entry, true);
      entry.release();
      continue;
    }
    PdfObject fdf;
    // The FDF entry may be a reference or a held object. Resolving it first lets its dictionary be
    // written inline, where the ID can be added.
    ResolveIn(dict->xref, &entry, &fdf);
    entry.release();
    if (!fdf.isDict()) {
      writeValue(buffer, &fdf, true);
      fdf.release();
      continue;
    }
    buffer->putString("<<");
    PdfDict* inner = fdf.getDict();
    for (int j = 0; j < inner->getLength(); ++j) {
      const char* innerKey = inner->getKey(j);
      // An "ID" that came with the dictionary is skipped, so the pair written below cannot become
      // a second one.
      if (!innerKey || !*innerKey || strcmp(innerKey, "ID") == 0) continue;
      PdfObject v;
      inner->getValueRaw(j, &v);
      buffer->putString("/");
      appendWriterName(buffer, innerKey);
      writeValue(buffer, &v, true);
      v.release();
    }
    // The bytes go between the angle brackets unconverted, so both strings must already be
    // hexadecimal digits. With either one missing no ID is written at all.
    if (id1 && id2) {
      buffer->putString("/ID[<");
      buffer->putData(id1->data, id1->length);
      buffer->putString("><");
      buffer->putData(id2->data, id2->length);
      buffer->putString(">]");
    }
    buffer->putString(">>");
    fdf.release();
  }
  buffer->putString(">>\nendobj\n");
}

// tempPath has to be set before the skeleton is opened, because getTempPath() reads it. The result
// code is dropped here, so a failure shows only in document staying null or not ok. Virtual calls
// made from here reach this class's own versions, not those of a derived class.
XQzFDFWriter::XQzFDFWriter(const char* tempPathA) {
  if (tempPathA) tempPath = new ByteString(tempPathA);
  openSkeleton(skeletonLength);
}

XQzFDFWriter::~XQzFDFWriter() {
  clear();
  delete tempPath;
}

void XQzFDFWriter::clear() {
  // The catalog is one of these objects, so it is deleted by this loop and its pointer is only
  // reset afterwards. tempPath and version outlast a clear().
  for (XPDObj* object : objects) delete object;
  objects.clear();
  catalog = nullptr;
  objectCount = 0;
  nextId = 1;
  delete output;
  output = nullptr;
  delete document;
  document = nullptr;
  delete id1;
  id1 = nullptr;
  delete id2;
  id2 = nullptr;
}

ByteString* XQzFDFWriter::getTempPath() {
  if (tempPath && tempPath->length > 0) return tempPath->copy();
  if (document && document->xref) return document->xref->getCacheDir();
  return new ByteString(tempDirPath);
}

// A length outside 0 to 87 means the whole skeleton. A shorter one gives the parser only the
// beginning of the text.
int XQzFDFWriter::openSkeleton(int length) {
  if (length < 0 || length > skeletonLength) length = skeletonLength;
  PdfObject none;
  none.makeNull();
  BaseStream* stream = new MemStream(const_cast<char*>(skeleton), 0, length, &none);
  ByteString* dir = getTempPath();
  FdfDocument* skeletonDoc = new FdfDocument(stream, dir->length > 0 ? dir->data : nullptr);
  delete dir;
  // The new document is checked before open() clears the writer, so a failure here leaves the
  // current document and objects in place. A failed document without a code of its own is reported
  // as xtwNotUsable.
  if (!skeletonDoc->isOk()) {
    const int code = skeletonDoc->errorCode;
    delete skeletonDoc;
    return code ? code : xtwNotUsable;
  }
  return open(skeletonDoc);
}

// The writer owns documentA from here on, even when the answer is an error: one that is not ok
// stays in document until the next clear(). The null test comes after clear(), so passing null
// empties the writer.
int XQzFDFWriter::open(FdfDocument* documentA) {
  clear();
  if (!documentA) return xtwNoDocument;
  document = documentA;
  if (!document->isOk()) return xtwNotUsable;
  return collectObjects();
}

// Ownership goes to the caller and clear() no longer deletes the document. The collected objects
// stay, but resolve() then answers null for references and the trailer falls back to root 1 0.
FdfDocument* XQzFDFWriter::detachDocument() {
  FdfDocument* detached = document;
  document = nullptr;
  return detached;
}

int XQzFDFWriter::collectObjects() {
  version = document->version;
  CrossRefTable* xref = document->xref;
  // The highest number the rebuilt table found (the table has room for more).
  const int last = xref->highestObjNum < xref->size ? xref->highestObjNum : xref->size - 1;
  // Each number from 1 up gets an object, whatever the fetch finds there, so object i always sits
  // at index i - 1. Since renumber() counts by position, collected objects keep their old numbers
  // and the root number in the trailer still fits.
  for (int i = 1; i <= last; ++i) {
    XPDObj* object;
    if (i == xref->rootNum) {
      catalog = new XPDObjFDFCatalog();
      object = catalog;
    } else {
      object = new XPDObj();
    }
    object->origNum = i;
    object->origGen = 0;
    object->state = xpdObjNew;
    PdfObject fetched, copy;
    xref->fetch(i, 0, &fetched);
    fetched.copyTo(&copy);
    fetched.release();
    object->setValue(&copy);
    objects.push_back(object);
  }
  objectCount = static_cast<int>(objects.size());
  nextId = objectCount + 1;
  return 0;
}

// nextId moves in step with the vector: with the skeleton's single object loaded, the first new
// object gets 2 and lands at index 1. The writer keeps ownership and deletes it in clear().
XPDObj* XQzFDFWriter::newObject() {
  XPDObj* object = new XPDObj();
  object->origNum = nextId++;
  object->origGen = -1;
  object->state = xpdObjNew;
  objects.push_back(object);
  return object;
}

void XQzFDFWriter::renumber() {
  int n = 0;
  for (XPDObj* object : objects) {
    object->num = ++n;
    object->gen = 0;
  }
  objectCount = n;
}

int XQzFDFWriter::save() {
  if (!output) return xtwCannotCreate;
  // FDF output is never encrypted.
  output->encryptString = nullptr;
  output->encryptStream = nullptr;
  if (catalog) {
    if (!id1 || !id2) {
      // One random value serves for both halves when neither was set; if the caller set one, only
      // the other is drawn. The strings stay in the writer, so a second save repeats the same
      // pair. The array has 32 digits and a closing zero.
      char drawn[33] = {};
      QzEncRandomHex32(drawn);
      if (!id1) id1 = new ByteString(drawn, 32);
      if (!id2) id2 = new ByteString(drawn, 32);
    }
    // An earlier save may have left copies in the catalog, so they are deleted before new ones are
    // made.
    delete catalog->id1;
    delete catalog->id2;
    catalog->id1 = id1->copy();
    catalog->id2 = id2->copy();
  }
  int end = 0;
  // The first step with a nonzero code stops the rest, and that code is the answer.
  int r = writeHeader();
  if (r == 0) r = writeBody(&end);
  if (r == 0) r = writeXRef();
  if (r == 0) r = writeTrailer();
  return r;
}

int XQzFDFWriter::writeHeader() {
  output->putString("%");
  output->printf("FDF-%.1f\n", version);
  // The length counts the percent sign, four high bytes and the line end: 1 + 4 + 2 = 7.
  output->putData("%\xE2\xE3\xCF\xD3\r\n", 7);
  return 0;
}

int XQzFDFWriter::writeBody(int* endPosition) {
  // Numbers must be settled before the first object is written: the catalog can come before the
  // annotations it links to.
  renumber();
  for (XPDObj* object : objects) {
    object->offset = output->position;
    object->write(output);
  }
  if (endPosition) *endPosition = output->position;
  return 0;
}

int XQzFDFWriter::writeXRef() { return 0; }

int XQzFDFWriter::writeTrailer() {
  // 1 0 is the skeleton's own catalog, used when the document has been detached.
  int root = 1, rootGen = 0;
  if (document && document->xref) {
    root = document->xref->rootNum;
    rootGen = document->xref->rootGen;
  }
  output->printf("trailer\n<</Root %d %d R>>\n%%%%EOF\n", root, rootGen);
  return 0;
}

int XQzFDFWriter::saveAs(const char* path) {
  delete output;
  output = nullptr;
  if (!path || !*path) return xtwCannotCreate;
  ByteString* temp = nullptr;
  FILE* f = createFileBeside(path, this, &temp);
  if (!f) return xtwCannotCreate;
  output = new XBuffer(f);
  // The file is closed before it takes the place of path. The close and finish calls stand left of
  // &&, so they run even after an error, while r keeps the first code. finishFileBeside() learns
  // from r == 0 whether the new file may replace the old one.
  int r = save();
  if (!output->closeFile() && r == 0) r = xtwWriteFailed;
  if (output->getError() && r == 0) r = xtwWriteFailed;
  if (!finishFileBeside(temp, path, r == 0) && r == 0) r = xtwWriteFailed;
  return r;
}

// Null drops the string, and the next save() then draws a random one. The text is written as
// given, so it should be hexadecimal digits.
void XQzFDFWriter::setId1(const char* text) {
  delete id1;
  id1 = text ? new ByteString(text) : nullptr;
}

void XQzFDFWriter::setId2(const char* text) {
  delete id2;
  id2 = text ? new ByteString(text) : nullptr;
}

void XQzFDFWriter::resolve(const PdfObject* value, PdfObject* out) {
  ResolveIn(document ? document->xref : nullptr, value, out);
}

PdfDict* XQzFDFWriter::getFdfDict() {
  if (!catalog || !catalog->value || !catalog->value->isDict()) return nullptr;
  PdfDict* dict = catalog->value->getDict();
  PdfObject raw, fdf;
  dict->lookupRaw("FDF", &raw);
  resolve(&raw, &fdf);
  raw.release();
  PdfDict* result = nullptr;
  if (fdf.isDict()) {
    // Dictionaries are shared: the one answered stays alive in the catalog's entry.
    result = fdf.getDict();
  } else {
    fdf.release();
    fdf.makeDict(document ? document->xref : nullptr);
    result = fdf.getDict();
    PdfObject entry;
    // The copy shares the dictionary, so what callers later set through the returned pointer
    // appears in the catalog.
    fdf.copyTo(&entry);
    dict->set("FDF", &entry);
  }
  fdf.release();
  return result;
}

void XQzFDFWriter::setFile(const wchar_t* fileName) {
  PdfDict* fdf = getFdfDict();
  if (!fdf || !fileName) return;
  PdfObject value;
  value.makeString(makePdfTextString(fileName, nullptr));
  fdf->set("F", &value);
}

namespace {

// The array under key of dict, made (empty) when the entry is missing or not an array.
PdfArray* ArrayEntry(PdfDict* dict, const char* key, CrossRefTable* xref) {
  PdfObject value;
  dict->lookup(key, &value);
  if (!value.isArray()) {
    value.release();
    value.makeArray(xref);
    PdfObject entry;
    value.copyTo(&entry);
    dict->set(key, &entry);
  }
  PdfArray* array = value.getArray();
  value.release();  // the dictionary keeps the array alive
  return array;
}

// The field dictionary in array whose "T" equals head, or null.
PdfDict* FindField(PdfArray* array, const std::wstring& head) {
  for (int i = 0; i < array->getLength(); ++i) {
    PdfObject item;
    array->get(i, &item);
    PdfDict* found = nullptr;
    if (item.isDict()) {
      PdfObject title;
      item.getDict()->lookup("T", &title);
      // The first field with an equal title wins; items without a string title are passed over.
      if (title.isString() && comparePdfTextWithWide(head.c_str(), title.getString()) == 0)
        found = item.getDict();
      title.release();
    }
    // The array keeps a direct dictionary alive; one fetched by reference is held by the
    // table's caches only as long as it is used here, so it is not matched.
    PdfObject raw;
    array->getRaw(i, &raw);
    if (!raw.isDict()) found = nullptr;
    raw.release();
    item.release();
    if (found) return found;
  }
  return nullptr;
}

}  // namespace

int XQzFDFWriter::setFieldValue(const wchar_t* name, const wchar_t* value) {
  PdfObject text;
  text.makeString(makePdfTextString(value ? value : L"", nullptr));
  return setFieldV(name, &text);
}

int XQzFDFWriter::setFieldState(const wchar_t* name, const char* state) {
  // A check box or radio button is on in the state its appearance names, off in /Off; other
  // readers match the state as a name and take a string of the same letters for no state.
  PdfObject v;
  v.makeName(state && *state ? state : "Off");
  return setFieldV(name, &v);
}

int XQzFDFWriter::setFieldChoices(const wchar_t* name, const std::vector<std::wstring>& choices) {
  PdfObject v;
  v.makeArray(document ? document->xref : nullptr);
  for (const std::wstring& choice : choices) {
    PdfObject text;
    text.makeString(makePdfTextString(choice.c_str(), nullptr));
    v.getArray()->add(&text);
  }
  return setFieldV(name, &v);
}

// value is used up on each path, released on refusal or handed to the field, so callers must not
// release it afterwards.
int XQzFDFWriter::setFieldV(const wchar_t* name, PdfObject* value) {
  PdfDict* fdf = getFdfDict();
  if (!fdf || !name) {
    value->release();
    return 0;
  }
  // The segments of the dotted name, each a level of the field tree.
  std::vector<std::wstring> segments(1);
  for (const wchar_t* p = name; *p; ++p) {
    if (*p == L'.') {
      // 64 segments are accepted and the dot that would start a 65th is refused. This happens
      // before the tree is touched, so a refused name leaves no half-built branch.
      if (static_cast<int>(segments.size()) >= maxNameDepth) {
        value->release();
        return 0;
      }
      segments.emplace_back();
    } else {
      segments.back() += *p;
    }
  }
  CrossRefTable* xref = document ? document->xref : nullptr;
  PdfArray* array = ArrayEntry(fdf, "Fields", xref);
  PdfDict* field = nullptr;
  // For "a.b.c" the loop looks for a in "Fields", b in the "Kids" of a, and c in the "Kids" of b,
  // adding whatever is missing. Only the leaf gets no "Kids" array here, and field ends up
  // pointing at c.
  for (size_t level = 0; level < segments.size(); ++level) {
    const bool leaf = level + 1 == segments.size();
    field = FindField(array, segments[level]);
    if (!field) {
      PdfObject made, title;
      made.makeDict(xref);
      title.makeString(makePdfTextString(segments[level].c_str(), nullptr));
      made.getDict()->set("T", &title);
      field = made.getDict();
      array->add(&made);  // the array keeps the new dictionary
    }
    if (!leaf) array = ArrayEntry(field, "Kids", xref);
  }
  field->set("V", value);
  return 1;
}

// On a null answer dict has not been taken over and still belongs to the caller. Otherwise the
// writer owns the object, and the returned pointer holds until clear().
XPDObj* XQzFDFWriter::addAnnot(PdfObject* dict) {
  if (!catalog || !catalog->value || !catalog->value->isDict()) return nullptr;
  PdfDict* fdf = getFdfDict();
  if (!fdf || !dict) return nullptr;
  PdfArray* annots = ArrayEntry(fdf, "Annots", document ? document->xref : nullptr);
  XPDObj* object = newObject();
  object->setValue(dict);
  PdfObject link;
  // "Annots" gets a link to the object instead of a copy, because its final number is given only
  // by renumber() at save time.
  link.makeXPDObj(object);
  annots->add(&link);
  return object;
}

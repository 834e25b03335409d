/*
 * Loads an FDF text into plain members. Both constructors lead to setup, which has checkHeader
 * find the header and move the stream's start there, then builds the cross-reference table and
 * reads the FDF dictionary of the catalog. FdfFieldList flattens the field tree into one entry per
 * dictionary without a Kids array, and FdfAnnotList turns each usable annotation dictionary into
 * an FdfAnnot. Strings from the dictionaries are kept as copies; fileSpec, id1, id2, fields and
 * annots stay null when their entry is absent or of another type.
 */
#include "writer/exchange/FdfDocument.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/core/stream/FileStream.h"

namespace {

// Slightly above 1.7, so that a header saying 1.7 passes whatever the rounding, while 1.8 draws
// the warning.
const double kSupportedVersion = 1.7001;
// Field trees of real forms are a few levels deep; a deeper tree is hostile.
const int kMaxFieldDepth = 64;

// The item's text as lower-case hexadecimal digits.
ByteString* HexText(const ByteString* bytes) {
  static const char digits[] = "0123456789abcdef";
  ByteString* out = new ByteString();
  for (int i = 0; i < bytes->length; ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes->data[i]);
    // High half first: the byte 0x3F becomes "3f", and a 16-byte identifier 32 digits.
    out->append(digits[b >> 4]);
    out->append(digits[b & 15]);
  }
  return out;
}

// Appends the text string's characters as UTF-16BE units.
void AppendUtf16Be(ByteString* out, const ByteString* text) {
  wchar_t* wide = pdfTextToNewWide(text);
  // A zero character ends the text. Each unit goes out high byte first, so "A" becomes 00 41.
  for (const wchar_t* p = wide; *p; ++p) {
    const unsigned unit = static_cast<unsigned>(*p) & 0xFFFF;
    out->append(static_cast<char>(unit >> 8));
    out->append(static_cast<char>(unit & 0xFF));
  }
  delete[] wide;
}

}  // namespace

FdfDocument::FdfDocument(ByteString* path, const char* tempPath) : fileName(path) {
  file = fileName ? openFileUtf8(fileName->data, "rb") : nullptr;
  if (!file) {
    reportError(errIOError, -1, "Couldn't open file '{0:t}'", fileName);
    // ok stays 0 and the remaining members stay null, which the destructor accepts.
    errorCode = 1;
    return;
  }
  PdfObject none;
  none.makeNull();
  stream = new FileStream(file, 0, false, 0, &none);
  setup(tempPath);
}

FdfDocument::FdfDocument(BaseStream* streamA, const char* tempPath) : stream(streamA) {
  if (!stream) {
    errorCode = 1;
    return;
  }
  ByteString* name = stream->getFileName();
  if (name) fileName = name->copy();
  setup(tempPath);
}

// The table goes before the stream it was built on, and the stream before the file under it. file
// is null when the caller supplied the stream.
FdfDocument::~FdfDocument() {
  delete annots;
  delete fields;
  delete xref;
  delete stream;
  if (file) fclose(file);
  delete fileName;
  delete fileSpec;
  delete id1;
  delete id2;
}

void FdfDocument::checkHeader() {
  char buffer[1025];
  for (int i = 0; i < 1024; ++i) {
    const int c = stream->readChar();
    // Reading past the end fills the rest with 0xff, so a short file needs no separate length.
    buffer[i] = static_cast<char>(c < 0 ? 0xff : c);
  }
  buffer[1024] = '\0';
  int found = -1;
  // The last start tried is 1018: the five mark bytes then end at 1022, which leaves one byte of
  // the 1024 for the version.
  for (int i = 0; i <= 1018 && found < 0; ++i) {
    if (memcmp(buffer + i, "%FDF-", 5) == 0) found = i;
  }
  if (found < 0) {
    reportError(errSyntaxWarning, -1, "May not be a FDF file (continuing anyway)");
    return;
  }
  // Must happen before setup builds the table, which then works on the stream from the header on.
  // For a missing mark the start stays where it was.
  stream->moveStart(found);
  const char* token = buffer + found + 5;
  int length = 0;
  while (token + length < buffer + 1024 && token[length] && !strchr(" \t\n\r", token[length])) ++length;
  if (length == 0) {
    reportError(errSyntaxWarning, -1, "May not be a FDF file (continuing anyway)");
    return;
  }
  ByteString text(token, length);
  version = atof(text.data);
  // atof gives 0 for text that is no number, which would pass the comparison, so the first
  // character is tested as well.
  if (!(token[0] >= '0' && token[0] <= '9') || version > kSupportedVersion) {
    reportError(errSyntaxWarning, -1, "FDF version {0:s} -- ovix supports version {1:s} (continuing anyway)",
                text.data, "1.7");
  }
}

// Returns 1 once the table could be built. A catalog without an FDF dictionary still counts as
// success, so callers must be ready for null fields and annots.
int FdfDocument::setup(const char* tempPath) {
  stream->reset();
  checkHeader();
  xref = new CrossRefTable(stream, true, tempPath);
  if (!xref->ok) {
    reportError(errSyntaxError, -1, "Couldn't read xref table");
    // The code is copied out before the table that holds it is deleted.
    errorCode = xref->errCode;
    delete xref;
    xref = nullptr;
    ok = 0;
    return 0;
  }
  ok = 1;
  PdfObject catalog, fdf;
  xref->fetch(xref->rootNum, xref->rootGen, &catalog);
  if (catalog.isDict()) catalog.getDict()->lookup("FDF", &fdf);
  if (fdf.isDict()) {
    PdfDict* dict = fdf.getDict();
    PdfObject value;
    dict->lookup("UF", &value);
    // "UF" wins; "F" is looked up only when "UF" is no string. If neither is a string, fileSpec
    // stays null.
    if (!value.isString()) {
      value.release();
      dict->lookup("F", &value);
    }
    if (value.isString()) fileSpec = value.getString()->copy();
    value.release();

    dict->lookup("ID", &value);
    // Just a pair is accepted, but each half is judged alone: one that is no string leaves its
    // identifier null and the other in place.
    if (value.isArray() && value.getArray()->getLength() == 2) {
      PdfObject item;
      value.getArray()->get(0, &item);
      if (item.isString()) id1 = HexText(item.getString());
      item.release();
      value.getArray()->get(1, &item);
      if (item.isString()) id2 = HexText(item.getString());
      item.release();
    }
    value.release();

    dict->lookup("Fields", &value);
    if (value.isArray()) fields = new FdfFieldList(&value);
    value.release();

    dict->lookup("Annots", &value);
    if (value.isArray()) annots = new FdfAnnotList(xref, &value);
    value.release();
  }
  fdf.release();
  catalog.release();
  return ok;
}

FdfFieldList::FdfFieldList(const PdfObject* fieldsArray) {
  PdfArray* array = fieldsArray->getArray();
  for (int i = 0; i < array->getLength(); ++i) {
    PdfObject raw, item;
    // The raw item is fetched first because the reference is needed to recognise a dictionary
    // already walked.
    array->getRaw(i, &raw);
    PdfRef ref;
    const bool byRef = raw.getSourceRef(&ref);
    // Number and generation share one 64-bit key, so 12 0 and 12 1 are different entries. A
    // dictionary written directly in the array has no key and is always walked.
    if (!byRef ||
        visited.insert(static_cast<long long>(ref.num) << 32 | static_cast<unsigned>(ref.gen)).second) {
      array->get(i, &item);
      if (item.isDict()) walk(&item, new ByteString(), 0);
    }
    item.release();
    raw.release();
  }
}

FdfFieldList::~FdfFieldList() {
  for (FdfField* field : fields) {
    // value and the entries of values are separate copies, even when they hold the same bytes, so
    // each is deleted.
    delete field->name;
    delete field->value;
    for (ByteString* v : field->values) delete v;
    delete field;
  }
}

namespace {

// The bytes of a string or a name value; null for anything else.
ByteString* valueBytes(const PdfObject& v) {
  if (v.isString()) return v.getString()->copy();
  if (v.isName()) return new ByteString(v.getName());
  return nullptr;
}

// Fills field's value from "V" as it is: text, a state name or an array of choices.
void readFieldValue(FdfField* field, const PdfObject& v) {
  if (v.isString() || v.isName()) {
    field->kind = v.isString() ? fdfValueText : fdfValueName;
    field->value = valueBytes(v);
    field->values.push_back(valueBytes(v));
  } else if (v.isArray()) {
    field->kind = fdfValueArray;
    PdfArray* array = v.getArray();
    for (int i = 0; i < array->getLength(); ++i) {
      PdfObject item;
      array->get(i, &item);
      // Items that are neither strings nor names are left out, so values can be shorter than the
      // array.
      if (ByteString* bytes = valueBytes(item)) field->values.push_back(bytes);
      item.release();
    }
    field->value = field->values.empty() ? new ByteString() : field->values[0]->copy();
  } else {
    // kind stays fdfValueNone, and value is empty but not null.
    field->value = new ByteString();
  }
}

}  // namespace

// Takes over name, the qualified name of the parent: a dictionary with a Kids array deletes it
// after giving each kid a copy, any other hands it to its field. Parent "A" and kid "b" give FE FF
// 00 41 00 2E 00 62. A dictionary without a "T" text keeps the parent's name unchanged.
void FdfFieldList::walk(const PdfObject* dict, ByteString* name, int depth) {
  PdfDict* d = dict->getDict();
  PdfObject title;
  d->lookup("T", &title);
  if (title.isString() && title.getString()->length > 0) {
    if (name->length == 0) {
      name->append('\xFE');
      name->append('\xFF');
    } else {
      name->append('\0');
      name->append('.');
    }
    AppendUtf16Be(name, title.getString());
  }
  title.release();

  PdfObject kids;
  d->lookup("Kids", &kids);
  if (kids.isArray()) {
    // Each dictionary given by reference is walked once, and the depth is capped, so that
    // kids naming their ancestors or each other end.
    if (depth < kMaxFieldDepth) {
      // The raw item tells whether the kid is a reference; visited is shared by the whole list, so
      // a kid met under one parent is skipped under another.
      PdfArray* array = kids.getArray();
      for (int i = 0; i < array->getLength(); ++i) {
        PdfObject raw, kid;
        array->getRaw(i, &raw);
        PdfRef ref;
        const bool byRef = raw.getSourceRef(&ref);
        if (!byRef ||
            visited.insert(static_cast<long long>(ref.num) << 32 | static_cast<unsigned>(ref.gen)).second) {
          array->get(i, &kid);
          if (kid.isDict()) walk(&kid, name->copy(), depth + 1);
        }
        kid.release();
        raw.release();
      }
    }
    // A dictionary with a Kids array makes no field of its own, even if the array is empty or it
    // has a "V".
    kids.release();
    delete name;
    return;
  }
  kids.release();

  PdfObject value;
  d->lookup("V", &value);
  FdfField* field = new FdfField();
  field->name = name;
  readFieldValue(field, value);
  value.release();
  fields.push_back(field);
}

// ok ends up 1 only if "Subtype" is a name and "Rect" has four items; the order matters, since the
// rectangle can take back what the subtype granted.
FdfAnnot::FdfAnnot(CrossRefTable* xrefA, const PdfObject* dict, int num, int gen)
    : objNum(num), objGen(gen), xref(xrefA) {
  PdfDict* d = dict->getDict();
  PdfObject value;
  d->lookup("Subtype", &value);
  if (value.isName()) {
    subtype = new ByteString(value.getName());
    ok = 1;
  }
  value.release();

  d->lookup("Rect", &value);
  if (value.isArray() && value.getArray()->getLength() == 4) {
    double c[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      PdfObject item;
      value.getArray()->get(i, &item);
      if (item.isNum()) c[i] = item.getNum();
      item.release();
    }
    // Any two opposite corners are accepted: [200 50 100 80] gives x from 100 to 200 and y from 50
    // to 80. An item that is no number counts as 0.
    xMin = c[0] <= c[2] ? c[0] : c[2];
    xMax = c[0] <= c[2] ? c[2] : c[0];
    yMin = c[1] <= c[3] ? c[1] : c[3];
    yMax = c[1] <= c[3] ? c[3] : c[1];
  } else {
    reportError(errSyntaxError, -1, "Bad bounding box for annotation");
    ok = 0;
  }
  value.release();

  d->lookup("F", &value);
  if (value.isInt()) flags = value.getInt();
  value.release();
  d->lookup("Page", &value);
  // The stored index counts from 0 and page from 1, so 0 is left for an entry without a page. The
  // largest int is excluded because adding 1 would overflow.
  if (value.isInt() && value.getInt() < 0x7FFFFFFF) page = value.getInt() + 1;
  value.release();
  d->lookup("NM", &value);
  if (value.isString()) name = value.getString()->copy();
  value.release();
  d->lookup("IRT", &value);
  // Only a string is kept; a reply that points to its parent in another way leaves inReplyTo null.
  if (value.isString()) inReplyTo = value.getString()->copy();
  value.release();
}

FdfAnnot::~FdfAnnot() {
  delete subtype;
  delete name;
  delete inReplyTo;
}

FdfAnnotList::FdfAnnotList(CrossRefTable* xrefA, const PdfObject* annotsArray) : xref(xrefA) {
  PdfArray* array = annotsArray->getArray();
  for (int i = 0; i < array->getLength(); ++i) {
    PdfObject raw, item;
    array->getRaw(i, &raw);
    // An annotation written directly in the array has no object number and keeps -1 for both.
    int num = -1, gen = -1;
    if (raw.isRef()) {
      num = raw.getRefNum();
      gen = raw.getRefGen();
    }
    array->get(i, &item);
    if (item.isDict()) {
      FdfAnnot* annot = new FdfAnnot(xref, &item, num, gen);
      // Entries without a subtype or with a bad rectangle are dropped, so positions in annots can
      // differ from those in the array.
      if (annot->ok) {
        annots.push_back(annot);
      } else {
        delete annot;
      }
    }
    item.release();
    raw.release();
  }
}

FdfAnnotList::~FdfAnnotList() {
  for (FdfAnnot* annot : annots) delete annot;
}

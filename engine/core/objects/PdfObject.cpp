#include "engine/core/objects/PdfObject.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"

namespace {

// The keywords of makeCommonCmd, each NUL-terminated. A command pointing into this block owns
// no memory.
const char commonKeywords[] = "<<\0>>\0[\0]\0R\0obj\0endobj\0stream\0endstream";

bool isCommonKeyword(const char* cmd) {
  uintptr_t at = (uintptr_t)cmd, first = (uintptr_t)commonKeywords;
  return at >= first && at < first + sizeof(commonKeywords);
}

}  // namespace

XPDObjFetchFunc xpdObjFetchHook = nullptr;
XPDObjOrigRefFunc xpdObjOrigRefHook = nullptr;

const char* pdfObjectTypeName(int type) {
  static const char* const names[] = {"boolean", "integer", "real",       "string", "name",
                                      "null",    "array",   "dictionary", "stream", "ref",
                                      "cmd",     "error",   "eof",        "none",   "xpdobj"};
  if (type < 0 || type > pdfXPDObj) return "unknown";
  return names[type];
}

PdfObject* PdfObject::makeBool(bool b) {
  type = pdfBoolean;
  real = 0;
  boolean = b;
  return this;
}

PdfObject* PdfObject::makeInt(int i) {
  type = pdfInteger;
  real = 0;
  integer = i;
  return this;
}

PdfObject* PdfObject::makeReal(double r) {
  type = pdfReal;
  real = r;
  return this;
}

PdfObject* PdfObject::makeString(ByteString* s) {
  type = pdfString;
  string = s;
  return this;
}

PdfObject* PdfObject::makeName(const char* text) {
  type = pdfName;
  name = dupCString(text);
  return this;
}

PdfObject* PdfObject::makeNull() {
  type = pdfNull;
  real = 0;
  return this;
}

PdfObject* PdfObject::makeArray(CrossRefTable* xref) {
  type = pdfArray;
  array = new PdfArray(xref);
  return this;
}

PdfObject* PdfObject::makeDict(CrossRefTable* xref) {
  type = pdfDictionary;
  dict = new PdfDict(xref);
  return this;
}

PdfObject* PdfObject::makeStream(Stream* s) {
  type = pdfStream;
  stream = s;
  return this;
}

PdfObject* PdfObject::makeRef(int num, int gen) {
  type = pdfRef;
  ref.num = num;
  ref.gen = gen;
  return this;
}

PdfObject* PdfObject::makeCmd(const char* text) {
  type = pdfCmd;
  cmd = dupCString(text);
  return this;
}

PdfObject* PdfObject::makeCommonCmd(const char* text) {
  // Each keyword's place in the table, found by its first byte.
  int at;
  switch (text[0]) {
    case '<':
      at = 0;
      break;
    case '>':
      at = 3;
      break;
    case '[':
      at = 6;
      break;
    case ']':
      at = 8;
      break;
    case 'R':
      at = 10;
      break;
    case 'o':
      at = 12;
      break;
    case 'e':
      at = text[1] == 'n' && text[2] == 'd' && text[3] == 'o' ? 16 : 30;
      break;
    case 's':
      at = 23;
      break;
    default:
      return makeCmd(text);
  }
  if (strcmp(commonKeywords + at, text) != 0) return makeCmd(text);
  type = pdfCmd;
  cmd = const_cast<char*>(commonKeywords + at);
  return this;
}

PdfObject* PdfObject::makeError() {
  type = pdfError;
  real = 0;
  return this;
}

PdfObject* PdfObject::makeEof() {
  type = pdfEof;
  real = 0;
  return this;
}

PdfObject* PdfObject::makeXPDObj(XPDObj* object) {
  type = pdfXPDObj;
  xpdObj = object;
  return this;
}

PdfObject* PdfObject::copyTo(PdfObject* out) const {
  *out = *this;
  switch (type) {
    case pdfString:
      out->string = string ? new ByteString(string) : nullptr;
      break;
    case pdfName:
      out->name = dupCString(name);
      break;
    case pdfCmd:
      out->cmd = dupCString(cmd);
      break;
    case pdfArray:
      array->incRef();
      break;
    case pdfDictionary:
      dict->incRef();
      break;
    case pdfStream:
      out->stream = stream ? stream->clone() : nullptr;
      break;
    default:
      break;
  }
  return out;
}

PdfObject* PdfObject::fetch(CrossRefTable* xref, PdfObject* out, int recursion) const {
  if (type == pdfXPDObj) {
    out->makeNull();
    if (xpdObjFetchHook && xpdObj) xpdObjFetchHook(xpdObj, out);
    return out;
  }
  if (type == pdfRef && xref) {
    xref->fetch(ref.num, ref.gen, out, recursion);
    return out;
  }
  return copyTo(out);
}

void PdfObject::release() {
  switch (type) {
    case pdfString:
      delete string;
      break;
    case pdfName:
      free(name);
      break;
    case pdfCmd:
      if (!isCommonKeyword(cmd)) free(cmd);
      break;
    case pdfArray:
      array->decRef();
      break;
    case pdfDictionary:
      dict->decRef();
      break;
    case pdfStream:
      delete stream;
      break;
    default:
      break;
  }
  type = pdfNone;
  real = 0;
}

bool PdfObject::isName(const char* text) const { return type == pdfName && strcmp(name, text) == 0; }

bool PdfObject::isCommand(const char* text) const {
  return type == pdfCmd && cmd[0] == text[0] && strcmp(cmd, text) == 0;
}

bool PdfObject::isDictOfType(const char* text) const { return type == pdfDictionary && dict->hasType(text); }

int PdfObject::getLength() const {
  if (type == pdfArray) return array->getLength();
  if (type == pdfDictionary) return dict->getLength();
  return 0;
}

PdfObject* PdfObject::lookupInDict(const char* key, PdfObject* out, int recursion) const {
  if (type != pdfDictionary) return out->makeNull();
  return dict->lookup(key, out, recursion);
}

void PdfObject::printTo(FILE* f) const {
  switch (type) {
    case pdfBoolean:
      fputs(boolean ? "true" : "false", f);
      break;
    case pdfInteger:
      fprintf(f, "%d", integer);
      break;
    case pdfReal:
      fprintf(f, "%g", real);
      break;
    case pdfString:
      fputc('(', f);
      if (string) fwrite(string->data, 1, (size_t)string->length, f);
      fputc(')', f);
      break;
    case pdfName:
      fprintf(f, "/%s", name);
      break;
    case pdfNull:
      fputs("null", f);
      break;
    case pdfArray:
      fputc('[', f);
      for (int i = 0; i < array->length; ++i) {
        if (i > 0) fputc(' ', f);
        array->items[i].printTo(f);
      }
      fputc(']', f);
      break;
    case pdfDictionary:
      fputs("<<", f);
      for (int i = 0; i < dict->length; ++i) {
        fprintf(f, " /%s ", dict->entries[i].key);
        dict->entries[i].value.printTo(f);
      }
      fputs(" >>", f);
      break;
    case pdfStream:
      fputs("<stream>", f);
      break;
    case pdfRef:
      fprintf(f, "%d %d R", ref.num, ref.gen);
      break;
    case pdfCmd:
      fputs(cmd, f);
      break;
    case pdfError:
      fputs("<error>", f);
      break;
    case pdfEof:
      fputs("<EOF>", f);
      break;
    case pdfNone:
      fputs("<none>", f);
      break;
    default:
      break;  // an object held by the writer prints nothing
  }
}

bool PdfObject::getSourceRef(PdfRef* out) const {
  if (type == pdfRef) {
    *out = ref;
    return true;
  }
  if (type == pdfXPDObj && xpdObj && xpdObjOrigRefHook) return xpdObjOrigRefHook(xpdObj, out);
  return false;
}

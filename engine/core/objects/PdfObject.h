#pragma once
#include <cstdio>
#include <cstring>

class ByteString;
class PdfArray;
class PdfDict;
class Stream;
class CrossRefTable;
class XPDObj;

// The tag of a PdfObject; pdfObjectTypeName gives the names that messages print.
enum PdfObjectType {
  pdfBoolean = 0,
  pdfInteger = 1,
  pdfReal = 2,
  pdfString = 3,
  pdfName = 4,
  pdfNull = 5,
  pdfArray = 6,
  pdfDictionary = 7,
  pdfStream = 8,
  pdfRef = 9,
  pdfCmd = 10,
  pdfError = 11,
  pdfEof = 12,
  pdfNone = 13,
  pdfXPDObj = 14  // an object held by the writer layer; accepted wherever a ref is
};

const char* pdfObjectTypeName(int type);

// An indirect reference. Its 8 bytes (num, then gen) are the key of the object caches.
struct PdfRef {
  int num;
  int gen;
};

inline bool operator==(const PdfRef& a, const PdfRef& b) { return a.num == b.num && a.gen == b.gen; }

// The keywords that every object has, NUL-terminated one after the other; a command pointing
// into this block owns no memory. The names below are their offsets.
extern const char pdfCommonKeywords[];
enum PdfCommonKeyword {
  kwDictOpen = 0,    // <<
  kwDictClose = 3,   // >>
  kwArrayOpen = 6,   // [
  kwArrayClose = 8,  // ]
  kwRef = 10,        // R
  kwObj = 12,        // obj
  kwEndObj = 16,     // endobj
  kwStream = 23,     // stream
  kwEndStream = 30   // endstream
};

// A PDF value: a tag and a payload, 16 bytes, plain data. Ownership moves with the bits:
// copy only with copyTo, free with release (which leaves the tag none). Strings, names,
// commands and streams are owned; arrays and dictionaries are shared through their counts.
class PdfObject {
public:
  int type = pdfNone;
  union {
    bool boolean;
    int integer;
    double real;
    ByteString* string;  // owned
    char* name;          // malloc'ed, without the slash
    PdfArray* array;     // one reference
    PdfDict* dict;       // one reference
    Stream* stream;      // owned
    PdfRef ref;
    char* cmd;       // malloc'ed keyword, or one of the shared keywords (makeCommonCmd)
    XPDObj* xpdObj;  // not owned
  };

  PdfObject() : real(0) {}

  // Makers: each sets the tag and payload of this (none or released) object.
  PdfObject* makeBool(bool b) {
    type = pdfBoolean;
    real = 0;
    boolean = b;
    return this;
  }
  PdfObject* makeInt(int i) {
    type = pdfInteger;
    real = 0;
    integer = i;
    return this;
  }
  PdfObject* makeReal(double r) {
    type = pdfReal;
    real = r;
    return this;
  }
  PdfObject* makeString(ByteString* s);   // takes the string
  PdfObject* makeName(const char* text);  // copies the text
  PdfObject* makeNull() {
    type = pdfNull;
    real = 0;
    return this;
  }
  PdfObject* makeArray(CrossRefTable* xref);
  PdfObject* makeDict(CrossRefTable* xref);
  PdfObject* makeStream(Stream* s);  // takes the stream
  PdfObject* makeRef(int num, int gen) {
    type = pdfRef;
    ref.num = num;
    ref.gen = gen;
    return this;
  }
  PdfObject* makeCmd(const char* text);  // copies the text
  // The same without a copy for the keywords every object has ("<<", ">>", "[", "]", "R",
  // "obj", "endobj", "stream", "endstream"): they point into a shared table. Other text is
  // copied.
  PdfObject* makeCommonCmd(const char* text);
  // The same for a keyword known in advance: no comparison at all.
  PdfObject* makeCommonCmd(PdfCommonKeyword keyword) {
    type = pdfCmd;
    cmd = const_cast<char*>(pdfCommonKeywords + keyword);
    return this;
  }
  PdfObject* makeError() {
    type = pdfError;
    real = 0;
    return this;
  }
  // An object that was not built because it would pass the document's parse budget; unlike
  // other errors (damaged syntax read as far as it goes) a save cannot write it as anything.
  PdfObject* makeOverBudget() {
    makeError();
    integer = errorOverBudget;
    return this;
  }
  PdfObject* makeEof() {
    type = pdfEof;
    real = 0;
    return this;
  }
  PdfObject* makeXPDObj(XPDObj* object);

  // Strings and names duplicated, arrays and dictionaries shared, streams cloned.
  PdfObject* copyTo(PdfObject* out) const {
    *out = *this;
    if ((unsigned)type < 32 && ((1u << type) & ownedTypes)) copyOwned(out);
    return out;
  }
  // A ref resolved through xref (when given), an xpdobj through the writer layer's hook,
  // anything else copied.
  PdfObject* fetch(CrossRefTable* xref, PdfObject* out, int recursion = 0) const;
  void release() {
    // Most values own nothing: the tag alone is reset, without a call.
    if ((unsigned)type < 32 && ((1u << type) & ownedTypes)) releaseOwned();
    type = pdfNone;
    real = 0;
  }

  bool isBool() const { return type == pdfBoolean; }
  bool isInt() const { return type == pdfInteger; }
  bool isReal() const { return type == pdfReal; }
  bool isNum() const { return type == pdfInteger || type == pdfReal; }
  bool isString() const { return type == pdfString; }
  bool isName() const { return type == pdfName; }
  bool isNull() const { return type == pdfNull; }
  bool isArray() const { return type == pdfArray; }
  bool isDict() const { return type == pdfDictionary; }
  bool isStream() const { return type == pdfStream; }
  bool isRef() const { return type == pdfRef; }
  bool isCmd() const { return type == pdfCmd; }
  bool isError() const { return type == pdfError; }
  bool isOverBudget() const { return type == pdfError && integer == errorOverBudget; }
  static constexpr int errorOverBudget = 1;
  bool isEof() const { return type == pdfEof; }
  bool isNone() const { return type == pdfNone; }
  bool isXPDObj() const { return type == pdfXPDObj; }

  bool isName(const char* text) const;
  bool isCommand(const char* text) const {
    return type == pdfCmd && cmd[0] == text[0] && strcmp(cmd, text) == 0;
  }
  bool isDictOfType(const char* text) const;

  bool getBool() const { return boolean; }
  int getInt() const { return integer; }
  double getReal() const { return real; }
  double getNum() const { return type == pdfInteger ? (double)integer : real; }
  ByteString* getString() const { return string; }
  const char* getName() const { return name; }
  PdfArray* getArray() const { return array; }
  PdfDict* getDict() const { return dict; }
  Stream* getStream() const { return stream; }
  PdfRef getRef() const { return ref; }
  int getRefNum() const { return ref.num; }
  int getRefGen() const { return ref.gen; }
  const char* getCmd() const { return cmd; }
  XPDObj* getXPDObj() const { return xpdObj; }

  // The object reference an unresolved entry stands for: a reference itself, or the original
  // reference of a writer-held object. False (ref untouched) for anything else.
  bool getSourceRef(PdfRef* ref) const;
  // Items of an array, entries of a dictionary; 0 for anything else.
  int getLength() const;

  PdfObject* lookupInDict(const char* key, PdfObject* out, int recursion = 0) const;

  // PDF-like syntax, references unresolved.
  void printTo(FILE* f) const;

private:
  // The tags whose payload may own memory or a reference.
  static constexpr unsigned ownedTypes = (1u << pdfString) | (1u << pdfName) | (1u << pdfArray) |
                                         (1u << pdfDictionary) | (1u << pdfStream) | (1u << pdfCmd);
  void releaseOwned();
  // Gives out (a bitwise copy of this) its own payload.
  void copyOwned(PdfObject* out) const;
};

// How the writer layer answers the value of an object it holds: a copy of the current value
// into out (copyTo), or a null object when it has none. Installed by the writer layer before
// documents with writer-held objects are read; without it an xpdobj fetches as null.
typedef void (*XPDObjFetchFunc)(XPDObj* object, PdfObject* out);
extern XPDObjFetchFunc xpdObjFetchHook;

// How the writer layer tells which document object one of its held objects stands for (the
// number and generation it had when it was loaded). Installed by the writer layer; without it
// a held object counts as no reference.
typedef bool (*XPDObjOrigRefFunc)(XPDObj* object, PdfRef* ref);
extern XPDObjOrigRefFunc xpdObjOrigRefHook;
